/*
 * Turns channel slots into cell texts, statistics and calls to the data-list window. A raw sample
 * is checked and converted according to the type GraphType gives for its slot, and that type also
 * picks the number format. InfoRowTexts builds a row from SampleAt for the cursors and
 * ChannelStats for the calculation range, while FillDataList hands over whole channels without
 * either. Nothing is remembered between calls, and SwapSlots is the one function here that alters
 * slots.
 */
#include "graph/ChannelInfo.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "graph/GraphScale.h"
#include "graph/RawValue.h"
#include "nq/strformat.h"
#include "text/TextHelpers.h"

namespace curvex {

using nq::text::printfText;

// The order must match the indexes InfoRowTexts fills: row[4] and row[5] are the cursors, row[10]
// the unit.
const std::array<InfoColumn, kInfoColumns> kInfoColumnsTable = {{
    {"ch", 26},
    {"Name", 76},
    {"Interval", 60},
    {"Sample", 56},
    {"CursorA", 56},
    {"CursorB", 56},
    {"A<->B", 56},
    {"Max.", 48},
    {"Min.", 48},
    {"Avg.", 48},
    {"Unit", 48},
}};

namespace {

std::string ValueText(double v, int type) {
    if (type == kTypeHumidity) return printfText(" %2d", static_cast<int>(v));
    return printfText(type == kTypePressure ? "%6.1f" : "%5.1f", v);
}

// Windows text drawing takes a single & as a shortcut mark, so "A&B" becomes "A&&B" to appear as
// typed. Going byte by byte cannot split a CP932 character, since its trail bytes start at 0x40,
// above '&' (0x26).
std::string DoubledAmpersands(const std::string& name) {
    std::string out;
    for (char c : name) {
        out += c;
        if (c == '&') out += '&';
    }
    return out;
}

}  // namespace

std::uint16_t SampleAt(const ChannelSlots& slots, int channel, std::int64_t t) {
    if (channel < 1 || channel > kSlotCount) return kNoData;
    const ChannelSlot& s = slots[channel - 1];
    if (t < s.startTime || s.samples.empty()) return kNoData;
    std::int64_t i = 0;
    // Rounds up to the next sample: with start 100 and interval 10, t = 101 gives (1 + 9) / 10 =
    // 1, the sample at 110, and t = 100 gives 0. An interval of 0 has no later sample times, so
    // only the start time itself finds a sample.
    if (s.interval > 0)
        i = (t - s.startTime + s.interval - 1) / s.interval;
    else if (t > s.startTime)
        return kNoData;
    if (i >= static_cast<std::int64_t>(s.samples.size())) return kNoData;
    return s.samples[static_cast<std::size_t>(i)];
}

ChannelStatistics ChannelStats(const ChannelSlot& slot, std::int64_t from, std::int64_t to,
                               bool fahrenheit) {
    const int type = GraphType(slot);
    double max, min;
    // The starting values are crossed, max from the low end and min from the high end, so that
    // valid samples take them over: humidity starts at 0 and 100, and samples of 40 and 55 leave
    // max 55 and min 40.
    switch (type) {
        case kTypePressure:
            max = ConvertRaw(0, type, true, fahrenheit);
            min = ConvertRaw(61152, type, true, fahrenheit);
            break;
        case kTypeHumidityWide:
            max = -100, min = 200;
            break;
        case kTypeHumidity:
            max = 0, min = 100;
            break;
        default:
            max = ConvertRaw(static_cast<std::uint16_t>(-1730), type, true, fahrenheit);
            min = ConvertRaw(31000, type, true, fahrenheit);
            break;
    }
    double sum = 0;
    long count = 0;
    for (std::size_t i = 0; i < slot.samples.size(); ++i) {
        const std::int64_t t = slot.startTime + static_cast<std::int64_t>(i) * slot.interval;
        // Times never fall as the index rises, so nothing after this sample can be in the range.
        if (t > to) break;
        if (t < from) continue;
        const std::uint16_t raw = slot.samples[i];
        if (!IsRawValueValid(raw, type)) continue;
        const double v = ConvertRaw(raw, type, true, fahrenheit);
        max = std::max(max, v);
        min = std::min(min, v);
        sum += v;
        ++count;
    }
    ChannelStatistics st;
    // Leaving here avoids a division by zero and keeps the crossed starting values from being
    // shown as results.
    if (count == 0) return st;
    st.valid = true;
    st.max = max;
    st.min = min;
    // Half away from zero at the hundredths, then cut to tenths, as the list always showed it.
    double a = sum / count * 100;
    // An average of 21.46 becomes (2146 + 5) / 100 = 21.51 and is cut to 21.5, while 21.44 becomes
    // 21.49 and is cut to 21.4. Negative averages subtract 5, so they mirror the positive ones.
    a = (a >= 0 ? a + 5 : a - 5) / 100;
    st.average = std::trunc(a * 10) / 10;
    return st;
}

InfoRow InfoRowTexts(const ChannelSlot& slot, int index, std::uint32_t cursorA,
                     std::uint32_t cursorB, std::uint32_t calcStart, std::uint32_t calcEnd,
                     bool fahrenheit) {
    InfoRow row;
    row[0] = printfText("%d", index + 1);
    if (!slot.inUse) return row;
    const int type = GraphType(slot);
    // The same flag as in FillDataList, so a cursor cell and the data list convert a sample alike.
    const bool round = type != kTypeHumidityWide;
    row[1] = DoubledAmpersands(slot.name);
    std::string interval;
    if (FormatInterval(static_cast<std::uint16_t>(slot.interval), interval, 16, false))
        row[2] = interval;
    row[3] = printfText("%5d", slot.count());

    ChannelSlots one;
    one[0] = slot;  // SampleAt works by channel number
    double values[2] = {};
    bool valid[2] = {};
    const std::uint32_t times[2] = {cursorA, cursorB};
    for (int k = 0; k < 2; ++k) {
        const std::uint16_t raw = SampleAt(one, 1, times[k]);
        valid[k] = IsRawValueValid(raw, type);
        if (valid[k]) values[k] = ConvertRaw(raw, type, round, fahrenheit);
        row[4 + k] = valid[k] ? ValueText(values[k], type) : "-----";
    }
    if (valid[0] && valid[1]) {
        // Subtracts the whole numbers the cursor cells show, so the three cells agree: 45.9 and
        // 47.1 appear as 45 and 47 and differ by 2, not by 1.2.
        if (type == kTypeHumidity)
            row[6] = printfText(" %2d", std::abs(int(values[1]) - int(values[0])));
        else
            row[6] = printfText("%5.1f", std::fabs(values[1] - values[0]));
    } else {
        row[6] = "-----";
    }
    const ChannelStatistics st = ChannelStats(slot, calcStart, calcEnd, fahrenheit);
    if (!st.valid) {
        row[7] = row[8] = row[9] = "-----";
    } else if (type == kTypeHumidityWide) {
        row[7] = printfText(" %2.1f", st.max);
        row[8] = printfText(" %2.1f", st.min);
        row[9] = printfText("%5.1f", st.average);
    } else if (type == kTypeHumidity) {
        // The extremes lose their fraction like the cursor cells; only the average keeps a
        // decimal.
        row[7] = printfText(" %2d", static_cast<int>(st.max));
        row[8] = printfText(" %2d", static_cast<int>(st.min));
        row[9] = printfText("%5.1f", st.average);
    } else {
        const char* f = type == kTypePressure ? "%6.1f" : "%5.1f";
        row[7] = printfText(f, st.max);
        row[8] = printfText(f, st.min);
        row[9] = printfText(f, st.average);
    }
    row[10] = UnitText(static_cast<std::int16_t>(slot.chType));
    return row;
}

// Fields are exchanged one by one so that the colour, the only one left out, stays with the
// position. A field added to ChannelSlot needs a line here, or it would stay behind when its
// channel moves.
bool SwapSlots(ChannelSlots& slots, int n1, int n2) {
    if (n1 < 0 || n1 >= kSlotCount || n2 < 0 || n2 >= kSlotCount) return false;
    if (n1 == n2) return true;
    ChannelSlot& a = slots[n1];
    ChannelSlot& b = slots[n2];
    std::swap(a.name, b.name);
    // A calibration belongs to its channel's samples: one left behind would be saved with
    // another channel's data.
    std::swap(a.calibKind, b.calibKind);
    std::swap(a.calibValue, b.calibValue);
    std::swap(a.calibPoints, b.calibPoints);
    std::swap(a.status, b.status);
    std::swap(a.modelCode, b.modelCode);
    std::swap(a.interval, b.interval);
    std::swap(a.startTime, b.startTime);
    std::swap(a.samples, b.samples);
    std::swap(a.chType, b.chType);
    std::swap(a.shown, b.shown);
    std::swap(a.inUse, b.inUse);
    return true;
}

int FillDataList(const ChannelSlots& slots, std::uint32_t calcStart, std::uint32_t calcEnd,
                 bool fahrenheit, DataListTarget& target) {
    target.PrepareDataSet();
    for (int ch = 0; ch < kSlotCount; ++ch) {
        const ChannelSlot& s = slots[ch];
        if (s.inUse != 1) continue;
        const int type = GraphType(s);
        target.SetDWExist(ch);
        const bool tenths = type == kTypeCelsius || type == kTypeFahrenheit ||
                            type == kTypePressure || type == kTypeHumidityWide;
        target.SetDecimalKeta(tenths ? 1 : 0, ch);
        target.SetDWName(ch, CutToBytes(s.name, kSlotNameBytes));
        target.SetDWUnit(ch, UnitText(static_cast<std::int16_t>(s.chType)));
        target.SetDWMode(ch, 0);
        target.SetDWTime(ch, static_cast<unsigned short>(s.interval),
                         static_cast<std::time_t>(s.startTime), 0);
        std::vector<double> values;
        try {
            // Room for all values is taken in one go, so push_back below never has to grow the
            // vector. On failure the channels already handed over remain in the target.
            values.reserve(s.samples.size());
        } catch (const std::bad_alloc&) {
            return -1;
        }
        // A missing sample keeps its place in the list, because a value's time follows from its
        // position and the interval.
        for (std::uint16_t raw : s.samples)
            values.push_back(raw == kNoData
                                 ? -DBL_MAX
                                 : ConvertRaw(raw, type, type != kTypeHumidityWide, fahrenheit));
        // The buffer ends with this pass of the loop, so the pointer is good only during the call.
        target.SetDWData(ch, static_cast<unsigned long>(values.size()), values.data());
    }
    if (calcStart != 0 || calcEnd != 0) {
        const int r = target.SetDWFinish(calcStart, 0, calcEnd, 0);
        if (r < 0) return r;
    }
    return 0;
}

}  // namespace curvex
