// A program in a pseudo-terminal whose waits the benchmark sees. A filter
// on its system calls hands two kinds of call to a supervising thread:
// every sleep (nanosleep, clock_nanosleep), which is counted with the time
// it asks for and answered at once, so that a run does not sit through the
// pauses it measures; and every wait for input with a time-out (a poll
// that is neither a look nor a wait without end), which holds the program
// there until the benchmark lets it go on. "The program waits for a key"
// is then an event with a moment, and its screen is complete by then: a
// full-screen program draws before it waits.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "pty_session.h"

class virtual_terminal;

// The same filter with nothing handed on, for a program measured beside a
// supervised one: every system call of both then costs the filter's look.
bool install_measuring_filter();

class supervised_program {
public:
    using clock_type = std::chrono::steady_clock;

    // The sleeps counted so far: how many, and the seconds they asked for.
    struct sleeps {
        long count = 0;
        double asked_seconds = 0;
    };

    supervised_program(int columns, int rows);
    ~supervised_program();
    supervised_program(const supervised_program&) = delete;
    supervised_program& operator=(const supervised_program&) = delete;

    // Starts program in directory with these variables set (an empty value
    // unsets one).
    bool start(const std::string& program, const std::string& directory,
               const std::vector<std::pair<std::string, std::string>>& environment);
    // Starts body in the child under the same filter; body ends by _exit.
    bool start_body(const std::function<void()>& body);

    // Waits until the program waits for input and holds it there, with
    // everything it wrote before read; false when it ended or the time
    // ran out.
    bool wait_until_held(int seconds = 60);
    // Sends bytes to the held program and lets it go on: the moment it did.
    clock_type::time_point go_on(std::string_view bytes);
    // Lets the held program go on as if its wait had timed out, at once:
    // the moment it did. A program that only passed through a wait on its
    // way somewhere goes on there; one that waits for a key waits again.
    clock_type::time_point time_out();
    // When the program was last held.
    clock_type::time_point held_since() const;
    sleeps counted() const;

    std::string row(int r) const;
    std::string screen() const;
    int bells() const;
    const std::string& output() const { return pty_.output(); }
    pid_t pid() const { return pty_.child(); }

    // Ends the program: after quit_keys (when given) it has seconds to end
    // by itself.
    void end(std::string_view quit_keys = {}, int seconds = 0);

private:
    void supervise();
    void answer_sleep(const void* request);
    void hold(const void* request);
    void pump(int timeout_ms);

    pty_session pty_;
    int rows_;
    std::unique_ptr<virtual_terminal> vt_;
    std::size_t fed_ = 0;
    int listener_ = -1;
    std::thread supervisor_;

    mutable std::mutex lock_;
    std::condition_variable changed_;
    bool held_ = false;
    bool let_go_ = false;
    bool as_time_out_ = false;
    bool stopping_ = false;
    clock_type::time_point held_since_;
    sleeps sleeps_;
};
