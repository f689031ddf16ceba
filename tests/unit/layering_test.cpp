// The rule of the house that the build checks: the program's folders reach
// the machine only through platform/*.h, use no library beyond the few
// headers their work needs, and use neither exceptions nor RTTI.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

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

// The text with comments, string and character literals blanked, lines
// kept, so that a word in a comment or a message is not taken for code.
std::string code_only(const std::string& text) {
    std::string out = text;
    size_t i = 0;
    auto blank = [&](size_t from, size_t to) {
        for (size_t k = from; k < to && k < out.size(); ++k)
            if (out[k] != '\n') out[k] = ' ';
    };
    while (i < text.size()) {
        if (text.compare(i, 2, "//") == 0) {
            size_t end = text.find('\n', i);
            if (end == std::string::npos) end = text.size();
            blank(i, end);
            i = end;
        } else if (text.compare(i, 2, "/*") == 0) {
            size_t end = text.find("*/", i + 2);
            end = end == std::string::npos ? text.size() : end + 2;
            blank(i, end);
            i = end;
        } else if (text.compare(i, 2, "R\"") == 0) {
            size_t open = text.find('(', i);
            std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
            size_t end = text.find(close, open);
            end = end == std::string::npos ? text.size() : end + close.size();
            blank(i, end);
            i = end;
        } else if (text[i] == '"' || text[i] == '\'') {
            char quote = text[i];
            size_t end = i + 1;
            while (end < text.size() && text[end] != quote && text[end] != '\n')
                end += text[end] == '\\' ? 2 : 1;
            blank(i, end + 1);
            i = end + 1;
        } else {
            ++i;
        }
    }
    return out;
}

// Every breach of the rule in one file; path is relative to the source
// tree ("panel/paths.cpp").
std::vector<std::string> layering_faults(const std::string& path, const std::string& text) {
    static const std::regex include_line(R"(^\s*#\s*include\s*([<"])([^>"]*)[>"])");
    static const std::regex forbidden_word(R"(\b(throw|try|dynamic_cast|typeid)\b)");
    const std::string folder = folder_of(path);
    std::vector<std::string> faults;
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
        }
        if (std::regex_search(code_line, m, forbidden_word)) faults.push_back(where + "uses " + m[1].str());
    }
    return faults;
}

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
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

TEST(layering, every_program_file_keeps_the_rule) {
    const fs::path root = TORV_SOURCE_DIR;
    int files = 0;
    std::vector<std::string> faults;
    for (const std::string& folder : program_folders) {
        if (!fs::is_directory(root / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
            ++files;
            const std::string relative = fs::relative(entry.path(), root).generic_string();
            for (const std::string& fault : layering_faults(relative, read_text(entry.path())))
                faults.push_back(fault);
        }
    }
    ASSERT_GT(files, 0) << "no program files under " << root;
    for (const std::string& fault : faults)
        ADD_FAILURE() << fault;
}

}  // namespace
