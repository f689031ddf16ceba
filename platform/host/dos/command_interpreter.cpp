// The command interpreter: the program's command lines run through the
// host's shell in DOS's current drive and directory, with the terminal
// handed to the user around them. A file name for a tool goes to the shell
// as a positional parameter, never as part of the command text, so that
// nothing in it can change what runs.
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/host/dos/console.h"
#include "platform/host/dos/drive_map.h"
#include "platform/host/dos/path_resolution.h"

extern char** environ;

namespace host::dos {

namespace {

constexpr char posix_shell[] = "/bin/sh";

bool ends_with_any_case(const std::string& text, const char* suffix) {
    std::size_t n = std::char_traits<char>::length(suffix);
    if (text.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        char c = text[text.size() - n + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

// COMSPEC when it names a Unix shell: an absolute path to an executable
// file, not a DOS interpreter such as COMMAND.COM.
std::string interpreter() {
    const char* comspec = std::getenv("COMSPEC");
    if (comspec == nullptr || comspec[0] != '/') return posix_shell;
    std::string path = comspec;
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || access(path.c_str(), X_OK) != 0)
        return posix_shell;
    for (const char* dos_suffix : {".com", ".exe", ".bat"})
        if (ends_with_any_case(path, dos_suffix)) return posix_shell;
    return path;
}

std::string current_host_directory() {
    const drive_state& drive = drives[default_drive];
    return drive.mapped ? host_path_of(drive, drive.cwd_host) : std::string{};
}

// Runs argv[0] with argv in DOS's current directory and waits, as system()
// does: interrupt and quit belong to the child meanwhile.
int run(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string directory = current_host_directory();
    if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    struct sigaction ignore = {}, old_interrupt, old_quit;
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &old_interrupt);
    sigaction(SIGQUIT, &ignore, &old_quit);

    std::fflush(nullptr);
    hooks().suspend();
    pid_t child;
    int status = -1;
    int spawn_error = posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), environ);
    if (spawn_error == 0) {
        int wait_status;
        pid_t done;
        do {
            done = waitpid(child, &wait_status, 0);
        } while (done < 0 && errno == EINTR);
        if (done == child)
            status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    }
    hooks().resume();

    sigaction(SIGINT, &old_interrupt, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return status;
}

// The host path of a DOS file name; where it cannot be resolved, the name
// as the drive would create it.
bool host_path_for(const char* file_name, std::string& path) {
    dos_location at;
    outcome o = resolve_dos_path(file_name, final_name::to_create, at);
    if (o.error || o.critical >= 0 || at.name.empty()) return false;
    if (!at.exists && !new_host_name(at)) return false;
    path = at.path();
    return true;
}

}  // namespace

}  // namespace host::dos

using namespace host::dos;

int dos_run_command(const char* command_line) {
    note_disk_activity();
    return run({interpreter(), "-c", command_line});
}

int dos_run_tool(const char* tool_command, const char* file_name) {
    note_disk_activity();
    std::string path;
    if (!host_path_for(file_name, path)) return -1;
    // The POSIX shell always: "$1" must mean the positional parameter.
    return run({posix_shell, "-c", std::string(tool_command) + " \"$1\"", "sh", path});
}
