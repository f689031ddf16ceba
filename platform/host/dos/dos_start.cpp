// Starting the host's DOS: the code page, the drive map, and the start
// drive and directory taken from the host's current directory.
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host/dos/code_page.h"
#include "platform/host/dos/critical_error.h"
#include "platform/host/dos/directory_listing.h"
#include "platform/host/dos/drive_map.h"
#include "platform/host/dos/file_handles.h"
#include "platform/host/dos/find_search.h"
#include "platform/host/dos/memory_pool.h"
#include "platform/host/dos/path_resolution.h"
#include "platform/host/host_dos.h"

namespace host::dos {

namespace {

constexpr char default_map[] = "C=/";
constexpr int drive_c = 2;

// The value of the first variable that is set and not empty, in the order given; an empty variable
// counts as unset. The pointer belongs to the environment.
const char* first_set(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0') return value;
    }
    return nullptr;
}

// TORV_CODEPAGE decides when it is set; otherwise a Japanese locale gives 932 and anything else
// 437. The first locale variable with a value settles it, so LC_ALL=C hides a Japanese LANG.
bool choose_code_page(std::string& error) {
    int page = 437;
    if (const char* chosen = first_set({"TORV_CODEPAGE"})) {
        char* end;
        long value = std::strtol(chosen, &end, 10);
        // The whole text must be a number, so "932x" is refused here. The range check keeps the
        // cast to int exact; whether the page is supported is left to select_code_page.
        if (*end != '\0' || value < 0 || value > 65535) {
            error = std::string("TORV_CODEPAGE=") + chosen + ": expected 437 or 932";
            return false;
        }
        page = static_cast<int>(value);
    } else if (const char* locale = first_set({"LC_ALL", "LC_CTYPE", "LANG"})) {
        // The character after "ja" must end the language part: "ja" and "ja_JP.UTF-8" match, a
        // longer code that merely starts with "ja" does not.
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
    return text == nullptr || text[strspn(text, " \t")] == '\0';
}

std::string host_working_directory() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string{};
}

// How much of cwd lies below root: the length of root's part, or -1.
long inside(const std::string& cwd, const std::string& root) {
    // The root directory already ends in the slash that the test below looks for after root, so it
    // is handled apart. For the others, cwd "/home/user" gives 5 below "/home" and -1 below "/ho",
    // where the next character is not a slash.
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
        // Empty parts are dropped, so leading, doubled and trailing slashes add no component:
        // "/a//b/" gives "a" and "b".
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
        if (entry < 0 || listing->entries[entry].dos.length == 0) return;
        std::string_view dos = listing->entries[entry].dos.view();
        // Counts the separator between names but none before the first: "SRC" then "LIB" makes 3,
        // then 7. The limit is tested before either list grows, so cwd_host and cwd_dos keep the
        // same depth.
        std::size_t longer = text + (text ? 1 : 0) + dos.size();
        if (longer > max_directory_text) return;
        text = longer;
        drive.cwd_host.push_back(name);
        drive.cwd_dos.emplace_back(dos);
    }
}

// The start drive is the one whose directory holds the host's current
// directory most closely (its root as given, or as the host resolves it);
// failing that C:, or the first drive mapped.
void choose_start() {
    std::string cwd = host_working_directory();
    int best = -1;
    long best_length = -1;
    for (int d = 0; d < letters && !cwd.empty(); ++d) {
        if (!drives[d].mapped) continue;
        std::string roots[2] = {drives[d].root, {}};
        if (char* real = realpath(drives[d].root.c_str(), nullptr)) {
            roots[1] = real;
            std::free(real);
        }
        for (const std::string& root : roots) {
            long length = root.empty() ? -1 : inside(cwd, root);
            // Only a longer match replaces the best, so of two drives with equally close roots the
            // lower letter wins. A root of "/" matches with length 0, which still beats the
            // initial -1.
            if (length > best_length) {
                best = d;
                best_length = length;
            }
        }
    }
    if (best >= 0) {
        default_drive = best;
        enter_deepest(drives[best], host_components(std::string_view(cwd).substr(best_length)));
        return;
    }
    default_drive = drives[drive_c].mapped ? drive_c : 0;
    // This walk has no bound of its own and relies on at least one drive being mapped.
    while (!drives[default_drive].mapped)
        ++default_drive;
}

}  // namespace

}  // namespace host::dos

bool host::dos_start(const char* drive_map, std::string& error) {
    using namespace host::dos;
    // State from an earlier start is dropped before anything can fail, so a false return still
    // leaves handles, searches and listings cleared.
    close_all_handles();
    forget_searches();
    forget_listings();
    reset_vectors();
    reset_memory_pool();

    if (!choose_code_page(error)) return false;
    const char* text = drive_map ? drive_map : std::getenv("TORV_DRIVES");
    // The map is parsed into a local array, so a bad one leaves the present drives as they were. A
    // blank drive_map argument selects the default map, not TORV_DRIVES, which is read only when
    // the argument is null.
    drive_state map[letters];
    if (!parse_drive_map(blank(text) ? default_map : text, map, error)) return false;
    drive_count = 0;
    for (int d = 0; d < letters; ++d) {
        drives[d] = std::move(map[d]);
        // One past the highest mapped letter, not the number of drives: A and D alone give 4.
        if (drives[d].mapped) drive_count = d + 1;
    }
    choose_start();
    follow_with_host_directory();
    return true;
}
