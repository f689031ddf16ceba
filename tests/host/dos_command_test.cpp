// The command interpreter: where commands run, the terminal handed over
// around them, and file names that stay file names.
#include <gtest/gtest.h>

#include "dos_fixture.h"

namespace {

using namespace dos_test;

std::vector<std::string> hook_log;
void note_suspend() {
    hook_log.push_back("suspend");
}
void note_resume() {
    hook_log.push_back("resume");
}

class dos_command : public sandbox {
protected:
    void SetUp() override {
        sandbox::SetUp();
        unsetenv("COMSPEC");
        for (const char* name : {"PAGER", "VISUAL", "EDITOR"}) {
            const char* value = std::getenv(name);
            saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
        }
        hook_log.clear();
        host::console_hooks hooks{};
        hooks.suspend = note_suspend;
        hooks.resume = note_resume;
        host::dos_set_console_hooks(hooks);
    }
    void TearDown() override {
        for (const auto& [name, value] : saved) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        sandbox::TearDown();
    }
    std::map<std::string, std::optional<std::string>> saved;
};

TEST_F(dos_command, runs_in_dos_current_directory_with_the_terminal_handed_over) {
    fs::path work = dir("c/work");
    start("C=c;D=d");
    ASSERT_FALSE(dos_change_dir("C:\\WORK").carry);
    fs::current_path(root);  // DOS's directory counts, not where the host process happens to be
    EXPECT_EQ(dos_run_command("pwd > where.txt; exit 3"), 3);
    EXPECT_EQ(read_host_file(work / "where.txt"), fs::canonical(work).string() + "\n");
    EXPECT_EQ(hook_log, (std::vector<std::string>{"suspend", "resume"}));
    EXPECT_EQ(dos_run_command(" "), 0);
}

TEST_F(dos_command, comspec_is_used_only_when_it_names_a_unix_shell) {
    start("C=c");
    ASSERT_FALSE(dos_change_dir("C:\\").carry);
    fs::path shell = root / "myshell";
    write_host_file(shell, "#!/bin/sh\necho custom > used.txt\n");
    fs::permissions(shell, fs::perms::owner_all);
    setenv("COMSPEC", shell.c_str(), 1);
    EXPECT_EQ(dos_run_command("true"), 0);
    EXPECT_TRUE(fs::exists(root / "c" / "used.txt"));
    fs::remove(root / "c" / "used.txt");
    for (const char* dos_interpreter : {"C:\\COMMAND.COM", "/dos/COMMAND.COM", "command.com"}) {
        setenv("COMSPEC", dos_interpreter, 1);
        EXPECT_EQ(dos_run_command("echo sh > used.txt"), 0) << dos_interpreter;
        EXPECT_EQ(read_host_file(root / "c" / "used.txt"), "sh\n") << dos_interpreter;
    }
}

TEST_F(dos_command, a_tool_gets_the_file_as_one_inert_argument) {
    fs::path c = dir("c");
    fs::path sub = dir("c/sub");
    const std::string nasty = "a b;touch INJECTED;'$(touch INJECTED2)`touch INJECTED3`\".txt";
    write_host_file(c / nasty, "content");
    write_host_file(c / "-rf.txt", "option");
    write_host_file(sub / "other.txt", "other");
    start("C=c");
    ASSERT_FALSE(dos_change_dir("C:\\").carry);
    std::vector<std::string> names = names_of(find_all("C:\\*.*", 0));
    ASSERT_EQ(names.size(), 2u);
    std::string nasty_alias = names[0] == "-RF.TXT" ? names[1] : names[0];
    // A file of the run directory goes as its bare host name, with or
    // without a drive in its DOS name; one elsewhere as its full path.
    const std::pair<std::string, std::string> cases[] = {
        {nasty_alias, nasty},
        {"C:\\" + nasty_alias, nasty},
        {"-RF.TXT", "./-rf.txt"},
        {"C:\\SUB\\OTHER.TXT", (sub / "other.txt").string()},
    };
    for (const auto& [dos_name, received] : cases) {
        EXPECT_EQ(dos_run_tool("printf '%s' >argument.txt", dos_name.c_str()), 0) << dos_name;
        EXPECT_EQ(read_host_file(c / "argument.txt"), received) << dos_name;
    }
    EXPECT_EQ(dos_run_tool("cat >copy.txt", nasty_alias.c_str()), 0);
    EXPECT_EQ(read_host_file(c / "copy.txt"), "content");
    for (const char* injected : {"INJECTED", "INJECTED2", "INJECTED3"})
        EXPECT_FALSE(fs::exists(c / injected));
    EXPECT_EQ(hook_log.size(), 10u);
    EXPECT_EQ(dos_run_tool("cat", "Q:\\NONE.TXT"), -1);
    // A blank command would run the file itself.
    fs::path script = c / "run.sh";
    write_host_file(script, "#!/bin/sh\ntouch RAN\n");
    fs::permissions(script, fs::perms::owner_all);
    for (const char* blank : {"", "  "})
        EXPECT_EQ(dos_run_tool(blank, "RUN.SH"), -1);
    EXPECT_FALSE(fs::exists(c / "RAN"));
    EXPECT_EQ(hook_log.size(), 10u);
}

// A tool command whose program cannot be found gives way to the user's own
// program of its kind when the caller allows it; one that is found, or a
// caller that does not allow it, keeps the command as it is.
TEST_F(dos_command, a_missing_tool_gives_way_to_the_users_own_program) {
    fs::path c = dir("c");
    write_host_file(c / "f.txt", "x");
    start("C=c");
    ASSERT_FALSE(dos_change_dir("C:\\").carry);
    struct fallback_case {
        const char* command;
        int stand_in;
        std::map<std::string, std::string> environment;
        std::string ran;  // the file that receives the argument
    };
    const fallback_case cases[] = {
        {"nosuchtool", tool_stand_in::viewer, {{"PAGER", "printf '%s' >pager.txt"}}, "pager.txt"},
        {"nosuchtool",
         tool_stand_in::editor,
         {{"VISUAL", "printf '%s' >visual.txt"}, {"EDITOR", "printf '%s' >editor.txt"}},
         "visual.txt"},
        {"nosuchtool",
         tool_stand_in::editor,
         {{"VISUAL", ""}, {"EDITOR", "printf '%s' >editor.txt"}},
         "editor.txt"},
        {"nosuchtool", tool_stand_in::binary_editor, {{"EDITOR", "printf '%s' >binary.txt"}}, "binary.txt"},
        {"printf '%s' >own.txt", tool_stand_in::viewer, {{"PAGER", "printf '%s' >pager.txt"}}, "own.txt"},
        {"./mytool", tool_stand_in::viewer, {{"PAGER", "printf '%s' >pager.txt"}}, "mine.txt"},
    };
    fs::path mine = c / "mytool";
    write_host_file(mine, "#!/bin/sh\nprintf '%s' \"$1\" >mine.txt\n");
    fs::permissions(mine, fs::perms::owner_all);
    for (const fallback_case& test : cases) {
        for (const char* name : {"PAGER", "VISUAL", "EDITOR"})
            unsetenv(name);
        for (const auto& [name, value] : test.environment)
            setenv(name.c_str(), value.c_str(), 1);
        dos_run_tool(test.command, "F.TXT", test.stand_in);
        EXPECT_EQ(read_host_file(c / test.ran), "f.txt") << test.command << " " << test.ran;
        fs::remove(c / test.ran);
    }
    // No stand-in allowed, or none to be had: the shell's own "not found".
    setenv("PAGER", "printf '%s' >pager.txt", 1);
    unsetenv("EDITOR");
    EXPECT_EQ(dos_run_tool("nosuchtool", "F.TXT"), 127);
    EXPECT_EQ(dos_run_tool("nosuchtool", "F.TXT", tool_stand_in::binary_editor), 127);
    EXPECT_FALSE(fs::exists(c / "pager.txt"));
}

}  // namespace
