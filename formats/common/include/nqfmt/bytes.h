#pragma once
// Little-endian field access for the format libraries' fixed layouts. Every access names its
// offset through a layout constant and is checked against the span's size in debug builds.
#include <cassert>
#include <cstdint>
#include <span>

#include "nq/bytes.h"

namespace nqfmt {

// The suite's one set of field helpers, under the names the format code uses.
using nq::le::get16;
using nq::le::get32;
using nq::le::get8;
using nq::le::getDouble;
using nq::le::put16;
using nq::le::put32;
using nq::le::put8;
using nq::le::putDouble;

// Copies `count` 16-bit values into `b` at `at` in little-endian order.
inline void putSamples(std::span<std::uint8_t> b, std::size_t at, const std::uint16_t* src,
                       std::size_t count) {
    assert(at + 2 * count <= b.size());
    for (std::size_t i = 0; i < count; ++i) put16(b, at + 2 * i, src[i]);
}
inline void getSamples(std::span<const std::uint8_t> b, std::size_t at, std::uint16_t* dst,
                       std::size_t count) {
    assert(at + 2 * count <= b.size());
    for (std::size_t i = 0; i < count; ++i) dst[i] = get16(b, at + 2 * i);
}

// Bytes of `count` 16-bit samples rounded up to the 16-byte blocks the channel files use.
constexpr std::size_t paddedSampleBytes(std::size_t count) {
    return (2 * count + 15) / 16 * 16;
}

// A decimal text field as the C library's atol reads it from a blank-padded, possibly
// unterminated field: leading blanks skipped, an optional sign, then digits. `ok` is false when
// the field holds something other than blanks or NULs before the number.
struct FieldNumber {
    long value = 0;
    bool ok = true;
};
FieldNumber parseField(std::span<const std::uint8_t> field);

}  // namespace nqfmt
