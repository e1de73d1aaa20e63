/*
 * Tests the grid items that open a popup, and the logic behind those popups, without any window.
 * An item's OnClickButton hands a logic object to the installed PopupHost; FakeHost passes it to a
 * function that plays the user and returns whether the popup was accepted. The item then takes
 * over the result and returns whether its value changed. The plain tests call the logic classes
 * directly. Time zone items share one list for the whole process, so the fixture resets it after
 * each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/UiHelpers.h"
#include "grid/ClockItems.h"
#include "grid/DisplayAtmosItems.h"
#include "grid/ItemFactories.h"
#include "grid/PUPGPString.h"
#include "grid/PopupHost.h"
#include "grid/ScaleExprItems.h"
#include "nq/testing.h"
#include "text/LoadText.h"

namespace {

// Stands in for the windows: each popup is "shown" by a function that acts as the user.
class FakeHost : public PopupHost {
  public:
    // A test must set the function for the popup it opens: calling an empty std::function throws.
    std::function<bool(DlgPopupKVX832DisplayLogic&)> display;
    std::function<bool(DlgPopupKVX835AtmosphericLogic&)> atmos;
    std::function<bool(DlgPopupScaleExprLogic&)> scale;
    std::function<bool(DlgPopupPCTimeLogic&)> pcTime;
    PopupAnchor last;
    bool RunKVX832Display(DlgPopupKVX832DisplayLogic& p, const PopupAnchor& at) override {
        last = at;
        return display(p);
    }
    bool RunKVX835Atmospheric(DlgPopupKVX835AtmosphericLogic& p, const PopupAnchor& at) override {
        last = at;
        return atmos(p);
    }
    bool RunScaleExpr(DlgPopupScaleExprLogic& p, const PopupAnchor& at) override {
        last = at;
        // Fills the edits from the expression before the user's function runs, which may read
        // editText at once.
        p.Init();
        return scale(p);
    }
    bool RunPCTime(DlgPopupPCTimeLogic& p, const PopupAnchor& at) override {
        last = at;
        // Init is left to the function here, since it needs the test's own fixed time.
        return pcTime(p);
    }
};

class PopupItems : public ::testing::Test {
  protected:
    void SetUp() override { SetPopupHost(&host_); }
    void TearDown() override {
        // The host is a member of the fixture, so its pointer is withdrawn before the fixture is
        // destroyed.
        SetPopupHost(nullptr);
        // Zones added or replaced by one test would otherwise show up in the next one's options.
        ResetTimeZoneList();
    }
    FakeHost host_;
};

ScaleExpr Slope(const wchar_t* a, const wchar_t* b, const wchar_t* unit) {
    ScaleExpr e;
    e.set = 1;
    e.aText = a;
    e.bText = b;
    e.unit = unit;
    e.coefficients.digits = 5;
    // Works out the numeric coefficients from the texts, so it has to follow the assignments
    // above.
    e.Calculate();
    return e;
}

TEST(PopupPlacement, AnchorAlignmentAndShadow) {
    struct Case {
        int alignment, depth;
        PopupRect want;
    } cases[] = {
        {2, 0, {300, 300, 200, 100}}, {2, 4, {296, 300, 204, 104}}, {0, 0, {500, 300, 200, 100}},
        {4, 0, {400, 250, 200, 100}}, {8, 0, {300, 200, 200, 100}},
    };
    for (const Case& c : cases) {
        // With the anchor at 500,300 and a size of 200 by 100, alignment 0 puts the left edge on
        // the anchor, 2 the right edge (500 - 200 = 300), 4 the centre both ways and 8 the bottom
        // right corner. A shadow depth of 4 widens the popup to 204 before it is aligned, so x
        // becomes 296.
        PopupRect r = PlacePopup({500, 300, c.alignment}, 200, 100, c.depth);
        EXPECT_EQ(r.x, c.want.x) << c.alignment;
        EXPECT_EQ(r.y, c.want.y) << c.alignment;
        EXPECT_EQ(r.width, c.want.width);
        EXPECT_EQ(r.height, c.want.height);
    }
}

TEST(ScaleExprPopup, SamplesWarningsAndTheOkButton) {
    DlgPopupScaleExprLogic p;
    p.inputUnit = L"V";
    p.expr = Slope(L"2", L"3", L"mA");
    p.Init();
    EXPECT_EQ(p.radio, DlgPopupScaleExprLogic::kSlope);
    EXPECT_EQ(p.preview, L"y=2x+3");
    // The samples put 1 and -1 into 2x+3, and the 5 digits give 5.0000 and 1.0000.
    EXPECT_EQ(p.sample1, L"1 V -> 5.0000 mA");
    EXPECT_EQ(p.sample2, L"-1 V -> 1.0000 mA");
    EXPECT_EQ(p.unitOfA, L"mA / V");
    EXPECT_TRUE(p.okEnabled);

    p.OnEditChanged(DlgPopupScaleExprLogic::kA, L"0");
    // A slope of 0 only disables OK; a slope that is too large also raises the warning and puts
    // its message in place of the first sample.
    EXPECT_FALSE(p.okEnabled);
    EXPECT_FALSE(p.slopeWarning);
    p.OnEditChanged(DlgPopupScaleExprLogic::kA, L"10000");
    EXPECT_TRUE(p.slopeWarning);
    EXPECT_FALSE(p.okEnabled);
    EXPECT_EQ(p.sample1, L"傾き(a)の値を小さくして下さい。");
    // A text that is no number keeps the earlier warning until a calculation succeeds.
    p.OnEditChanged(DlgPopupScaleExprLogic::kA, L"x");
    EXPECT_TRUE(p.slopeWarning);
    p.OnEditChanged(DlgPopupScaleExprLogic::kA, L"2");
    EXPECT_FALSE(p.slopeWarning);
    EXPECT_TRUE(p.okEnabled);

    p.OnDigitsChanged(L"0");
    // The digit count has a floor of 1, so 0 is raised.
    EXPECT_EQ(p.expr.coefficients.digits, 1);

    p.OnRadio(DlgPopupScaleExprLogic::kNone);
    EXPECT_EQ(p.preview, L"y=x");
    EXPECT_EQ(p.sample1, L"");
    // Without a conversion nothing needs to be computed, so OK is available and the slope edit is
    // disabled.
    EXPECT_TRUE(p.okEnabled);
    EXPECT_FALSE(p.editEnabled[0]);
}

TEST(ScaleExprPopup, TwoPointsLeaveFiveDigitCoefficients) {
    DlgPopupScaleExprLogic p;
    p.expr = Slope(L"1", L"3", L"");
    p.Init();
    p.OnRadio(DlgPopupScaleExprLogic::kPoints);
    EXPECT_TRUE(p.editEnabled[2]);
    EXPECT_FALSE(p.editEnabled[0]);
    for (auto [edit, text] : {std::pair{DlgPopupScaleExprLogic::kX1, L"0"},
                              {DlgPopupScaleExprLogic::kY1, L"0"},
                              {DlgPopupScaleExprLogic::kX2, L"3"},
                              {DlgPopupScaleExprLogic::kY2, L"1"}})
        p.OnEditChanged(edit, text);
    ASSERT_TRUE(p.valid);
    // The line through (0,0) and (3,1) has the slope 1/3, written with five digits counting the
    // leading zero. The number is the rounded 0.3333 as well, so that it agrees with its text when
    // the popup is reopened.
    EXPECT_EQ(p.expr.aText, L"0.3333");
    EXPECT_EQ(p.expr.bText, L"0");
    EXPECT_DOUBLE_EQ(p.expr.coefficients.a.value, 0.3333);
    EXPECT_TRUE(p.okEnabled);
    p.OnOK();

    // Reopened, the line is slope and offset with the computed coefficients.
    DlgPopupScaleExprLogic again;
    // Only the expression is handed on, as when a saved item is opened again; the choice of two
    // points does not survive.
    again.expr = p.expr;
    again.Init();
    EXPECT_EQ(again.radio, DlgPopupScaleExprLogic::kSlope);
    EXPECT_EQ(again.editText[0], L"0.3333");
    EXPECT_EQ(again.editText[1], L"0");
}

TEST(ScaleExprPopup, UnitRoomIsCountedInStoredBytes) {
    nq::testing::ScopedEnv cp("NQ_ANSI_CODEPAGE", "932");
    DlgPopupScaleExprLogic p;
    p.storageLimit = 16;  // "2\n3\n5\n" takes 6 bytes: 9 are left for the unit
    p.expr = Slope(L"2", L"3", L"");
    p.Init();
    EXPECT_EQ(p.unitMaxLength, 9);
    p.OnUnitChanged(L"abcdefghijkl");
    EXPECT_EQ(p.unitText, L"abcdefghi");
    p.OnUnitChanged(L"℃℃℃℃℃");  // two bytes each
    // Five of these characters need 10 bytes and only 9 are free, so four (8 bytes) stay and no
    // half character is left.
    EXPECT_EQ(p.unitText, L"℃℃℃℃");
    EXPECT_EQ(p.expr.unit, L"℃℃℃℃");
}

TEST_F(PopupItems, ScaleExprItemShowsAndTakesThePopupsExpression) {
    std::unique_ptr<PGPScaleExpr> item(NewPGPScaleExpr(2729, 2733));
    EXPECT_EQ(item->GetData(), 2729u);
    EXPECT_EQ(item->FormatProperty(), L"変換しない");
    ScaleExpr loaded = Slope(L"2", L"3", L"mA");
    item->SetScaleExpr(loaded);
    // Makes the loaded expression the reference value, so that IsModified below answers for the
    // popup alone.
    item->CommitValue(false);
    EXPECT_EQ(item->FormatProperty(), L"y=2x+3 [mA]");
    // One field stands on each line: a and b are the third and fourth, then come four empty lines,
    // the unit and the digits.
    EXPECT_EQ(item->GetValue().text, L"1\n1\n2\n3\n\n\n\n\nmA\n5\n");

    host_.scale = [](DlgPopupScaleExprLogic&) { return false; };  // cancelled
    EXPECT_FALSE(item->OnClickButton({10, 20, 2}));
    EXPECT_FALSE(item->IsModified());

    host_.scale = [](DlgPopupScaleExprLogic& p) {
        p.OnEditChanged(DlgPopupScaleExprLogic::kB, L"4");
        p.OnOK();
        return p.okEnabled;
    };
    EXPECT_TRUE(item->OnClickButton({10, 20, 2}));
    EXPECT_EQ(host_.last.x, 10);
    EXPECT_EQ(item->FormatProperty(), L"y=2x+4 [mA]");
    EXPECT_TRUE(item->IsModified());
    // The button must not stay pressed once the popup has closed.
    EXPECT_FALSE(item->IsButtonPressed());
}

TEST_F(PopupItems, VoltageScaleExprEditsAThousandTimesTheSlope) {
    PGPScaleExprKVX848VT item(L"", L"", 2729);
    item.SetScaleExpr(Slope(L"0.002", L"1", L"V"));
    // The slope is shown and edited a thousand times larger than it is held, while the offset is
    // not scaled: 0.002 appears as 2, and a typed 3 is held as 0.003.
    EXPECT_EQ(item.FormatProperty(), L"y=2x+1 [V]");
    std::wstring seen;
    host_.scale = [&](DlgPopupScaleExprLogic& p) {
        seen = p.editText[0];
        p.OnEditChanged(DlgPopupScaleExprLogic::kA, L"3");
        p.OnOK();
        return true;
    };
    EXPECT_TRUE(item.OnClickButton({}));
    EXPECT_EQ(seen, L"2");
    EXPECT_DOUBLE_EQ(item.GetScaleExpr().coefficients.a.value, 0.003);
    EXPECT_EQ(item.FormatProperty(), L"y=3x+1 [V]");
}

TEST_F(PopupItems, DisplayChannelsAndAirPressure) {
    std::unique_ptr<PGPKVX832Display> display(NewPGPKVX832Display(2428));
    EXPECT_EQ(display->GetValue(), PropValue::UInt(1));
    SetPGPValueUInt(display.get(), 0b101);
    // Bit 0 is channel 1, so 0b101 selects channels 1 and 3.
    EXPECT_EQ(display->FormatProperty(), L"Ch.1,Ch.3");
    host_.display = [](DlgPopupKVX832DisplayLogic& p) {
        p.boxes[1] = !p.boxes[1];  // unchecked and checked again: no change
        p.boxes[1] = !p.boxes[1];
        p.OnOK();
        return true;
    };
    // The popup was accepted, yet the result is false: the return value tells whether the value
    // changed, not which button closed the popup.
    EXPECT_FALSE(display->OnClickButton({}));
    EXPECT_FALSE(display->IsModified());
    host_.display = [](DlgPopupKVX832DisplayLogic& p) {
        p.boxes.fill(false);
        p.OnOK();
        return true;
    };
    EXPECT_TRUE(display->OnClickButton({}));
    EXPECT_EQ(display->FormatProperty(), L"");
    EXPECT_EQ(display->GetValue(), PropValue::UInt(0));

    struct Altitude {
        int metres, hPa;
    } altitudes[] = {{0, 1013}, {1000, 902}, {2000, 802}, {9999, 278}};
    for (const Altitude& a : altitudes) EXPECT_EQ(PressureFromAltitude(a.metres), a.hPa);
    struct Pair {
        int hPa;
        bool valid;
    } pairs[] = {{1013, true}, {300, false}, {7000, false}, {579, true},  {578, false},
                 {197, true},  {198, false}, {0, true},     {6264, true}, {6265, false}};
    for (const Pair& c : pairs) {
        int first = 0, second = 0;
        // The pressures that fit do not form one range: 197 and 579 do, while 198, 300 and 578
        // between them do not. A simple check of minimum and maximum could not replace the pair
        // calculation.
        EXPECT_EQ(PressureCompensationPair(c.hPa, first, second), c.valid) << c.hPa;
    }
    int first = 0, second = 0;
    ASSERT_TRUE(PressureCompensationPair(1013, first, second));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 10004);

    std::unique_ptr<PGPKVX835Atmos> atmos(NewPGPKVX835Atmos(2846));
    SetPGPValueUInt(atmos.get(), 1013);
    host_.atmos = [](DlgPopupKVX835AtmosphericLogic& p) {
        p.OnOK();
        return true;
    };
    EXPECT_FALSE(atmos->OnClickButton({}));
    EXPECT_FALSE(atmos->IsModified());
    host_.atmos = [](DlgPopupKVX835AtmosphericLogic& p) {
        p.OnAltitudeChanged(L"1000");
        // Typing an altitude rewrites the pressure edit, and OK takes the pressure from it.
        EXPECT_EQ(p.pressureText, L"902");
        EXPECT_TRUE(p.okEnabled);
        p.OnOK();
        return true;
    };
    EXPECT_TRUE(atmos->OnClickButton({}));
    EXPECT_EQ(atmos->FormatProperty(), L"902 hPa");
    EXPECT_TRUE(atmos->IsModified());
    DlgPopupKVX835AtmosphericLogic p;
    p.Init(1013, 0);
    p.OnPressureChanged(L"300");
    // 300 is a proper number but has no compensation pair, as in the table above, so OK is
    // disabled.
    EXPECT_FALSE(p.okEnabled);
    p.OnPressureChanged(L"");
    EXPECT_TRUE(p.okEnabled);  // an empty edit reads as 0, whose pair fits
}

TEST_F(PopupItems, ClockShowsThePcTimePlusTheOffset) {
    const std::int64_t now = 1600000000;
    PGPTime item(L"時刻", L"", 2621);
    // A fixed clock replaces the system time, so the expected text can't change between two calls.
    item.now = [now] { return now; };
    DateTimeFormat f{0, L"%Y-%m-%d %H:%M:%S"};
    EXPECT_EQ(item.FormatProperty(), f.Format(now - GetLocalTimeBias()).text);
    SetPGPValueInt(&item, 3600);
    // The value is an offset in seconds added to the local time: 3600 shows one hour later.
    EXPECT_EQ(item.FormatProperty(), f.Format(now - GetLocalTimeBias() + 3600).text);
    item.now = [] { return std::int64_t{1000000000}; };
    // A clock as early as this one, in 2001, gives an empty text and not a date.
    EXPECT_EQ(item.FormatProperty(), L"");

    item.now = [now] { return now; };
    // Makes 3600 the reference value, so that going back to 0 below counts as a modification.
    item.CommitValue(false);
    host_.pcTime = [](DlgPopupPCTimeLogic& p) {
        p.Init(1600000000);
        EXPECT_TRUE(p.pcTime);  // whatever the item held
        return p.OnOK(1600000000);
    };
    // Back to the PC's time: a change the grid's owner must hear of.
    EXPECT_TRUE(item.OnClickButton({}));
    EXPECT_EQ(item.GetValue(), PropValue::Int(0));
    EXPECT_TRUE(item.IsModified());
    // The same offset again, or a cancelled popup: nothing changed.
    EXPECT_FALSE(item.OnClickButton({}));
    host_.pcTime = [](DlgPopupPCTimeLogic&) { return false; };
    EXPECT_FALSE(item.OnClickButton({}));
    host_.pcTime = [](DlgPopupPCTimeLogic& p) {
        p.Init(1600000000);
        p.OnRadio(false);
        // The picked local clock is two hours ahead of the time given to OnOK, and the difference,
        // 7200, becomes the offset.
        p.picked = ToLocalClock(1600000000 + 7200);
        return p.OnOK(1600000000);
    };
    EXPECT_TRUE(item.OnClickButton({}));
    EXPECT_EQ(item.GetValue(), PropValue::Int(7200));
    EXPECT_FALSE(item.IsButtonPressed());
}

TEST(PcTimePopup, ChosenDatesUseTheirOwnDaylightState) {
    nq::testing::ScopedEnv tz("TZ", "Europe/Berlin");
    // The C library takes up the changed TZ variable here, before the first conversion.
    tzset();
    const std::int64_t winter = 1610000000;  // 2021-01-07
    DlgPopupPCTimeLogic p;
    p.Init(winter);
    p.OnRadio(false);
    EXPECT_TRUE(p.pickersEnabled);
    EXPECT_FALSE(p.pcTimeEnabled);
    ASSERT_TRUE(p.OnOK(winter));
    EXPECT_EQ(p.result, 0);             // the pickers start at the current time
    p.picked = {2021, 7, 1, 12, 0, 0};  // summer time: 10:00 UTC
    ASSERT_TRUE(p.OnOK(winter));
    // In July the zone is two hours ahead of UTC, so noon is 10:00 UTC. Using the one hour that
    // applies at the winter time would make the offset 3600 seconds too large.
    EXPECT_EQ(p.result, 1625133600 - winter);
    p.picked = {2100, 1, 1, 0, 0, 0};  // beyond the item's 32-bit offset: not taken
    EXPECT_FALSE(p.OnOK(winter));
    // The offset to 2100 is about 2.49 billion seconds, above the 32-bit limit of 2147483647. OnOK
    // returns false and the earlier result stays.
    EXPECT_EQ(p.result, 1625133600 - winter);
    p.OnRadio(true);
    ASSERT_TRUE(p.OnOK(winter));
    // With the PC's time chosen, the date still held in picked is ignored.
    EXPECT_EQ(p.result, 0);
}

TEST_F(PopupItems, ZonesAreOrderedAndMatchedInThreePasses) {
    PGPTimeDiff item(L"", L"");
    const auto& list = TimeZoneList();
    ASSERT_FALSE(list.empty());
    for (size_t i = 1; i < list.size(); ++i) {
        // The bias is in minutes and is positive west of UTC, so descending order runs from west
        // to east. Equal biases are ordered by name, and the strict comparison also rules out
        // duplicates.
        bool ordered =
            list[i - 1].tzi.bias > list[i].tzi.bias ||
            (list[i - 1].tzi.bias == list[i].tzi.bias && list[i - 1].display < list[i].display);
        EXPECT_TRUE(ordered) << i;
    }
    size_t n = list.size();
    AddTimeZone(list.front());
    EXPECT_EQ(TimeZoneList().size(), n);  // the same bias and name once only
    EXPECT_EQ(item.GetOptions().size(), n);

    item.SetValue(PropValue::Str(L"(GMT+09:00) Osaka, Sapporo, Tokyo"));
    // An entry written with GMT still finds its UTC counterpart, and the value takes the listed
    // spelling.
    EXPECT_EQ(item.GetValue().text, L"(UTC+09:00) Osaka, Sapporo, Tokyo");
    EXPECT_EQ(item.Bias(), -540);
    item.SetValue(PropValue::Str(L"(UTC+09:00) Sapporo"));
    // Part of the name is enough when the offset agrees: "Sapporo" finds the entry with all three
    // cities.
    EXPECT_EQ(item.GetValue().text, L"(UTC+09:00) Osaka, Sapporo, Tokyo");
    for (const wchar_t* none : {L"", L"abc"}) {
        item.SetValue(PropValue::Str(none));
        EXPECT_EQ(item.GetValue().text, L"(UTC+09:00) Osaka, Sapporo, Tokyo");
        // A text that matches nothing leaves the earlier value in place but empties the zone, so
        // the value alone does not show that the lookup failed.
        EXPECT_EQ(item.Zone().display, L"");
    }
    EXPECT_TRUE(item.OnUpdateValue(L"(UTC+09:00) Seoul"));
    EXPECT_EQ(item.Zone().display, L"(UTC+09:00) Seoul");
    // A commit of an unlisted text is refused with false.
    EXPECT_FALSE(item.OnUpdateValue(L"(UTC+99:00) Nowhere"));
}

TEST_F(PopupItems, BaseUnitZonesAreTheWholeHours) {
    PGPTimeDiff844DC item(L"", L"");
    const auto& options = item.GetOptions();
    ASSERT_EQ(options.size(), 26u);
    EXPECT_EQ(options.front(), L"(UTC-12:00)");
    // The list runs from -12 to +13 in whole hours, 26 entries, so index 12 is offset 0.
    EXPECT_EQ(options[12], L"(UTC)");
    EXPECT_EQ(options.back(), L"(UTC+13:00)");
    EXPECT_EQ(TimeZoneList().front().tzi.bias, 720);
    EXPECT_EQ(TimeZoneList().back().tzi.bias, -780);
    item.SetValue(PropValue::Str(L"(UTC+09:00) Osaka, Sapporo, Tokyo"));
    // A full zone name is reduced to the whole-hour entry with the same offset.
    EXPECT_EQ(item.GetValue().text, L"(UTC+09:00)");
    EXPECT_EQ(item.Bias(), -540);
    // A later zone item shares the whole hours.
    PGPTimeDiff later(L"", L"");
    EXPECT_EQ(later.GetOptions().size(), 26u);
}

TEST(VersionItems, EntriesBecomeSubItemsFromTheSecondOn) {
    PGPVersion item(L"バージョン", 2350);
    EXPECT_EQ(item.FormatProperty(), L"");
    item.AddEntry(L"FW", L"1.02", L"");
    EXPECT_EQ(item.FormatProperty(), L"1.02");
    EXPECT_TRUE(item.SubItems().empty());
    item.AddEntry(L"RF", L"2.00", L"");
    // A single entry is shown by the item itself. The second one brings sub-items for both, so the
    // count goes from none to two, and the item goes on showing the first version.
    ASSERT_EQ(item.SubItems().size(), 2u);
    EXPECT_EQ(item.FormatProperty(), L"1.02");
    EXPECT_TRUE(item.SubItems()[1]->readOnly);
    // Version entries are read-only but keep black text, unlike ordinary read-only items, which
    // are drawn grey.
    EXPECT_EQ(item.SubItems()[1]->ValueColor(), kBlack);
    EXPECT_EQ(item.SubItems()[1]->GetData(), 2u);

    PGPKVX844DCVersion base(L"バージョン");
    SetPGPValueText(L"3.10", base.Version(), false);
    SetPGPValueText(L"1.05", base.RfVersion(), false);
    // The item shows the text of Version(); the one set through RfVersion() does not appear in it.
    EXPECT_EQ(base.FormatProperty(), L"3.10");
    EXPECT_EQ(base.GetData(), 2626u);
    EXPECT_EQ(base.RfVersion()->GetData(), 20u);
    EXPECT_TRUE(base.RfVersion()->readOnly);
}

}  // namespace
