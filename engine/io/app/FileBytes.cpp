/*
 * Reads a regular file whole into memory, up to a limit set by the caller. The file is opened
 * first and then examined through its descriptor, so the type and size checks concern the very
 * file that is read. Failures leave by one route: `why` is filled in and nothing is returned.
 */
#include "engine/io/app/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace engine {

namespace {

std::string Reason(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return "the file is missing";
        case EACCES:
        case EPERM:
            return "permission to read the file is denied";
        case EISDIR:
            return "it is a folder, not a file";
        default:
            return std::string("the file cannot be read (") + std::strerror(error) + ")";
    }
}

// Closes the descriptor on every way out.
struct Descriptor {
    // The destructor closes this, so a copy would close it twice; keep it a single local.
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

std::optional<std::vector<uint8_t>> FileBytes::Read(const std::filesystem::path& path, uint64_t maxBytes,
                                                    std::string& why) {
    // Non-blocking, so that a FIFO put in a file's place cannot hang the open; it is refused below.
    const Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (file.fd < 0) {
        why = Reason(errno);
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) {
        why = Reason(errno);
        return std::nullopt;
    }
    // fstat succeeds on a folder, so EISDIR is supplied by hand to get the shared wording.
    if (S_ISDIR(st.st_mode)) {
        why = Reason(EISDIR);
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        why = "it is not a regular file";
        return std::nullopt;
    }
    if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        why = "the file is larger than " + std::to_string(maxBytes >> 20) + " MiB";
        return std::nullopt;
    }
    // The size is only a hint: a file that grows while it is read is read one byte past the limit, and refused.
    const uint64_t cap = maxBytes + 1;
    std::vector<uint8_t> bytes;
    size_t done = 0;
    try {
        // The extra byte lets the end of the file show without growing the buffer: a 10-byte file
        // gets 11 bytes, the first read fills 10, and the next returns 0.
        bytes.resize(static_cast<size_t>(std::min<uint64_t>(cap, static_cast<uint64_t>(st.st_size) + 1)));
        for (;;) {
            // The buffer is full only when the file held more than its reported size. It grows by
            // up to 64 KiB at a time and stops at `cap`.
            if (done == bytes.size()) {
                if (done >= cap) break;
                bytes.resize(static_cast<size_t>(std::min<uint64_t>(cap, done + 64 * 1024)));
            }
            const ssize_t n = ::read(file.fd, bytes.data() + done, bytes.size() - done);
            // A signal that arrives before any data is no failure; the read is repeated.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                why = Reason(errno);
                return std::nullopt;
            }
            if (n == 0) break;
            done += static_cast<size_t>(n);
        }
    } catch (const std::bad_alloc&) {
        why = "there is not enough memory to read the file";
        return std::nullopt;
    }
    // With a limit of 100, reading stops at 101 bytes at the latest, and reaching 101 proves the
    // file too large.
    if (done > maxBytes) {
        why = "the file is larger than " + std::to_string(maxBytes >> 20) + " MiB";
        return std::nullopt;
    }
    // Drops the unused tail. An empty file yields an empty vector, which is still a success.
    bytes.resize(done);
    return bytes;
}

}  // namespace engine
