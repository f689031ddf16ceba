// Starting a host program and waiting for it, as system() does: interrupt
// and quit belong to the child meanwhile, and the terminal is handed to
// the user around it.
#include "platform/host/dos/linux/host_process.h"

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>

#include "platform/host/dos/linux/host_calls.h"
#include "platform/host/dos/services/console.h"

extern char** environ;

namespace host::dos {

// Gives the child's exit status, or 128 plus the signal that ended it (SIGTERM, 15, gives 143), or
// -1 if it could not be started or waited for. The first argument must be there and is used as a
// path, with no search of PATH.
int run_program(const std::vector<std::string>& arguments, const std::string& directory) {
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    // Ignored signals stay ignored across exec, so without this the child would inherit the
    // SIG_IGN set below.
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    struct sigaction ignore = {}, old_interrupt, old_quit;
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &old_interrupt);
    sigaction(SIGQUIT, &ignore, &old_quit);

    // Output still buffered here has to appear before the child's own.
    std::fflush(nullptr);
    hooks().suspend();
    pid_t child;
    int status = -1;
    int spawn_error = sys.posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), environ);
    if (spawn_error == 0) {
        int wait_status;
        pid_t done;
        // A signal may interrupt the wait while the child still runs.
        do {
            done = sys.waitpid(child, &wait_status, 0);
        } while (done < 0 && errno == EINTR);
        if (done == child)
            status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    }
    // Reached after a failed start too, so each suspend has its resume.
    hooks().resume();

    sigaction(SIGINT, &old_interrupt, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return status;
}

long this_process() {
    return getpid();
}

}  // namespace host::dos
