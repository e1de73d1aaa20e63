/*
 * Checks the channel calculations, the list's cell texts, slot swapping, the hand-over to the data
 * list, the command table and the stored view settings. The channel tests build slots with one
 * helper and compare against values worked out by hand from the raw samples. A recording target
 * captures the calls the data list would receive, so their order and arguments can be compared as
 * a whole. The command tests run tables of states or keys, and the settings test writes to a
 * profile and reads it back.
 */
#include <gtest/gtest.h>

#include <cfloat>

#include "graph/ChannelInfo.h"
#include "nq/profile.h"
#include "nq/testing.h"
#include "settings/ViewSettings.h"
#include "text/CurvexText.h"
#include "view/ViewCommands.h"

namespace curvex {
namespace {

// Sample i stands at start + i * interval, so three samples with the defaults lie at 1000, 1060
// and 1120. Model 0 leaves humidity of type 208 in whole percent, and the ampersand in the name is
// there for the tests that look at escaping.
ChannelSlot Channel(int type, std::vector<std::uint16_t> samples, std::int64_t start = 1000,
                    std::uint32_t interval = 60) {
    ChannelSlot s;
    s.inUse = 1;
    s.shown = 1;
    s.chType = static_cast<std::uint8_t>(type);
    s.modelCode = 0;
    s.startTime = start;
    s.interval = interval;
    s.samples = std::move(samples);
    s.name = "T&H";
    return s;
}

// Channels are numbered from one here, so slot index 2 is asked for as channel 3. At t = 1001 the
// time lies past the sample at 1000, and the answer is the one at 1060.
TEST(SampleAtTest, NextSampleAtOrAfterTheTime) {
    ChannelSlots slots;
    slots[2] = Channel(kTypeCelsius, {1100, 1200, 1300});
    const struct {
        int channel;
        std::int64_t t;
        std::uint16_t want;
    } cases[] = {
        {3, 999, kNoData},                       // before the start
        {3, 1000, 1100},                         // on the first sample
        {3, 1001, 1200},                         // between: the next one
        {3, 1120, 1300},                         // the last
        {3, 1121, kNoData},                      // after the last
        {0, 1000, kNoData},                      // no such channel
        {9, 1000, kNoData}, {1, 1000, kNoData},  // not in use
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(SampleAt(slots, c.channel, c.t), c.want);
    }
}

// A raw temperature is tenths of a degree plus 1000, so 1205 stands for 20.5. The samples lie 60 s
// apart; the gap at 120 s and the value at 240 s drop out, which leaves three for the average.
TEST(ChannelStatsTest, AgainstHandComputedValues) {
    // 10.0, 20.5, (no data), 12.3, (out of range) degC over 0..240 s.
    const ChannelSlot t = Channel(kTypeCelsius, {1100, 1205, kNoData, 1123, 31001}, 0);
    ChannelStatistics st = ChannelStats(t, 0, 240, false);
    ASSERT_TRUE(st.valid);
    EXPECT_DOUBLE_EQ(st.max, 20.5);
    EXPECT_DOUBLE_EQ(st.min, 10.0);
    EXPECT_NEAR(st.average, 14.3, 1e-9);  // 42.8 / 3 = 14.2666 -> 14.3

    // Only the second sample inside the range.
    st = ChannelStats(t, 30, 100, false);
    // Of the samples at 0, 60, 120, 180 and 240 s, only the one at 60 s lies in 30..100.
    EXPECT_NEAR(st.average, 20.5, 1e-9);

    // No valid sample: no statistics.
    EXPECT_FALSE(ChannelStats(t, 110, 130, false).valid);
    // The range before this one, 110..130, holds only the gap at 120 s; this one starts after the
    // last sample. Both give the same result.
    EXPECT_FALSE(ChannelStats(t, 5000, 6000, false).valid);

    // Humidity of type 208 is taken in whole percent.
    const ChannelSlot h = Channel(kTypeHumidity, {1504, 1556}, 0);
    st = ChannelStats(h, 0, 100, false);
    // Raw 1504 and 1556 are 50.4 and 55.6, rounded to 50 and 56. The average is 53.0 with or
    // without that rounding, so the maximum and the minimum are what prove it.
    EXPECT_DOUBLE_EQ(st.max, 56);
    EXPECT_DOUBLE_EQ(st.min, 50);
    EXPECT_NEAR(st.average, 53.0, 1e-9);
}

TEST(InfoRowTest, CellsOfEachKind) {
    ChannelSlot t = Channel(kTypeCelsius, {1100, kNoData, 1123});
    // The four times are cursor A, cursor B and the two ends of the calculation range. A meets the
    // first sample at 1000; B at 1001 moves on to the sample at 1060, which is the gap, and so the
    // difference has no value either. Maximum, minimum and average skip the gap and use 12.3 and
    // 10.0.
    InfoRow row = InfoRowTexts(t, 0, 1000, 1001, 1000, 1120, false);
    EXPECT_EQ(row[0], "1");
    EXPECT_EQ(row[1], "T&&H");  // the list shows one ampersand
    EXPECT_EQ(row[2], "1min.");
    EXPECT_EQ(row[3], "    3");
    EXPECT_EQ(row[4], " 10.0");
    EXPECT_EQ(row[5], "-----");  // B stands on a gap
    EXPECT_EQ(row[6], "-----");
    EXPECT_EQ(row[7], " 12.3");
    EXPECT_EQ(row[8], " 10.0");
    EXPECT_EQ(row[9], " 11.2");  // 11.15 rounded half away from zero
    // The literal is split because C is a hex digit: in one piece the escape would take it in and
    // read 0xDFC.
    EXPECT_EQ(row[10],
              "\xDF"
              "C");

    // Humidity 208: whole numbers for cursors, difference, maximum and minimum.
    ChannelSlot h = Channel(kTypeHumidity, {1504, 1556});
    row = InfoRowTexts(h, 1, 1000, 1060, 1000, 1060, false);
    EXPECT_EQ(row[4], " 50");
    EXPECT_EQ(row[5], " 56");
    // The difference is taken between the rounded readings, 56 - 50 = 6. Rounding the exact
    // difference, 55.6 - 50.4 = 5.2, would give 5.
    EXPECT_EQ(row[6], "  6");
    EXPECT_EQ(row[7], " 56");
    EXPECT_EQ(row[8], " 50");
    EXPECT_EQ(row[9], " 53.0");
    EXPECT_EQ(row[10], "%RH");

    // The same channel from a wide-range model counts as 209: tenths.
    h.modelCode = 1107;
    // The model is looked up when the row is built, so the same samples now show their tenths.
    row = InfoRowTexts(h, 1, 1000, 1060, 1000, 1060, false);
    EXPECT_EQ(row[4], " 50.4");
    EXPECT_EQ(row[7], " 55.6");

    // Raw pressure is tenths of a hectopascal with no offset: 10132 is 1013.2.
    ChannelSlot p = Channel(kTypePressure, {10132});
    row = InfoRowTexts(p, 2, 900, 1000, 0, 5000, false);
    EXPECT_EQ(row[4], "-----");  // before the start
    EXPECT_EQ(row[5], "1013.2");
    EXPECT_EQ(row[7], "1013.2");
    EXPECT_EQ(row[10], "hPa");

    // A slot not in use still shows its one-based number, and its other cells stay empty.
    ChannelSlot unused;
    row = InfoRowTexts(unused, 7, 0, 0, 0, 0, false);
    EXPECT_EQ(row[0], "8");
    for (int c = 1; c < kInfoColumns; ++c) EXPECT_EQ(row[c], "");
}

// The two channels differ in type, length, start, name and calibration, so a field left behind by
// the swap shows up. The colour belongs to the position in the list and must not travel.
TEST(SwapTest, ChannelsMoveWithTheirCalibrationAndColoursStay) {
    ChannelSlots slots;
    slots[0] = Channel(kTypeCelsius, {1100}, 1000);
    slots[0].colour = 0x111111;
    slots[0].calibKind = 3;
    slots[2] = Channel(kTypePressure, {10000, 10001}, 2000);
    slots[2].colour = 0x333333;
    slots[2].name = "air";
    slots[2].calibKind = 1;
    slots[2].calibValue = -40;
    slots[2].calibPoints = {5, 6, 7, 8, 0, 0, 0, 0};
    ASSERT_TRUE(SwapSlots(slots, 0, 2));
    EXPECT_EQ(slots[0].name, "air");
    EXPECT_EQ(slots[0].chType, kTypePressure);
    EXPECT_EQ(slots[0].samples.size(), 2u);
    EXPECT_EQ(slots[0].colour, 0x111111u);
    EXPECT_EQ(slots[2].colour, 0x333333u);
    // The calibration goes with its channel's samples.
    EXPECT_EQ(slots[0].calibKind, 1);
    EXPECT_EQ(slots[0].calibValue, -40);
    EXPECT_EQ(slots[0].calibPoints[3], 8);
    EXPECT_EQ(slots[2].startTime, 1000);
    EXPECT_EQ(slots[2].calibKind, 3);
    // Slot 0 never had a calibration value, so a 0 here shows that -40 has left this slot and was
    // not merely copied.
    EXPECT_EQ(slots[2].calibValue, 0);

    // Swapping a slot with itself counts as success, while an index outside 0..7 is refused;
    // neither may alter any slot.
    const ChannelSlots before = slots;
    EXPECT_TRUE(SwapSlots(slots, 4, 4));  // onto itself: nothing moves
    EXPECT_EQ(slots, before);
    EXPECT_FALSE(SwapSlots(slots, -1, 2));
    EXPECT_FALSE(SwapSlots(slots, 0, 8));
    EXPECT_EQ(slots, before);
}

// Stands in for the data list and notes each call as a line of text, so one comparison covers
// order and arguments. Sample values go into a separate list to be compared as doubles, and the
// arguments without a name are not recorded.
struct Recorder : DataListTarget {
    std::vector<std::string> calls;
    std::vector<std::vector<double>> data;
    int finishResult = 0;
    void PrepareDataSet() override { calls.push_back("prepare"); }
    void SetDWExist(int ch) override { calls.push_back("exist " + std::to_string(ch)); }
    void SetDecimalKeta(int d, int ch) override {
        calls.push_back("keta " + std::to_string(d) + " " + std::to_string(ch));
    }
    void SetDWName(int, const std::string& n) override { calls.push_back("name " + n); }
    void SetDWUnit(int, const std::string& u) override { calls.push_back("unit " + u); }
    void SetDWMode(int, int m) override { calls.push_back("mode " + std::to_string(m)); }
    void SetDWTime(int, unsigned short i, std::time_t s, int) override {
        calls.push_back("time " + std::to_string(i) + " " + std::to_string(s));
    }
    // The values are copied, so they remain usable after the call whatever becomes of the caller's
    // buffer.
    int SetDWData(int, unsigned long n, const double* v) override {
        data.emplace_back(v, v + n);
        return 0;
    }
    // The result can be set by the test, to see whether FillDataList passes it on.
    int SetDWFinish(std::time_t s, int, std::time_t e, int) override {
        calls.push_back("finish " + std::to_string(s) + " " + std::to_string(e));
        return finishResult;
    }
};

// Slots 1 and 5 are reported under their zero-based indexes, lower first. Humidity of type 208
// asks for 0 decimals and temperature for 1. The 40-character name is cut to 32, and the ampersand
// is not doubled as it is in the channel list.
TEST(DataListFillTest, InSlotOrderWithTheCalculationRange) {
    ChannelSlots slots;
    slots[1] = Channel(kTypeHumidity, {1504, kNoData});
    slots[1].name = std::string(40, 'n');
    slots[5] = Channel(kTypeCelsius, {1100});
    Recorder r;
    EXPECT_EQ(FillDataList(slots, 1000, 2000, false, r), 0);
    const std::vector<std::string> want = {"prepare",
                                           "exist 1",
                                           "keta 0 1",
                                           "name " + std::string(32, 'n'),
                                           "unit %RH",
                                           "mode 0",
                                           "time 60 1000",
                                           "exist 5",
                                           "keta 1 5",
                                           "name T&H",
                                           "unit \xDF"
                                           "C",
                                           "mode 0",
                                           "time 60 1000",
                                           "finish 1000 2000"};
    EXPECT_EQ(r.calls, want);
    ASSERT_EQ(r.data.size(), 2u);
    // A gap is handed over as -DBL_MAX and not left out, so each value keeps its place in time.
    // Raw 1504 becomes 50, as in the channel list.
    EXPECT_EQ(r.data[0], (std::vector<double>{50, -DBL_MAX}));
    EXPECT_EQ(r.data[1], (std::vector<double>{10}));

    // The target's answer to the finish call is the result of the whole fill.
    Recorder refused;
    refused.finishResult = -3;
    EXPECT_EQ(FillDataList(slots, 1000, 2000, false, refused), -3);
    Recorder noRange;
    EXPECT_EQ(FillDataList(slots, 0, 0, false, noRange), 0);
    // With a calculation range of 0 to 0 no finish call is made. The rfind from position 0 returns
    // 0 only for text that begins with the word.
    EXPECT_NE(noRange.calls.back().rfind("finish", 0), 0u);
}

// Each state is a copy of a simpler one with one thing changed, so a differing result points to
// that change. In the table the wanted pair is enabled, then checked. An existing data list window
// with no channel in use disables its command, yet with no window at all the command is enabled.
TEST(CommandTableTest, EnablingAndChecks) {
    ViewState none;
    ViewState used;
    used.anyInUse = true;
    used.inUse[0] = used.shown[0] = true;
    used.inUse[1] = true;  // switched off
    ViewState zoomed = used;
    zoomed.zoomed = true;
    ViewState listShown = used;
    listShown.dataListWindow = listShown.dataListVisible = true;
    ViewState listHidden = used;
    listHidden.dataListWindow = true;
    ViewState listNoSlot = none;
    listNoSlot.dataListWindow = true;

    using namespace cmd;
    const struct {
        int id;
        ViewState state;
        CommandUi want;
    } cases[] = {
        {kSaveAll, none, {false, false}},
        {kSaveAll, used, {true, false}},
        {kSaveAs, used, {true, false}},
        {kTextExport, none, {false, false}},
        {kZoomIn, none, {false, false}},
        {kZoomIn, used, {true, false}},
        {kZoomOut, used, {false, false}},
        {kZoomOut, zoomed, {true, false}},
        {kUndoZoom, zoomed, {true, false}},
        {kGraphUp, used, {false, false}},
        {kGraphLeft, zoomed, {true, false}},
        {kCursorRight, used, {true, false}},
        {kHome, none, {true, false}},
        {kEnd, used, {true, false}},
        {kDataList, listShown, {true, true}},
        {kDataList, listHidden, {true, false}},
        {kDataList, listNoSlot, {false, false}},
        {kDataList, none, {true, false}},
        {kChannel1, used, {true, true}},
        {kChannel1 + 1, used, {true, false}},
        {kChannel1 + 2, used, {false, false}},
        {kUnitSwitch, none, {true, false}},
        {kPrintDataList, none, {true, false}},
        {kRecentFile1 + 3, none, {true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(CommandStateOf(c.id, c.state), c.want);
    }
    // Every entry of every menu is a command of the table.
    for (const auto& menu : MainMenus())
        for (int id : menu.items)
            if (id != 0 && id != kRecentFile1) EXPECT_NE(FindCommand(id), nullptr) << id;
}

// The arrow, Home and End keys the view runs itself, with their modifiers as the menus name them.
TEST(CommandTableTest, NavigationKeys) {
    using namespace cmd;
    // A result of 0 means the key is not a navigation command. Exactly one modifier has to be down
    // with an arrow and none with Home or End.
    const struct {
        int key;
        bool ctrl, shift;
        int want;
    } cases[] = {
        {kKeyUp, true, false, kZoomIn},
        {kKeyDown, true, false, kZoomOut},
        {kKeyLeft, true, false, kCursorLeft},
        {kKeyRight, true, false, kCursorRight},
        {kKeyLeft, false, true, kGraphLeft},
        {kKeyRight, false, true, kGraphRight},
        {kKeyUp, false, true, kGraphUp},
        {kKeyDown, false, true, kGraphDown},
        {kKeyHome, false, false, kHome},
        {kKeyEnd, false, false, kEnd},
        {kKeyUp, false, false, 0},  // a plain arrow stays the control's
        {kKeyUp, true, true, 0},
        {kKeyHome, true, false, 0},
    };
    for (const auto& c : cases) {
        // The trace names the modifiers too, because the same key occurs in several cases.
        SCOPED_TRACE(::testing::Message() << c.key << " ctrl " << c.ctrl << " shift " << c.shift);
        EXPECT_EQ(CommandOfNavigationKey(c.key, c.ctrl, c.shift), c.want);
    }
}

// The defaults are read before anything is written; the later steps build on what the earlier ones
// stored.
TEST(ViewSettingsTest, DefaultsAndKeysAsStored) {
    nq::testing::ScopedStore store;
    nq::Profile profile(L"NORVAQ CORPORATION", L"カーヴェクス");
    ViewSettings s = ReadViewSettings(profile);
    EXPECT_EQ(s.colours.background, 0x301800u);
    EXPECT_EQ(s.colours.cursorSecond, 0x4040FFu);
    EXPECT_EQ(s.colours.channels[7], 0xFF0000u);
    EXPECT_EQ(s.pens.curvePaper, 3u);
    EXPECT_EQ(s.scale.temperatureLower, -273);

    s.colours.cursorSecond = 0x123456;
    s.colours.channels[2] = 0x010203;
    WriteColours(profile, s.colours);
    // The raw keys are read directly, which pins their spelling. A reader and writer renamed
    // together would pass a plain round trip but lose stored settings.
    EXPECT_EQ(profile.getInt(L"Color", L"ABcursolNo", 0), 0x123456);
    EXPECT_EQ(profile.getInt(L"Color", L"ch03", 0), 0x010203);
    // A paper pen may be up to 100 wide, so 42 is kept although it would be refused for the
    // screen, whose limit is 10.
    profile.writeInt(L"Setup", L"graphPenWidthP", 42);
    profile.writeInt(L"Setup", L"graphPenWidth", 0);  // out of range: the default
    profile.writeInt(L"scale_section", L"temp_mode", 1);
    profile.writeInt(L"scale_section", L"temp_upper", 50);
    s = ReadViewSettings(profile);
    EXPECT_EQ(s.colours.cursorSecond, 0x123456u);
    EXPECT_EQ(s.pens.curvePaper, 42u);
    EXPECT_EQ(s.pens.curveScreen, 1u);
    EXPECT_TRUE(s.scale.fixedTemperature);
    EXPECT_EQ(s.scale.temperatureUpper, 50);

    // Both switches get the opposite of their defaults, so a missing or misnamed key cannot pass
    // as a correct value.
    WriteColumnSection(profile, {1, 0});
    EXPECT_EQ(profile.getInt(L"Column", L"ColorView", 0), 1);
    EXPECT_EQ(profile.getInt(L"Column", L"chMoveColol", 1), 0);
    EXPECT_EQ(profile.getInt(L"Column", L"ChInfo01", 0), 26);
    EXPECT_EQ(profile.getInt(L"Column", L"ChInfo11", 0), 48);
    EXPECT_EQ(ReadListSwitches(profile).colourView, 1);
}

}  // namespace
}  // namespace curvex
