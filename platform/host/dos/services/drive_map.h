// The drives: which host directory each letter stands for, how it behaves,
// and DOS's current directory on it. Letters up to the highest mapped one
// exist (an unmapped one is an empty floppy drive); letters above do not.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host::dos {

constexpr int letters = 26;

struct drive_state {
    bool mapped = false;
    std::string root;  // host directory, without a trailing slash but for "/"
    bool removable = false;
    bool remote = false;
    bool readonly = false;
    bool upper = false;  // names created in upper case
    // Symbolic links followed wherever they lead, out of the drive too;
    // otherwise only while their targets stay inside it.
    bool outside = false;
    bool short_names = false;  // no long-name services on this drive
    std::string label;         // volume label in the code page, empty for none
    // DOS's current directory: the host names below the root, and the DOS
    // names they had when it was entered.
    std::vector<std::string> cwd_host;
    std::vector<std::string> cwd_dos;
};

extern drive_state drives[letters];
extern int drive_count;    // letters A up to the highest mapped one
extern int default_drive;  // 0 = A

// Parses a drive map (items "X=/dir,flag,..." separated by ";"); false with
// a message for the user on the first bad item. The code page must be
// chosen first: labels are kept in it.
bool parse_drive_map(std::string_view text, drive_state (&map)[letters], std::string& error);

// The text without the blanks and tabs at either end.
std::string_view trim_blanks(std::string_view text);

// True when the drive exists (A up to the highest mapped letter).
inline bool drive_exists(int drive) {
    return drive >= 0 && drive < drive_count;
}

// Moves the host process into the default drive's current directory.
void follow_with_host_directory();

// The host path of components below the root of a drive.
std::string host_path_of(const drive_state& drive, const std::vector<std::string>& components);

}  // namespace host::dos
