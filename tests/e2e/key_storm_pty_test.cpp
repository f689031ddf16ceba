// The built TORV.EXE in a pseudo-terminal under a storm of what terminals
// send: legacy and kitty key sequences, Shift pressed and released alone,
// UTF-8 text, pastes, stray bytes and resizes (down to too small). It must
// not crash or hang, must write nothing outside its drives nor on its
// read-only drive, must still quit on Esc, and must give the terminal back
// as it found it. TORV_STORM_SEED repeats a run; TORV_STORM_SECONDS makes it
// that long instead of its short default.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "pty_session.h"
#include "tree_snapshot.h"

namespace {

namespace fs = std::filesystem;

constexpr unsigned default_seed = 1220;
constexpr int default_seconds = 4;

unsigned number_from(const char* name, unsigned otherwise) {
    const char* text = std::getenv(name);
    return text != nullptr ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : otherwise;
}

// One thing a terminal may send; never Esc alone nor q, which quit.
std::string random_input(std::mt19937& random) {
    static const char* const legacy[] = {
        "\x1b[A",    "\x1b[B",    "\x1b[C",     "\x1b[D",    "\x1b[H",   "\x1b[F",   "\x1b[5~",   "\x1b[6~",
        "\x1b[2~",   "\x1b[3~",   "\x1bOP",     "\x1bOQ",    "\x1bOR",   "\x1bOS",   "\x1b[15~",  "\x1b[17~",
        "\x1b[18~",  "\x1b[19~",  "\x1b[20~",   "\x1b[21~",  "\x1b[23~", "\x1b[24~", "\x1b[1;2A", "\x1b[1;2B",
        "\x1b[1;2P", "\x1b[1;5C", "\x1b[17;2~", "\x1b[1;3D", "\r",       "\t",       "\x7f",      " "};
    switch (random() % 8) {
        case 0:
        case 1:
            return legacy[random() % std::size(legacy)];
        case 2: {
            // A kitty key with modifiers and an event type.
            static const unsigned codes[] = {'a', 'z',   '1',   ' ',   13,    9,
                                             127, 57399, 57441, 57442, 57448, 57443};
            const unsigned code = codes[random() % std::size(codes)];
            return "\x1b[" + std::to_string(code) + ";" + std::to_string(1 + random() % 8) + ":" +
                   std::to_string(1 + random() % 3) + "u";
        }
        case 3:
            // Shift pressed alone, then released.
            return random() % 2 ? "\x1b[57441;2u" : "\x1b[57441;1:3u";
        case 4: {
            static const char* const text[] = {"\xe8\xa1\xa8", "\xe3\x81\x82", "\xc3\xa9", "y", "Y", "n",
                                               "*.*"};
            return text[random() % std::size(text)];
        }
        case 5:
            return random() % 16 == 0 ? "\x1b[200~paste " + std::to_string(random()) + "\x1b[201~" : "\r";
        default:
            for (;;) {
                auto c = static_cast<char>(1 + random() % 255);
                if (c != '\x1b' && c != 'q' && c != 'Q') return std::string(1, c);
            }
    }
}

// Without reaping it, so that its end is still there to wait for.
bool running(pid_t child) {
    siginfo_t info = {};
    return waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

class key_storm_in_a_pty : public testing::Test {
protected:
    void SetUp() override {
        if (access(TORV_EXE_PATH, X_OK) != 0) GTEST_SKIP() << "TORV.EXE is not built";
        root_ = fs::temp_directory_path() / ("torv-storm-pty-" + std::to_string(getpid()));
        fs::remove_all(root_);
        for (const char* dir : {"c/src/deep", "e", "r/locked", "outside", "no-programs"})
            fs::create_directories(root_ / dir);
        for (const char* file : {"c/readme.txt", "c/src/main.c", "c/LongHostName.Extension",
                                 "c/\xe8\xa1\xa8.txt", "e/data.bin", "r/locked/keep.doc", "outside/keep.txt"})
            write(root_ / file, file);
    }
    void TearDown() override {
        std::error_code ignored;
        for (auto it = fs::recursive_directory_iterator(root_, ignored);
             it != fs::recursive_directory_iterator(); it.increment(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(root_, ignored);
    }
    static void write(const fs::path& file, const std::string& content) {
        FILE* f = std::fopen(file.c_str(), "wb");
        if (f == nullptr) return;
        std::fputs(content.c_str(), f);
        std::fclose(f);
    }

    fs::path root_;
};

TEST_F(key_storm_in_a_pty, never_crashes_hangs_writes_outside_or_leaves_the_terminal_changed) {
    const unsigned seed = number_from("TORV_STORM_SEED", default_seed);
    const unsigned seconds = number_from("TORV_STORM_SECONDS", default_seconds);
    SCOPED_TRACE("TORV_STORM_SEED=" + std::to_string(seed));
    const tree_snapshot outside = snapshot_of((root_ / "outside").string());
    const tree_snapshot read_only = snapshot_of((root_ / "r").string());

    pty_session pty(80, 25);
    const std::string drives = "C=" + (root_ / "c").string() + ";E=" + (root_ / "e").string() +
                               ",removable;R=" + (root_ / "r").string() + ",readonly";
    ASSERT_TRUE(pty.start_program(TORV_EXE_PATH, (root_ / "c/src").string(),
                                  {{"TORV_DRIVES", drives},
                                   {"TERM", "xterm-256color"},
                                   {"PATH", (root_ / "no-programs").string()},
                                   {"HOME", (root_ / "c").string()}}));
    ASSERT_TRUE(pty.read_until("\x1b[?1049h")) << pty.output();
    ASSERT_TRUE(pty.read_until("SRC")) << "the panel is drawn";

    std::mt19937 random(seed);
    const int sizes[][2] = {{80, 25}, {100, 30}, {132, 43}, {60, 20}};
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        std::string burst;
        for (int i = 0; i < 16; ++i)
            burst += random_input(random);
        pty.send(burst);
        if (random() % 64 == 0) {
            const auto& size = sizes[random() % std::size(sizes)];
            pty.resize(size[0], size[1]);
        }
        ASSERT_TRUE(pty.read_some(5)) << "the terminal closed: TORV ended during the storm";
        ASSERT_TRUE(running(pty.child())) << "TORV ended during the storm";
    }
    pty.resize(80, 25);
    pty.send("\x1b[57441;1:3u");  // Shift let go
    // Esc cancels what the storm left open, then quits; a lone Esc is told
    // from the start of a sequence by the pause after it.
    for (int i = 0; i < 30 && running(pty.child()); ++i) {
        pty.send("\x1b");
        pty.read_until_quiet(150);
    }
    const int status = pty.wait_for_end(30);
    ASSERT_TRUE(WIFEXITED(status)) << "Esc did not quit, or TORV died: " << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(modes_differences(pty.modes_at_start(), pty.modes()), "");
    const std::size_t last_taken = pty.output().rfind("\x1b[?1049h");
    EXPECT_NE(pty.output().find("\x1b[?1049l", last_taken), std::string::npos) << "the screen given back";
    EXPECT_EQ(snapshot_differences(outside, snapshot_of((root_ / "outside").string())), "");
    EXPECT_EQ(snapshot_differences(read_only, snapshot_of((root_ / "r").string())), "");
}

}  // namespace
