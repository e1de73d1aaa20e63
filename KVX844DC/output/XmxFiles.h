#pragma once
// The xmx files of the voltage, current and pulse loggers (163 to 166, 21763 to 21765) and the
// thc files of the CO2 logger (1152), both in the channel-file format of CFileXM8, written from
// the blocks of the collector's data. Every writer returns 1 when the whole file was written
// and 0 otherwise; a file that fails is never left at its path (OutputFiles.h).
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The scale of channels 1 and 2 of the 163 to 166 family: unit texts (ANSI, zero-terminated),
// slopes and offsets as 16-bit values with their decimal digits.
struct XmxChannelScale {
    char unit1[32] = {};
    char unit2[32] = {};
    std::int16_t slope1 = 1;
    std::uint8_t slope1Digits = 0;
    std::int16_t offset1 = 0;
    std::uint8_t offset1Digits = 0;
    std::int16_t slope2 = 1;
    std::uint8_t slope2Digits = 0;
    std::int16_t offset2 = 0;
    std::uint8_t offset2Digits = 0;
};

// header: the 64-byte data-set header in its common form; block: the data set's channel block.
// Sample counts come from the block and must lie within the samples that arrived.
int WriteXmxDataSet(const std::wstring& path, std::span<const std::uint8_t, 64> header,
                    std::span<const std::uint8_t> block, const XmxChannelScale& scale, int channels,
                    std::span<const std::uint8_t> samples);
int WriteXmxDataSetNew(const std::wstring& path, std::span<const std::uint8_t, 64> header,
                       std::span<const std::uint8_t> block, int channels,
                       std::span<const std::uint8_t> samples);
// channels 1 (CO2 alone, or) or 2 (temperature and humidity); any other count writes nothing.
int WriteThcPair(const std::wstring& path, std::span<const std::uint8_t> block128,
                 std::uint32_t startTime, int channels, std::span<const std::uint8_t> samples);
int WriteThcTriple(const std::wstring& path, std::span<const std::uint8_t> table192,
                   std::uint32_t startTime, std::span<const std::uint8_t> samples);

// The unit text (ANSI) of an xmx channel by the model code's low byte and the measuring range;
// empty when none applies.
std::string XmxUnitText(std::uint8_t modelByte, std::uint8_t typeCode);
std::string XmxUnitTextNew(std::uint8_t kindCode, std::uint8_t typeCode);

// Reading the files back and merging their channels into one file (the graph command's merged
// file): one record a channel. A reader fills at most the records it is given: a file with more
// channels than that is refused (kReadNoRoom, ChannelRoom.h) instead of being read past them.
// Readers return 1 when every channel was read (at least one), 0 when the file cannot be
// opened, its header cannot be read or one of its channels cannot be (kReadBadChannel: one
// longer than the record holds, say).
struct Xm8ChannelFields {
    std::uint32_t interval = 0;
    std::uint32_t startTime = 0;  // seconds since 1970
    std::uint8_t status4 = 0, status1 = 0;
    std::string shortUnit;  // at most 8 bytes
    std::uint8_t attribute = 0;
    std::string channelName, groupName, machineName;
    std::uint32_t version = 0;
    std::int32_t pulseState = 0;
    std::int32_t freqChannel = 0;
    std::uint16_t lastDataNumber = 0;
    std::uint16_t limit1 = 0, limit2 = 0;
    std::vector<short> samples;
};
struct XmxChannelRecord : Xm8ChannelFields {
    std::array<std::uint8_t, 5> headPart{};
    std::string unitText;
    std::int16_t slope = 1;
    std::uint8_t slopeDigits = 0;
    std::int16_t offset = 0;
    std::uint8_t offsetDigits = 0;
};
struct ThcChannelRecord : Xm8ChannelFields {};
inline constexpr std::size_t kXmxRecordCapacity = 16000;
inline constexpr std::size_t kThcRecordCapacity = 8000;

int ReadXmxChannels(const std::wstring& path, std::span<XmxChannelRecord> room, int& count);
int WriteXmxMerged(const std::wstring& path, std::span<const XmxChannelRecord> records);
int ReadThcChannels(const std::wstring& path, std::span<ThcChannelRecord> room, int& count);
int WriteThcMerged(const std::wstring& path, std::span<const ThcChannelRecord> records);
