/*
 * Small helpers for the channel slots: the time of the last sample, a reset, and searches by the
 * in-use flag, with slot indexes counted from 0.
 */
#include "graph/ChannelSlot.h"

#include <cstdio>

namespace curvex {

std::int64_t ChannelSlot::endTime() const {
    // The size is unsigned, so size() - 1 would wrap for an empty channel. Three samples from 100
    // at interval 10 end at 120.
    if (samples.empty()) return startTime;
    return startTime + static_cast<std::int64_t>(samples.size() - 1) * interval;
}

void ChannelSlot::Clear() {
    // Colour and name move into the fresh slot first, since the last assignment overwrites every
    // field.
    ChannelSlot cleared;
    cleared.colour = colour;
    cleared.name = std::move(name);
    *this = std::move(cleared);
}

bool AnySlotInUse(const ChannelSlots& slots) {
    for (const auto& s : slots)
        if (s.inUse) return true;
    return false;
}

std::vector<int> CollectFreeSlots(const ChannelSlots& slots) {
    std::vector<int> free;
    for (int i = 0; i < kSlotCount; ++i)
        if (!slots[i].inUse) free.push_back(i);
    return free;
}

std::string DefaultSlotName(int index) {
    char text[16];
    std::snprintf(text, sizeof text, "ch%2d", index + 1);
    return text;
}

}  // namespace curvex
