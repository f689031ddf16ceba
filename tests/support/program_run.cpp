/*
 * Runs a program in a forked child and hands back what it wrote and how it ended. The parent
 * drains both pipes in one poll loop, so a child that fills one pipe is not left blocked while the
 * other is waited on. The loop ends when both pipes have closed or the time is up, and the child
 * is reaped after it.
 */
#include "program_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

namespace {

[[noreturn]] void become(const std::string& program, const std::string& dir,
                         const std::vector<environment_change>& environment,
                         const std::vector<std::string>& arguments, int out, int err) {
    dup2(out, 1);
    dup2(err, 2);
    int nothing = open("/dev/null", O_RDONLY);
    if (nothing >= 0) dup2(nothing, 0);
    // _exit, not exit: the child is a copy of the test process and must not run its exit handlers
    // or flush its buffered output a second time.
    if (chdir(dir.c_str()) != 0) _exit(127);
    for (const auto& [name, value] : environment) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

}  // namespace

program_run run_program(const std::string& program, const std::string& dir,
                        const std::vector<environment_change>& environment,
                        const std::vector<std::string>& arguments, int seconds) {
    int out[2], err[2];
    if (pipe(out) != 0) return {};
    if (pipe(err) != 0) {
        close(out[0]);
        close(out[1]);
        return {};
    }
    pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        close(err[0]);
        become(program, dir, environment, arguments, out[1], err[1]);
    }
    // While the parent holds a write end the pipe cannot read EOF, and the loop would run to the
    // deadline.
    close(out[1]);
    close(err[1]);
    program_run result;
    pollfd pipes[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* into[2] = {&result.output, &result.errors};
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    bool killed = false;
    while (pipes[0].fd >= 0 || pipes[1].fd >= 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            killed = true;
            ADD_FAILURE() << program << " ran past " << seconds << " seconds";
            break;
        }
        // Waking every 100 ms keeps the deadline checked while the child is silent.
        if (poll(pipes, 2, 100) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            // A hang-up sets revents too; the read then takes what is left and at last returns 0.
            if (pipes[i].fd < 0 || pipes[i].revents == 0) continue;
            char buffer[4096];
            ssize_t n = read(pipes[i].fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n > 0) {
                into[i]->append(buffer, static_cast<size_t>(n));
            } else {
                close(pipes[i].fd);
                pipes[i].fd = -1;  // poll skips it from now on
            }
        }
    }
    for (pollfd& p : pipes) {
        if (p.fd >= 0) close(p.fd);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child that exits with 3 gives 3; one ended by a signal gives -1.
    result.exit_code = !killed && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}
