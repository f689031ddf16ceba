/*
 * Runs a test body in a forked child, so that a crash, a hang or changed globals stay out of the
 * test process, and turns a bad end of the child into a test failure. The scratch directory is
 * made before the fork and removed by the parent once the child is gone. drive_c() prepares the
 * options that start_torv() takes.
 */
#include "scenario.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/core_state.h"
#include "core/screen_handover.h"
#include "core/torv_main.h"
#include "panel/layout.h"
#include "screen/keyboard.h"
#include "screen/video.h"
#include "settings/settings_block.h"
#include "temp_directory.h"

namespace fs = std::filesystem;

scratch_directory::scratch_directory() {
    root = make_temp_directory("torv-scenario").string();
    if (root.empty()) ADD_FAILURE() << "cannot make a scratch directory";
}

scratch_directory::~scratch_directory() {
    std::error_code ignored;
    // Files the program made read-only must not stop the clean-up.
    for (auto it = fs::recursive_directory_iterator(root, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored)) {
        // Done before the iterator steps into the entry, so a directory without read permission
        // can still be entered.
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(root, ignored);
}

std::string scratch_directory::make(const std::string& relative) const {
    fs::create_directories(at(relative));
    return at(relative);
}

std::string scratch_directory::write(const std::string& relative, const std::string& content) const {
    fs::path file = at(relative);
    fs::create_directories(file.parent_path());
    // The unnamed stream closes at the end of this statement, so the file is complete when its
    // path is returned.
    std::ofstream(file, std::ios::binary) << content;
    return file.string();
}

namespace {

// Waits for the child up to the time limit; kills it after that.
int wait_for_child(pid_t child, int seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            // The status is now that of SIGKILL, so run_scenario() reports signal 9 besides the
            // time limit.
            waitpid(child, &status, 0);
            ADD_FAILURE() << "the scenario ran past " << seconds << " seconds (a hang?)";
            return status;
        }
        // Polling no descriptors is a sleep of 5 ms.
        poll(nullptr, 0, 5);
    }
    return status;
}

}  // namespace

void run_scenario(const std::function<void(const scratch_directory&)>& body, int seconds) {
    scratch_directory scratch;
    // Text still buffered at the fork would be copied into the child and printed twice.
    fflush(stdout);
    fflush(stderr);
    pid_t child = fork();
    ASSERT_GE(child, 0) << "fork failed";
    if (child == 0) {
        body(scratch);
        fflush(stdout);
        fflush(stderr);
        // The child's gtest failures are recorded in its own copy of memory, so the exit code
        // carries them to the parent. _exit also skips the destructor of scratch, which would
        // delete the directory from within the child.
        _exit(testing::Test::HasFailure() ? 1 : 0);
    }
    int status = wait_for_child(child, seconds);
    if (WIFSIGNALED(status)) {
        ADD_FAILURE() << "the scenario died of signal " << WTERMSIG(status);
    } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << "the scenario's checks failed (see above)";
    }
}

test_machine::options drive_c(const scratch_directory& scratch, const std::string& start) {
    test_machine::options o;
    o.drives = "C=" + scratch.make("c");
    // A start of "src" makes c/src and starts there; an empty one starts in c, made just above.
    o.start_directory = start.empty() ? scratch.at("c") : scratch.make("c/" + start);
    return o;
}

bool start_torv(const test_machine::options& settings) {
    std::string error;
    // The failure is recorded here, so a caller has only to stop on false.
    if (!test_machine::power_on(settings, error)) {
        ADD_FAILURE() << "the test machine refused its options: " << error;
        return false;
    }
    test_machine::boot(torv_main);
    return true;
}

// Unlike start_torv(), this does not power on the test machine or boot torv_main; screen_mode and
// enhanced_keyboard stay set for the code that runs next.
void start_text_screen(uint16_t country_mode) {
    settings_load();
    screen_mode = query_display(screen_columns, screen_rows, screen_status_line, screen_dbcs, country_mode);
    compute_layout();
    enhanced_keyboard = static_cast<uint16_t>(detect_keyboard());
    enter_screen();
}
