#pragma once
// Byte layout of the "ZDZ39" data file. All numbers little-endian, no padding between parts.
//
// File header (512 bytes)
//   0-5     "ZDZ39" and a zero
//   6-7     zero
//   8-15    channel bitmap: channel n (1..64) sets bit (n-1) mod 8 of byte 8 + (n-1) div 8
//   16-23   event bitmap, the same bits: channels whose samples are 32-bit event times
//   24-279  64 x u32 block lengths: channel n's entry at 20 + 4n, the bytes of its sample
//           block in the file (count x width rounded up to 16)
//   280-511 reserved, the caller's
//
// Then for each record with samples, in ascending channel order: the 256-byte record header
// (the offsets of ZDZ_file_data, CFileZd3.h), the sample block (its block length), the status
// block (count rounded up to 16).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

#include "CFileZd3/CFileZd3.h"
#include "nqfmt/bytes.h"

namespace zd3 {

inline constexpr std::size_t kFileHeaderSize = 512;
inline constexpr std::size_t kMagic = 0;
inline constexpr char kMagicText[] = "ZDZ39";
inline constexpr std::size_t kMagicCompared = 5;
inline constexpr std::size_t kMagicSize = 6;  // with its zero
inline constexpr std::size_t kChannelBitmap = 8;
inline constexpr std::size_t kEventBitmap = 16;
inline constexpr std::size_t kBitmapSize = 8;
inline constexpr std::size_t kBlockLengths = 24;  // channel n at 20 + 4n
inline constexpr std::size_t kReserved = 280;
inline constexpr std::size_t kReservedSize = 232;
inline constexpr int kChannels = 64;
inline constexpr std::size_t kRecordHeaderSize = 256;
inline constexpr std::size_t kBlockRound = 16;

static_assert(sizeof kMagicText == kMagicSize);
static_assert(offsetof(ZDZ_file, channelBitmap) == kChannelBitmap);
static_assert(offsetof(ZDZ_file, eventBitmap) == kEventBitmap);
static_assert(offsetof(ZDZ_file, blockLength) == kBlockLengths);
static_assert(offsetof(ZDZ_file, reserved) == kReserved);
static_assert(kBlockLengths + 4 * kChannels == kReserved);
static_assert(kReserved + kReservedSize == kFileHeaderSize);

constexpr std::size_t roundUp16(std::size_t n) {
    return (n + kBlockRound - 1) / kBlockRound * kBlockRound;
}

// The scalar and the byte-array fields of the record header with their offsets.
// One row of the table per line: the formatter would fold the list into steps.
// clang-format off
#define ZD3_SCALARS(X) \
    X(channel, 0) X(versionWord, 2) X(version1, 6) X(version2, 8) X(version3, 10) \
    X(status1, 64) X(intervalValue2, 65) X(interval, 66) X(intervalValue1, 68) X(zero88, 88) \
    X(timeOffset, 89) X(timeOffset2, 93) X(status2, 128) X(count, 129) X(unit1, 160) \
    X(unit2, 162) X(unit3, 163) X(unit4, 165) X(vScrollOffset, 166) \
    X(vScrollOffsetData, 170) X(vScaleState, 178) X(graphLimit1, 179) X(graphLimit2, 187)
#define ZD3_ARRAYS(X) \
    X(name, 12) X(zero44, 44) X(startDate, 69) X(zero77, 77) X(startTime, 79) X(zero95, 95) \
    X(unit, 133) X(zero141, 141) X(zero195, 195)
// clang-format on

#define ZD3_CHECK_OFFSET(field, at) static_assert(offsetof(ZDZ_file_data, field) == (at));
ZD3_SCALARS(ZD3_CHECK_OFFSET)
ZD3_ARRAYS(ZD3_CHECK_OFFSET)
#undef ZD3_CHECK_OFFSET
static_assert(offsetof(ZDZ_file_data, zero195) + sizeof(ZDZ_file_data::zero195) ==
              kRecordHeaderSize);
inline constexpr std::size_t kNameSize = sizeof(ZDZ_file_data::name);
inline constexpr std::size_t kUnitSize = sizeof(ZDZ_file_data::unit);
inline constexpr std::size_t kDateSize = sizeof(ZDZ_file_data::startDate);
inline constexpr std::size_t kTimeSize = sizeof(ZDZ_file_data::startTime);
static_assert(kNameSize == 32 && kUnitSize == 8 && kDateSize == 8 && kTimeSize == 9);

template <class T>
void putLe(std::span<std::uint8_t> b, std::size_t at, T v) {
    if constexpr (std::is_floating_point_v<T>) {
        nqfmt::putDouble(b, at, v);
    } else if constexpr (sizeof(T) == 1) {
        nqfmt::put8(b, at, static_cast<std::uint8_t>(v));
    } else if constexpr (sizeof(T) == 2) {
        nqfmt::put16(b, at, static_cast<std::uint16_t>(v));
    } else {
        static_assert(sizeof(T) == 4);
        nqfmt::put32(b, at, static_cast<std::uint32_t>(v));
    }
}

template <class T>
T getLe(std::span<const std::uint8_t> b, std::size_t at) {
    if constexpr (std::is_floating_point_v<T>) {
        return nqfmt::getDouble(b, at);
    } else if constexpr (sizeof(T) == 1) {
        return static_cast<T>(nqfmt::get8(b, at));
    } else if constexpr (sizeof(T) == 2) {
        return static_cast<T>(nqfmt::get16(b, at));
    } else {
        static_assert(sizeof(T) == 4);
        return static_cast<T>(nqfmt::get32(b, at));
    }
}

// The 256 header bytes of a record (its block pointers are not part of them).
inline void encodeRecordHeader(const ZDZ_file_data& r, std::span<std::uint8_t> out) {
#define ZD3_PUT(field, at) putLe(out, at, r.field);
#define ZD3_PUT_ARRAY(field, at) std::memcpy(out.data() + (at), r.field, sizeof r.field);
    ZD3_SCALARS(ZD3_PUT)
    ZD3_ARRAYS(ZD3_PUT_ARRAY)
#undef ZD3_PUT
#undef ZD3_PUT_ARRAY
}

// Fills the header fields of r from 256 bytes; the block pointers stay as they are.
inline void decodeRecordHeader(std::span<const std::uint8_t> in, ZDZ_file_data& r) {
#define ZD3_GET(field, at) r.field = getLe<decltype(r.field)>(in, at);
#define ZD3_GET_ARRAY(field, at) std::memcpy(r.field, in.data() + (at), sizeof r.field);
    ZD3_SCALARS(ZD3_GET)
    ZD3_ARRAYS(ZD3_GET_ARRAY)
#undef ZD3_GET
#undef ZD3_GET_ARRAY
}

inline void encodeFileHeader(const ZDZ_file& h, std::span<std::uint8_t> out) {
    std::memcpy(out.data() + kMagic, h.magic, sizeof h.magic);
    std::memcpy(out.data() + kMagic + kMagicSize, h.zero6, sizeof h.zero6);
    std::memcpy(out.data() + kChannelBitmap, h.channelBitmap, kBitmapSize);
    std::memcpy(out.data() + kEventBitmap, h.eventBitmap, kBitmapSize);
    for (int i = 0; i < kChannels; ++i)
        nqfmt::put32(out, kBlockLengths + 4 * static_cast<std::size_t>(i), h.blockLength[i]);
    std::memcpy(out.data() + kReserved, h.reserved, kReservedSize);
}

inline void decodeFileHeader(std::span<const std::uint8_t> in, ZDZ_file& h) {
    std::memcpy(h.magic, in.data() + kMagic, sizeof h.magic);
    std::memcpy(h.zero6, in.data() + kMagic + kMagicSize, sizeof h.zero6);
    std::memcpy(h.channelBitmap, in.data() + kChannelBitmap, kBitmapSize);
    std::memcpy(h.eventBitmap, in.data() + kEventBitmap, kBitmapSize);
    for (int i = 0; i < kChannels; ++i)
        h.blockLength[i] = nqfmt::get32(in, kBlockLengths + 4 * static_cast<std::size_t>(i));
    std::memcpy(h.reserved, in.data() + kReserved, kReservedSize);
}

inline bool bit(const std::uint8_t* bitmap, int ch) {
    return (bitmap[(ch - 1) / 8] >> ((ch - 1) % 8)) & 1;
}
inline void setBit(std::uint8_t* bitmap, int ch, bool on) {
    auto mask = static_cast<std::uint8_t>(1u << ((ch - 1) % 8));
    if (on)
        bitmap[(ch - 1) / 8] |= mask;
    else
        bitmap[(ch - 1) / 8] &= static_cast<std::uint8_t>(~mask);
}

}  // namespace zd3
