// The patched TORV.EXE in a real terminal: TORVSET's labels and colours are
// what the program shows at its next start. The terminal is a pseudo-
// terminal read by a terminal emulator in memory (libvterm).
#include <gtest/gtest.h>

#ifdef TORV_HAVE_VTERM

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "pty_session.h"
#include "read_file.h"
#include "scenario.h"
#include "virtual_terminal.h"

namespace {

int run_in(const std::string& dir, const char* program) {
    pid_t child = fork();
    if (child == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        if (!freopen("/dev/null", "w", stdout)) _exit(127);
        setenv("TORV_DRIVES", ("C=" + dir).c_str(), 1);
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// TORV.EXE on an 80 x 25 pseudo-terminal, its output fed to libvterm.
class terminal_session {
public:
    explicit terminal_session(const std::string& dir) : vt(80, 25) {
        // The terminal's answers to the program's queries go back to it.
        vt.reply = [this](const char* bytes, size_t length) { pty.send(std::string_view(bytes, length)); };
        pty.start_program(
            dir + "/TORV.EXE", dir,
            {{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}, {"TORV_DRIVES", "C=" + dir}});
    }

    // Reads the program's output until the row shows text, or time runs out.
    bool wait_for(int row, const std::string& text, int seconds = 20) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            vt.feed(pty.output().substr(fed));
            fed = pty.output().size();
            if (row_text(row).find(text) != std::string::npos) return true;
            if (std::chrono::steady_clock::now() > deadline || !pty.read_some(50)) return false;
        }
    }
    std::string row_text(int row) const { return vt.row_text(row); }
    uint32_t foreground(int column, int row) const { return vt.foreground(column, row); }
    uint32_t background(int column, int row) const { return vt.background(column, row); }

private:
    virtual_terminal vt;
    pty_session pty{80, 25};
    std::size_t fed = 0;
};

// Palette register 4 becomes dark green (EGA 10h) and the labels yellow on
// it (4Eh); the active label white on blue (1Fh); F7 to F12 new labels.
const char* const cnf =
    "; palette\r\n0,1,2,3,0x10,8,6,7,0x38,0x39,0x3A,0x3B,0x3C,0x3D,0x3E,0x3F\r\n"
    "; "
    "attributes\r\n0x52,0x59,0x54,0x53,0x57,0x4E,0x1F,0x17,0x16,0x16,0x56,0x57,0x52,0x17,0x17,0x16,0x60,"
    "0x57\r\n"
    "Lab07,C,Lab08,ASM,Lab09,H,Lab10,LOG,Lab11,LZH,Lab12,ZIP\r\n"
    "lumo,ydit,bex\r\n"
    "1,0,0,1,0,0,-1,1,1,1,1\r\n";

TEST(patched_program, shows_the_new_labels_and_colours_at_its_next_start) {
    scratch_directory dir;
    dir.write("TORV.EXE", read_file(TORV_EXE_PATH));
    chmod(dir.at("TORV.EXE").c_str(), 0755);
    dir.write("TORV.CNF", cnf);
    ASSERT_EQ(run_in(dir.path(), TORVSET_PATH), 0);

    terminal_session session(dir.path());
    ASSERT_TRUE(session.wait_for(24, "Lab12")) << session.row_text(24);
    const int f6 = 34, f7 = 40, f12 = 72;
    EXPECT_EQ(session.row_text(24).substr(f7, 5), "Lab07");
    EXPECT_EQ(session.row_text(24).substr(46, 5), "Lab08");
    EXPECT_EQ(session.row_text(24).substr(f12, 5), "Lab12");
    EXPECT_EQ(session.row_text(24).substr(2, 5), "T-Cat");  // labels 0 to 5 are not written
    for (int column : {f7, f7 + 4, f12}) {
        EXPECT_EQ(session.foreground(column, 24), 0xFFFF55u) << column;
        EXPECT_EQ(session.background(column, 24), 0x005500u) << column;
    }
    // F6, the active mask, in the highlight (its first cell is a blank,
    // which shows no foreground).
    EXPECT_EQ(session.foreground(f6 + 1, 24), 0xFFFFFFu) << session.row_text(24);
    EXPECT_EQ(session.background(f6, 24), 0x0000AAu);
}

}  // namespace

#else

TEST(patched_program, shows_the_new_labels_and_colours_at_its_next_start) {
    GTEST_SKIP() << "libvterm is not installed";
}

#endif
