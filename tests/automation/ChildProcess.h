/*
 * Starts a program with its input and output on pipes, so that a test can talk to it line by line.
 * The constructor forks and keeps the parent's ends of the two pipes; WriteLine feeds one, and
 * ReadLine takes whole lines from the other by way of buffer_. CloseInput gives the child its end
 * of input, after which ReadAll and Wait can collect the remaining lines and the exit code. Wait
 * and the destructor share status_, which tells whether the child has already been reaped.
 */
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace dvtest {

// The game started as a child process with pipes on its standard input and output.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 2);  // the game's log lines are not under test here
            close(in[0]);
            close(in[1]);
            close(out[0]);
            close(out[1]);
            std::vector<char*> args;
            for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            // execv does no PATH search, so argv must begin with a path to the program. It returns
            // only on failure; _exit then ends the forked copy without running the test program's
            // exit handlers, and Wait reports 127.
            execv(args[0], args.data());
            _exit(127);
        }
        close(in[0]);
        // While the parent held this write end open, ReadLine would not see the end of output
        // after the child exits.
        close(out[1]);
        in_ = in[1];
        out_ = out[0];
    }
    ~ChildProcess() {
        CloseInput();
        if (out_ >= 0) close(out_);
        // After reaping, the pid may belong to another process, so only a child without a status
        // is killed. The waitpid then keeps it from staying as a zombie.
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    void WriteLine(const std::string& line) {
        std::string s = line + "\n";
        size_t done = 0;
        while (done < s.size()) {
            // write may take only a part of the line, so the loop goes on from where it stopped.
            ssize_t n = write(in_, s.data() + done, s.size() - done);
            if (n <= 0) return;
            done += static_cast<size_t>(n);
        }
    }
    void CloseInput() {
        if (in_ >= 0) close(in_);
        in_ = -1;
    }
    // The next line of output, or nullopt at the end of output or after the time limit.
    std::optional<std::string> ReadLine(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            // One read can bring several lines: from "a\nb\nc" this call returns a, and "b\nc"
            // waits in the buffer for the next one.
            if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return line;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd p{out_, POLLIN, 0};
            // A time-out or an interrupted poll goes round again, and the time left decides
            // whether to stop.
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char chunk[4096];
            ssize_t n = read(out_, chunk, sizeof chunk);
            if (n <= 0) return std::nullopt;
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }
    std::vector<std::string> ReadAll() {
        std::vector<std::string> lines;
        while (auto l = ReadLine()) lines.push_back(*l);
        return lines;
    }
    // The exit code, or -1 when it did not exit normally within the limit.
    int Wait(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!status_) {
            int st = 0;
            pid_t r = waitpid(pid_, &st, WNOHANG);
            if (r == pid_) {
                status_ = st;
                break;
            }
            if (std::chrono::steady_clock::now() > deadline) return -1;
            usleep(10000);
        }
        return WIFEXITED(*status_) ? WEXITSTATUS(*status_) : -1;
    }

private:
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    std::string buffer_;
    std::optional<int> status_;
};

}  // namespace dvtest
