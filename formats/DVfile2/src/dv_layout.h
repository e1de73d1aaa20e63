#pragma once
// Where each field of the in-memory records lies in the file images. The memory records carry
// a terminator after most texts and 32-bit list addresses that the files do not store, so the
// two layouts differ; every field that the file stores is one row here.
//
// Group record: 256 file bytes, the same offsets as memory bytes 0-254, then 0x0A.
// Child record: 512 file bytes ending with 0x0A.
// Data-file header: 416 file bytes ending with 0x0A, then records of two i16 samples.
#include <cstddef>
#include <cstdint>
#include <span>

#include "DVfile2/DVfile2.h"

namespace dvfile2 {

struct Field {
    std::uint16_t file;   // offset in the file image
    std::uint16_t mem;    // offsetof in the memory record
    std::uint16_t count;  // elements
    std::uint8_t width;   // bytes per element: 1, 2 or 4
};

inline constexpr std::size_t kGroupFileSize = 256;
inline constexpr std::size_t kChildFileSize = 512;
inline constexpr std::size_t kDataHeaderSize = 416;
inline constexpr std::size_t kRecordSize = 4;  // channel 1 and channel 2 sample
inline constexpr std::size_t kBlockHeader = 15;
inline constexpr std::uint8_t kLineFeed = 0x0A;

#define DV_F(rec, member, file, count, width)                                 \
    Field {                                                                   \
        file, static_cast<std::uint16_t>(offsetof(rec, member)), count, width \
    }

inline constexpr Field kGroupFields[] = {
    DV_F(DVGroupData, magic, 0, 4, 1),        DV_F(DVGroupData, groupValue, 4, 1, 4),
    DV_F(DVGroupData, field8, 8, 1, 1),       DV_F(DVGroupData, text1, 9, 32, 1),
    DV_F(DVGroupData, field41, 41, 1, 1),     DV_F(DVGroupData, childCount, 42, 1, 2),
    DV_F(DVGroupData, field44, 44, 1, 2),     DV_F(DVGroupData, field46, 46, 1, 1),
    DV_F(DVGroupData, field47, 47, 1, 2),     DV_F(DVGroupData, field49, 49, 1, 1),
    DV_F(DVGroupData, field50, 50, 1, 2),     DV_F(DVGroupData, field52, 52, 3, 4),
    DV_F(DVGroupData, text2, 64, 32, 1),      DV_F(DVGroupData, field96, 96, 1, 4),
    DV_F(DVGroupData, field100, 100, 1, 1),   DV_F(DVGroupData, field101, 101, 1, 4),
    DV_F(DVGroupData, field105, 105, 150, 1),
};

inline constexpr Field kChildFields[] = {
    DV_F(DVChildData, childValue, 0, 1, 4),  DV_F(DVChildData, field4, 4, 1, 2),
    DV_F(DVChildData, modelCode, 6, 1, 2),   DV_F(DVChildData, field8, 8, 1, 2),
    DV_F(DVChildData, text1, 10, 32, 1),     DV_F(DVChildData, text2, 42, 64, 1),
    DV_F(DVChildData, ch1Name, 106, 32, 1),  DV_F(DVChildData, ch2Name, 138, 32, 1),
    DV_F(DVChildData, text3, 170, 22, 1),    DV_F(DVChildData, valueA, 192, 2, 2),
    DV_F(DVChildData, valueB, 196, 2, 1),    DV_F(DVChildData, valueC, 198, 2, 2),
    DV_F(DVChildData, valueD, 202, 2, 1),    DV_F(DVChildData, valueE, 204, 2, 1),
    DV_F(DVChildData, coef1, 206, 8, 2),     DV_F(DVChildData, coef2, 222, 8, 2),
    DV_F(DVChildData, unit1, 238, 8, 1),     DV_F(DVChildData, unit2, 246, 8, 1),
    DV_F(DVChildData, field254, 254, 3, 1),  DV_F(DVChildData, field257, 257, 1, 2),
    DV_F(DVChildData, field259, 259, 1, 2),  DV_F(DVChildData, field261, 261, 41, 1),
    DV_F(DVChildData, field302, 302, 1, 1),  DV_F(DVChildData, field303, 303, 17, 1),
    DV_F(DVChildData, field320, 320, 1, 2),  DV_F(DVChildData, text4, 322, 32, 1),
    DV_F(DVChildData, field354, 354, 1, 2),  DV_F(DVChildData, interval, 356, 1, 2),
    DV_F(DVChildData, field358, 358, 1, 2),  DV_F(DVChildData, field360, 360, 1, 4),
    DV_F(DVChildData, field364, 364, 3, 1),  DV_F(DVChildData, field367, 367, 23, 1),
    DV_F(DVChildData, field390, 390, 1, 2),  DV_F(DVChildData, field392, 392, 1, 2),
    DV_F(DVChildData, field394, 394, 4, 1),  DV_F(DVChildData, field398, 398, 4, 2),
    DV_F(DVChildData, field406, 406, 4, 1),  DV_F(DVChildData, field410, 410, 2, 2),
    DV_F(DVChildData, field414, 414, 97, 1),
};

inline constexpr Field kDataFields[] = {
    DV_F(DVDataFile, value0, 0, 1, 4),     DV_F(DVDataFile, value4, 4, 1, 4),
    DV_F(DVDataFile, childValue, 8, 1, 4), DV_F(DVDataFile, modelCode, 12, 1, 2),
    DV_F(DVDataFile, text14, 14, 255, 1),  DV_F(DVDataFile, text269, 269, 12, 1),
    DV_F(DVDataFile, lastTime, 281, 1, 4), DV_F(DVDataFile, interval, 285, 1, 2),
    DV_F(DVDataFile, text287, 287, 32, 1), DV_F(DVDataFile, count, 319, 2, 2),
    DV_F(DVDataFile, field323, 323, 2, 4), DV_F(DVDataFile, kind, 331, 2, 2),
    DV_F(DVDataFile, field335, 335, 2, 4), DV_F(DVDataFile, ch1Name, 343, 32, 1),
    DV_F(DVDataFile, ch2Name, 375, 32, 1), DV_F(DVDataFile, field407, 407, 2, 4),
};

#undef DV_F

// The memory offsets the record tables fix.
static_assert(offsetof(DVGroupData, firstChild) == 255);
static_assert(offsetof(DVChildData, ch1Name) == 107 && offsetof(DVChildData, ch2Name) == 140);
static_assert(offsetof(DVChildData, text3) == 173 && offsetof(DVChildData, valueA) == 195);
static_assert(offsetof(DVChildData, coef1) == 209 && offsetof(DVChildData, unit1) == 241);
static_assert(offsetof(DVChildData, unit2) == 250 && offsetof(DVChildData, field257) == 262);
static_assert(offsetof(DVChildData, field259) == 266 && offsetof(DVChildData, field302) == 309);
static_assert(offsetof(DVChildData, field320) == 327 && offsetof(DVChildData, interval) == 363);
static_assert(offsetof(DVChildData, field390) == 397 && offsetof(DVChildData, field414) == 421);
static_assert(offsetof(DVChildData, next) == 519);
static_assert(offsetof(DVDataFile, text269) == 270 && offsetof(DVDataFile, lastTime) == 283);
static_assert(offsetof(DVDataFile, count) == 321 && offsetof(DVDataFile, kind) == 333);
static_assert(offsetof(DVDataFile, ch1Name) == 345 && offsetof(DVDataFile, ch2Name) == 378);
static_assert(offsetof(DVDataFile, field407) == 411 && offsetof(DVDataFile, list) == 419);

// Each table ends where the file's closing line feed begins.
constexpr bool coversUpTo(std::span<const Field> fields, std::size_t end) {
    std::size_t at = 0;
    for (const Field& f : fields) {
        if (f.file != at) return false;
        at += static_cast<std::size_t>(f.count) * f.width;
    }
    return at == end;
}
static_assert(coversUpTo(kGroupFields, kGroupFileSize - 1));
static_assert(coversUpTo(kChildFields, kChildFileSize - 1));
static_assert(coversUpTo(kDataFields, kDataHeaderSize - 1));

}  // namespace dvfile2
