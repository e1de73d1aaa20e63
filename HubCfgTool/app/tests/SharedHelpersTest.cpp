/*
 * Checks the small helpers that turn settings and parameter records into display texts, names and
 * column widths. Most tests run a table or a short series of edits through one helper and compare
 * exact texts, so a change of wording or spacing shows up here. The name helpers read the groups
 * and units already in a PrmBase, and the width helper works through an abstract list that a fake
 * stands in for. The time bias is the exception to independent calls: its value stays the same for
 * the rest of the process.
 */
#include <gtest/gtest.h>

#include <map>

#include "DateTimeFormat.h"
#include "app/UiHelpers.h"
#include "nq/testing.h"
#include "params/PrmBase.h"

namespace {

using norvaq::serial::MakeSerial;

// Minutes are used for whole minutes from 60 to 3600 seconds. 90 is not a whole minute and stays
// in seconds; 3660 would be 61 minutes but lies above the limit, so it stays in seconds too.
TEST(SharedHelpers, IntervalTexts) {
    const struct {
        int seconds;
        const wchar_t* want;
    } cases[] = {{1, L"1 sec."},       {59, L"59 sec."},     {60, L"1 min."},
                 {90, L"90 sec."},     {120, L"2 min."},     {3600, L"60 min."},
                 {3660, L"3660 sec."}, {7200, L"7200 sec."}, {0, L"0 sec."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(FormatInterval(c.seconds), c.want);
    }
}

// The model name depends on the serial's letter and flag first, then on the input type. The same
// input type 170 names a model with the flag set and gives an empty text without it.
TEST(SharedHelpers, ModelAndRepeaterTexts) {
    PrmRemote unit;
    unit.serial = MakeSerial('a', true);
    unit.inputType = 170;
    EXPECT_EQ(GetRemoteUnitModelName(unit), L"KVX848B");
    unit.inputType = 164;
    EXPECT_EQ(GetRemoteUnitModelName(unit), L"KVX848B-V");
    // The input type is still 164 here, so lx takes precedence over the -V suffix.
    unit.lx = 1;
    EXPECT_EQ(GetRemoteUnitModelName(unit), L"KVX848B-Lx");
    unit.lx = 0;
    unit.serial = MakeSerial('a', false);
    unit.inputType = 170;
    EXPECT_EQ(GetRemoteUnitModelName(unit), L"");

    PrmRepeater r;
    r.number = 12;
    EXPECT_EQ(FormatRepeaterNumber(r), L"12");
    EXPECT_EQ(GetRepeaterLabel(r), L"中継機 12");
}

// The collector writes *i for minutes, *m for the month number and *M for the month name, which
// become %M, %m and %b. A setting outside the six known ones falls back to the year-first numeric
// layout, and the kind is 7 in either case.
TEST(SharedHelpers, DateFormatFromTheCollectorsSetting) {
    const struct {
        const wchar_t* setting;
        const wchar_t* pattern;
        bool monthNames;
    } cases[] = {
        {L"*Y-*m-*d *H:*i:*s", L"%Y-%m-%d %H:%M:%S", false},
        {L"*Y-*M-*d *H:*i:*s", L"%Y-%b-%d %H:%M:%S", true},
        {L"*m-*d-*Y *H:*i:*s", L"%m-%d-%Y %H:%M:%S", false},
        {L"*M-*d-*Y *H:*i:*s", L"%b-%d-%Y %H:%M:%S", true},
        {L"*d-*m-*Y *H:*i:*s", L"%d-%m-%Y %H:%M:%S", false},
        {L"*d-*M-*Y *H:*i:*s", L"%d-%b-%Y %H:%M:%S", true},
        {L"%Y", L"%Y-%m-%d %H:%M:%S", false},
        {L"*y-*m-*d *H:*i:*s", L"%Y-%m-%d %H:%M:%S", false},  // exact match only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.setting, c.setting + wcslen(c.setting)));
        const DateTimeFormat f = MakeDateTimeFormat(c.setting);
        EXPECT_EQ(f.kind, 7);
        EXPECT_EQ(f.pattern, c.pattern);
        EXPECT_EQ(f.english, c.monthNames);
    }
    // Second 0 makes the day-first order and the month name visible in one text.
    EXPECT_EQ(MakeDateTimeFormat(L"*d-*M-*Y *H:*i:*s").Format(0).text, L"01-Jan-1970 00:00:00");
}

// The built-in layout moves between kind 1 and kind 4 with its pattern rewritten to match. A
// layout of kind 7 keeps its kind and pattern and takes over just the flag.
TEST(SharedHelpers, MonthNamesSwitchTheBuiltInLayouts) {
    DateTimeFormat f(1, L"%m-%d-%Y %H:%M:%S");
    SetUseMonthNames(f, true);
    EXPECT_EQ(f.kind, 4);
    EXPECT_EQ(f.pattern, L"%b-%d-%Y %H:%M:%S");
    SetUseMonthNames(f, true);  // unchanged flag: nothing
    EXPECT_EQ(f.kind, 4);
    SetUseMonthNames(f, false);
    EXPECT_EQ(f.kind, 1);
    EXPECT_EQ(f.pattern, L"%m-%d-%Y %H:%M:%S");
    DateTimeFormat custom(7, L"%H:%M");
    SetUseMonthNames(custom, true);
    EXPECT_EQ(custom.kind, 7);
    EXPECT_EQ(custom.pattern, L"%H:%M");
    EXPECT_TRUE(custom.english);
}

// UTC minus local for a zone nine hours ahead is -9 * 3600 = -32400. The second call, under
// another TZ, returns the same value, so the first call in the process decides it; a call made
// earlier under a different zone would break this test.
TEST(SharedHelpers, LocalTimeBiasIsUtcMinusLocalAndKept) {
    nq::testing::ScopedEnv tz("TZ", "Asia/Tokyo");
    EXPECT_EQ(GetLocalTimeBias(), -32400);
    nq::testing::ScopedEnv other("TZ", "UTC");
    EXPECT_EQ(GetLocalTimeBias(), -32400);
}

// The gap between Group1 and Group3 is filled before a higher number is used. Unit numbers are
// written with two digits and start at 01 when there are no units.
TEST(SharedHelpers, NewGroupAndUnitNamesTakeTheFirstFreeNumber) {
    PrmBase prm;
    for (const wchar_t* g : {L"Group1", L"Group3"}) {
        PrmGroup group;
        group.name = g;
        prm.AddGroup(group);
    }
    EXPECT_EQ(MakeNewGroupName(prm), L"Group2");
    EXPECT_EQ(MakeNewUnitName(prm), L"Unit01");
    PrmRemote u;
    u.groupName = L"Group1";
    for (int i = 1; i <= 2; ++i) {
        u.name = i == 1 ? L"Unit01" : L"Unit02";
        u.unitNumber = i;
        // The counter goes into the serial as well, so the two units differ in more than their
        // names.
        u.serial = MakeSerial(0x5C, false, static_cast<std::uint16_t>(i));
        prm.remoteUnits.push_back(u);
    }
    EXPECT_EQ(MakeNewUnitName(prm), L"Unit03");
}

// Every column starts at 50, a width that none of the texts below contains, so a column left
// untouched can be recognised.
class FakeList : public ColumnWidthTarget {
  public:
    explicit FakeList(int columns) : widths(static_cast<std::size_t>(columns), 50) {}
    int ColumnCount() const override { return static_cast<int>(widths.size()); }
    // A refused width leaves the column as it was and is reported with false.
    bool SetColumnWidth(int column, int width) override {
        if (width == refuse) return false;
        widths[static_cast<std::size_t>(column)] = width;
        return true;
    }
    std::vector<int> widths;
    // No width in these texts is -1, so by default nothing is refused.
    int refuse = -1;
};

// Surplus numbers are dropped and columns without a number keep their width. Width 99 is refused
// in the third case, and the 7 after it is not applied either, so a refusal ends the run. 65636 -
// 65536 leaves 100.
TEST(SharedHelpers, ColumnWidthsFromText) {
    FakeList more(3);
    SetColumnWidths(more, L"10,20,30,40,50");
    EXPECT_EQ(more.widths, (std::vector<int>{10, 20, 30}));
    FakeList fewer(4);
    SetColumnWidths(fewer, L"11,22");
    EXPECT_EQ(fewer.widths, (std::vector<int>{11, 22, 50, 50}));
    FakeList refused(3);
    refused.refuse = 99;
    SetColumnWidths(refused, L"5,99,7");
    EXPECT_EQ(refused.widths, (std::vector<int>{5, 50, 50}));
    FakeList wide(1);
    SetColumnWidths(wide, L"65636");  // the low 16 bits
    EXPECT_EQ(wide.widths, (std::vector<int>{100}));
    FakeList none(2);
    SetColumnWidths(none, L"");
    EXPECT_EQ(none.widths, (std::vector<int>{50, 50}));
}

// The character set in question holds Japanese but not the accented e, so this is not a test for
// plain ASCII or for Latin text. An empty text passes.
TEST(SharedHelpers, AnsiRepresentableTexts) {
    EXPECT_TRUE(IsAnsiRepresentable(L"子機 Unit01"));
    EXPECT_TRUE(IsAnsiRepresentable(L""));
    EXPECT_FALSE(IsAnsiRepresentable(L"Unit\u00e9"));
    EXPECT_FALSE(IsAnsiRepresentable(L"\U0001F600"));
}

}  // namespace
