#pragma once
// Device blocks for tests, filled by byte offset, little-endian.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

// A data-set header, or a block, by byte offset.
template <std::size_t N>
struct Block {
    std::array<std::uint8_t, N> b{};
    Block& U8(std::size_t at, std::uint8_t v) {
        b[at] = v;
        return *this;
    }
    Block& U16(std::size_t at, std::uint16_t v) {
        b[at] = static_cast<std::uint8_t>(v & 0xFF);
        b[at + 1] = static_cast<std::uint8_t>(v >> 8);
        return *this;
    }
    Block& U32(std::size_t at, std::uint32_t v) {
        U16(at, static_cast<std::uint16_t>(v & 0xFFFF));
        return U16(at + 2, static_cast<std::uint16_t>(v >> 16));
    }
    Block& Text(std::size_t at, const char* s) {
        std::memcpy(&b[at], s, std::strlen(s));
        return *this;
    }
};
