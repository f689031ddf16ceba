// The external tools on the test machine, played by small scripts of our
// own: what each receives and where it runs, what the panel does around it,
// file names that must stay file names, and the user's own pager and
// editor standing in for a built-in tool name the host lacks.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/core_state.h"
#include "panel/file_entries.h"
#include "panel/layout.h"
#include "panel/marks.h"
#include "panel/paths.h"
#include "panel_scenario.h"
#include "screen/keyboard.h"
#include "settings/settings_block.h"

namespace {

using namespace panel_scenario;
namespace fs = std::filesystem;

// Every run of a script tool adds one line to the log: its name, each
// argument in brackets, and the directory it ran in.
const char* const log_line =
    "{ printf '%s' \"${0##*/}\"; for a in \"$@\"; do printf ' [%s]' \"$a\"; done;"
    " printf ' in %s\\n' \"$(pwd -P)\"; } >>\"$TOOL_LOG\"\n";

// A script on the search path; extra runs after the log line.
void install_tool(const scratch_directory& scratch, const std::string& name, const std::string& extra = "") {
    std::string path = scratch.write("bin/" + name, std::string("#!/bin/sh\n") + log_line + extra);
    chmod(path.c_str(), 0755);
}

// The search path holds our scripts and the system's own utilities only, so
// that no tool of the machine's answers to a built-in tool name.
void use_tools_of(const scratch_directory& scratch) {
    setenv("PATH", (scratch.at("bin") + ":/usr/bin:/bin").c_str(), 1);
    setenv("TOOL_LOG", scratch.at("tool.log").c_str(), 1);
    for (const char* name : {"PAGER", "VISUAL", "EDITOR", "COMSPEC"})
        unsetenv(name);
}

std::vector<std::string> tool_log(const scratch_directory& scratch) {
    std::ifstream in(scratch.at("tool.log"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    fs::remove(scratch.at("tool.log"));
    return lines;
}

void set_tool(char* slot, const char* name) {
    std::snprintf(slot, 9, "%s", name);
}

// The scripts tview, tedit and tbin set as the three tools, as TORVSET
// would set them.
void set_script_tools(const scratch_directory& scratch) {
    install_tool(scratch, "tview");
    install_tool(scratch, "tedit", "touch made.txt\n");
    install_tool(scratch, "tbin");
    set_tool(settings_block.tool_viewer, "tview");
    set_tool(settings_block.tool_editor, "tedit");
    set_tool(settings_block.tool_binary_editor, "tbin");
}

std::string real_path(const std::string& path) {
    return fs::canonical(path).string();
}

TEST(external_programs, each_tool_gets_the_file_under_the_cursor_in_the_panels_directory) {
    run_scenario([](const scratch_directory& scratch) {
        use_tools_of(scratch);
        scratch.write("c/docs/README.TXT", "read me");
        scratch.write("c/docs/MAKEFILE", "all:");
        scratch.write("c/docs/OTHER.TXT", "x");
        ASSERT_TRUE(start_torv(drive_c(scratch, "docs")));
        set_script_tools(scratch);
        std::string docs = real_path(scratch.at("c/docs"));

        struct key_case {
            uint16_t key_code;
            uint8_t shift_flags;
            const char* file;
            const char* tool;
        };
        const key_case cases[] = {
            {'V', 0, "README.TXT", "tview"},
            {'v', 0, "MAKEFILE", "tview"},
            {'T', 0, "README.TXT", "tview"},
            {'t', 0, "MAKEFILE", "tview"},
            {key::shift_f3, left_shift, "README.TXT", "tview"},
            {'E', 0, "README.TXT", "tedit"},
            {'e', 0, "MAKEFILE", "tedit"},
            {key::shift_f4, left_shift, "MAKEFILE", "tedit"},
            {'B', 0, "README.TXT", "tbin"},
            {'b', 0, "MAKEFILE", "tbin"},
            {key::shift_f5, left_shift, "README.TXT", "tbin"},
        };
        for (const key_case& test : cases) {
            cursor_onto(index_of(test.file));
            press_and_wait(key::space);  // marked and moved on
            cursor_onto(index_of(test.file));
            ASSERT_EQ(marked_count, 1);
            int beeps = machine::beeps();
            press_and_wait(test.key_code, test.shift_flags);
            std::vector<std::string> expected = {std::string(test.tool) + " [" + test.file + "] in " + docs};
            EXPECT_EQ(tool_log(scratch), expected) << test.tool << " " << test.file;
            EXPECT_EQ(machine::beeps() - beeps, 1) << "one beep after the run";
            EXPECT_EQ(marked_count, 0) << "marks cleared";
            EXPECT_EQ(entry_table[index_of(test.file)].mark, -1);
        }
        // The directory was read again: the editor's new file is listed.
        EXPECT_NE(index_of("MADE.TXT"), -1);
        EXPECT_FALSE(machine::cursor_visible());
        cell other = long_cell(index_of("OTHER.TXT"));
        EXPECT_EQ(machine::text_at(other.column, other.row, 12), "OTHER   .TXT")
            << "the panel is drawn again";

        // Keys typed ahead of a run are dropped, not taken by the panel
        // afterwards.
        int cursor = cursor_index;
        machine::press('v');
        machine::press(key::down);
        machine::press(key::down);
        machine::wait_idle();
        EXPECT_EQ(tool_log(scratch).size(), 1u);
        EXPECT_EQ(cursor_index, cursor);
    });
}

// Each entry but a plain file only beeps.
void expect_only_beeps(const std::vector<const char*>& names) {
    for (const char* name : names) {
        int index = index_of(name);
        ASSERT_NE(index, -1) << name;
        cursor_onto(index);
        for (uint16_t key_code : {'V', 'E', 'B'}) {
            int beeps = machine::beeps();
            press_and_wait(key_code);
            EXPECT_EQ(machine::beeps() - beeps, 1) << name;
        }
    }
}

TEST(external_programs, nothing_runs_on_a_directory_a_drive_or_the_volume_label) {
    run_scenario([](const scratch_directory& scratch) {
        use_tools_of(scratch);
        scratch.make("c/docs/inner");
        scratch.write("c/docs/FILE.TXT", "x");
        machine::options o = drive_c(scratch);
        o.drives += ",label=DISK";
        ASSERT_TRUE(start_torv(o));
        set_script_tools(scratch);
        expect_only_beeps({"C:", "DOCS", "DISK"});
        EXPECT_TRUE(tool_log(scratch).empty());
    });
    run_scenario([](const scratch_directory& scratch) {
        use_tools_of(scratch);
        scratch.make("c/docs/inner");
        scratch.write("c/docs/FILE.TXT", "x");
        ASSERT_TRUE(start_torv(drive_c(scratch, "docs")));
        set_script_tools(scratch);
        expect_only_beeps({"..", "INNER"});
        EXPECT_TRUE(tool_log(scratch).empty());
    });
}

// Each name would run the script "x" or break the command if the shell
// read it as part of the command text.
TEST(external_programs, a_hostile_name_reaches_the_tool_as_exactly_that_file) {
    run_scenario([](const scratch_directory& scratch) {
        use_tools_of(scratch);
        install_tool(scratch, "x", "touch \"$TOOL_LOG.injected\"\n");
        const char* names[] = {"a&x", "$(x)", "`x`", "'x'", "(x)", "a$x", "-x"};
        for (const char* name : names)
            scratch.write(std::string("c/") + name, std::string("content of ") + name);
        ASSERT_TRUE(start_torv(drive_c(scratch)));
        install_tool(scratch, "tview", "cat \"$1\" >>\"$TOOL_LOG.content\"; echo >>\"$TOOL_LOG.content\"\n");
        set_tool(settings_block.tool_viewer, "tview");
        std::string c = real_path(scratch.at("c"));
        for (const char* name : names) {
            std::string dos_name = name;
            for (char& ch : dos_name)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            int index = index_of(dos_name);
            ASSERT_NE(index, -1) << dos_name << " is listed under its own name";
            cursor_onto(index);
            press_and_wait('v');
            std::string received = name[0] == '-' ? std::string("./") + name : name;
            std::vector<std::string> expected = {"tview [" + received + "] in " + c};
            EXPECT_EQ(tool_log(scratch), expected) << name;
        }
        std::ifstream content(scratch.at("tool.log.content"));
        std::stringstream all;
        all << content.rdbuf();
        std::string wanted;
        for (const char* name : names)
            wanted += std::string("content of ") + name + "\n";
        EXPECT_EQ(all.str(), wanted);
        EXPECT_FALSE(fs::exists(scratch.at("tool.log.injected"))) << "nothing else ran";
    });
}

TEST(external_programs, a_built_in_tool_name_the_host_lacks_gives_way_to_pager_and_editor) {
    run_scenario([](const scratch_directory& scratch) {
        use_tools_of(scratch);
        install_tool(scratch, "mypager");
        install_tool(scratch, "myeditor");
        install_tool(scratch, "myvisual");
        scratch.write("c/NOTE.TXT", "x");
        setenv("PAGER", "mypager -s", 1);
        setenv("EDITOR", "myeditor", 1);
        ASSERT_TRUE(start_torv(drive_c(scratch)));
        std::string in_c = " in " + real_path(scratch.at("c"));
        cursor_onto(index_of("NOTE.TXT"));
        press_and_wait('v');
        EXPECT_EQ(tool_log(scratch), std::vector<std::string>{"mypager [-s] [NOTE.TXT]" + in_c});
        press_and_wait('e');
        EXPECT_EQ(tool_log(scratch), std::vector<std::string>{"myeditor [NOTE.TXT]" + in_c});
        press_and_wait('b');
        EXPECT_EQ(tool_log(scratch), std::vector<std::string>{"myeditor [NOTE.TXT]" + in_c});
        setenv("VISUAL", "myvisual", 1);
        press_and_wait('e');
        EXPECT_EQ(tool_log(scratch), std::vector<std::string>{"myvisual [NOTE.TXT]" + in_c});

        // A built-in name the host has is used as it is.
        install_tool(scratch, "lumo");
        press_and_wait('v');
        EXPECT_EQ(tool_log(scratch), std::vector<std::string>{"lumo [NOTE.TXT]" + in_c});
        // A name the user set is always used as set, found or not.
        set_tool(settings_block.tool_viewer, "nosuch");
        int beeps = machine::beeps();
        press_and_wait('v');
        EXPECT_TRUE(tool_log(scratch).empty());
        EXPECT_EQ(machine::beeps() - beeps, 1);
        EXPECT_NE(index_of("NOTE.TXT"), -1) << "the panel is back";
    });
}

// The message row once the panel is back.
std::string message_row_text() {
    return machine::row_text(screen_layout.message_row);
}

TEST(external_programs, a_tool_or_command_that_cannot_run_is_named_on_the_message_row) {
    run_scenario([](const scratch_directory& scratch) {
        use_tools_of(scratch);
        install_tool(scratch, "fails", "exit 1\n");
        scratch.write("bin/x", "not a program\n");  // there, but not executable
        scratch.write("c/NOTE.TXT", "x");
        ASSERT_TRUE(start_torv(drive_c(scratch)));
        cursor_onto(index_of("NOTE.TXT"));
        struct tool_case {
            const char* viewer;
            const char* pager;  // nullptr: none
            const char* note;   // on the message row afterwards, or "" for none
        } const cases[] = {
            {"nosuch", nullptr, "Cannot run nosuch"},
            {"lumo", "/nonexistent", "Cannot run lumo"},  // the stand-in cannot start
            {"../bin/x", nullptr, "Cannot run ../bin/x"},
            {"fails", nullptr, ""},  // ran, and failed in its own way
        };
        for (const tool_case& t : cases) {
            SCOPED_TRACE(t.viewer);
            set_tool(settings_block.tool_viewer, t.viewer);
            if (t.pager != nullptr) {
                setenv("PAGER", t.pager, 1);
            } else {
                unsetenv("PAGER");
            }
            press_and_wait('v');
            (void)tool_log(scratch);
            EXPECT_NE(index_of("NOTE.TXT"), -1) << "the panel is back";
            std::string row = message_row_text();
            if (t.note[0] == '\0') {
                EXPECT_EQ(row.find("Cannot run"), std::string::npos) << row;
            } else {
                EXPECT_NE(row.find(t.note), std::string::npos) << row;
            }
            // The next command takes the note away.
            press_and_wait(key::down);
            press_and_wait(key::up);
        }
        // A typed command that the interpreter does not find, after the
        // user has seen its complaint.
        setenv("COMSPEC", "/bin/sh", 1);
        press_and_wait('h');
        for (char c : std::string("nosuchcommand"))
            press_and_wait(static_cast<uint8_t>(c));
        press_and_wait(key::enter);
        press_and_wait('x');
        EXPECT_NE(message_row_text().find("Cannot run nosuchcommand"), std::string::npos)
            << message_row_text();
    });
}

TEST(external_programs, enter_lists_an_archive_views_a_file_and_beeps_on_the_label) {
    run_scenario([](const scratch_directory& scratch) {
        use_tools_of(scratch);
        install_tool(scratch, "LUMO");
        scratch.write("c/ARCHIVE.LZH", "lzh");
        scratch.write("c/README.TXT", "txt");
        scratch.make("c/docs");
        machine::options o = drive_c(scratch);
        o.drives += ",label=DISK;D=" + scratch.make("d");
        ASSERT_TRUE(start_torv(o));
        set_script_tools(scratch);
        std::string in_c = " in " + real_path(scratch.at("c"));
        struct enter_case {
            const char* file;
            uint16_t archive_list;
            std::string ran;
        };
        const enter_case cases[] = {
            {"ARCHIVE.LZH", 1, "LUMO [-L] [ARCHIVE.LZH]"},
            {"ARCHIVE.LZH", 0, "tview [ARCHIVE.LZH]"},
            {"README.TXT", 1, "tview [README.TXT]"},
        };
        for (const enter_case& test : cases) {
            settings_block.opt_archive_list = test.archive_list;
            cursor_onto(index_of(test.file));
            int beeps = machine::beeps();
            press_and_wait(key::enter);
            EXPECT_EQ(tool_log(scratch), std::vector<std::string>{test.ran + in_c});
            EXPECT_EQ(machine::beeps() - beeps, 1);
        }
        cursor_onto(index_of("DISK"));
        int beeps = machine::beeps();
        press_and_wait(key::enter);
        EXPECT_EQ(machine::beeps() - beeps, 1);
        // A directory, "..", a drive: the panel moves, nothing runs.
        cursor_onto(index_of("DOCS"));
        press_and_wait(key::enter);
        EXPECT_STREQ(current_path, "\\DOCS");
        cursor_onto(index_of(".."));
        press_and_wait(key::enter);
        EXPECT_STREQ(current_path, "\\");
        cursor_onto(index_of("D:"));
        press_and_wait(key::enter);
        EXPECT_STREQ(current_drive, "D:");
        EXPECT_TRUE(tool_log(scratch).empty());
    });
}

// A slot of nine characters and no NUL (a patched program file can hold
// one) is read as its first eight, never into the next slot.
TEST(external_programs, a_tool_slot_without_its_nul_stays_within_the_slot) {
    run_scenario([](const scratch_directory& scratch) {
        use_tools_of(scratch);
        install_tool(scratch, "tviewabc");
        scratch.write("c/NOTE.TXT", "x");
        ASSERT_TRUE(start_torv(drive_c(scratch)));
        std::memcpy(settings_block.tool_viewer, "tviewabcd", 9);
        cursor_onto(index_of("NOTE.TXT"));
        press_and_wait('v');
        EXPECT_EQ(tool_log(scratch),
                  std::vector<std::string>{"tviewabc [NOTE.TXT] in " + real_path(scratch.at("c"))});
    });
}

// The interpreter is a script of ours that logs what it was given and then
// runs the real shell on it.
void use_logging_interpreter(const scratch_directory& scratch) {
    std::string path =
        scratch.write("bin/myshell", std::string("#!/bin/sh\n") + log_line + "exec /bin/sh \"$@\"\n");
    chmod(path.c_str(), 0755);
    setenv("COMSPEC", path.c_str(), 1);
}

// One key at a time: the keyboard buffer holds only 15.
void type_into_prompt(const std::string& text) {
    for (char c : text)
        press_and_wait(static_cast<uint8_t>(c));
}

int hit_any_key_count() {
    std::string output = machine::console_output();
    int count = 0;
    for (std::size_t at = output.find("Hit any Key ! "); at != std::string::npos;
         at = output.find("Hit any Key ! ", at + 1))
        ++count;
    return count;
}

TEST(external_programs, a_dos_command_runs_as_typed_and_waits_for_a_key) {
    run_scenario([](const scratch_directory& scratch) {
        use_tools_of(scratch);
        scratch.write("c/docs/OLD.TXT", "x");
        ASSERT_TRUE(start_torv(drive_c(scratch, "docs")));
        use_logging_interpreter(scratch);
        std::string in_docs = " in " + real_path(scratch.at("c/docs"));
        struct command_case {
            uint16_t key_code;
            uint8_t shift_flags;
            const char* typed;
        };
        const command_case cases[] = {
            {'h', 0, "echo one >one.txt; echo two"},
            {'H', 0, ""},
            {key::shift_f10, left_shift, "ls"},
        };
        for (const command_case& test : cases) {
            cursor_onto(index_of("OLD.TXT"));
            press_and_wait(key::space);
            ASSERT_EQ(marked_count, 1);
            int beeps = machine::beeps();
            int shown = hit_any_key_count();
            press_and_wait(test.key_code, test.shift_flags);
            type_into_prompt(test.typed);
            press_and_wait(key::enter);
            // The interpreter has run; the user's screen waits for a key.
            EXPECT_EQ(tool_log(scratch),
                      std::vector<std::string>{"myshell [-c] [" + std::string(test.typed) + " ]" + in_docs});
            EXPECT_EQ(hit_any_key_count(), shown + 1) << test.typed;
            EXPECT_EQ(machine::text_at(0, 0, 14), "Hit any Key ! ") << "on the user's blanked screen";
            EXPECT_EQ(machine::beeps() - beeps, 1);
            EXPECT_EQ(machine::attribute_at(40, 12), 0x07) << "the screen is the user's";
            press_and_wait('x');
            EXPECT_EQ(marked_count, 0);
            EXPECT_NE(machine::text_at(0, 0, 80).find("TORV"), std::string::npos) << "the panel is back";
        }
        EXPECT_NE(index_of("ONE.TXT"), -1) << "the directory was read again";
    });
}

TEST(external_programs, esc_at_the_dos_prompt_beeps_and_runs_nothing) {
    run_scenario([](const scratch_directory& scratch) {
        use_tools_of(scratch);
        ASSERT_TRUE(start_torv(drive_c(scratch)));
        use_logging_interpreter(scratch);
        int beeps = machine::beeps();
        press_and_wait('h');
        type_into_prompt("touch made.txt");
        press_and_wait(key::esc);
        // The editor's beep, the prompt's and the command's own.
        EXPECT_EQ(machine::beeps() - beeps, 3);
        EXPECT_TRUE(tool_log(scratch).empty());
        EXPECT_EQ(hit_any_key_count(), 0);
        EXPECT_FALSE(fs::exists(scratch.at("c/made.txt")));
    });
}

// A DOS command may have switched the text mode: the screen is measured
// again afterwards. A tool's run keeps the layout.
TEST(external_programs, the_screen_is_measured_again_after_a_dos_command_only) {
    run_scenario([](const scratch_directory& scratch) {
        use_tools_of(scratch);
        scratch.write("c/NOTE.TXT", "x");
        ASSERT_TRUE(start_torv(drive_c(scratch)));
        set_script_tools(scratch);
        cursor_onto(index_of("NOTE.TXT"));
        machine::resize_by_next_program(100, 30);
        press_and_wait('v');
        EXPECT_EQ(screen_columns, 80);
        EXPECT_EQ(screen_rows, 25);

        machine::resize_by_next_program(132, 40);
        press_and_wait('h');
        press_and_wait(key::enter);
        press_and_wait(key::space);
        EXPECT_EQ(screen_columns, 132);
        EXPECT_EQ(screen_rows, 40);
        EXPECT_EQ(screen_layout.kind, layout_kind::wide);
        EXPECT_EQ(screen_layout.label_row, 39);
        EXPECT_NE(machine::row_text(39).find("T-Cat"), std::string::npos) << machine::row_text(39);
    });
}

}  // namespace
