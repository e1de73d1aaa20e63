#pragma once
// The lkx and iur channel files of a downloaded data set, written through CFileLkx: the
// temperature/humidity families from an LkxChannelRecord, the illuminance/UV families straight
// from the header block the collector delivered. Every writer returns 1 when the whole file was
// written and 0 otherwise; a file that fails is never left at its path (OutputFiles.h).
//
// Raw values: temperature and humidity are tenths plus 1000; the collector marks a missing
// limit as 11000 (upper) and 61536 (lower), 0xEEEE for illuminance/UV channels and the KVX-848
// family; lkx files store limits as raw minus 1000 and a missing one as 0x8000 (0xFFFE for
// illuminance/UV channels).
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "output/ChannelRoom.h"

// One data set of the temperature/humidity families (85, 92 to 94, 161, 162, 1060, 1061, 1077,
// 21761, 21762). samples holds the 16-bit values of both channels of a two-channel data set,
// interleaved by record.
struct LkxChannelRecord {
    std::uint16_t interval = 0;
    std::wstring startText;  // local start time, "%Y%m%d%H%M%S"
    std::uint8_t unit = 0;
    std::uint16_t machineCode = 0;
    std::uint8_t statusA = 2, statusB = 0, statusC = 0;  // A 2: no status
    std::vector<std::uint16_t> samples;
    std::uint32_t startTime = 0;
    std::uint32_t lastDataTime = 0;
    std::uint32_t collectionTime = 0;
    std::string name;  // ANSI, at most 32 bytes
    std::uint16_t ch1Upper = 0, ch2Upper = 0, ch1Lower = 0, ch2Lower = 0;
    std::uint32_t uniqueSerial = 0;
    std::uint16_t lastDataNumber = 0;
};

// The most values one channel of these files holds.
inline constexpr std::size_t kLkxChannelCapacity = 16000;

int WriteLkxDataSet(const std::wstring& path, const LkxChannelRecord& record);
// Model 1111: its 196-byte block and records of four values.
int WriteLkxQuad(const std::wstring& path, std::span<const std::uint8_t> block196,
                 std::span<const std::uint8_t> samples);
// Model 1127 with two measured channels: its 128-byte channel block, records of two values.
int WriteIurPair(const std::wstring& path, std::span<const std::uint8_t> block128,
                 std::uint32_t startTime, std::span<const std::uint8_t> samples);
// Model 1127 with four measured channels: its 192-byte logger table, records of four values.
int WriteIurQuad(const std::wstring& path, std::span<const std::uint8_t> table192,
                 std::uint32_t startTime, std::span<const std::uint8_t> samples);

// A limit pair as the files store it.
struct FileLimit {
    std::uint16_t upper = 0x8000, lower = 0x8000;
    std::uint8_t letter = 0;  // 0: no limit
};
// The temperature/humidity rule: channel 1 'C', channel 2 'H'; other channels none.
FileLimit LimitRuleT(int channel, std::uint16_t upper, std::uint16_t lower);
// The KVX-848 rule (161, 162, 21761, 21762): channel 1 only, 0xEEEE none.
FileLimit LimitRuleE(int channel, std::uint16_t upper, std::uint16_t lower);

// Reading the files back and merging up to eight channels of them into one file (the graph
// command's merged file): one record a channel. A reader fills at most the records it is given:
// a file with more channels than that is refused (kReadNoRoom) instead of being read past them.
// Readers return 1 when the file was read whole, 0 when it could not be, or one of its channels
// could not be (kReadBadChannel: one longer than the record holds, say).
inline constexpr std::size_t kMaxMergedRecords = 8;

struct IurChannelRecord {
    std::uint16_t interval = 0;
    std::uint32_t startTime = 0;
    std::uint8_t statusA = 2, statusB = 0, statusC = 0;  // A 2: no status
    std::uint8_t unit = 0;
    std::string name;  // ANSI, at most 32 bytes
    std::uint32_t machineCode = 0;
    std::uint16_t lastDataNumber = 0;
    std::array<std::uint8_t, 8> uniqueSerial{};
    std::int16_t upper = 0, lower = 0;
    std::uint8_t limitLetter = 0;
    std::uint32_t calibrationKind = 0;
    std::int32_t calibrationValue = 0;
    std::int16_t calibrationPoint1 = 0, calibrationPoint2 = 0;
    std::uint16_t integratedValue = 0;
    std::vector<std::uint16_t> samples;  // at most kIurChannelCapacity
};
inline constexpr std::size_t kIurChannelCapacity = 8000;

// A channel read back without a limit carries the collector's no-limit values: 11000 and 61536,
// or 0xEEEE for the KVX-848 family (161, 162, 21761, 21762), so that a merge writes no limit.
int ReadLkxChannels(const std::wstring& path, std::span<LkxChannelRecord> room, int& count);
// More than eight records, or a channel of more than 16000 values: 0 and no file.
int WriteLkxMerged(const std::wstring& path, std::span<const LkxChannelRecord> records);
int ReadIurChannels(const std::wstring& path, std::span<IurChannelRecord> room, int& count);
int WriteIurMerged(const std::wstring& path, std::span<const IurChannelRecord> records);
