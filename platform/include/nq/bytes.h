#pragma once
// Little-endian fields of the suite's frames and records, read and written at an offset of a
// span. Callers name every offset through a layout constant and hand in a span at least as long
// as the layout (checked in debug builds), so no access here needs a length check of its own.
#include <cassert>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace nq::le {

inline std::uint8_t get8(std::span<const std::uint8_t> b, std::size_t at) {
    assert(at < b.size());
    return b[at];
}
inline std::uint16_t get16(std::span<const std::uint8_t> b, std::size_t at) {
    assert(at + 2 <= b.size());
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
inline std::uint32_t get32(std::span<const std::uint8_t> b, std::size_t at) {
    assert(at + 4 <= b.size());
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) |
           (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
inline std::uint64_t get64(std::span<const std::uint8_t> b, std::size_t at) {
    assert(at + 8 <= b.size());
    return static_cast<std::uint64_t>(get32(b, at)) |
           (static_cast<std::uint64_t>(get32(b, at + 4)) << 32);
}
inline std::int16_t getI16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::int16_t>(get16(b, at));
}
inline std::int32_t getI32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::int32_t>(get32(b, at));
}

inline void put8(std::span<std::uint8_t> b, std::size_t at, std::uint8_t v) {
    assert(at < b.size());
    b[at] = v;
}
inline void put16(std::span<std::uint8_t> b, std::size_t at, std::uint16_t v) {
    assert(at + 2 <= b.size());
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void put32(std::span<std::uint8_t> b, std::size_t at, std::uint32_t v) {
    assert(at + 4 <= b.size());
    for (std::size_t i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void put64(std::span<std::uint8_t> b, std::size_t at, std::uint64_t v) {
    put32(b, at, static_cast<std::uint32_t>(v));
    put32(b, at + 4, static_cast<std::uint32_t>(v >> 32));
}
// IEEE doubles stored in their little-endian byte order.
inline double getDouble(std::span<const std::uint8_t> b, std::size_t at) {
    const std::uint64_t u = get64(b, at);
    double v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}
inline void putDouble(std::span<std::uint8_t> b, std::size_t at, double v) {
    std::uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    put64(b, at, u);
}

// Fields added at the end of a growing buffer (a frame being built).
inline void append16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void append32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void append64(std::vector<std::uint8_t>& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace nq::le
