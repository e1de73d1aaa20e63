#pragma once
// The library's own copy of one data set, built from the caller's input blocks before anything
// is written, and the byte layouts the builders read.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "NqFl/NqFl.h"
#include "nq/bytes.h"

namespace nqfl {

// Time-zone rules; the model starts with 0, 0, 60 and no name and takes the caller's values.
class NqFlTime : public INqFlTime {
  public:
    int GetBias() const override { return bias; }
    int GetStandardBias() const override { return standardBias; }
    int GetDaylightBias() const override { return daylightBias; }
    const wchar_t* GetTimeZoneName() const override { return zoneName.c_str(); }

    int bias = 0;
    int standardBias = 0;
    int daylightBias = 60;
    std::wstring zoneName;
};

// A serial number and a name; the USB forms pass the logger itself to `base` through one.
class NqFlBase : public INqFlBase {
  public:
    NqFlBase(std::uint32_t s, std::wstring n) : serial(s), name(std::move(n)) {}
    std::uint32_t GetSerialNumber() const override { return serial; }
    const wchar_t* GetName() const override { return name.c_str(); }

    std::uint32_t serial;
    std::wstring name;
};

// One channel of the data set. Type 0 marks a record that received no channel.
struct ChannelRecord {
    int type = 0;
    std::string tag;  // narrow; written only by the tag variant of the channel writer
    std::vector<std::uint8_t> samples;
    std::uint16_t lower = 0;
    std::uint16_t upper = 0;
    bool lowerSet = false;
    bool upperSet = false;
    std::int64_t firstTime = 0;
    std::uint16_t dataNumber = 0;
    int count = 0;
    std::string scale;  // narrow; four lines
    std::vector<std::uint8_t> recordProps;
};

struct NqFlModel {
    int kind = 0;  // RecordKind of the serial number
    std::uint32_t serial = 0;
    std::uint8_t part = 0;
    std::wstring name;
    std::uint16_t interval = 0;
    std::vector<ChannelRecord> records;
    NqFlTime time;
    std::vector<std::uint8_t> header;  // the collector data set's header; empty for USB data
};

// The record kind of a serial number: the model letter as a number, 257, 258 or 259 for the
// letters 81, 97 and 99 with the variant flag.
int RecordKind(std::uint32_t serial);

// Data-set header of a collector data set (64 bytes; 128 for the letters 96 and 98),
// little-endian:
//   offset  size  field
//   0       2     recording interval, seconds
//   12      2     seconds after the time value at which the integrated values (letter 96) stand
//   20      2     channel 1 lower limit (raw)
//   22      2     channel 1 upper limit
//   25      2     channel 2 lower limit (unaligned)
//   27      2     channel 2 upper limit
//   25      4     KVX-848 pulse data sets: cumulative pulse count (over the channel 2 limits)
//   27, 28  1, 1  KVX848B-Lx test bytes
//   29      1     KVX-848: bit 0 lower limit set, bit 1 upper limit set
//   30      2     sample byte count of the data set
//   34      2     data number
//   36      4     serial number
//   42      1     channel 1 type code
//   43      1     channel 2 type code (0: none)
//   52      8     unit name, narrow, zero-filled, not necessarily terminated
//   60      1     part number (the two data sets of one KVX-832/KVX-835 recording: n, n + 1)
//   62      1     parameter byte: KVX-848 input module, 161 to 165
//   71      2     128-byte headers: upper limit of the integrated illuminance (0: none)
//   73      2     upper limit of the integrated ultraviolet (0: none)
//   117     2     integrated illuminance value
//   119     2     integrated ultraviolet value
namespace header {
inline constexpr std::size_t kShortSize = 64;
inline constexpr std::size_t kLongSize = 128;
inline constexpr std::size_t kInterval = 0;
inline constexpr std::size_t kIntegratedOffset = 12;
inline constexpr std::size_t kCh1Lower = 20;
inline constexpr std::size_t kCh1Upper = 22;
inline constexpr std::size_t kCh2Lower = 25;
inline constexpr std::size_t kCh2Upper = 27;
inline constexpr std::size_t kPulseCount = 25;
inline constexpr std::size_t kLxTest1 = 27;
inline constexpr std::size_t kLxTest2 = 28;
inline constexpr std::size_t kLimitFlags = 29;
inline constexpr std::size_t kByteCount = 30;
inline constexpr std::size_t kDataNumber = 34;
inline constexpr std::size_t kSerial = 36;
inline constexpr std::size_t kSerialEnd = kSerial + 4;
inline constexpr std::size_t kCh1Type = 42;
inline constexpr std::size_t kCh2Type = 43;
inline constexpr std::size_t kName = 52;
inline constexpr std::size_t kNameSize = 8;
inline constexpr std::size_t kPart = 60;
inline constexpr std::size_t kParameter = 62;
inline constexpr std::size_t kIntegratedIlluminanceUpper = 71;
inline constexpr std::size_t kIntegratedUvUpper = 73;
inline constexpr std::size_t kIntegratedIlluminance = 117;
inline constexpr std::size_t kIntegratedUv = 119;
}  // namespace header

// A narrow text field: up to its first zero byte, never beyond the field.
inline std::string_view NarrowField(std::span<const std::uint8_t> b, std::size_t at,
                                    std::size_t size) {
    const auto* p = reinterpret_cast<const char*>(b.data() + at);
    std::size_t n = 0;
    while (n < size && p[n] != '\0') ++n;
    return {p, n};
}

}  // namespace nqfl
