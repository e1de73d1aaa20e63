#pragma once
// Reading a channel file back into a fixed number of records: each channel of the open file
// fills the next record, and a file with more channels than the records left is refused rather
// than read past them.
#include <cstddef>
#include <span>
#include <utility>

inline constexpr int kReadNoRoom = -1;

// After the file header: per channel that LoadChannel finds, `fill` (false: the channel could
// not be read; the channels before it stay stored and counted). 1, or kReadNoRoom.
template <typename File, typename Record, typename Fill>
int ReadChannelsIntoRoom(File& f, std::span<Record> room, int& count, Fill&& fill) {
    std::size_t filled = 0;
    while (f.LoadChannel() > 0) {
        if (filled == room.size()) return kReadNoRoom;
        Record r;
        if (!fill(f, r)) break;
        room[filled++] = std::move(r);
    }
    count = static_cast<int>(filled);
    return 1;
}
