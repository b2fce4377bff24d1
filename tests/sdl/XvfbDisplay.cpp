#include "XvfbDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace dvtest {

namespace {

struct Server {
    pid_t pid = -1;
    bool tried = false, ok = false;
    std::string why;
    ~Server() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};
Server gServer;

bool Start(std::string& why) {
    int fds[2];
    if (pipe(fds) != 0) {
        why = "no pipe for Xvfb";
        return false;
    }
    pid_t pid = fork();
    if (pid < 0) {
        why = "cannot fork Xvfb";
        return false;
    }
    if (pid == 0) {
        close(fds[0]);
        // its notes about display numbers already taken are not the test's output
        if (int devnull = open("/dev/null", O_WRONLY); devnull >= 0) {
            dup2(devnull, STDERR_FILENO);
            dup2(devnull, STDOUT_FILENO);
        }
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    gServer.pid = pid;
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // Xvfb writes its display number once it accepts clients
    while (poll(&p, 1, 15000) > 0) {
        char c;
        if (read(fds[0], &c, 1) != 1) break;
        if (c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        why = "Xvfb did not start";
        return false;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
}

}  // namespace

bool EnsureDisplay(std::string& why) {
    if (!gServer.tried) {
        gServer.tried = true;
        // the software drivers: the same pictures on every machine, and no sound card needed
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("SDL_VIDEODRIVER", "x11", 0);
        // The software rasteriser starts a thread per core in every window test, and the suite runs several at a
        // time: a few threads each keep the machine from drowning in them.
        setenv("LP_NUM_THREADS", "2", 0);
        gServer.ok = Start(gServer.why);
        if (!gServer.ok && std::getenv("DISPLAY")) gServer.ok = true;  // fall back to the desktop's own display
    }
    why = gServer.why;
    return gServer.ok;
}

}  // namespace dvtest
