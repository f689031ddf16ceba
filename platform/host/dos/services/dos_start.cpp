// Starting the host's DOS: the code page, the drive map, and the start
// drive and directory taken from the host's current directory.
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host/dos/linux/dos_time.h"
#include "platform/host/dos/linux/host_calls.h"
#include "platform/host/dos/naming/code_page.h"
#include "platform/host/dos/naming/directory_listing.h"
#include "platform/host/dos/naming/drive_roots.h"
#include "platform/host/dos/naming/path_resolution.h"
#include "platform/host/dos/services/creation_mode.h"
#include "platform/host/dos/services/critical_error.h"
#include "platform/host/dos/services/descriptions_ahead.h"
#include "platform/host/dos/services/drive_map.h"
#include "platform/host/dos/services/file_attributes.h"
#include "platform/host/dos/services/file_handles.h"
#include "platform/host/dos/services/find_search.h"
#include "platform/host/dos/services/kept_free_space.h"
#include "platform/host/dos/services/memory_pool.h"
#include "platform/host/host_dos.h"

namespace host::dos {

namespace {

constexpr char default_map[] = "C=/";
constexpr int drive_c = 2;

const char* first_set(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0') return value;
    }
    return nullptr;
}

bool choose_code_page(std::string& error) {
    int page = 437;
    if (const char* chosen = first_set({"TORV_CODEPAGE"})) {
        // Blanks around the number are dropped at both ends alike.
        std::string digits(trim_blanks(chosen));
        bool number = !digits.empty() && digits.size() <= 5 &&
                      digits.find_first_not_of("0123456789") == std::string::npos;
        long value = number ? std::strtol(digits.c_str(), nullptr, 10) : 0;
        if (!number || value > 65535) {
            error = std::string("TORV_CODEPAGE=") + chosen + ": expected 437 or 932";
            return false;
        }
        page = static_cast<int>(value);
    } else if (const char* locale = first_set({"LC_ALL", "LC_CTYPE", "LANG"})) {
        if (std::strncmp(locale, "ja", 2) == 0 && (locale[2] == '\0' || locale[2] == '_' || locale[2] == '.'))
            page = 932;
    }
    if (!select_code_page(page, error)) {
        error = "TORV_CODEPAGE: " + error;
        return false;
    }
    return true;
}

bool blank(const char* text) {
    return text == nullptr || trim_blanks(text).empty();
}

std::string host_working_directory() {
    char buffer[PATH_MAX];
    return sys.getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string{};
}

// How much of cwd lies below root: the length of root's part, or -1.
long inside(const std::string& cwd, const std::string& root) {
    if (root == "/") return 0;
    if (cwd.compare(0, root.size(), root) != 0) return -1;
    if (cwd.size() != root.size() && cwd[root.size()] != '/') return -1;
    return static_cast<long>(root.size());
}

std::vector<std::string> host_components(std::string_view path) {
    std::vector<std::string> parts;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        if (!part.empty()) parts.emplace_back(part);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return parts;
}

// DOS's directory for host components below a drive's root: as deep as
// DOS names reach and its path length allows.
void enter_deepest(drive_state& drive, const std::vector<std::string>& components) {
    std::size_t text = 0;
    for (const std::string& name : components) {
        int error;
        directory_listing* listing = read_listing(host_path_of(drive, drive.cwd_host), error);
        long entry = listing ? listing->find_host(name) : -1;
        if (entry < 0 || !directory_listing::has_dos_name(listing->entries[entry])) return;
        short_name dos = listing->dos_name(listing->entries[entry]);
        std::size_t longer = text + (text ? 1 : 0) + dos.length;
        if (longer > max_directory_text) return;
        text = longer;
        drive.cwd_host.push_back(name);
        drive.cwd_dos.emplace_back(dos.view());
    }
}

// The host's current directory at the start, and the drive whose directory
// holds it (-1 for none).
std::string start_directory;
int start_holder = -1;

// The start drive is the one whose directory holds the host's current
// directory most closely (its root as given, or as the host resolves it);
// failing that C:, or the first drive mapped.
void choose_start() {
    std::string cwd = host_working_directory();
    start_directory = cwd;
    int best = -1;
    long best_length = -1;
    for (int d = 0; d < letters && !cwd.empty(); ++d) {
        if (!drives[d].mapped) continue;
        std::string roots[2] = {drives[d].root, {}};
        if (char* real = sys.realpath(drives[d].root.c_str(), nullptr)) {
            roots[1] = real;
            std::free(real);
        }
        for (const std::string& root : roots) {
            long length = root.empty() ? -1 : inside(cwd, root);
            if (length > best_length) {
                best = d;
                best_length = length;
            }
        }
    }
    start_holder = best;
    if (best >= 0) {
        default_drive = best;
        enter_deepest(drives[best], host_components(std::string_view(cwd).substr(best_length)));
        return;
    }
    default_drive = drives[drive_c].mapped ? drive_c : 0;
    while (!drives[default_drive].mapped)
        ++default_drive;
}

bool same_directory(const std::string& a, const std::string& b) {
    struct stat first, second;
    return sys.stat(a.c_str(), &first) == 0 && sys.stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// A letter for a drive of the start directory's own: the one after the
// highest mapped, else the highest that is free; -1 when all are mapped.
int free_letter() {
    if (drive_count < letters) return drive_count;
    for (int d = letters - 1; d >= 0; --d) {
        if (!drives[d].mapped) return d;
    }
    return -1;
}

}  // namespace

}  // namespace host::dos

bool host::dos_start(const char* drive_map, std::string& error) {
    using namespace host::dos;
    close_all_handles();
    forget_searches();
    forget_listings();
    forget_stored_attributes();
    forget_descriptions_ahead();
    forget_free_space();
    forget_creation_mask();
    forget_drive_roots();
    read_time_zone();
    reset_vectors();
    reset_memory_pool();

    if (!choose_code_page(error)) return false;
    const char* text = drive_map ? drive_map : std::getenv("TORV_DRIVES");
    drive_state map[letters];
    if (!parse_drive_map(blank(text) ? default_map : text, map, error)) return false;
    drive_count = 0;
    for (int d = 0; d < letters; ++d) {
        drives[d] = std::move(map[d]);
        if (drives[d].mapped) drive_count = d + 1;
    }
    choose_start();
    follow_with_host_directory();
    return true;
}

bool host::dos_enter_start_directory(std::string& error) {
    using namespace host::dos;
    if (start_directory.empty()) {
        error = "the directory it was started in cannot be found (was it removed?); nothing was written";
        return false;
    }
    drive_state& current = drives[default_drive];
    if (same_directory(host_path_of(current, current.cwd_host), start_directory)) return true;
    int letter = free_letter();
    if (letter < 0) {
        error = "DOS cannot name " + start_directory +
                " on any mapped drive, and no drive letter is free to give it one of its own; nothing was "
                "written";
        return false;
    }
    // The drive that holds the directory lends it its flags, so that a
    // read-only mapping stays read-only.
    drive_state own = start_holder >= 0 ? drives[start_holder] : drive_state{};
    own.mapped = true;
    own.root = start_directory;
    own.label.clear();
    own.cwd_host.clear();
    own.cwd_dos.clear();
    drives[letter] = std::move(own);
    if (letter >= drive_count) drive_count = letter + 1;
    default_drive = letter;
    follow_with_host_directory();
    return true;
}
