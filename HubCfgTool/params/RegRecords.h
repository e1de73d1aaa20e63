#pragma once
// Byte layout of the base unit's registration data: a sequence of records, each starting with
// its own total length (u16 little-endian, head included) and its tag. All numbers are
// little-endian. Order: one header; then per group its group record, its repeater records and
// its remote-unit records.
//
// The tables below name every field a record has; bytes not named are 0 when written.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "nq/bytes.h"

namespace regdata {

inline constexpr std::uint8_t kTagHeader = 0xFB;
inline constexpr std::uint8_t kTagGroup = 0xFC;
inline constexpr std::uint8_t kTagRepeater = 0xFD;
inline constexpr std::uint8_t kTagUnit847 = 0xFE;  // KVX-847 family
inline constexpr std::uint8_t kTagUnit832 = 0xFA;  // KVX-832
inline constexpr std::uint8_t kTagUnit848 = 0xF8;  // KVX-848
inline constexpr std::uint8_t kTagUnit835 = 0xF9;  // KVX-835
inline constexpr std::uint8_t kTagUnitRaw = 0xF7;  // kept as bytes, never written

// Every record: length and tag.
inline constexpr std::size_t kLength = 0;  // u16
inline constexpr std::size_t kTag = 2;     // u8

// Header, 16 bytes:
//   0 u16 length  2 tag 0xFB  3 u8 group records that follow  4 u32 base unit serial
//   8-15 zero
namespace header {
inline constexpr std::size_t kSize = 16;
inline constexpr std::size_t kGroupCount = 3;
inline constexpr std::size_t kBaseSerial = 4;
}  // namespace header

// Group, 32 bytes:
//   0 u16 length  2 tag 0xFC  3 u8 repeater records  4 u8 remote-unit records  5 u8 channel
//   6 u8 band (bits 0-2 read)  7 zero  8 u32 x2 group ID, low word first
//   16 8 bytes group name (ANSI, zero-padded, not necessarily terminated)  24-31 zero
namespace group {
inline constexpr std::size_t kSize = 32;
inline constexpr std::size_t kRepeaterCount = 3;
inline constexpr std::size_t kUnitCount = 4;
inline constexpr std::size_t kChannel = 5;
inline constexpr std::size_t kBand = 6;
inline constexpr std::size_t kGroupId = 8;
inline constexpr std::size_t kName = 16;
}  // namespace group

// Repeater, 16 bytes:
//   0 u16 length  2 tag 0xFD  3 u8 number  4 u8 route (0 = the base unit)  5 zero
//   6 u32 serial  10-15 zero
namespace repeater {
inline constexpr std::size_t kSize = 16;
inline constexpr std::size_t kNumber = 3;
inline constexpr std::size_t kRoute = 4;
inline constexpr std::size_t kSerial = 6;
}  // namespace repeater

// Head of every remote-unit record:
//   0 u16 length  2 tag  3 u8 unit number  4 u8 repeater number  5 u8 flags
//   6 u32 serial  10 u16 recording interval, seconds
// Flags: bit 0 alarm monitoring, bit 1 always 1 when written, bits 2-3 by model.
namespace unit {
inline constexpr std::size_t kNumber = 3;
inline constexpr std::size_t kRepeater = 4;
inline constexpr std::size_t kFlags = 5;
inline constexpr std::size_t kSerial = 6;
inline constexpr std::size_t kInterval = 10;
inline constexpr std::size_t kHeadSize = 12;
inline constexpr std::size_t kRawMinSize = 10;  // 0xF7: up to the serial
inline constexpr std::uint8_t kFlagAlarm = 0x01;
inline constexpr std::uint8_t kFlagWritten = 0x02;
inline constexpr std::uint8_t kFlagBit2 = 0x04;
inline constexpr std::uint8_t kFlagBit3 = 0x08;
inline constexpr std::size_t kNameSize = 8;
}  // namespace unit

// 0xFE, KVX-847 family, 64 bytes:
//   5 bit 2 automatic download  12 ch1 type (154 for Lx)  13 ch2 type  14 ch1 judgement
//   15 ch2 judgement  16 name  24 i16 ch1 lower  26 ch1 upper  28 ch2 lower  30 ch2 upper
//   32 enables: b0 ch1 lower, b1 ch1 upper, b2 ch2 lower, b3 ch2 upper
//   33 minute interval  34 recording mode (bit 7)  35-63 zero
namespace fe {
inline constexpr std::size_t kSize = 64;
inline constexpr std::size_t kType1 = 12;
inline constexpr std::size_t kType2 = 13;
inline constexpr std::size_t kJudge1 = 14;
inline constexpr std::size_t kJudge2 = 15;
inline constexpr std::size_t kName = 16;
inline constexpr std::size_t kLower1 = 24;
inline constexpr std::size_t kUpper1 = 26;
inline constexpr std::size_t kLower2 = 28;
inline constexpr std::size_t kUpper2 = 30;
inline constexpr std::size_t kEnables = 32;
inline constexpr std::size_t kMinute = 33;
inline constexpr std::size_t kMode = 34;
static_assert(kMode < kSize && kName + unit::kNameSize <= kLower1);
}  // namespace fe

// 0xFA, KVX-832, 64 bytes:
//   5 bit 2: download option bits 0-1, bit 3: its bits 2-3  12 name  20-23 types ch1-4
//   24-27 judgements ch1-4  28-43 i16 lower then upper of ch1-4
//   44 enables: bit 2(n-1) lower, 2(n-1)+1 upper  45 minute interval  46 recording mode
//   48 i16 ch5 upper  50 i16 ch6 upper  56 b0 ch5 upper enable, b1 ch6 upper enable
//   57 key lock  58 display channels
namespace fa {
inline constexpr std::size_t kSize = 64;
inline constexpr std::size_t kName = 12;
inline constexpr std::size_t kTypes = 20;
inline constexpr std::size_t kJudges = 24;
inline constexpr std::size_t kLimits = 28;
inline constexpr std::size_t kEnables = 44;
inline constexpr std::size_t kMinute = 45;
inline constexpr std::size_t kMode = 46;
inline constexpr std::size_t kUpper5 = 48;
inline constexpr std::size_t kUpper6 = 50;
inline constexpr std::size_t kEnables56 = 56;
inline constexpr std::size_t kKeyLock = 57;
inline constexpr std::size_t kDisplay = 58;
static_assert(kLimits + 16 == kEnables && kDisplay < kSize);
}  // namespace fa

// 0xF8, KVX-848, 128 bytes:
//   5 bit 2 automatic download  12 ch1 type (146 for Lx)  14 ch1 judgement, short form
//   16 name  24 i16 ch1 lower  26 ch1 upper  32 b0 lower enable, b1 upper enable
//   33 minute interval, short form  34 recording mode  35 scale enabled  36 input type
//   37 b0-3 measurement count, b4 measurement mode, b5 pulse option, b6-7 range option
//   38 temperature unit  39 preheat  40 u16 preheat time  42 pulse display
//   43 b0-3 Lx field 1, b4-7 Lx field 2  44 b0-2 Lx field 3, b3 Lx
//   61 1  62 u16 16000  64-127 scale texts (at most 63 bytes, zero-filled)
// Short form of a time: up to 126 s (judgement) or below 128 s (minute interval) the seconds
// with bit 7 set, else whole minutes in bits 0-6.
namespace f8 {
inline constexpr std::size_t kSize = 128;
inline constexpr std::size_t kType1 = 12;
inline constexpr std::size_t kJudge1 = 14;
inline constexpr std::size_t kName = 16;
inline constexpr std::size_t kLower1 = 24;
inline constexpr std::size_t kUpper1 = 26;
inline constexpr std::size_t kEnables = 32;
inline constexpr std::size_t kMinute = 33;
inline constexpr std::size_t kMode = 34;
inline constexpr std::size_t kScaleOn = 35;
inline constexpr std::size_t kInput = 36;
inline constexpr std::size_t kMeasure = 37;
inline constexpr std::size_t kTempUnit = 38;
inline constexpr std::size_t kPreheat = 39;
inline constexpr std::size_t kPreheatTime = 40;
inline constexpr std::size_t kPulseDisplay = 42;
inline constexpr std::size_t kLx12 = 43;
inline constexpr std::size_t kLx3 = 44;
inline constexpr std::size_t kOne = 61;
inline constexpr std::size_t kConst16000 = 62;
inline constexpr std::size_t kScaleTexts = 64;
inline constexpr std::size_t kScaleTextMax = 63;
static_assert(kConst16000 + 2 == kScaleTexts && kScaleTexts + kScaleTextMax < kSize);
}  // namespace f8

// 0xF9, KVX-835, 64 bytes:
//   5 bit 2: download option bit 0, bit 3: its bits 2-3  12 name  20 ch1 type (154 for Lx)
//   22 ch2 type  23 ch3 type  24 ch1 judgement  26 ch2 judgement  27 ch3 judgement
//   28 i16 ch1 lower  30 ch1 upper  36 ch2 lower  38 ch2 upper  40 ch3 lower  42 ch3 upper
//   44 enables: b0/b1 ch1 lower/upper, b4/b5 ch2, b6/b7 ch3  45 minute interval
//   46 recording mode  48 u16 atmospheric pressure  57 key lock  58 display (0 as 3)
//   59 b1 option, b2 auto calibration  61 0x21  62 u16 8000
namespace f9 {
inline constexpr std::size_t kSize = 64;
inline constexpr std::size_t kName = 12;
inline constexpr std::size_t kType1 = 20;
inline constexpr std::size_t kType2 = 22;
inline constexpr std::size_t kType3 = 23;
inline constexpr std::size_t kJudge1 = 24;
inline constexpr std::size_t kJudge2 = 26;
inline constexpr std::size_t kJudge3 = 27;
inline constexpr std::size_t kLower1 = 28;
inline constexpr std::size_t kUpper1 = 30;
inline constexpr std::size_t kLower2 = 36;
inline constexpr std::size_t kUpper2 = 38;
inline constexpr std::size_t kLower3 = 40;
inline constexpr std::size_t kUpper3 = 42;
inline constexpr std::size_t kEnables = 44;
inline constexpr std::size_t kMinute = 45;
inline constexpr std::size_t kMode = 46;
inline constexpr std::size_t kPressure = 48;
inline constexpr std::size_t kKeyLock = 57;
inline constexpr std::size_t kDisplay = 58;
inline constexpr std::size_t kOptions = 59;
inline constexpr std::size_t kConst21 = 61;
inline constexpr std::size_t kConst8000 = 62;
static_assert(kConst8000 + 2 == kSize);
}  // namespace f9

// Little-endian fields are read and written through nq/bytes.h: readers see a record through a
// buffer at least as long as its layout, so every offset of the tables above is in range. The
// settings-block builders and the units' default commands write them under these names; a 16-bit
// field keeps the low 16 bits of what it is given.
inline void PutU16(std::span<std::uint8_t> b, std::size_t at, std::uint32_t v) {
    nq::le::put16(b, at, static_cast<std::uint16_t>(v));
}
inline void PutU32(std::span<std::uint8_t> b, std::size_t at, std::uint32_t v) {
    nq::le::put32(b, at, v);
}
// Text bytes into a field of `size` bytes, cut to the field and zero-padded.
inline void PutText(std::span<std::uint8_t> b, std::size_t at, std::size_t size,
                    const std::string& text) {
    for (std::size_t i = 0; i < size; ++i)
        b[at + i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0;
}
// A field's bytes up to its first zero byte.
inline std::string GetText(std::span<const std::uint8_t> b, std::size_t at, std::size_t size) {
    std::string text;
    for (std::size_t i = 0; i < size && b[at + i] != 0; ++i)
        text.push_back(static_cast<char>(b[at + i]));
    return text;
}

}  // namespace regdata
