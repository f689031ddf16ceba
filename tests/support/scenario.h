// Scenario tests: the real program on the test machine, each scenario in a
// fresh process so that the program's global state starts as at a real
// start. The body runs in the child; its checks are reported there, and the
// test fails when the child fails, crashes or runs past its time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/host/test/test_machine.h"

// The short name scenario tests use ("tm" would clash with the C library's
// struct tm).
namespace machine = test_machine;

// A directory of the scenario's own, removed when the scenario ends.
class scratch_directory {
public:
    scratch_directory();
    ~scratch_directory();
    scratch_directory(const scratch_directory&) = delete;
    scratch_directory& operator=(const scratch_directory&) = delete;
    const std::string& path() const { return root; }
    // A path below it; make() creates the directories on the way.
    std::string at(const std::string& relative) const { return root + "/" + relative; }
    std::string make(const std::string& relative) const;
    std::string write(const std::string& relative, const std::string& content) const;

private:
    std::string root;
};

void run_scenario(const std::function<void(const scratch_directory&)>& body, int seconds = 60);

// An 80 x 25 machine whose drive C: is the scratch directory's "c", started
// in c/start (relative to c; empty for the root).
test_machine::options drive_c(const scratch_directory& scratch, const std::string& start = "");

// The usual start: the machine powered on with the options, TORV booted,
// the first screen drawn. Fails the test (and returns false) when the
// machine refuses the options.
bool start_torv(const test_machine::options& settings);

// What the program does before its first screen, for scenarios that drive
// the screen routines without the panel: the settings loaded, the display
// and its layout found (in the given country mode), the keyboard detected
// and the screen taken.
void start_text_screen(uint16_t country_mode);
