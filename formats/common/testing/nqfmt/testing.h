#pragma once
// Test helpers of the format libraries: a fresh folder per test, whole-file reads and writes,
// and a pinned time zone.
#include <stdlib.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace nqfmt::testing {

using Bytes = std::vector<std::uint8_t>;

class TempDir {
  public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "nqfmt-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
        path_ = pattern;
    }
    ~TempDir() {
        saveCorpus();
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

  private:
    // With NQ_SAVE_CORPUS naming a folder, every file a test wrote or read is kept there under
    // a name from its contents: that is how the seed corpus of the fuzz entries is refreshed.
    void saveCorpus() const {
        const char* to = getenv("NQ_SAVE_CORPUS");
        if (to == nullptr || *to == '\0') return;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(path_, ec)) {
            if (!e.is_regular_file() || e.file_size() > 64 * 1024) continue;
            std::ifstream in(e.path(), std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
            char name[32];
            snprintf(name, sizeof name, "%016zx", std::hash<std::string>{}(bytes));
            std::ofstream(std::filesystem::path(to) / name, std::ios::binary) << bytes;
        }
    }

    std::filesystem::path path_;
};

inline Bytes readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline void putText(Bytes& b, std::size_t at, const std::string& text) {
    std::copy(text.begin(), text.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
}

// Pins TZ for the life of the object.
class ScopedTz {
  public:
    explicit ScopedTz(const char* zone) {
        if (const char* old = getenv("TZ")) saved_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTz() {
        if (saved_) {
            setenv("TZ", saved_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

  private:
    std::optional<std::string> saved_;
};

}  // namespace nqfmt::testing
