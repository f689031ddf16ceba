// The rule of the host's DOS: only its Linux room (platform/host/dos/linux)
// includes a POSIX or C header, calls Linux and reads errno; every other
// file reaches Linux through the call table (sys.name), where the fault
// seams see it, and learns what a failure was from the Linux room.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "source_text.h"

namespace {

namespace fs = std::filesystem;

const fs::path host_dos = fs::path(TORV_SOURCE_DIR) / "platform/host/dos";

// The calls of the table, by name, from its one list.
std::set<std::string> table_calls() {
    static const std::regex entry(R"(\bX\((\w+),)");
    const std::string text = source_text(host_dos / "linux/host_calls.h");
    std::set<std::string> names;
    for (std::sregex_iterator m(text.begin(), text.end(), entry), end; m != end; ++m)
        names.insert((*m)[1]);
    return names;
}

// Linux and C library calls that must not be made directly either, beyond
// the table's own: the other ways to files, streams, processes, the clock.
const std::set<std::string> other_calls = {
    "fdopen", "fopen",        "fopencookie", "freopen",     "opendir",   "fdopendir",  "dup",     "dup2",
    "pipe",   "fork",         "execv",       "execve",      "execvp",    "kill",       "signal",  "sigaction",
    "time",   "gettimeofday", "localtime",   "localtime_r", "iconv",     "iconv_open", "isatty",  "ioctl",
    "mount",  "symlink",      "readlink",    "link",        "utimensat", "openat",     "openat2", "syscall",
};

// Every breach in one file (path for the messages).
std::vector<std::string> host_layering_faults(const std::string& path, const std::string& text,
                                              const std::set<std::string>& calls) {
    static const std::regex system_include(R"(^\s*#\s*include\s*<([^>]*)>)");
    // A name called as a free function: not a member (sys.close, f->open),
    // not part of a longer name; ::name and std::name are the library's.
    static const std::regex call(R"((^|[^\w.>:]|[^\w]::|std::)(\w+)\s*\()");
    // errno itself, and its values: E and capitals, as the C library names
    // them (EIO, ENOENT, E2BIG).
    static const std::regex error_word(R"(\b(errno|E[A-Z0-9]{2,})\b)");
    std::vector<std::string> faults;
    std::istringstream raw(text);
    std::istringstream code(code_only(text));
    std::string raw_line, code_line;
    for (int number = 1; std::getline(raw, raw_line) && std::getline(code, code_line); ++number) {
        const std::string where = path + ":" + std::to_string(number) + ": ";
        std::smatch m;
        // C++'s own headers carry neither a suffix nor a folder.
        if (std::regex_search(raw_line, m, system_include) &&
            (m[1].str().find_first_of("./") != std::string::npos || m[1].str() == "cerrno"))
            faults.push_back(where + "includes " + m[1].str());
        for (std::sregex_iterator c(code_line.begin(), code_line.end(), call), end; c != end; ++c) {
            const std::string name = (*c)[2];
            if (calls.count(name) || other_calls.count(name)) faults.push_back(where + "calls " + name);
        }
        for (std::sregex_iterator w(code_line.begin(), code_line.end(), error_word), end; w != end; ++w)
            faults.push_back(where + "uses " + (*w)[1].str());
    }
    return faults;
}

std::vector<std::string> faults_of_tree(bool linux_room) {
    const std::set<std::string> calls = table_calls();
    std::vector<std::string> faults;
    for (const auto& entry : fs::recursive_directory_iterator(host_dos)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
        const std::string relative = fs::relative(entry.path(), host_dos).generic_string();
        if ((relative.rfind("linux/", 0) == 0) != linux_room) continue;
        for (const std::string& fault : host_layering_faults(relative, source_text(entry.path()), calls))
            faults.push_back(fault);
    }
    return faults;
}

TEST(host_layering, the_table_lists_its_calls) {
    const std::set<std::string> calls = table_calls();
    for (const char* name : {"open", "close", "write", "lseek", "stat", "clock_gettime", "realpath"})
        EXPECT_TRUE(calls.count(name)) << name;
}

TEST(host_layering, the_check_finds_a_posix_header_and_a_raw_call) {
    const std::set<std::string> calls = {"close", "lseek", "open"};
    const std::string planted =
        "#include <unistd.h>\n"
        "#include <sys/stat.h>\n"
        "void f(int fd) { close(fd); }\n"
        "off_t g(int fd) { return ::lseek(fd, 0, SEEK_END); }\n"
        "FILE* h() { return std::fopen(\"x\", \"r\"); }\n"
        "time_t i() { return time(nullptr); }\n";
    const std::vector<std::string> expected = {
        "x.cpp:1: includes unistd.h", "x.cpp:2: includes sys/stat.h", "x.cpp:3: calls close",
        "x.cpp:4: calls lseek",       "x.cpp:5: calls fopen",         "x.cpp:6: calls time",
    };
    EXPECT_EQ(host_layering_faults("x.cpp", planted, calls), expected);
}

TEST(host_layering, the_check_finds_errno_and_its_values) {
    const std::string planted =
        "#include <cerrno>\n"
        "if (errno == EINTR) continue;\n"
        "int e = errno;\n"
        "return error == ENOSPC || error == EDQUOT;\n"
        "int j = E2BIG + EIO;\n";
    const std::vector<std::string> expected = {
        "x.cpp:1: includes cerrno", "x.cpp:2: uses errno",  "x.cpp:2: uses EINTR", "x.cpp:3: uses errno",
        "x.cpp:4: uses ENOSPC",     "x.cpp:4: uses EDQUOT", "x.cpp:5: uses E2BIG", "x.cpp:5: uses EIO",
    };
    EXPECT_EQ(host_layering_faults("x.cpp", planted, {}), expected);
}

TEST(host_layering, calls_through_the_table_and_words_in_comments_pass) {
    const std::set<std::string> calls = {"close", "open", "access"};
    const std::string text =
        "#include <cstdio>\n"
        "#include <string_view>\n"
        "#include \"platform/host/dos/linux/host_calls.h\"\n"
        "void f(int fd) { sys.close(fd); }\n"
        "// close(fd) here would lose the error\n"
        "const char* m = \"open(\";\n"
        "bool g(const file& f) { return f->open(1) && request.access(2) && dos_close(3); }\n"
        "int j = mtime_of(path) + open_dos_file(p);\n"
        "// errno == ENOENT: the name is not there\n"
        "outcome o = from_errno(last_error(), drive, true, not_found);\n"
        "const char* k = first_set({\"EDITOR\"}); int l = errno_count + E;\n";
    EXPECT_EQ(host_layering_faults("x.cpp", text, calls), std::vector<std::string>{});
}

TEST(host_layering, only_the_linux_room_reaches_linux) {
    const std::vector<std::string> outside = faults_of_tree(false);
    for (const std::string& fault : outside)
        ADD_FAILURE() << fault;
    // The check sees what the Linux room does: it would fail anywhere else.
    EXPECT_FALSE(faults_of_tree(true).empty()) << "nothing found in " << host_dos / "linux";
}

}  // namespace
