// What TORV and TORVSET print when they cannot start: environment values
// quoted in the reason reach the terminal as inert text, never as controls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_run.h"
#include "scenario.h"

namespace {

// Printable ASCII only, but for the line end closing the message: every
// hostile value below turns into \xNN forms.
bool inert(const std::string& text) {
    if (text.empty() || text.back() != '\n') return false;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        unsigned char byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte > 0x7E) return false;
    }
    return true;
}

TEST(start_message, hostile_values_in_the_environment_reach_the_terminal_as_inert_text) {
    scratch_directory dir;
    const std::string drive = "C=" + dir.path();
    struct hostile {
        const char* what;
        std::vector<environment_change> environment;
        const char* shown;  // how the hostile part appears in the message
    };
    const hostile cases[] = {
        {"escape sequences in the code page",
         {{"TORV_DRIVES", drive}, {"TORV_CODEPAGE", "\x1b[2J\x1b[31m"}},
         "\\x1B[2J\\x1B[31m"},
        {"a raw C1 control",
         {{"TORV_DRIVES", drive},
          {"TORV_CODEPAGE",
           "437\x9b"
           "31m"}},
         "437\\x9B31m"},
        {"a C1 control written in UTF-8",
         {{"TORV_DRIVES", drive},
          {"TORV_CODEPAGE",
           "437\xc2\x9b"
           "31m"}},
         "437\\xC2\\x9B31m"},
        {"bytes that are not UTF-8",
         {{"TORV_DRIVES", drive}, {"TORV_CODEPAGE", "\xff\xfe\xc3"}},
         "\\xFF\\xFE\\xC3"},
        {"an unterminated OSC in a drive label",
         {{"TORV_DRIVES", drive + ",label=\x1b]0;gotcha"}, {"TORV_CODEPAGE", std::nullopt}},
         "label=\\x1B]0\""},
        {"a bell and a delete in a directory",
         {{"TORV_DRIVES", "C=/nowhere\x07\x7f"}, {"TORV_CODEPAGE", std::nullopt}},
         "/nowhere\\x07\\x7F"},
    };
    struct program {
        const char* path;
        const char* name;
        int exit_code;
    };
    const program programs[] = {{TORV_EXE_PATH, "TORV: ", 2}, {TORVSET_PATH, "TORVSET: ", 20}};
    for (const hostile& h : cases) {
        for (const program& p : programs) {
            SCOPED_TRACE(std::string(h.what) + ", " + p.name);
            program_run r = run_program(p.path, dir.path(), h.environment);
            EXPECT_EQ(r.exit_code, p.exit_code);
            EXPECT_EQ(r.output, "");
            EXPECT_TRUE(inert(r.errors)) << r.errors;
            EXPECT_EQ(r.errors.rfind(p.name, 0), 0u) << r.errors;
            EXPECT_NE(r.errors.find(h.shown), std::string::npos) << r.errors;
        }
    }
}

}  // namespace
