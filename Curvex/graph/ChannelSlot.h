#pragma once
// The viewer's eight channel slots. Every recorded-data file, whatever its format, is read into
// them; the graph, the lists, printing, text export and saving all work from them. Slot i shows
// channel i + 1.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "graph/RawValue.h"

namespace curvex {

inline constexpr int kSlotCount = 8;
inline constexpr std::size_t kSlotNameBytes = 32;
// Pen colour (COLORREF) of a slot as first built, before the colour settings are applied.
inline constexpr std::uint32_t kFirstSlotColour = 0x301800;
// Model code of a cleared slot.
inline constexpr std::uint32_t kClearedModelCode = 8305;
// The most samples a slot holds (its count is 16 bits).
inline constexpr std::size_t kMaxSlotSamples = 0xFFFF;

// A channel's raw 16-bit samples in time order; kNoData where there is none. Sample k was taken
// at startTime + k * interval.
using SampleList = std::vector<std::uint16_t>;

struct ChannelSlot {
    std::uint8_t calibKind = 0;                              // carried from and to lkx files
    std::int32_t calibValue = 0;                             // carried from and to lkx files
    std::array<std::int16_t, 8> calibPoints{};               // lkx files carry the first four
    std::array<std::uint8_t, 4> status{255, 255, 255, 255};  // lkx files only
    std::uint32_t modelCode = kClearedModelCode;             // 0 for lk3, lk8 and lkz files
    std::uint32_t interval = 0;                              // seconds
    std::int64_t startTime = 0;                              // first sample, seconds since 1970 UTC
    SampleList samples;
    std::uint8_t chType = kTypeCelsius;
    std::int32_t shown = 0;                   // drawn
    std::uint32_t colour = kFirstSlotColour;  // COLORREF
    std::int32_t inUse = 0;                   // holds a channel
    std::string name;                         // at most 32 bytes, CP932

    std::uint16_t count() const { return static_cast<std::uint16_t>(samples.size()); }
    // Time of the last sample, the start time for an empty channel.
    std::int64_t endTime() const;

    // Back to the cleared values; the colour and the name stay.
    void Clear();

    bool operator==(const ChannelSlot&) const = default;
};

using ChannelSlots = std::array<ChannelSlot, kSlotCount>;

bool AnySlotInUse(const ChannelSlots& slots);
// Indexes of the slots not in use, ascending.
std::vector<int> CollectFreeSlots(const ChannelSlots& slots);
// "ch%2d" of the channel number: "ch 1" for slot 0.
std::string DefaultSlotName(int index);

}  // namespace curvex
