// The command interpreter: the program's command lines run through the
// host's shell in DOS's current drive and directory, with the terminal
// handed to the user around them. A file name for a tool goes to the shell
// as a positional parameter, never as part of the command text, so that
// nothing in it can change what runs. A default tool that the host lacks
// gives way to the user's own pager or editor.
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/host/dos/linux/host_calls.h"
#include "platform/host/dos/linux/host_process.h"
#include "platform/host/dos/naming/new_entry_names.h"
#include "platform/host/dos/naming/path_resolution.h"
#include "platform/host/dos/services/console.h"
#include "platform/host/dos/services/drive_map.h"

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
    if (sys.stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || sys.access(path.c_str(), X_OK) != 0)
        return posix_shell;
    for (const char* dos_suffix : {".com", ".exe", ".bat"})
        if (ends_with_any_case(path, dos_suffix)) return posix_shell;
    return path;
}

std::string current_host_directory() {
    const drive_state& drive = drives[default_drive];
    return drive.mapped ? host_path_of(drive, drive.cwd_host) : std::string{};
}

// The file as the tool is to receive it: its bare host name when it lies
// in the directory the tool runs in, else its full host path; "./" goes in
// front of a name that would read as an option. Where the DOS name cannot
// be resolved, the name as the drive would create it.
bool tool_argument_for(const char* file_name, std::string& argument) {
    dos_location at;
    outcome o = resolve_dos_path(file_name, final_name::to_create, at);
    if (o.error || o.critical >= 0 || at.name.empty()) return false;
    if (!at.exists && !new_host_name(at)) return false;
    if (at.directory_path() != current_host_directory()) {
        argument = at.path();
        return true;
    }
    argument = at.host_name[0] == '-' ? "./" + at.host_name : at.host_name;
    return true;
}

bool is_executable_file(const std::string& path) {
    struct stat st;
    return sys.stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && sys.access(path.c_str(), X_OK) == 0;
}

// Whether the first word of a command names a program the shell can start:
// a path to an executable file (relative ones from the run directory), or
// a name found along PATH (an empty element being the run directory).
bool program_found(const std::string& command, const std::string& directory) {
    std::size_t start = command.find_first_not_of(" \t");
    if (start == std::string::npos) return false;
    std::string word = command.substr(start, command.find_first_of(" \t", start) - start);
    if (word.find('/') != std::string::npos)
        return is_executable_file(word[0] == '/' || directory.empty() ? word : directory + "/" + word);
    const char* search = std::getenv("PATH");
    std::string path = search != nullptr ? search : "/usr/bin:/bin";
    for (std::size_t from = 0;;) {
        std::size_t colon = path.find(':', from);
        std::string element =
            path.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
        if (element.empty()) element = directory.empty() ? "." : directory;
        if (is_executable_file(element + "/" + word)) return true;
        if (colon == std::string::npos) return false;
        from = colon + 1;
    }
}

// The first of the environment variables that is set and not empty.
const char* first_set(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0') return value;
    }
    return nullptr;
}

// The user's own program of a kind, as shell text (it may carry options,
// as PAGER and EDITOR often do); nullptr when there is none.
const char* user_program(int stand_in) {
    switch (stand_in) {
        case tool_stand_in::viewer: {
            const char* pager = first_set({"PAGER"});
            return pager != nullptr ? pager : "less";
        }
        case tool_stand_in::editor: {
            const char* editor = first_set({"VISUAL", "EDITOR"});
            return editor != nullptr ? editor : "vi";
        }
        case tool_stand_in::binary_editor:
            return first_set({"EDITOR"});
        default:
            return nullptr;
    }
}

}  // namespace

}  // namespace host::dos

using namespace host::dos;

int dos_run_command(const char* command_line) {
    note_disk_activity();
    return run_program({interpreter(), "-c", command_line}, current_host_directory());
}

int dos_run_tool(const char* tool_command, const char* file_name, int stand_in) {
    note_disk_activity();
    std::string command = tool_command;
    // A blank command would make the shell run the file itself.
    if (command.find_first_not_of(" \t") == std::string::npos) return -1;
    std::string argument;
    if (!tool_argument_for(file_name, argument)) return -1;
    const char* instead = user_program(stand_in);
    if (instead != nullptr && !program_found(command, current_host_directory())) command = instead;
    // The POSIX shell always: "$1" must mean the positional parameter.
    return run_program({posix_shell, "-c", command + " \"$1\"", "sh", argument}, current_host_directory());
}
