/*
 * Supplies what the imaging tests share: whole-file byte access, a frame loop that waits for
 * asynchronous work, a patterned picture and a loopback HTTP server. The server's own thread runs
 * from construction to destruction and takes connections one after another. Set and that thread
 * meet only at the answer map, under a mutex, so answers may change while the server runs.
 */
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/graphics/Texture.h"
#include "engine/scene/Engine.h"
#include "tests/support/TempFolder.h"

namespace dvtest {

inline void WriteBytes(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Steps frames (with a little real time for the worker) until `done` holds; false after `seconds`.
inline bool FramesUntil(engine::Engine& e, const std::function<bool()>& done, double seconds = 10) {
    // The steady clock ignores changes of the system time. The deadline is checked between frames,
    // so a slow frame can overrun it.
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        e.Frame(1.0f / 60.0f);
    }
    return true;
}

// A picture whose every pixel differs, so that any misplaced pixel shows.
inline std::shared_ptr<engine::Texture> Pattern(int w, int h, uint8_t alpha = 255) {
    auto t = engine::Texture::Create(w, h);
    // Channels wrap at 256, and since 7 and 13 are odd, red tells 256 columns apart and green 256
    // rows. Pixel (1, 2) gets red 8, green 28, blue 31 ^ 34 = 61.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t->SetPixel32(x, y, {uint8_t(x * 7 + 1), uint8_t(y * 13 + 2), uint8_t((x * 31) ^ (y * 17)), alpha});
    return t;
}

// A tiny HTTP/1.1 server on 127.0.0.1 for the tests: one canned answer per path, one request per connection.
class LocalHttpServer {
public:
    struct Answer {
        int status = 200;
        std::string headers;  // extra header lines, each ending in "\r\n"
        std::string body;
    };

    LocalHttpServer() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system choose a free port, and getsockname then reads back which one it
        // was.
        a.sin_port = 0;
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        listen(fd_, 16);
        // Started last, because Serve uses fd_ at once. The socket already listens, so an early
        // client waits in the queue.
        thread_ = std::thread([this] { Serve(); });
    }
    ~LocalHttpServer() {
        stop_ = true;
        // Join before close, so that the thread never polls a closed descriptor. An idle Serve
        // sees stop_ within about 20 ms.
        thread_.join();
        close(fd_);
    }
    void Set(const std::string& path, Answer a) {
        std::lock_guard lock(mutex_);
        answers_[path] = std::move(a);
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int port() const { return port_; }

private:
    void Serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            int c = accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            Handle(c);
            close(c);
        }
    }
    void Handle(int c) {
        std::string request;
        char buf[4096];
        // Only the header part is awaited, and it may arrive in several pieces.
        while (request.find("\r\n\r\n") == std::string::npos) {
            pollfd p{c, POLLIN, 0};
            if (poll(&p, 1, 2000) <= 0) return;
            ssize_t n = recv(c, buf, sizeof buf, 0);
            if (n <= 0) return;
            request.append(buf, static_cast<size_t>(n));
        }
        // In "GET /pic.png HTTP/1.1" the spaces are at 3 and 12, so the path is the 8 characters
        // from 4. A query string stays part of the key.
        size_t sp1 = request.find(' '), sp2 = request.find(' ', sp1 + 1);
        std::string path = request.substr(sp1 + 1, sp2 - sp1 - 1);
        Answer a;
        {
            // The answer is copied under the lock and sent without it, so Set never waits for a
            // slow client.
            std::lock_guard lock(mutex_);
            auto it = answers_.find(path);
            if (it == answers_.end())
                a = {404, "", "not here"};
            else
                a = it->second;
        }
        std::string head = "HTTP/1.1 " + std::to_string(a.status) + " X\r\nConnection: close\r\n" + a.headers;
        // An answer may bring its own Content-Length, even one that differs from the body's size.
        if (a.headers.find("Content-Length") == std::string::npos)
            head += "Content-Length: " + std::to_string(a.body.size()) + "\r\n";
        head += "\r\n";
        std::string all = head + a.body;
        size_t sent = 0;
        while (sent < all.size()) {
            // send may take only part of the data. MSG_NOSIGNAL turns a client's early hang-up
            // into an error return instead of a signal that would end the test process.
            ssize_t n = send(c, all.data() + sent, all.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
        }
    }

    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::map<std::string, Answer> answers_;
    std::thread thread_;
};

}  // namespace dvtest
