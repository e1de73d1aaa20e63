/*
 * Merges the samples of several channels, each with its own start and interval, into one sorted
 * list of distinct times, one per row. Setters only store channel data and mark the table changed;
 * ensureBuilt makes the rows when they are next needed. Cells are not stored: valueAt works out
 * from a row's time which sample of a channel belongs there. ViewNotice turns the list's scroll
 * position into the times of the first and last visible row and reports them only when they
 * change.
 */
#include "DataListTable.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>

namespace nqdatawin {

// The limit lies well above -DBL_MAX, so a marker that lost some precision on its way still counts
// as missing, as do NaN and the infinities.
bool isMissing(double v) {
    return !std::isfinite(v) || v <= -DBL_MAX / 10;
}

// A count out of range is clamped, so there is at least one channel.
DataListTable::DataListTable(int channels)
    : channels_(static_cast<std::size_t>(std::clamp(channels, 1, kMaxChannels))) {}

// Gives a channel for writing and marks the table changed, even if the caller then stores the same
// value. Null for a bad number, which the setters ignore. Const code reads channels_ directly
// instead.
Channel* DataListTable::at(int ch) {
    if (ch < 0 || ch >= channelCount()) return nullptr;
    changed();
    return &channels_[static_cast<std::size_t>(ch)];
}

// Resets every channel except for its decimals, so decimal places set before a refill stay in
// force.
void DataListTable::prepare() {
    for (Channel& c : channels_) {
        int decimals = c.decimals;
        c = Channel{};
        c.decimals = decimals;
    }
    from_ = to_ = 0;
    listed_.clear();
    times_.clear();
    changed();
}

void DataListTable::setExist(int ch) {
    if (Channel* c = at(ch)) c->exists = true;
}
void DataListTable::setName(int ch, const char* name) {
    if (Channel* c = at(ch)) c->name = name ? name : "";
}
void DataListTable::setUnit(int ch, const char* unit) {
    if (Channel* c = at(ch)) c->unit = unit ? unit : "";
}
void DataListTable::setMode(int ch, int mode) {
    if (Channel* c = at(ch)) c->mode = mode;
}
void DataListTable::setTime(int ch, unsigned interval, std::int64_t start) {
    if (Channel* c = at(ch)) {
        c->interval = interval;
        c->start = start;
    }
}
void DataListTable::setDecimals(int ch, int decimals) {
    if (Channel* c = at(ch)) c->decimals = std::clamp(decimals, 0, kMaxDecimals);
}

// Replaces the channel's earlier samples. A null array is accepted with a count of 0 and leaves
// the channel empty.
int DataListTable::setData(int ch, unsigned long count, const double* values) {
    Channel* c = at(ch);
    if (c == nullptr || (values == nullptr && count > 0)) return -1;
    c->samples.assign(values, values + count);
    return 0;
}

int DataListTable::finish(std::int64_t from, std::int64_t to) {
    from_ = from;
    to_ = to;
    changed();
    return ensureBuilt() ? 0 : -1;
}

// Does nothing when the rows are up to date. On success listed_ holds the channels to show in
// rising order and times_ the row times, strictly rising, which the binary searches in rowsBetween
// rely on.
bool DataListTable::ensureBuilt() {
    if (built_) return true;
    listed_.clear();
    times_.clear();
    if (from_ > to_) return false;
    std::size_t total = 0;
    for (int ch = 0; ch < channelCount(); ++ch) {
        const Channel& c = channels_[static_cast<std::size_t>(ch)];
        // A channel without a start time (negative) has no times to list it at.
        if (!c.exists || c.start < 0) continue;
        // With interval 0 all samples would fall on the start time, so only a single one can be
        // placed.
        if (c.interval == 0 && c.samples.size() > 1) return false;
        // A file can name a start so late that its last sample falls beyond any time.
        if (c.interval != 0 && !c.samples.empty() &&
            c.samples.size() - 1 >
                static_cast<std::uint64_t>((std::numeric_limits<std::int64_t>::max() - c.start) /
                                           c.interval))
            return false;
        listed_.push_back(ch);
        total += c.samples.size();
        // Checked before the reserve, so that huge sample counts fail here and not in the
        // allocation. The limit is wider than kMaxRows because times shared by channels merge into
        // one row.
        if (total > 8 * kMaxRows) return false;
    }
    times_.reserve(total);
    for (int ch : listed_) {
        const Channel& c = channels_[static_cast<std::size_t>(ch)];
        for (std::size_t i = 0; i < c.samples.size(); ++i)
            times_.push_back(c.start + static_cast<std::int64_t>(i) * c.interval);
    }
    // Samples at 100, 102, 104 and at 101, 104 give five times but four rows: 100, 101, 102, 104.
    std::sort(times_.begin(), times_.end());
    times_.erase(std::unique(times_.begin(), times_.end()), times_.end());
    if (times_.size() > kMaxRows) {
        times_.clear();
        listed_.clear();
        return false;
    }
    // Set last, so a failed build is tried again on the next call.
    built_ = true;
    return true;
}

// Both limits are inclusive, and the result is a half-open row range. With times 100, 101, 102,
// 104, asking for 101 to 103 gives {1, 3}. The second search starts at first, so a range with to
// before from comes out empty and never reversed.
std::pair<std::size_t, std::size_t> DataListTable::rowsBetween(double from, double to) const {
    auto first = std::lower_bound(times_.begin(), times_.end(), from, [](std::int64_t t, double v) {
        return static_cast<double>(t) < v;
    });
    auto last = std::upper_bound(first, times_.end(), to, [](double v, std::int64_t t) {
        return v < static_cast<double>(t);
    });
    return {static_cast<std::size_t>(first - times_.begin()),
            static_cast<std::size_t>(last - times_.begin())};
}

std::pair<std::size_t, std::size_t> DataListTable::listedRows() const {
    if (from_ == 0 && to_ == 0) return {0, times_.size()};
    return rowsBetween(static_cast<double>(from_), static_cast<double>(to_));
}

// Finds the sample by arithmetic. For start 101 and interval 3, the row at 104 is 3 seconds in and
// gives sample 1; the row at 102 is 1 second in, no multiple of 3, so the channel has nothing
// there. On false, value is left unchanged.
bool DataListTable::valueAt(std::size_t row, int ch, double& value) const {
    if (row >= times_.size() || ch < 0 || ch >= channelCount()) return false;
    const Channel& c = channels_[static_cast<std::size_t>(ch)];
    if (!c.exists || c.start < 0) return false;
    std::int64_t d = times_[row] - c.start;
    if (d < 0) return false;
    std::size_t i = 0;
    if (c.interval != 0) {
        if (d % c.interval != 0) return false;
        i = static_cast<std::size_t>(d / c.interval);
    } else if (d != 0) {
        return false;
    }
    if (i >= c.samples.size() || isMissing(c.samples[i])) return false;
    value = c.samples[i];
    return true;
}

std::string DataListTable::valueText(std::size_t row, int ch) const {
    double v = 0;
    if (!valueAt(row, ch, v)) return {};
    // In fixed notation a large double has up to 309 digits before the point, hence the wide
    // buffer.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", channel(ch).decimals, v);
    return buf;
}

std::string DataListTable::heading(int ch) const {
    const Channel& c = channel(ch);
    return c.unit.empty() ? c.name : c.name + " (" + c.unit + ")";
}

// Local time, through the reentrant localtime_r; a time it cannot convert gives an empty text.
std::string timeText(std::int64_t t) {
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    if (localtime_r(&tt, &tm) == nullptr) return {};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

// top and count are in list items, first and last in table rows. With rows 100 to 149 listed, top
// 20 and count 40, a is 120 and b is cut from 159 to 149. t1 and t2 are written only when the
// result is true.
bool ViewNotice::update(const DataListTable& table, long top, long count, std::size_t first,
                        std::size_t last, std::int64_t& t1, std::int64_t& t2) {
    if (last <= first || top < 0 || count <= 0) return false;
    std::size_t a = first + static_cast<std::size_t>(top);
    if (a >= last) return false;
    std::size_t b = std::min(last - 1, a + static_cast<std::size_t>(count) - 1);
    const auto& times = table.rowTimes();
    if (b >= times.size()) return false;
    // told_ keeps the first call from being compared with times that were never reported.
    if (told_ && t1_ == times[a] && t2_ == times[b]) return false;
    told_ = true;
    t1 = t1_ = times[a];
    t2 = t2_ = times[b];
    return true;
}

}  // namespace nqdatawin
