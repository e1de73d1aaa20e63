#pragma once
// The two records of the USB loggers that cross library boundaries: the 192-byte settings and
// recording table that a logger returns (NqLoggerTable), and the 42-byte recording table that
// starts a recording (NqLoggerRecTable). Both travel as raw bytes; the decoders below read the
// fields the system uses through explicit little-endian access. Header-only: the settings
// utility, the collector manager and the recorded-data library read the same table.
//
// NqLoggerTable, 192 bytes, little-endian; bytes not listed are the logger's own and are passed
// on unchanged:
//   offset  size  field
//   0       2     recording interval, seconds, u16
//   11      1     bit 7: record mode
//   12      4     seconds added to the start time of the integrated channels, u32
//   16      1     second interval, minutes (0 reads as 30 s)
//   17      1     channel 1 judgement time, minutes (0 reads as 30 s)
//   18      2     channel 1 lower limit, 16-bit code (0xEEEE: not set)
//   20      2     channel 1 upper limit, 16-bit code (0xEEEE: not set)
//   22/23/25      channel 2 time, lower, upper, as channel 1
//   27      1     channel 3 judgement time, minutes
//   28      2     channel 3 lower limit, i16 (-4000: not set)
//   30      2     channel 3 upper limit, i16 (11000: not set)
//   32/33/35      channel 4 time, lower, upper, as channel 3
//   37      2     integrated illuminance upper limit, u16 (0: off)
//   39      2     integrated UV upper limit, u16 (0: off)
//   41      1     unit selection (0 or 1)
//   42      1     display selection: 0 = the mask at 43; 1..6 = channel n alone
//   43      1     display channel bit mask
//   44      1     key lock
//   45      4     serial number, u32 (unaligned)
//   50      4     channel type codes of channels 1..4, a byte each
//   56      2     data number, u16
//   58      2     in a download header: byte count of the recorded data that follows, u16
//   62      2     model code, u16 (KVX-832 1127, KVX-835 1152)
//   128     8     group name, zero-padded, not necessarily terminated
//   136     8     device name, zero-padded, not necessarily terminated
//   144     1     unit number, low byte
//   145     1     bits 0-4 wireless channel, bits 5-7 band
//   162     1     unit number, high byte (as the settings utility takes it)
//   165     1     flag byte (nonzero: set)
//
// NqLoggerRecTable, 42 bytes, little-endian, packed from the 22 arguments a2..a23 of
// SetRecTblRecStart, each cut to its field's width:
//   offset  size  argument  field
//   0       2     a2        recording interval, seconds
//   2       4     a3        start time, low 32 bits of seconds since 1970
//   6       4     a4        start time, high 32 bits
//   10      1     a5        start byte
//   11      1     a6        record mode, 0 or 0x80
//   12      4     a7        u32
//   16      1     a8        byte
//   17      1     a9        second interval, minutes
//   18/19/21      a10/a12/a11  channel 1 time, lower limit, upper limit
//   23/24/26      a13/a15/a14  channel 2
//   28/29/31      a16/a18/a17  channel 3
//   33/34/36      a19/a21/a20  channel 4
//   38      2     a22       integrated illuminance upper limit
//   40      2     a23       integrated UV upper limit
// The arguments give each channel's upper limit before its lower one; the record holds the lower
// first.
//
// The KVX-835 (CO2 on channel 1, temperature and humidity on 2 and 3) keeps the same table with
// these differences: channel 1's limits are CO2 codes (0xF000: not set), channels 2 and 3 carry
// 0xEEEE for a limit not set, there is no channel 4 group, byte 37 is an option byte and byte 42
// the display mode 0..2. Its recording table is packed from 18 arguments a2..a19: a2..a18 as
// above, bytes 33..37 zero, byte 38 the option byte a19, bytes 39..41 zero.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#include "NqLogger/NqLoggerFrame.h"

struct NqLoggerTable {
    std::uint8_t bytes[192];
};
static_assert(sizeof(NqLoggerTable) == 192);
static_assert(std::is_trivially_copyable_v<NqLoggerTable>);

struct NqLoggerRecTable {
    std::uint8_t bytes[42];
};
static_assert(sizeof(NqLoggerRecTable) == 42);
static_assert(std::is_trivially_copyable_v<NqLoggerRecTable>);

namespace nq::logger {

namespace table {
inline constexpr std::size_t kSize = sizeof(NqLoggerTable);
inline constexpr std::size_t kThird = 64;  // read in three parts of this size
inline constexpr std::size_t kInterval = 0;
inline constexpr std::size_t kRecordMode = 11;
inline constexpr std::size_t kIntegratedStartOffset = 12;
inline constexpr std::size_t kSecondInterval = 16;
inline constexpr std::size_t kChannel1 = 17;  // time, then lower and upper limit
inline constexpr std::size_t kChannel2 = 22;
inline constexpr std::size_t kChannel3 = 27;
inline constexpr std::size_t kChannel4 = 32;
inline constexpr std::size_t kLimitLowerOffset = 1;  // within a channel group
inline constexpr std::size_t kLimitUpperOffset = 3;
inline constexpr std::size_t kIntegratedIlluminanceUpper = 37;
inline constexpr std::size_t kIntegratedUvUpper = 39;
inline constexpr std::size_t kUnitSelection = 41;
inline constexpr std::size_t kDisplaySelection = 42;
inline constexpr std::size_t kDisplayMask = 43;
inline constexpr std::size_t kKeyLock = 44;
inline constexpr std::size_t kSerial = 45;
inline constexpr std::size_t kChannelTypes = 50;
inline constexpr std::size_t kDataNumber = 56;
inline constexpr std::size_t kRecordedByteCount = 58;
inline constexpr std::size_t kModelCode = 62;
inline constexpr std::size_t kGroupName = 128;
inline constexpr std::size_t kDeviceName = 136;
inline constexpr std::size_t kNameSize = 8;
inline constexpr std::size_t kUnitNumberLow = 144;
inline constexpr std::size_t kChannelBand = 145;
inline constexpr std::size_t kUnitNumberHigh = 162;
inline constexpr std::size_t kFlag = 165;
inline constexpr std::size_t kOptionByteKvx835 = 37;
}  // namespace table

namespace rectable {
inline constexpr std::size_t kSize = sizeof(NqLoggerRecTable);
inline constexpr std::size_t kInterval = 0;
inline constexpr std::size_t kStartLow = 2;
inline constexpr std::size_t kStartHigh = 6;
inline constexpr std::size_t kStartByte = 10;
inline constexpr std::size_t kRecordMode = 11;
inline constexpr std::size_t kWord12 = 12;
inline constexpr std::size_t kByte16 = 16;
inline constexpr std::size_t kSecondInterval = 17;
inline constexpr std::size_t kChannel1 = 18;  // time, then lower and upper limit
inline constexpr std::size_t kChannelStride = 5;
inline constexpr std::size_t kIntegratedIlluminanceUpper = 38;
inline constexpr std::size_t kIntegratedUvUpper = 40;
inline constexpr std::size_t kArguments = 22;  // a2 .. a23
inline constexpr std::size_t kChannel4 = 33;
inline constexpr std::size_t kOptionByteKvx835 = 38;
inline constexpr std::size_t kArgumentsKvx835 = 18;  // a2 .. a19
}  // namespace rectable

inline constexpr std::uint16_t kModelCodeKvx832 = 1127;
inline constexpr std::uint16_t kModelCodeKvx835 = 1152;
// Markers of a limit that is not set.
inline constexpr std::uint16_t kCodeLimitNotSet = 0xEEEE;  // channels 1 and 2
inline constexpr std::uint16_t kCo2LimitNotSet = 0xF000;   // KVX-835 channel 1
inline constexpr std::int16_t kSignedLowerNotSet = -4000;  // channels 3 and 4
inline constexpr std::int16_t kSignedUpperNotSet = 11000;
// A time byte of 0 stands for 30 seconds; any other value counts minutes.
inline constexpr std::uint32_t kZeroMinutesSeconds = 30;

inline std::uint32_t MinutesByteToSeconds(std::uint8_t minutes) {
    return minutes == 0 ? kZeroMinutesSeconds : std::uint32_t{minutes} * 60u;
}

// Channels 1 and 2 carry 16-bit codes; channels 3 and 4 signed values.
struct LoggerCodeChannel {
    std::uint8_t judgementMinutes = 0;
    std::uint16_t lower = kCodeLimitNotSet;
    std::uint16_t upper = kCodeLimitNotSet;
    bool lowerSet() const { return lower != kCodeLimitNotSet; }
    bool upperSet() const { return upper != kCodeLimitNotSet; }
    std::uint32_t judgementSeconds() const { return MinutesByteToSeconds(judgementMinutes); }
};
struct LoggerSignedChannel {
    std::uint8_t judgementMinutes = 0;
    std::int16_t lower = kSignedLowerNotSet;
    std::int16_t upper = kSignedUpperNotSet;
    bool lowerSet() const { return lower != kSignedLowerNotSet; }
    bool upperSet() const { return upper != kSignedUpperNotSet; }
    std::uint32_t judgementSeconds() const { return MinutesByteToSeconds(judgementMinutes); }
};

// The fields of NqLoggerTable that the system uses.
struct LoggerTableFields {
    std::uint16_t recordInterval = 0;
    std::uint8_t recordModeByte = 0;  // only bit 7 means something
    std::uint32_t integratedStartOffset = 0;
    std::uint8_t secondIntervalMinutes = 0;
    std::array<LoggerCodeChannel, 2> codeChannels{};      // channels 1 and 2
    std::array<LoggerSignedChannel, 2> signedChannels{};  // channels 3 and 4
    std::uint16_t integratedIlluminanceUpper = 0;
    std::uint16_t integratedUvUpper = 0;
    std::uint8_t unitSelection = 0;
    std::uint8_t displaySelection = 0;
    std::uint8_t displayMask = 0;
    std::uint8_t keyLock = 0;
    std::uint32_t serial = 0;
    std::array<std::uint8_t, 4> channelTypes{};
    std::uint16_t dataNumber = 0;
    std::uint16_t recordedByteCount = 0;
    std::uint16_t modelCode = 0;
    std::array<char, table::kNameSize> groupName{};
    std::array<char, table::kNameSize> deviceName{};
    std::uint8_t unitNumberLow = 0;
    std::uint8_t unitNumberHigh = 0;
    std::uint8_t wirelessChannel = 0;  // bits 0-4 of byte 145
    std::uint8_t band = 0;             // bits 5-7 of byte 145
    std::uint8_t flag = 0;

    bool recordMode() const { return (recordModeByte & 0x80) != 0; }
    std::uint8_t recordModeMasked() const { return recordModeByte & 0x80; }
    std::uint32_t secondIntervalSeconds() const {
        return MinutesByteToSeconds(secondIntervalMinutes);
    }
    std::uint16_t unitNumber() const {
        return static_cast<std::uint16_t>(unitNumberLow | (unitNumberHigh << 8));
    }
    bool flagSet() const { return flag != 0; }
    // The channels shown (bit n-1 for channel n): the mask for selection 0, channel n alone for
    // selection n in 1..6, none for a selection the logger does not define.
    std::uint8_t displayedChannels() const {
        if (displaySelection == 0) return displayMask;
        if (displaySelection <= 6) return static_cast<std::uint8_t>(1u << (displaySelection - 1));
        return 0;
    }
};

inline LoggerTableFields DecodeLoggerTable(const NqLoggerTable& t) {
    const std::span<const std::uint8_t> b(t.bytes);
    LoggerTableFields f;
    f.recordInterval = nq::le::get16(b, table::kInterval);
    f.recordModeByte = b[table::kRecordMode];
    f.integratedStartOffset = nq::le::get32(b, table::kIntegratedStartOffset);
    f.secondIntervalMinutes = b[table::kSecondInterval];
    const std::size_t codeAt[2] = {table::kChannel1, table::kChannel2};
    for (std::size_t i = 0; i < 2; ++i) {
        f.codeChannels[i].judgementMinutes = b[codeAt[i]];
        f.codeChannels[i].lower = nq::le::get16(b, codeAt[i] + table::kLimitLowerOffset);
        f.codeChannels[i].upper = nq::le::get16(b, codeAt[i] + table::kLimitUpperOffset);
    }
    const std::size_t signedAt[2] = {table::kChannel3, table::kChannel4};
    for (std::size_t i = 0; i < 2; ++i) {
        f.signedChannels[i].judgementMinutes = b[signedAt[i]];
        f.signedChannels[i].lower =
            static_cast<std::int16_t>(nq::le::get16(b, signedAt[i] + table::kLimitLowerOffset));
        f.signedChannels[i].upper =
            static_cast<std::int16_t>(nq::le::get16(b, signedAt[i] + table::kLimitUpperOffset));
    }
    f.integratedIlluminanceUpper = nq::le::get16(b, table::kIntegratedIlluminanceUpper);
    f.integratedUvUpper = nq::le::get16(b, table::kIntegratedUvUpper);
    f.unitSelection = b[table::kUnitSelection];
    f.displaySelection = b[table::kDisplaySelection];
    f.displayMask = b[table::kDisplayMask];
    f.keyLock = b[table::kKeyLock];
    f.serial = nq::le::get32(b, table::kSerial);
    for (std::size_t i = 0; i < 4; ++i) f.channelTypes[i] = b[table::kChannelTypes + i];
    f.dataNumber = nq::le::get16(b, table::kDataNumber);
    f.recordedByteCount = nq::le::get16(b, table::kRecordedByteCount);
    f.modelCode = nq::le::get16(b, table::kModelCode);
    for (std::size_t i = 0; i < table::kNameSize; ++i) {
        f.groupName[i] = static_cast<char>(b[table::kGroupName + i]);
        f.deviceName[i] = static_cast<char>(b[table::kDeviceName + i]);
    }
    f.unitNumberLow = b[table::kUnitNumberLow];
    f.unitNumberHigh = b[table::kUnitNumberHigh];
    f.wirelessChannel = b[table::kChannelBand] & 0x1F;
    f.band = static_cast<std::uint8_t>(b[table::kChannelBand] >> 5);
    f.flag = b[table::kFlag];
    return f;
}

// Packs a2..a23 (args[0] is a2) into the recording table; every one of the 42 bytes is written.
inline NqLoggerRecTable PackRecordingTable(std::span<const int, rectable::kArguments> args) {
    NqLoggerRecTable rec{};
    const std::span<std::uint8_t> b(rec.bytes);
    auto arg = [&](int n) {
        return static_cast<std::uint32_t>(args[static_cast<std::size_t>(n - 2)]);
    };
    auto u8 = [&](int n) { return static_cast<std::uint8_t>(arg(n)); };
    auto u16 = [&](int n) { return static_cast<std::uint16_t>(arg(n)); };
    nq::le::put16(b, rectable::kInterval, u16(2));
    nq::le::put32(b, rectable::kStartLow, arg(3));
    nq::le::put32(b, rectable::kStartHigh, arg(4));
    b[rectable::kStartByte] = u8(5);
    b[rectable::kRecordMode] = u8(6);
    nq::le::put32(b, rectable::kWord12, arg(7));
    b[rectable::kByte16] = u8(8);
    b[rectable::kSecondInterval] = u8(9);
    // Arguments per channel: time, upper, lower (a10, a11, a12 for channel 1).
    for (int ch = 0; ch < 4; ++ch) {
        const std::size_t at = rectable::kChannel1 + rectable::kChannelStride * ch;
        const int first = 10 + 3 * ch;
        b[at] = u8(first);
        nq::le::put16(b, at + 1, u16(first + 2));  // lower limit
        nq::le::put16(b, at + 3, u16(first + 1));  // upper limit
    }
    nq::le::put16(b, rectable::kIntegratedIlluminanceUpper, u16(22));
    nq::le::put16(b, rectable::kIntegratedUvUpper, u16(23));
    return rec;
}

// The KVX-835's recording table from a2..a19 (args[0] is a2); every one of the 42 bytes is written.
inline NqLoggerRecTable PackRecordingTableKvx835(
    std::span<const int, rectable::kArgumentsKvx835> args) {
    std::array<int, rectable::kArguments> shared{};  // a2..a18 in their places, the rest zero
    for (std::size_t i = 0; i + 1 < args.size(); ++i) shared[i] = args[i];
    NqLoggerRecTable rec = PackRecordingTable(shared);
    for (std::size_t i = rectable::kChannel4; i < rectable::kSize; ++i) rec.bytes[i] = 0;
    rec.bytes[rectable::kOptionByteKvx835] = static_cast<std::uint8_t>(args.back());
    return rec;
}

}  // namespace nq::logger
