#pragma once
// The fuzz bytes as a file with a path, for the entries whose parsers take paths: an anonymous
// in-memory file, or, where the parser goes by the name's suffix, a temporary file named so.
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace nqfuzz {

class MemFile {
  public:
    MemFile(const std::uint8_t* data, std::size_t size, const char* suffix = "") {
        std::string name = suffix;
        if (name.empty()) {
            fd_ = memfd_create("nqfuzz", MFD_CLOEXEC);
            if (fd_ >= 0) path_ = "/proc/self/fd/" + std::to_string(fd_);
        } else {
            std::string pattern =
                (std::filesystem::temp_directory_path() / "nqfuzz-XXXXXX").string() + name;
            fd_ = mkstemps(pattern.data(), static_cast<int>(name.size()));
            if (fd_ >= 0) path_ = temp_ = pattern;
        }
        if (fd_ < 0) return;
        std::size_t done = 0;
        while (done < size) {
            ssize_t n = ::write(fd_, data + done, size - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
    }
    ~MemFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!temp_.empty()) ::unlink(temp_.c_str());
    }
    MemFile(const MemFile&) = delete;
    MemFile& operator=(const MemFile&) = delete;
    bool ok() const { return fd_ >= 0; }
    const char* path() const { return path_.c_str(); }

  private:
    int fd_ = -1;
    std::string path_;
    std::string temp_;
};

}  // namespace nqfuzz
