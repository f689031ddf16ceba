// The rules of the house that the build checks: the program's folders
// reach the machine only through platform/*.h, use no library beyond the
// few headers their work needs, and use neither exceptions nor RTTI; each
// includes only what stands at its rank or below, and no include circle
// runs between them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "source_text.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> program_folders = {"core",   "screen",   "panel",     "fileops",
                                                  "errors", "settings", "customiser"};

// What each folder may include beyond the program's own headers and
// platform/*.h. The customiser is a program of its own: it shares only the
// settings block's layout with TORV.EXE. File streams are the split's and
// the customiser's; the split also takes its buffer from the heap and reads
// its number with the C library's decimal conversion. The panel takes the
// memory that carries marks over a re-read from the same heap.
struct folder_rule {
    std::string folder;
    std::vector<std::string> library_headers;
    bool file_streams = false;
};
const std::vector<std::string> every_folders_headers = {"cstdint", "cstddef", "cstring"};
const std::vector<folder_rule> folder_rules = {
    {.folder = "fileops", .library_headers = {"cstdlib"}, .file_streams = true},
    {.folder = "panel", .library_headers = {"cstdlib"}},
    {.folder = "customiser", .library_headers = {"cstdio"}, .file_streams = true},
};

const folder_rule* rule_of(const std::string& folder) {
    for (const folder_rule& r : folder_rules)
        if (r.folder == folder) return &r;
    return nullptr;
}

bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// The folder a program-relative path lies in: "panel" for "panel/paths.h".
std::string folder_of(const std::string& path) {
    return path.substr(0, path.find('/'));
}

// The program's ranks, lowest first. A file includes headers of its own
// rank and below, never above: the screen knows nothing of the panel, the
// panel nothing of the commands, and only core ties them together. A rank
// is a folder, or the files of a folder that begin with a name (settings/
// holds two ranks: the block every part reads and the menu that edits it).
struct rank {
    std::string name;
    std::vector<std::string> prefixes;
};
const std::vector<rank> ranks = {
    {"platform", {"platform/"}},
    {"settings block",
     {"settings/settings_block", "settings/settings_defaults", "settings/settings_image",
      "settings/settings_place"}},
    {"screen", {"screen/"}},
    {"errors", {"errors/"}},
    {"panel", {"panel/"}},
    {"fileops", {"fileops/"}},
    {"settings menu", {"settings/settings_menu"}},
    {"core", {"core/"}},
};

// The rank of a program-relative path; -1 for none.
int rank_of(const std::string& path) {
    for (std::size_t r = 0; r < ranks.size(); ++r)
        for (const std::string& prefix : ranks[r].prefixes)
            if (path.compare(0, prefix.size(), prefix) == 0) return static_cast<int>(r);
    return -1;
}

int rank_named(const std::string& name) {
    for (std::size_t r = 0; r < ranks.size(); ++r)
        if (ranks[r].name == name) return static_cast<int>(r);
    return -1;
}

// Headers above a rank that files from a lower rank may still include. A
// named exception is a header of plain declarations that includes no
// header of the program itself, so that it can close no circle.
struct named_exception {
    std::string header;
    std::string lowest_rank;  // the lowest rank that may include it
    std::string why;
};
const std::vector<named_exception> named_exceptions = {
    {"core/core_state.h", "panel",
     "the spine's run-wide state: every command asks for the next pass's redraw and reads the shift "
     "state and the mask"},
    {"core/screen_handover.h", "fileops",
     "a DOS command hands the screen to the user and takes it back, as the end of the run does"},
};

const named_exception* exception_for(const std::string& header) {
    for (const named_exception& e : named_exceptions)
        if (e.header == header) return &e;
    return nullptr;
}

// Why including header from path breaks the ranks; empty when it does not.
std::string rank_fault(const std::string& path, const std::string& header) {
    const int from = rank_of(path);
    if (folder_of(path) == "customiser" || from < 0) return "";
    if (exception_for(path) != nullptr && header.find('/') != std::string::npos &&
        folder_of(header) != "platform")
        return "is a named exception and includes " + header;
    const int to = rank_of(header);
    if (to <= from) return "";
    const named_exception* e = exception_for(header);
    if (e != nullptr && from >= rank_named(e->lowest_rank)) return "";
    return "includes " + header + " (" + ranks[to].name + ") above its rank (" + ranks[from].name + ")";
}

bool library_header_allowed(const std::string& folder, const std::string& header) {
    if (contains(every_folders_headers, header)) return true;
    const folder_rule* rule = rule_of(folder);
    return rule != nullptr && contains(rule->library_headers, header);
}

bool project_header_allowed(const std::string& folder, const std::string& header) {
    static const std::regex platform_header(R"(platform/[a-z0-9_]+\.h)");
    static const std::regex program_header(R"(([a-z]+)/[a-z0-9_]+\.h)");
    if (std::regex_match(header, platform_header)) {
        if (header != "platform/dos_stream.h") return true;
        const folder_rule* rule = rule_of(folder);
        return rule != nullptr && rule->file_streams;
    }
    std::smatch m;
    if (!std::regex_match(header, m, program_header)) return false;
    const std::string target = m[1];
    if (folder == "customiser")
        return target == "customiser" || header == "settings/settings_block.h" ||
               header == "settings/settings_place.h";
    return target != "customiser" && contains(program_folders, target);
}

// Every breach of the rule in one file; path is relative to the source
// tree ("panel/paths.cpp").
std::vector<std::string> layering_faults(const std::string& path, const std::string& text) {
    static const std::regex include_line(R"(^\s*#\s*include\s*([<"])([^>"]*)[>"])");
    static const std::regex forbidden_word(R"(\b(throw|try|dynamic_cast|typeid)\b)");
    const std::string folder = folder_of(path);
    std::vector<std::string> faults;
    if (folder != "customiser" && rank_of(path) < 0) faults.push_back(path + ": has no rank");
    std::istringstream raw(text);
    std::istringstream code(code_only(text));
    std::string raw_line;
    std::string code_line;
    for (int number = 1; std::getline(raw, raw_line) && std::getline(code, code_line); ++number) {
        const std::string where = path + ":" + std::to_string(number) + ": ";
        std::smatch m;
        if (std::regex_search(raw_line, m, include_line)) {
            const std::string header = m[2];
            bool allowed =
                m[1] == "<" ? library_header_allowed(folder, header) : project_header_allowed(folder, header);
            if (!allowed) faults.push_back(where + "includes " + header);
            if (allowed && m[1] == "\"") {
                const std::string fault = rank_fault(path, header);
                if (!fault.empty()) faults.push_back(where + fault);
            }
        }
        if (std::regex_search(code_line, m, forbidden_word)) faults.push_back(where + "uses " + m[1].str());
    }
    return faults;
}

// The program headers a file includes.
std::vector<std::string> included_headers(const std::string& text) {
    static const std::regex include_line(R"re(^\s*#\s*include\s*"([^"]*)")re");
    std::vector<std::string> headers;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch m;
        if (std::regex_search(line, m, include_line)) headers.push_back(m[1]);
    }
    return headers;
}

// A header and its source are one module: "panel/paths" for both.
std::string module_of(const std::string& path) {
    return path.substr(0, path.rfind('.'));
}

// Include circles that run through more than one rank, each named by its
// modules: the strongly connected parts of the modules' include graph.
// Modules of one rank may use each other; a circle between ranks means
// neither can be understood, built or tested without the other.
class circle_finder {
public:
    explicit circle_finder(const std::map<std::string, std::string>& files) {
        for (const auto& [path, text] : files)
            for (const std::string& header : included_headers(text))
                if (module_of(header) != module_of(path)) graph_[module_of(path)].insert(module_of(header));
    }

    std::vector<std::string> faults() {
        for (const auto& [module, uses] : graph_)
            if (index_.count(module) == 0) visit(module);
        return faults_;
    }

private:
    void visit(const std::string& module) {
        index_[module] = low_[module] = next_index_++;
        stack_.push_back(module);
        on_stack_.insert(module);
        for (const std::string& used : graph_[module]) {
            if (index_.count(used) == 0) {
                visit(used);
                low_[module] = std::min(low_[module], low_[used]);
            } else if (on_stack_.count(used) != 0) {
                low_[module] = std::min(low_[module], index_[used]);
            }
        }
        if (low_[module] != index_[module]) return;
        std::set<std::string> part;
        std::set<int> part_ranks;
        std::string member;
        do {
            member = stack_.back();
            stack_.pop_back();
            on_stack_.erase(member);
            part.insert(member);
            part_ranks.insert(rank_of(member));
        } while (member != module);
        if (part_ranks.size() < 2) return;
        std::string names;
        for (const std::string& m : part)
            names += (names.empty() ? "" : ", ") + m;
        faults_.push_back("include circle: " + names);
    }

    std::map<std::string, std::set<std::string>> graph_;
    std::map<std::string, int> index_, low_;
    std::vector<std::string> stack_;
    std::set<std::string> on_stack_;
    int next_index_ = 0;
    std::vector<std::string> faults_;
};

std::vector<std::string> circle_faults(const std::map<std::string, std::string>& files) {
    return circle_finder(files).faults();
}

TEST(layering, the_check_finds_what_breaks_the_rule) {
    const std::string text =
        "#include <vector>\n"
        "#include <cstdio>\n"
        "#include \"platform/host/host_dos.h\"\n"
        "#include \"customiser/exe_patch.h\"\n"
        "void f() { throw 1; }\n"
        "int g() { try { return 0; } catch (...) { return 1; } }\n"
        "bool h(const base* b) { return dynamic_cast<const derived*>(b) != nullptr; }\n"
        "auto& i = typeid(int);\n";
    const std::vector<std::string> expected = {
        "panel/x.cpp:1: includes vector",
        "panel/x.cpp:2: includes cstdio",
        "panel/x.cpp:3: includes platform/host/host_dos.h",
        "panel/x.cpp:4: includes customiser/exe_patch.h",
        "panel/x.cpp:5: uses throw",
        "panel/x.cpp:6: uses try",
        "panel/x.cpp:7: uses dynamic_cast",
        "panel/x.cpp:8: uses typeid",
    };
    EXPECT_EQ(layering_faults("panel/x.cpp", text), expected);
}

TEST(layering, words_in_comments_and_texts_and_allowed_headers_pass) {
    const std::string text =
        "#include <cstdint>\n"
        "#include \"panel/paths.h\"\n"
        "#include \"platform/dos.h\"\n"
        "// try again, or throw it away\n"
        "/* typeid\n"
        "   dynamic_cast */\n"
        "const char* a = \"try \\\" throw\";\n"
        "const char* b = R\"(typeid \" throw)\";\n"
        "char c = '\\'';\n"
        "int retry_count = 0, throws = 0;\n";
    EXPECT_EQ(layering_faults("panel/x.cpp", text), std::vector<std::string>{});
}

TEST(layering, file_streams_and_library_headers_by_folder) {
    const std::string streams = "#include \"platform/dos_stream.h\"\n";
    EXPECT_EQ(layering_faults("fileops/x.cpp", streams).size(), 0u);
    EXPECT_EQ(layering_faults("customiser/x.cpp", streams).size(), 0u);
    EXPECT_EQ(layering_faults("screen/x.cpp", streams).size(), 1u);
    EXPECT_EQ(layering_faults("customiser/x.cpp", "#include <cstdio>\n").size(), 0u);
    EXPECT_EQ(layering_faults("fileops/x.cpp", "#include <cstdlib>\n").size(), 0u);
    EXPECT_EQ(layering_faults("core/x.cpp", "#include <cstdlib>\n").size(), 1u);
    // The customiser shares only the settings block with the program.
    EXPECT_EQ(layering_faults("customiser/x.cpp", "#include \"settings/settings_block.h\"\n").size(), 0u);
    EXPECT_EQ(layering_faults("customiser/x.cpp", "#include \"panel/paths.h\"\n").size(), 1u);
}

TEST(layering, the_rank_table_is_lowest_first_and_names_what_exists) {
    const fs::path root = TORV_SOURCE_DIR;
    EXPECT_EQ(rank_of("platform/dos.h"), 0);
    EXPECT_EQ(rank_of("core/main_loop.cpp"), static_cast<int>(ranks.size()) - 1);
    EXPECT_LT(rank_of("settings/settings_block.h"), rank_of("screen/video.h"));
    EXPECT_GT(rank_of("settings/settings_menu.cpp"), rank_of("fileops/copy_engine.h"));
    EXPECT_EQ(rank_of("settings/odd.cpp"), -1);
    // Every prefix names files that are there, so that a rename cannot
    // leave a rank empty and its files rankless without a word.
    for (const rank& r : ranks) {
        for (const std::string& prefix : r.prefixes) {
            const fs::path folder = root / folder_of(prefix);
            const std::string start = prefix.substr(prefix.find('/') + 1);
            bool found = false;
            for (const auto& entry : fs::directory_iterator(folder))
                found = found || entry.path().filename().string().compare(0, start.size(), start) == 0;
            EXPECT_TRUE(found) << r.name << ": nothing begins with " << prefix;
        }
    }
    // An exception is a header that stands above the rank it is opened to.
    for (const named_exception& e : named_exceptions) {
        EXPECT_TRUE(fs::is_regular_file(root / e.header)) << e.header;
        ASSERT_GE(rank_named(e.lowest_rank), 0) << e.lowest_rank;
        EXPECT_GT(rank_of(e.header), rank_named(e.lowest_rank)) << e.header;
        EXPECT_FALSE(e.why.empty()) << e.header;
    }
}

TEST(layering, an_include_from_above_the_rank_is_refused) {
    struct include_case {
        std::string path, header;
        bool refused;
    };
    const include_case cases[] = {
        {"screen/x.cpp", "panel/file_list.h", true},
        {"screen/x.cpp", "core/layout.h", true},
        {"errors/x.cpp", "panel/paths.h", true},
        {"panel/x.cpp", "fileops/copy_engine.h", true},
        {"fileops/x.cpp", "settings/settings_menu.h", true},
        {"settings/settings_block.cpp", "screen/video.h", true},
        {"panel/x.cpp", "screen/video.h", false},
        {"panel/x.cpp", "errors/error_popup.h", false},
        {"settings/settings_menu.cpp", "panel/sort.h", false},
        {"core/x.cpp", "settings/settings_menu.h", false},
        {"screen/x.cpp", "settings/settings_block.h", false},
        // The named exceptions, from their lowest rank up only.
        {"panel/x.cpp", "core/core_state.h", false},
        {"screen/x.cpp", "core/core_state.h", true},
        {"fileops/x.cpp", "core/screen_handover.h", false},
        {"panel/x.cpp", "core/screen_handover.h", true},
        // The customiser keeps its own rule.
        {"customiser/x.cpp", "settings/settings_block.h", false},
    };
    for (const include_case& c : cases) {
        const std::vector<std::string> faults = layering_faults(c.path, "#include \"" + c.header + "\"\n");
        EXPECT_EQ(faults.size(), c.refused ? 1u : 0u) << c.path << " including " << c.header;
    }
    EXPECT_EQ(layering_faults("screen/x.cpp", "#include \"panel/file_list.h\"\n"),
              std::vector<std::string>{
                  "screen/x.cpp:1: includes panel/file_list.h (panel) above its rank (screen)"});
    EXPECT_EQ(layering_faults("settings/odd.cpp", "int x;\n"),
              std::vector<std::string>{"settings/odd.cpp: has no rank"});
    // A named exception that includes the program could close a circle.
    EXPECT_EQ(
        layering_faults("core/core_state.h", "#include \"panel/paths.h\"\n"),
        std::vector<std::string>{"core/core_state.h:1: is a named exception and includes panel/paths.h"});
}

TEST(layering, an_include_circle_between_ranks_is_found) {
    const std::map<std::string, std::string> across = {
        {"screen/popup.cpp", "#include \"screen/popup.h\"\n#include \"panel/file_list.h\"\n"},
        {"panel/file_list.cpp", "#include \"panel/marks.h\"\n"},
        {"panel/marks.cpp", "#include \"screen/popup.h\"\n"},
        {"core/main_loop.cpp", "#include \"panel/marks.h\"\n"},
    };
    EXPECT_EQ(circle_faults(across),
              std::vector<std::string>{"include circle: panel/file_list, panel/marks, screen/popup"});
    // Through an exception's header, which must then include the program.
    const std::map<std::string, std::string> through_exception = {
        {"panel/sort.cpp", "#include \"core/core_state.h\"\n"},
        {"core/core_state.h", "#include \"panel/sort.h\"\n"},
    };
    EXPECT_EQ(circle_faults(through_exception).size(), 1u);
    // Modules of one rank may use each other.
    const std::map<std::string, std::string> within = {
        {"panel/paths.cpp", "#include \"panel/file_entries.h\"\n"},
        {"panel/file_entries.cpp", "#include \"panel/paths.h\"\n"},
    };
    EXPECT_EQ(circle_faults(within), std::vector<std::string>{});
}

TEST(layering, every_program_file_keeps_the_rule) {
    const fs::path root = TORV_SOURCE_DIR;
    std::map<std::string, std::string> files;
    std::vector<std::string> faults;
    for (const std::string& folder : program_folders) {
        if (!fs::is_directory(root / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
            const std::string relative = fs::relative(entry.path(), root).generic_string();
            files[relative] = source_text(entry.path());
            for (const std::string& fault : layering_faults(relative, files[relative]))
                faults.push_back(fault);
        }
    }
    ASSERT_GT(files.size(), 0u) << "no program files under " << root;
    for (const std::string& fault : circle_faults(files))
        faults.push_back(fault);
    for (const std::string& fault : faults)
        ADD_FAILURE() << fault;
}

}  // namespace
