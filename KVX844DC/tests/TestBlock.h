#pragma once
// Device blocks for tests, filled by byte offset, little-endian.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "nq/bytes.h"

// A data-set header, or a block, by byte offset.
template <std::size_t N>
struct Block {
    std::array<std::uint8_t, N> b{};
    Block& U8(std::size_t at, std::uint8_t v) {
        b[at] = v;
        return *this;
    }
    Block& U16(std::size_t at, std::uint16_t v) {
        nq::le::put16(b, at, v);
        return *this;
    }
    Block& U32(std::size_t at, std::uint32_t v) {
        nq::le::put32(b, at, v);
        return *this;
    }
    Block& Text(std::size_t at, const char* s) {
        std::memcpy(&b[at], s, std::strlen(s));
        return *this;
    }
};
