#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// Reads a whole file that came from outside the program (a data file, an asset, a picture) without ever throwing or
// blocking: only a regular file is read (a folder, a FIFO or a device is refused), and every failure of the
// system - missing, permission, an I/O error, a file larger than the caller allows - comes back as a reason.
class FileBytes {
public:
    // The file's bytes; nothing when it cannot be read, and `why` says so in plain words without the path
    // (e.g. "it is a folder, not a file"), so that the caller names the file as its messages do.
    static std::optional<std::vector<uint8_t>> Read(const std::filesystem::path& path, uint64_t maxBytes,
                                                    std::string& why);
};

}  // namespace engine
