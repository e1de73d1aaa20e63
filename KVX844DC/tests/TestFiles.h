#pragma once
// A file's bytes, read whole or written whole, for the tests of the program's own files.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kvxtest {

using Bytes = std::vector<std::uint8_t>;

// Empty when the file cannot be read.
inline Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

}  // namespace kvxtest
