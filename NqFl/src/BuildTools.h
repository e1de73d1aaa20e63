#pragma once
// What the builders share: the channel types they name, the limit rules and the integrated
// channels' records.
#include <cstdint>
#include <utility>
#include <vector>

#include "Builders.h"
#include "NqFl/NqFl.h"
#include "NqFlException.h"
#include "NqFlModel.h"

namespace nqfl::build {

// Channel types the builders name.
constexpr int kTypeCelsius = 13;
constexpr int kTypeCo2 = 66;
constexpr int kTypeIlluminance = 73;
constexpr int kTypeUv = 85;
constexpr int kTypePulseKVX848 = 77;
constexpr int kTypeCountKVX848 = 78;
constexpr int kTypeHumidity = 208;
constexpr int kTypeHumidityH = 209;
constexpr int kTypeIntegratedIlluminance = 329;
constexpr int kTypeIntegratedUv = 341;
constexpr int kTypeCumulativePulses = 589;
constexpr int kTypeCumulativeCounts = 590;

// KVX-848 input module of a pulse data set (two records).
constexpr std::uint8_t kParameterPulse = 165;

// The KVX-832 records of its channel types: illuminance, ultraviolet, temperature, humidity,
// integrated illuminance, integrated ultraviolet.
constexpr int kSixSlots = 6;
constexpr int kSlotIntegratedIlluminance = 4;
constexpr int kSlotIntegratedUv = 5;
// The KVX-835 records: carbon dioxide, temperature, humidity.
constexpr int kThreeSlots = 3;

// Data numbers count modulo 65536; the one ahead by at most half the range is the later one.
constexpr int kDataNumberHalfRange = 0x8000;

// Markers of a raw limit that is not set.
enum Markers : unsigned {
    kNoMarkers = 0,
    kMarkerEEEE = 1,     // 0xEEEE: no limit
    kMarkerF000 = 2,     // 0xF000: no limit (carbon dioxide)
    kMarkersSigned = 4,  // 0xF060 (-4000): no lower limit; 11000: no upper limit
};
constexpr std::uint16_t kNoLimit = 0xEEEE;
constexpr std::uint16_t kNoLimitCo2 = 0xF000;
constexpr std::uint16_t kNoLowerSigned = 0xF060;
constexpr std::uint16_t kNoUpperSigned = 11000;

inline void CopyTime(const INqFlTime& from, NqFlTime& to) {
    to.bias = from.GetBias();
    to.standardBias = from.GetStandardBias();
    to.daylightBias = from.GetDaylightBias();
    const wchar_t* zone = from.GetTimeZoneName();
    to.zoneName = zone != nullptr ? zone : L"";
}

inline void SetLimits(ChannelRecord& r, std::uint16_t lower, std::uint16_t upper,
                      unsigned markers) {
    auto marked = [markers](std::uint16_t v, std::uint16_t signedMarker) {
        return ((markers & kMarkerEEEE) && v == kNoLimit) ||
               ((markers & kMarkerF000) && v == kNoLimitCo2) ||
               ((markers & kMarkersSigned) && v == signedMarker);
    };
    r.lower = lower;
    r.upper = upper;
    r.lowerSet = lower != upper && !marked(lower, kNoLowerSigned);
    r.upperSet = upper != lower && !marked(upper, kNoUpperSigned);
}

// Upper limit of an integrated channel: set when not 0; such a channel has no lower limit.
inline void SetIntegratedLimit(ChannelRecord& r, std::uint16_t upper) {
    r.lower = 0;
    r.lowerSet = false;
    r.upper = upper;
    r.upperSet = upper != 0;
}

inline void SetSampleTimes(ChannelRecord& r, std::int64_t newest, std::uint16_t interval) {
    r.firstTime = FirstSampleTime(newest, r.count, interval);
}

// An integrated channel's one 10-byte sample: the time, then the 16-bit value as stored.
inline void SetIntegratedSample(ChannelRecord& r, std::int64_t at, const std::uint8_t* value) {
    r.samples.clear();
    nq::le::append64(r.samples, static_cast<std::uint64_t>(at));
    r.samples.insert(r.samples.end(), value, value + 2);
    r.count = 1;
    r.firstTime = at;
}

// The first n bytes of interleaved pairs of 16-bit values: the first value of each pair becomes
// a's samples, the second b's.
inline void SplitPairs(const std::uint8_t* samples, std::size_t n, ChannelRecord& a,
                       ChannelRecord& b) {
    std::vector<std::uint8_t> first, second;
    first.reserve(n / 2);
    second.reserve(n / 2);
    for (std::size_t i = 0; i + 4 <= n; i += 4) {
        first.insert(first.end(), samples + i, samples + i + 2);
        second.insert(second.end(), samples + i + 2, samples + i + 4);
    }
    a.samples = std::move(first);
    b.samples = std::move(second);
}

}  // namespace nqfl::build
