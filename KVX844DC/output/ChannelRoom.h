#pragma once
// Reading a channel file back into a fixed number of records: each channel of the open file
// fills the next record, and a file with more channels than the records left is refused rather
// than read past them. A channel that cannot be read (one longer than its record holds, say)
// makes the whole file unreadable: a merge must never write a file that lacks a channel of its
// inputs while it reports success.
#include <cstddef>
#include <span>
#include <utility>

inline constexpr int kReadNoRoom = -1;
inline constexpr int kReadBadChannel = 0;

// After the file header: per channel that LoadChannel finds, `fill` (false: the channel could
// not be read). 1 with every channel stored and counted, kReadNoRoom, or kReadBadChannel.
template <typename File, typename Record, typename Fill>
int ReadChannelsIntoRoom(File& f, std::span<Record> room, int& count, Fill&& fill) {
    std::size_t filled = 0;
    count = 0;
    while (f.LoadChannel() > 0) {
        if (filled == room.size()) return kReadNoRoom;
        Record r;
        if (!fill(f, r)) return kReadBadChannel;
        room[filled++] = std::move(r);
    }
    count = static_cast<int>(filled);
    return 1;
}
