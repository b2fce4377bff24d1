#pragma once
// Real filesystem faults for tests: a small disk that fills up, a disk that turns read-only, and file permissions
// that hold even for root. Each one undoes itself; where the machine cannot make one, the test is skipped and
// says why.
#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace dvtest {

// A tmpfs of `kilobytes` mounted on `folder` (which must exist). Needs the right to mount (root in a container
// that allows it); ok() is false otherwise and why() says what the system answered.
class SmallDisk {
public:
    SmallDisk(const std::filesystem::path& folder, int kilobytes) : folder_(folder) {
        const std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0777";
        if (mount("dv-test", folder.c_str(), "tmpfs", 0, options.c_str()) == 0)
            mounted_ = true;
        else
            why_ = std::string("cannot mount a small filesystem here (") + std::strerror(errno) + ")";
    }
    ~SmallDisk() {
        if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool ok() const { return mounted_; }
    const std::string& why() const { return why_; }

    // Writes a filler file until the disk refuses another byte.
    void Fill() {
        std::FILE* f = std::fopen((folder_ / "filler").c_str(), "ab");
        if (!f) return;
        std::setvbuf(f, nullptr, _IONBF, 0);
        const std::vector<char> block(4096, 'f');
        while (std::fwrite(block.data(), 1, block.size(), f) == block.size()) {
        }
        while (std::fwrite(block.data(), 1, 1, f) == 1) {
        }
        std::fclose(f);
    }
    void Free() {
        std::error_code ec;
        std::filesystem::remove(folder_ / "filler", ec);
    }
    bool SetReadOnly(bool readOnly) {
        return mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | (readOnly ? MS_RDONLY : 0), "mode=0777") == 0;
    }

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
    std::string why_;
};

// While alive, this thread runs without the capabilities that let root ignore file permissions, so a read-only
// file or folder is read-only to the code under test too. Capabilities are per thread: only the calling thread
// is affected, and everything is given back at the end.
class PermissionsHold {
public:
    PermissionsHold() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        if (syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct lowered[2];
        std::memcpy(lowered, saved_, sizeof lowered);
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            lowered[cap / 32].effective &= ~(1u << (cap % 32));
        active_ = syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~PermissionsHold() {
        if (active_) syscall(SYS_capset, &header_, saved_);
    }
    PermissionsHold(const PermissionsHold&) = delete;
    PermissionsHold& operator=(const PermissionsHold&) = delete;

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};

}  // namespace dvtest
