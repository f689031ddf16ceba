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
        hook_log.clear();
        host::console_hooks hooks{};
        hooks.suspend = note_suspend;
        hooks.resume = note_resume;
        host::dos_set_console_hooks(hooks);
    }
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
    const std::string nasty = "a b;touch INJECTED;'$(touch INJECTED2)`touch INJECTED3`\".txt";
    write_host_file(c / nasty, "content");
    start("C=c");
    auto names = names_of(find_all("C:\\*.*", 0));
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(dos_run_tool("printf '%s' >argument.txt", names[0].c_str()), 0);
    EXPECT_EQ(read_host_file(c / "argument.txt"), (c / nasty).string());
    EXPECT_EQ(dos_run_tool("cat >copy.txt", (std::string("C:\\") + names[0]).c_str()), 0);
    EXPECT_EQ(read_host_file(c / "copy.txt"), "content");
    for (const char* injected : {"INJECTED", "INJECTED2", "INJECTED3"})
        EXPECT_FALSE(fs::exists(c / injected));
    EXPECT_EQ(hook_log.size(), 4u);
    EXPECT_EQ(dos_run_tool("cat", "Q:\\NONE.TXT"), -1);
}

}  // namespace
