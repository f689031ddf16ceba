// A child process on a pseudo-terminal of its own, as tests and benchmarks
// start TORV.EXE or the terminal front end: its output collected, keys sent
// to it, its terminal resized, and its end awaited with every byte it wrote
// read (the last output is still in the pseudo-terminal when the child has
// gone, so the end is read to EOF).
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class pty_session {
public:
    pty_session(int columns, int rows);
    ~pty_session();
    pty_session(const pty_session&) = delete;
    pty_session& operator=(const pty_session&) = delete;

    // Starts body in a child whose standard input, output and error are the
    // terminal and whose controlling terminal it is; body ends by exec or
    // _exit. False when the pseudo-terminal or the child cannot be made.
    bool start(const std::function<void()>& body);
    // Starts program with these environment variables set (an empty value
    // unsets one) in directory, with its arguments.
    bool start_program(const std::string& program, const std::string& directory,
                       const std::vector<std::pair<std::string, std::string>>& environment,
                       const std::vector<std::string>& arguments = {});
    // The child's side of start_program, for a body of another starter:
    // sets the environment, enters directory and runs program (exit 126
    // when the directory cannot be entered, 127 when the program cannot run).
    [[noreturn]] static void run_program(const std::string& program, const std::string& directory,
                                         const std::vector<std::pair<std::string, std::string>>& environment,
                                         const std::vector<std::string>& arguments = {});

    // Reads what has arrived within timeout_ms; false at EOF.
    bool read_some(int timeout_ms);
    // Reads until the output holds text at or after from; false when the
    // time ran out or the child's terminal closed first.
    bool read_until(std::string_view text, std::size_t from = 0, int seconds = 20);
    // Reads until nothing more comes for quiet_ms; the bytes read.
    std::size_t read_until_quiet(int quiet_ms);
    void send(std::string_view bytes);
    // New size, with the SIGWINCH a terminal sends its foreground.
    void resize(int columns, int rows);

    // Waits for the child's end, reading its output meanwhile, and then
    // reads the rest to EOF. The wait status, or -1 when the time ran out.
    // The terminal's modes as the child left them are kept for modes().
    // meanwhile, when given, runs between the reads.
    int wait_for_end(int seconds = 20, const std::function<void()>& meanwhile = {});

    // The terminal's modes: at the start, and now (or as the child left
    // them, once it has ended).
    const termios& modes_at_start() const { return modes_at_start_; }
    termios modes() const;

    const std::string& output() const { return output_; }
    pid_t child() const { return child_; }
    int master() const { return master_; }
    bool ended() const { return reaped_; }

private:
    int columns_, rows_;
    int master_ = -1, slave_ = -1;
    pid_t child_ = -1;
    bool reaped_ = false;
    termios modes_at_start_ = {};
    termios modes_at_end_ = {};
    std::string output_;
};

// The terminal's modes compared field by field; empty when they are equal,
// else which fields differ.
std::string modes_differences(const termios& expected, const termios& actual);

// What a program's output failed to give back after it last took the
// alternate screen: the keyboard flags popped, paste brackets and focus
// reports off, autowrap on, the cursor shown, the alternate screen left.
// Empty when all of it was given back.
std::string screen_not_given_back(std::string_view output);
