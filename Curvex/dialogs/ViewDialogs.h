#pragma once
// What the viewer's option and editing dialogs decide, apart from their windows: the number
// text of the full-scale limits and its checks, the pen widths' ranges, the record conditions'
// names and start times, the calculation range, the channel sort's working order and the
// channel delete's choices. Texts shown to the user are UTF-8; channel names are CP932 bytes.
#include <array>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "graph/ChannelSlot.h"
#include "settings/ViewSettings.h"

namespace curvex {

// ---- numbers ----

// A decimal number as the full-scale edits take it: characters of " +-.0123456789" only, at
// least one digit, blanks only around the number, at most one sign directly before the first
// digit (or before a point that is directly before it), at most one point, which may not
// follow the last digit. value is atof's; digits counts every digit.
bool ParseDecimalText(std::string_view text, double& value, int& digits);

// ---- full scale ----

struct FullScaleGroup {
    bool manual = false;
    std::string upperText, lowerText;  // as typed
    double upper = 0, lower = 0;       // set by CheckFullScale for a manual group
};

struct FullScaleProblem {
    int group = 0;       // 0 temperature and humidity, 1 pressure
    bool lower = false;  // the edit to go back to
    const char* message = "";
};

// The limits of each manual group, upper then lower then their relation; the first problem, or
// nothing when both groups are accepted (their values then set). Auto groups are not looked at.
std::optional<FullScaleProblem> CheckFullScale(FullScaleGroup& temperature,
                                               FullScaleGroup& pressure);
// The "初期値" button's limits: auto, 155.0/-60.0 and 1100.0/750.0.
void DefaultFullScale(FullScaleGroup& temperature, FullScaleGroup& pressure);
// The full-scale dialog's accepted groups into the scale settings and the profile
// ("scale_section"): both modes; the limits of a manual group, cut to whole numbers.
void ApplyFullScale(const FullScaleGroup& temperature, const FullScaleGroup& pressure,
                    ScaleSettings& scale, nq::Profile& profile);
// "%.1f" of a limit, as the edits show it.
std::string LimitText(double v);

// ---- pen widths ----

// The first width out of its range (screen 1 .. 10, paper 1 .. 100) in the order screen curve,
// screen grid, paper curve, paper grid, with its message "指定できる範囲は1～N までです"; nothing
// when all four fit.
struct PenWidthProblem {
    int index = 0;
    std::string message;
};
std::optional<PenWidthProblem> CheckPenWidths(const std::array<int, 4>& widths);
PenWidths ReadPenWidths(const nq::Profile& profile);
void WritePenWidths(nq::Profile& profile, const PenWidths& widths);

// ---- the outside-Japan setting ----

bool ReadNotJapanZone(const nq::Profile& profile);
void WriteNotJapanZone(nq::Profile& profile, bool notJapan);

// ---- dates typed into fields ----

struct DateFields {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};
DateFields SplitTime(std::time_t t);
// ValidateDateTime's code of the fields (0 valid); t is their local time, the system deciding
// whether summer time applies at that date.
int DateFromFields(const DateFields& f, std::time_t& t);

// ---- record conditions ----

inline constexpr std::size_t kRecordNameBytes = 32;

class RecordConditions {
  public:
    struct Channel {
        bool inUse = false;
        std::string name;  // CP932, at most 32 bytes
        std::time_t start = 0;
    };
    static constexpr const char* kBadDate = "開始日時が正しく入力されていません";

    // Channel n is 1 .. 8; others are ignored.
    void SetChannel(int n, const std::string& name, std::time_t start, bool inUse);
    // The edited values after OK (nothing for a channel outside 1 .. 8).
    std::string EditedName(int n) const;
    std::time_t EditedStart(int n) const;
    bool InUse(int n) const;

    // Opening and "元に戻す": edits back to the given values; the selected channel's fields too.
    void Reset();
    // Chooses channel n: the fields of the previous choice are taken first; false (with the
    // message, selection kept) when their date is invalid.
    bool Select(int n);
    // OK: the selected channel's fields taken; false keeps the dialog open.
    bool Accept() { return selected_ == 0 || TakeFields(); }

    int Selected() const { return selected_; }
    // The list row of channel n: its edited name and start as "yyyy/mm/dd hh:mm'ss"; empty for a
    // channel not in use.
    std::string RowName(int n) const;
    std::string RowStart(int n) const;

    // The edit fields: the name (CP932, cut to 32 bytes at a whole character when taken) and the
    // six date fields.
    std::string nameField;
    DateFields dateFields;

  private:
    bool TakeFields();
    void ShowChannel(int n);
    std::array<Channel, 8> given_, edited_;
    int selected_ = 0;
};

// ---- calculation range ----

class CalcRangeLogic {
  public:
    static constexpr const char* kBadRange = "入力値が正しくありません、再入力して下さい";
    // The current range, the proposed one (the A and B cursors) and the whole graph.
    CalcRangeLogic(std::time_t from, std::time_t to, std::time_t proposedA, std::time_t proposedB,
                   std::time_t graphFrom, std::time_t graphTo);
    // "%4d年 %2d月 ..." of the current range's start ("～") and end ("まで"), UTF-8.
    std::string CurrentStartText() const;
    std::string CurrentEndText() const;
    // Fills the twelve fields with a range, the earlier time first.
    void Fill(std::time_t a, std::time_t b);
    void FillWholeGraph() { Fill(graphFrom_, graphTo_); }
    // The twelve field texts: start year, month, day, hour, minute, second, then the end's.
    std::array<std::string, 12> fields;
    // OK: -1 when accepted (the result set); else the field to focus (0 .. 11) for an invalid
    // date, or 12 for a range refused with kBadRange.
    int Accept();
    std::time_t ResultFrom() const { return resultFrom_; }
    std::time_t ResultTo() const { return resultTo_; }

  private:
    std::time_t from_, to_, graphFrom_, graphTo_;
    std::time_t resultFrom_ = 0, resultTo_ = 0;
};

// ---- channel sort ----

class ChannelSortLogic {
  public:
    explicit ChannelSortLogic(const ChannelSlots& slots);
    // "元に戻す": the working order and names back; From and To back to 1.
    void Reset();
    // Positions 1 .. 8; nothing when a = b.
    void Swap(int a, int b);
    int OrderAt(int position) const { return order_[position - 1]; }
    const std::string& NameAt(int position) const { return names_[position - 1]; }
    bool Changed() const { return changed_; }
    int from = 1, to = 1;
    // OK: the slots rearranged to the working order; each position keeps its colour and
    // calibration.
    void Apply(ChannelSlots& slots) const;

  private:
    std::array<int, 8> order_{};
    std::array<std::string, 8> initialNames_, names_;
    bool changed_ = false;
};

// Position hit by a point in the sort dialog's number column (1 .. 8, the last one hit), 0 for
// none; bx and by are the dialog base units.
int SortHitTest(int x, int y, int bx, int by);

// ---- channel delete ----

// Clears the ticked slots in use (samples, values, the name back to "ch%2d"); true when any was.
bool DeleteChannels(ChannelSlots& slots, const std::array<bool, 8>& ticked);

}  // namespace curvex

// The topics the dialogs' help buttons open.
namespace curvex::help_topic {
enum : int {
    kGraphColours = 1046,      // グラフカラー変更
    kPenWidth = 1201,          // ペン幅設定
    kFullScale = 1070,         // 縦軸フルスケール設定
    kOversea = 1101,           // 国外で使用する場合
    kDeleteChannels = 1044,    // 指定チャンネル削除
    kSort = 1043,              // Ch. データの並び替え
    kRecordConditions = 1042,  // 記録条件の編集
    kCalcRange = 1041,         // Max.Min.Avg. 計算範囲設定
};
}  // namespace curvex::help_topic
