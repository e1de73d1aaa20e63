/*
 * Holds the rules behind the viewer's dialogs, free of any window code: checking what was typed,
 * keeping working copies, and writing accepted values to the settings, the profile or the channel
 * slots. Checks run before anything is applied, and they report the first problem with an index by
 * which the caller can find the field at fault. Times pass through SplitTime and DateFromFields,
 * which work in local time, for both the record conditions and the calculation range. Channel
 * numbers in the interfaces run from 1 to 8, whereas the arrays behind them start at 0.
 */
#include "dialogs/ViewDialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "nq/profile.h"
#include "text/TextHelpers.h"

namespace curvex {

// ---- numbers ----

bool ParseDecimalText(std::string_view text, double& value, int& digits) {
    // The first pass refuses foreign characters and finds the first and last digit; the second
    // judges blanks, sign and point against those positions. Every digit counts, zeros included,
    // so "-060.0" gives -60 with 4 digits. The outputs are written only on success.
    const std::string_view allowed = " +-.0123456789";
    std::size_t first = std::string_view::npos, last = 0;
    int count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (allowed.find(c) == std::string_view::npos) return false;
        if (c >= '0' && c <= '9') {
            if (first == std::string_view::npos) first = i;
            last = i;
            ++count;
        }
    }
    if (count == 0) return false;
    int signs = 0, points = 0;
    std::size_t signAt = 0, pointAt = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Blanks may surround the digits but not split them: " 12 " passes and "1 2" does not.
        if (c == ' ' && i > first && i < last) return false;
        if (c == '+' || c == '-') {
            ++signs;
            signAt = i;
        }
        if (c == '.') {
            ++points;
            pointAt = i;
        }
    }
    if (points > 1 || signs > 1) return false;
    // A point needs a digit after it, so "5." fails while ".5" passes.
    if (points == 1 && pointAt > last) return false;
    if (points == 1 && pointAt < first && pointAt + 1 != first) return false;
    if (signs == 1) {
        // Directly before the first digit, or before a point that is directly before it.
        const bool beforeDigit = signAt + 1 == first;
        const bool beforePoint = points == 1 && pointAt + 1 == first && signAt + 1 == pointAt;
        if (!beforeDigit && !beforePoint) return false;
    }
    // A string_view need not end in a zero, which atof relies on, hence the copy.
    value = std::atof(std::string(text).c_str());
    digits = count;
    return true;
}

// ---- full scale ----

namespace {

constexpr const char* kUpperNaN = "上下限値入力エラー\n\n上限値が正しく入力されていません。";
constexpr const char* kUpperDigits = "上下限値入力エラー\n\n上限値の有効桁数が５桁を越えています。";
constexpr const char* kLowerNaN = "上下限値入力エラー\n\n下限値が正しく入力されていません。";
constexpr const char* kLowerDigits = "上下限値入力エラー\n\n下限値の有効桁数が５桁を越えています。";
constexpr const char* kInverted =
    "上下限値入力エラー\n\n上限値より下限値の方が大きい値になっています。";
constexpr const char* kTooClose = "上下限値入力エラー\n\n上下限値の差が２未満になっています。";

// The upper text is judged fully before the lower one. The flag in the problem is true when the
// lower text is at fault; errors about the pair point to the upper. The group's numbers are set
// only once every test has passed.
std::optional<FullScaleProblem> CheckGroup(int index, FullScaleGroup& g) {
    double upper = 0, lower = 0;
    int digits = 0;
    if (!ParseDecimalText(g.upperText, upper, digits))
        return FullScaleProblem{index, false, kUpperNaN};
    // Decimals count too: "1100.0" has five digits and passes, "1100.00" has six and is refused.
    if (digits >= 6) return FullScaleProblem{index, false, kUpperDigits};
    if (!ParseDecimalText(g.lowerText, lower, digits))
        return FullScaleProblem{index, true, kLowerNaN};
    if (digits >= 6) return FullScaleProblem{index, true, kLowerDigits};
    if (upper < lower) return FullScaleProblem{index, false, kInverted};
    // A difference of exactly 2 is accepted.
    if (upper - lower < 2) return FullScaleProblem{index, false, kTooClose};
    g.upper = upper;
    g.lower = lower;
    return std::nullopt;
}

}  // namespace

// A group that is not manual is not checked, so its text may hold anything and its numbers stay as
// they were.
std::optional<FullScaleProblem> CheckFullScale(FullScaleGroup& temperature,
                                               FullScaleGroup& pressure) {
    if (temperature.manual)
        if (auto p = CheckGroup(0, temperature)) return p;
    if (pressure.manual)
        if (auto p = CheckGroup(1, pressure)) return p;
    return std::nullopt;
}

// Only the flags and texts are reset; the numeric limits follow when CheckFullScale next passes a
// manual group.
void DefaultFullScale(FullScaleGroup& temperature, FullScaleGroup& pressure) {
    temperature.manual = pressure.manual = false;
    temperature.upperText = "155.0";
    temperature.lowerText = "-60.0";
    pressure.upperText = "1100.0";
    pressure.lowerText = "750.0";
}

// Call this after CheckFullScale has found no problem, because it takes the numbers and not the
// texts. For a group that is not manual only the mode is stored, which leaves its earlier limits
// in the settings and the profile.
void ApplyFullScale(const FullScaleGroup& t, const FullScaleGroup& p, ScaleSettings& scale,
                    nq::Profile& profile) {
    const wchar_t* kScale = L"scale_section";
    scale.fixedTemperature = t.manual;
    scale.fixedPressure = p.manual;
    profile.writeInt(kScale, L"temp_mode", t.manual ? 1 : 0);
    profile.writeInt(kScale, L"air_mode", p.manual ? 1 : 0);
    if (t.manual) {
        // The cast drops the fraction towards zero: 155.7 is kept as 155 and -60.5 as -60.
        scale.temperatureUpper = static_cast<int>(t.upper);
        scale.temperatureLower = static_cast<int>(t.lower);
        profile.writeInt(kScale, L"temp_upper", scale.temperatureUpper);
        profile.writeInt(kScale, L"temp_lower", scale.temperatureLower);
    }
    if (p.manual) {
        scale.pressureUpper = static_cast<int>(p.upper);
        scale.pressureLower = static_cast<int>(p.lower);
        profile.writeInt(kScale, L"air_upper", scale.pressureUpper);
        profile.writeInt(kScale, L"air_lower", scale.pressureLower);
    }
}

std::string LimitText(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

// ---- pen widths ----

namespace {
constexpr const wchar_t* kSetup = L"Setup";
// Keys, defaults and limits share one index with the width arrays: curve and grid on screen, then
// curve and grid on paper. A change of order must be made in all of them.
constexpr const wchar_t* kPenKeys[4] = {L"graphPenWidth", L"memPenWidth", L"graphPenWidthP",
                                        L"memPenWidthP"};
constexpr int kPenDefaults[4] = {1, 1, 3, 3};
constexpr int kPenLimits[4] = {10, 10, 100, 100};
}  // namespace

// Stops at the first width out of range: {1, 12, 3, 3} gives index 1 and a message with the limit
// 10.
std::optional<PenWidthProblem> CheckPenWidths(const std::array<int, 4>& widths) {
    for (int i = 0; i < 4; ++i) {
        if (widths[i] >= 1 && widths[i] <= kPenLimits[i]) continue;
        char text[128];
        std::snprintf(text, sizeof text, "%s1～%d%s", "指定できる範囲は", kPenLimits[i],
                      "までです");
        return PenWidthProblem{i, text};
    }
    return std::nullopt;
}

PenWidths ReadPenWidths(const nq::Profile& p) {
    std::array<unsigned, 4> w{};
    for (int i = 0; i < 4; ++i) {
        const int v = p.getInt(kSetup, kPenKeys[i], kPenDefaults[i]);
        // A stored value out of range is replaced by the default, not moved to the nearest limit:
        // 150 for graphPenWidthP becomes 3.
        w[i] = static_cast<unsigned>(v >= 1 && v <= kPenLimits[i] ? v : kPenDefaults[i]);
    }
    return {w[0], w[1], w[2], w[3]};
}

void WritePenWidths(nq::Profile& p, const PenWidths& w) {
    const unsigned v[4] = {w.curveScreen, w.gridScreen, w.curvePaper, w.gridPaper};
    for (int i = 0; i < 4; ++i) p.writeInt(kSetup, kPenKeys[i], static_cast<int>(v[i]));
}

bool ReadNotJapanZone(const nq::Profile& p) {
    return p.getInt(L"OverseaSettings", L"NotJpnTZone", 0) != 0;
}

void WriteNotJapanZone(nq::Profile& p, bool notJapan) {
    p.writeInt(L"OverseaSettings", L"NotJpnTZone", notJapan ? 1 : 0);
}

// ---- dates ----

DateFields SplitTime(std::time_t t) {
    // tm counts years from 1900 and months from 0, so both are shifted here and shifted back in
    // DateFromFields.
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return {};
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

int DateFromFields(const DateFields& f, std::time_t& t) {
    std::tm tm{};
    tm.tm_year = f.year - 1900;
    tm.tm_mon = f.month - 1;
    tm.tm_mday = f.day;
    tm.tm_hour = f.hour;
    tm.tm_min = f.minute;
    tm.tm_sec = f.second;
    // Whether summer time applies is the date's own matter; a fixed "no" put a time typed in
    // summer an hour off wherever the zone has summer time.
    tm.tm_isdst = -1;
    // The fields are checked first because mktime does not refuse an impossible date but rolls it
    // over, 31 February into March. On an error code t is left untouched.
    const int code = ValidateDateTime(&tm);
    if (code != 0) return code;
    t = std::mktime(&tm);
    return 0;
}

// ---- record conditions ----

void RecordConditions::SetChannel(int n, const std::string& name, std::time_t start, bool inUse) {
    // Each channel is held twice: given_ is what Reset returns to, edited_ takes the changes.
    if (n < 1 || n > 8) return;
    given_[n - 1] = {inUse, CutToBytes(name, kRecordNameBytes), start};
    edited_[n - 1] = given_[n - 1];
}

std::string RecordConditions::EditedName(int n) const {
    return n >= 1 && n <= 8 ? edited_[n - 1].name : std::string();
}

std::time_t RecordConditions::EditedStart(int n) const {
    return n >= 1 && n <= 8 ? edited_[n - 1].start : 0;
}

bool RecordConditions::InUse(int n) const {
    return n >= 1 && n <= 8 && given_[n - 1].inUse;
}

void RecordConditions::Reset() {
    edited_ = given_;
    // The fields must be refilled as well, or the next TakeFields would put the discarded text
    // back into edited_.
    if (selected_) ShowChannel(selected_);
}

// The index is not tested here, so n must already be known to lie in 1 to 8.
void RecordConditions::ShowChannel(int n) {
    nameField = edited_[n - 1].name;
    dateFields = SplitTime(edited_[n - 1].start);
}

// Needs a selected channel, since selected_ - 1 is used as an index. The date is converted first,
// so a bad one leaves both the name and the start unchanged.
bool RecordConditions::TakeFields() {
    std::time_t t = 0;
    if (DateFromFields(dateFields, t) != 0) return false;
    Channel& c = edited_[selected_ - 1];
    c.start = t;
    // At most 32 bytes, never half a double-byte character.
    c.name = CutToBytes(nameField, kRecordNameBytes);
    return true;
}

bool RecordConditions::Select(int n) {
    if (n < 1 || n > 8 || !given_[n - 1].inUse) return false;
    // The channel being left is stored before its fields are overwritten; if its date is bad, the
    // selection stays where it is.
    if (selected_ && !TakeFields()) return false;
    selected_ = n;
    ShowChannel(n);
    return true;
}

// Rows show the edited copy, so text typed for the selected channel appears here only after
// TakeFields has stored it.
std::string RecordConditions::RowName(int n) const {
    if (n < 1 || n > 8 || !edited_[n - 1].inUse) return {};
    return edited_[n - 1].name;
}

std::string RecordConditions::RowStart(int n) const {
    if (n < 1 || n > 8 || !edited_[n - 1].inUse) return {};
    std::string text;
    FormatDateYmd(edited_[n - 1].start, '/', text);
    return text;
}

// ---- calculation range ----

CalcRangeLogic::CalcRangeLogic(std::time_t from, std::time_t to, std::time_t a, std::time_t b,
                               std::time_t graphFrom, std::time_t graphTo)
    : from_(from), to_(to), graphFrom_(graphFrom), graphTo_(graphTo) {
    Fill(a, b);
}

namespace {
std::string RangeText(std::time_t t, const char* tail) {
    const DateFields f = SplitTime(t);
    char text[128];
    std::snprintf(text, sizeof text, "%4d年 %2d月 %2d日 %2d時 %02d分 %02d秒 %s", f.year, f.month,
                  f.day, f.hour, f.minute, f.second, tail);
    return text;
}
}  // namespace

std::string CalcRangeLogic::CurrentStartText() const {
    return RangeText(from_, "～");
}
std::string CalcRangeLogic::CurrentEndText() const {
    return RangeText(to_, "まで");
}

// Fields 0 to 5 hold the earlier time and 6 to 11 the later, whichever way round a and b come; the
// minute of the end is field 10.
void CalcRangeLogic::Fill(std::time_t a, std::time_t b) {
    for (int half = 0; half < 2; ++half) {
        const DateFields f = SplitTime(half == 0 ? std::min(a, b) : std::max(a, b));
        const int values[6] = {f.year, f.month, f.day, f.hour, f.minute, f.second};
        for (int i = 0; i < 6; ++i) {
            char text[16];
            std::snprintf(text, sizeof text, i == 0 ? "%4d" : "%2d", values[i]);
            fields[half * 6 + i] = text;
        }
    }
}

// Returns -1 when the range is accepted, 0 to 11 for the field at fault, and 12 when the range as
// a whole is refused. The results are set only on acceptance.
int CalcRangeLogic::Accept() {
    std::time_t t[2] = {};
    for (int half = 0; half < 2; ++half) {
        int v[6];
        // Seven characters at most keep the number within an int; text without a leading number
        // reads as 0.
        for (int i = 0; i < 6; ++i) v[i] = std::atoi(fields[half * 6 + i].substr(0, 7).c_str());
        const DateFields f{v[0], v[1], v[2], v[3], v[4], v[5]};
        const int code = DateFromFields(f, t[half]);
        // Codes 1 to 6 follow the field order, so code 2 in the second half gives 6 + 2 - 1 = 7,
        // the end's month.
        if (code >= 1 && code <= 6) return half * 6 + code - 1;
        if (code != 0) return 12;
    }
    // mktime reports failure as -1. Equal start and end pass, as do times exactly on the graph's
    // limits.
    if (t[0] == -1 || t[1] == -1 || t[0] > t[1] || t[0] < graphFrom_ || t[1] > graphTo_) return 12;
    resultFrom_ = t[0];
    resultTo_ = t[1];
    return -1;
}

// ---- channel sort ----

ChannelSortLogic::ChannelSortLogic(const ChannelSlots& slots) {
    for (int p = 0; p < 8; ++p)
        initialNames_[p] = slots[p].inUse ? CutToBytes(slots[p].name, kSlotNameBytes) : "";
    Reset();
}

void ChannelSortLogic::Reset() {
    // order_[p] is the number of the slot whose content goes to position p; at first each slot
    // stays in place.
    for (int p = 0; p < 8; ++p) order_[p] = p + 1;
    names_ = initialNames_;
    from = to = 1;
}

// Order and names move together so that the list shown matches what Apply will do: swapping 1 and
// 3 makes the order 3, 2, 1, 4 and so on.
void ChannelSortLogic::Swap(int a, int b) {
    if (a == b || a < 1 || a > 8 || b < 1 || b > 8) return;
    changed_ = true;
    std::swap(order_[a - 1], order_[b - 1]);
    std::swap(names_[a - 1], names_[b - 1]);
}

void ChannelSortLogic::Apply(ChannelSlots& slots) const {
    // The slots are overwritten in place, so the sources come from a copy; with the order 3, 2, 1
    // the third position still needs the old first slot.
    const ChannelSlots before = slots;
    for (int p = 0; p < 8; ++p) {
        const ChannelSlot& from = before[order_[p] - 1];
        ChannelSlot& to = slots[p];
        // Everything but the position's colour; the calibration travels with the samples it
        // belongs to, or a save would attach it to another channel's data.
        const auto colour = to.colour;
        to = from;
        to.colour = colour;
    }
}

// With bx 8 and by 18 the boxes span x 42 to 50, and the rows span y 26 to 44, 50 to 68 and so on,
// with 0 returned in the gaps. The loop runs to the end, so the later row wins where two meet:
// with by 24, y 66 belongs to both rows 1 and 2 and gives 2.
int SortHitTest(int x, int y, int bx, int by) {
    int hit = 0;
    for (int i = 1; i <= 8; ++i) {
        const int top = 26 * by / 18 + (i - 1) * 24 * by / 18;
        const int bottom = (by + 26) * by / 18 + (i - 1) * 24 * by / 18;
        if (x >= 42 * bx / 8 && x <= (bx + 42) * bx / 8 && y >= top && y <= bottom) hit = i;
    }
    return hit;
}

// ---- channel delete ----

bool DeleteChannels(ChannelSlots& slots, const std::array<bool, 8>& ticked) {
    bool any = false;
    for (int i = 0; i < 8; ++i) {
        // Ticks on unused slots are ignored, so the result is true only if a channel was really
        // emptied.
        if (!ticked[i] || !slots[i].inUse) continue;
        slots[i].Clear();
        // The default name is set after Clear so that clearing cannot undo it.
        slots[i].name = DefaultSlotName(i);
        any = true;
    }
    return any;
}

}  // namespace curvex
