#pragma once
// The channel information under the graph and the data list beside it, from the slots: the
// eleven cells of each channel's row (name, interval, count, the values at the cursors and their
// difference, maximum, minimum and average over the calculation range, unit), the sample at a
// time, the statistics, the swap of two channels and the fill of the data-list window.
#include <array>
#include <cstdint>
#include <ctime>
#include <string>

#include "graph/ChannelSlot.h"

namespace curvex {

inline constexpr int kInfoColumns = 11;
struct InfoColumn {
    const char* heading;
    int width;
};
// "ch", "Name", "Interval", "Sample", "CursorA", "CursorB", "A<->B", "Max.", "Min.", "Avg.",
// "Unit" with their widths in pixels.
extern const std::array<InfoColumn, kInfoColumns> kInfoColumnsTable;

using InfoRow = std::array<std::string, kInfoColumns>;

// The raw sample at or next after time t of channel 1 to 8; kNoData before its start, after its
// last sample and for a channel number outside 1 to 8.
std::uint16_t SampleAt(const ChannelSlots& slots, int channel, std::int64_t t);

struct ChannelStatistics {
    bool valid = false;  // false: no valid sample in the range
    double max = 0, min = 0, average = 0;
};
// Over the valid samples with from <= time <= to, converted as the list shows them.
ChannelStatistics ChannelStats(const ChannelSlot& slot, std::int64_t from, std::int64_t to,
                               bool fahrenheit);

// Column 0 "%d" of the channel number; a slot not in use has columns 1 to 10 empty.
InfoRow InfoRowTexts(const ChannelSlot& slot, int index, std::uint32_t cursorA,
                     std::uint32_t cursorB, std::uint32_t calcStart, std::uint32_t calcEnd,
                     bool fahrenheit);

// The Swap event of the list: the two slots exchange their channels; colours and calibration
// stay with the positions. False (nothing done) for an index outside 0 to 7.
bool SwapSlots(ChannelSlots& slots, int n1, int n2);

// What the data-list window takes (the library's CDataWin, or a test's recorder).
class DataListTarget {
  public:
    virtual ~DataListTarget() = default;
    virtual void PrepareDataSet() = 0;
    virtual void SetDWExist(int ch) = 0;
    virtual void SetDecimalKeta(int decimals, int ch) = 0;
    virtual void SetDWName(int ch, const std::string& name) = 0;
    virtual void SetDWUnit(int ch, const std::string& unit) = 0;
    virtual void SetDWMode(int ch, int mode) = 0;
    virtual void SetDWTime(int ch, unsigned short interval, std::time_t start, int zero) = 0;
    virtual int SetDWData(int ch, unsigned long count, const double* values) = 0;
    virtual int SetDWFinish(std::time_t start, int zero1, std::time_t end, int zero2) = 0;
};
// Every slot in use with its values (-DBL_MAX for a missing sample), then the calculation range
// when one of its ends is set. 0, or the negative result of a list that cannot be built.
int FillDataList(const ChannelSlots& slots, std::uint32_t calcStart, std::uint32_t calcEnd,
                 bool fahrenheit, DataListTarget& target);

}  // namespace curvex
