#pragma once
// A folder of the fuzz run's own, made once per process and left to the system's temporary
// folder clean-up, for parsers that read or write a file of a fixed name.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace nqfuzz {

inline const std::string& Folder() {
    static const std::string path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "nqfuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) abort();
        return pattern;
    }();
    return path;
}

// Writes the bytes as the file `name` of the folder; its path.
inline std::string PutFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
    const std::string path = Folder() + "/" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

}  // namespace nqfuzz
