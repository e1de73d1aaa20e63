/*
 * Drives the logic behind the view's dialogs, the open preview and the print layout with no
 * window: typed text goes in through plain fields, and accepted values, the place of an error or
 * laid-out positions come out. Most checks compare whole texts or exact pixels, so a change of
 * padding or spacing shows up here. Dates are built and printed as local time, so the expected
 * texts hold in whatever zone the process runs, except in the summer time test, which sets its
 * own. Local and SortSlots supply the shared input.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "CXmlLogFile/CXmlLogFile.h"
#include "dialogs/OpenPreview.h"
#include "dialogs/ViewDialogs.h"
#include "doc/CurvexDoc.h"
#include "nq/profile.h"
#include "nq/testing.h"
#include "print/PrintLayout.h"
#include "tests/DataFileWriters.h"
#include "tests/Kv3Fixture.h"
#include "text/CurvexText.h"

namespace curvex {
namespace {

// Builds a local time from calendar fields, with month and day counted from 1. DateFromFields
// returns 0 for a valid date; a refused one marks the test as failed but does not stop it.
std::time_t Local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    std::time_t t = 0;
    EXPECT_EQ(DateFromFields({y, mo, d, h, mi, s}, t), 0);
    return t;
}

TEST(CurvexDecimalText, NumbersAndNot) {
    struct Case {
        const char* text;
        bool ok;
        double value;
        // Digits on both sides of the point, without sign, point or outer blanks: "  -12.5 " has 3
        // and "100.00" has 5. CheckFullScale's limit of five digits depends on trailing zeros
        // being counted.
        int digits;
    } cases[] = {
        {"100.00", true, 100, 5}, {"1000.00", true, 1000, 6}, {"-.5", true, -0.5, 1},
        {".5", true, 0.5, 1},     {"+.5", true, 0.5, 1},      {"  -12.5 ", true, -12.5, 3},
        {"5.", false, 0, 0},      {"- 5", false, 0, 0},       {"1 2", false, 0, 0},
        {"", false, 0, 0},        {"-", false, 0, 0},         {"1.2.3", false, 0, 0},
        {"--5", false, 0, 0},     {"5-", false, 0, 0},        {"1e3", false, 0, 0},
        {". 5", false, 0, 0},     {"-5.5", true, -5.5, 2},
    };
    for (const Case& c : cases) {
        double v = 0;
        int digits = 0;
        EXPECT_EQ(ParseDecimalText(c.text, v, digits), c.ok) << c.text;
        // The outputs are compared only for accepted text, so nothing here fixes what they hold
        // after a refusal.
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
            EXPECT_EQ(digits, c.digits) << c.text;
        }
    }
}

TEST(CurvexFullScale, TheSixMessagesInTheirOrder) {
    struct Case {
        const char* upper;
        const char* lower;
        const char* message;  // nullptr: accepted
        // True when the lower limit's field is to blame. Limits in the wrong order or too close
        // together are blamed on the upper field.
        bool lowerField;
    } cases[] = {
        {"abc", "0", "上下限値入力エラー\n\n上限値が正しく入力されていません。", false},
        {"1000.00", "0", "上下限値入力エラー\n\n上限値の有効桁数が５桁を越えています。", false},
        {"100.00", "x", "上下限値入力エラー\n\n下限値が正しく入力されていません。", true},
        {"100", "-10000.0", "上下限値入力エラー\n\n下限値の有効桁数が５桁を越えています。", true},
        {"5", "8", "上下限値入力エラー\n\n上限値より下限値の方が大きい値になっています。", false},
        {"10", "8.5", "上下限値入力エラー\n\n上下限値の差が２未満になっています。", false},
        {"10", "8", nullptr, false},
        {"100.00", "0", nullptr, false},
    };
    for (const Case& c : cases) {
        // The pressure group keeps its defaults, which must pass the check, so a problem found
        // here comes from the temperature group. For "5" and "8" the signed difference of -3 is
        // also below 2, yet the message about the order is the one expected.
        FullScaleGroup t{true, c.upper, c.lower}, p;
        const auto problem = CheckFullScale(t, p);
        if (!c.message) {
            EXPECT_FALSE(problem) << c.upper << " " << c.lower;
            // The check also stores the parsed numbers in the group, so callers need not parse the
            // text again.
            EXPECT_DOUBLE_EQ(t.upper, std::atof(c.upper));
            continue;
        }
        ASSERT_TRUE(problem) << c.upper << " " << c.lower;
        EXPECT_STREQ(problem->message, c.message);
        EXPECT_EQ(problem->group, 0);
        EXPECT_EQ(problem->lower, c.lowerField);
    }
    // Auto mode looks at nothing; the pressure group is checked after the temperature group.
    FullScaleGroup t{false, "garbage", "x"}, p{true, "1100", "1099"};
    // The temperature texts are unreadable but not manual, so they are passed over; 1100 - 1099 =
    // 1 is under the minimum difference of 2 and is reported for group 1, the pressure.
    const auto problem = CheckFullScale(t, p);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->group, 1);
    p.manual = false;
    EXPECT_FALSE(CheckFullScale(t, p));
    DefaultFullScale(t, p);
    EXPECT_EQ(t.upperText, "155.0");
    EXPECT_EQ(p.lowerText, "750.0");
    // A whole number still gets one decimal, the same form as the default texts.
    EXPECT_EQ(LimitText(-273), "-273.0");
}

TEST(CurvexPenWidths, RangesAndTheProfile) {
    // The first width must lie within 1 to 10 and the last within 1 to 100. The index tells the
    // caller which field to point at.
    auto problem = CheckPenWidths({0, 1, 3, 3});
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->index, 0);
    EXPECT_EQ(problem->message, "指定できる範囲は1～10までです");
    problem = CheckPenWidths({10, 10, 100, 101});
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->index, 3);
    EXPECT_EQ(problem->message, "指定できる範囲は1～100までです");
    EXPECT_FALSE(CheckPenWidths({10, 1, 100, 1}));

    nq::testing::ScopedStore store;
    nq::Profile profile = CurvexProfile();
    WritePenWidths(profile, {2, 3, 40, 50});
    const PenWidths w = ReadPenWidths(profile);
    EXPECT_EQ(w.curveScreen, 2u);
    EXPECT_EQ(w.gridPaper, 50u);
    // ReadViewSettings must find the same stored widths as ReadPenWidths.
    EXPECT_EQ(ReadViewSettings(profile).pens.curvePaper, 40u);
    WriteNotJapanZone(profile, true);
    EXPECT_TRUE(ReadNotJapanZone(profile));
    // Checks the stored form itself. If the writer and the reader both moved to another key, the
    // line above would still pass, but settings already saved would no longer be found.
    EXPECT_EQ(profile.getInt(L"OverseaSettings", L"NotJpnTZone", 0), 1);
}

TEST(CurvexRecordConditions, DatesNamesAndSelection) {
    RecordConditions d;
    const std::time_t start = Local(2024, 1, 10, 8, 30, 0);
    d.SetChannel(1, "temp", start, true);
    d.SetChannel(3, "hum", start + 60, true);
    d.SetChannel(9, "ignored", 0, true);
    EXPECT_EQ(d.RowStart(1), "2024/01/10  8:30'00");
    EXPECT_EQ(d.RowName(2), "");
    EXPECT_FALSE(d.Select(2));  // not in use
    ASSERT_TRUE(d.Select(1));
    EXPECT_EQ(d.nameField, "temp");
    EXPECT_EQ(d.dateFields.hour, 8);

    // 2023/02/29 is refused and the selection stays; 2024/02/29 is taken on the next choice.
    d.dateFields = {2023, 2, 29, 0, 0, 0};
    // Select first takes over the typed fields of the channel being left, so a bad date on channel
    // 1 blocks the move to channel 3. Accept makes the same check on the selected channel.
    EXPECT_FALSE(d.Select(3));
    EXPECT_EQ(d.Selected(), 1);
    EXPECT_FALSE(d.Accept());
    d.dateFields = {2024, 2, 29, 12, 0, 0};
    // A name of 33 bytes whose 32nd and 33rd bytes are one character keeps 31 bytes.
    d.nameField = std::string(31, 'a') + Sjis("温");
    // One call stores channel 1's fields and then loads channel 3's, so the edited values, the row
    // text and the name field all change here.
    ASSERT_TRUE(d.Select(3));
    EXPECT_EQ(d.EditedStart(1), Local(2024, 2, 29, 12));
    EXPECT_EQ(d.EditedName(1), std::string(31, 'a'));
    EXPECT_EQ(d.RowStart(1), "2024/02/29 12:00'00");
    EXPECT_EQ(d.nameField, "hum");

    // "元に戻す" brings back the given values, the selected channel's fields included.
    d.nameField = "changed";
    // Reset also undoes channel 1's edits, which were stored when the selection moved on, and
    // leaves channel 3 selected.
    d.Reset();
    EXPECT_EQ(d.EditedStart(1), start);
    EXPECT_EQ(d.nameField, "hum");
    EXPECT_TRUE(d.Accept());
    // Channel numbers 0 and 9 may be asked for and give an empty name and a zero time.
    EXPECT_EQ(d.EditedName(0), "");
    EXPECT_EQ(d.EditedStart(9), 0);
}

TEST(CurvexRecordConditions, SummerTimeIsTheDatesOwn) {
    // A zone with summer time: noon typed on a summer day stays noon.
    nq::testing::ScopedEnv tz("TZ", std::string("CET-1CEST,M3.5.0,M10.5.0/3"));
    // localtime_r is not required to notice a changed TZ by itself, so the new zone is put into
    // effect here, before any date is converted.
    tzset();
    RecordConditions d;
    d.SetChannel(1, "a", 0, true);
    ASSERT_TRUE(d.Select(1));
    d.dateFields = {2024, 7, 1, 12, 0, 0};
    ASSERT_TRUE(d.Accept());
    // Noon is two hours ahead of UTC in summer. The channel's old start, time 0, falls in winter;
    // carrying its summer time flag over would read noon as standard time and give 11:00 UTC, an
    // hour too late.
    EXPECT_EQ(d.EditedStart(1), 1719828000);  // 2024-07-01 10:00 UTC
    EXPECT_EQ(d.RowStart(1), "2024/07/01 12:00'00");
    unsetenv("TZ");
}

TEST(CurvexCalcRange, FieldsChecksAndLimits) {
    const std::time_t first = Local(2024, 5, 1), last = Local(2024, 5, 2);
    // The third and fourth arguments prefill the fields and are passed here with the later time
    // first. Fields 0 to 5 are the start's year to second, and 6 to 11 are the same for the end.
    CalcRangeLogic d(first, last, last - 60, first + 60, first, last);
    EXPECT_EQ(d.CurrentStartText(), "2024年  5月  1日  0時 00分 00秒 ～");
    EXPECT_EQ(d.CurrentEndText(), "2024年  5月  2日  0時 00分 00秒 まで");
    EXPECT_EQ(d.fields[0], "2024");
    EXPECT_EQ(d.fields[4], " 1");  // the earlier time goes first
    // The end is one minute before midnight, 23:59, so its minute field holds 59.
    EXPECT_EQ(d.fields[10], "59");
    // Accept returns -1 when the range is taken, the index of the field at fault, or 12 when the
    // fields are valid one by one but the range is not.
    EXPECT_EQ(d.Accept(), -1);
    EXPECT_EQ(d.ResultFrom(), first + 60);
    EXPECT_EQ(d.ResultTo(), last - 60);

    // Refills all the fields with the graph's own range. The cases below start from it so that
    // each one has a single fault.
    d.FillWholeGraph();
    EXPECT_EQ(d.Accept(), -1);
    EXPECT_EQ(d.ResultTo(), last);
    d.fields[11] = "1";  // one second after the graph's last time
    EXPECT_EQ(d.Accept(), 12);
    d.FillWholeGraph();
    d.fields[2] = "31";  // no May 31st problem, but April 31st is
    d.fields[1] = "4";
    // Month 4 and day 31 each look possible alone; the blame goes to the day, field 2.
    EXPECT_EQ(d.Accept(), 2);
    d.FillWholeGraph();
    d.fields[9] = "24";  // the end's hour
    EXPECT_EQ(d.Accept(), 9);
    d.FillWholeGraph();
    d.fields[0] = "2024";
    d.fields[6] = "2024";
    d.fields[8] = "1";
    d.fields[2] = "2";  // start after end
    // The start is now 2 May 0:00 and the end 1 May 0:00. Both lie within the graph, so only their
    // order can cause the 12.
    EXPECT_EQ(d.Accept(), 12);
}

// Eight slots in use that differ in every value set here, so a test can tell what moved with a
// channel and what stayed with its position. Channel 8, for example, has colour 0x800, calibration
// 7, eight samples and start 7000.
ChannelSlots SortSlots() {
    ChannelSlots slots;
    for (int i = 0; i < 8; ++i) {
        slots[i].inUse = 1;
        slots[i].name = "ch" + std::to_string(i + 1);
        slots[i].colour = 0x100 * (i + 1);
        slots[i].calibKind = static_cast<std::uint8_t>(i);
        slots[i].samples =
            SampleList(static_cast<std::size_t>(i + 1), static_cast<std::uint16_t>(i));
        slots[i].startTime = 1000 * i;
    }
    return slots;
}

TEST(CurvexChannelSort, DragOneOntoEightKeepsEachPositionsColourAndMovesTheCalibration) {
    ChannelSlots slots = SortSlots();
    ChannelSortLogic sort(slots);
    // The number column of position 1 and of position 8 at base units 8 x 18.
    EXPECT_EQ(SortHitTest(43, 27, 8, 18), 1);
    // Rows are 24 pixels apart at these base units, so the eighth lies seven rows down, at y = 26
    // + 168 + 5 = 199. A point beside the column gives 0, which is no position.
    EXPECT_EQ(SortHitTest(43, 26 + 7 * 24 + 5, 8, 18), 8);
    EXPECT_EQ(SortHitTest(10, 27, 8, 18), 0);
    sort.Swap(SortHitTest(43, 27, 8, 18), SortHitTest(43, 26 + 7 * 24 + 5, 8, 18));
    EXPECT_TRUE(sort.Changed());
    // Swap rearranges the pending order that NameAt shows; Apply then carries that order out on
    // the slots it is given.
    EXPECT_EQ(sort.NameAt(1), "ch8");
    sort.Apply(slots);
    EXPECT_EQ(slots[7].name, "ch1");
    EXPECT_EQ(slots[7].samples.size(), 1u);
    EXPECT_EQ(slots[7].startTime, 0);
    EXPECT_EQ(slots[0].name, "ch8");
    EXPECT_EQ(slots[0].samples.size(), 8u);
    // Colour belongs to the position: slot 0 now holds channel 8's name and samples but keeps
    // 0x100 instead of taking 0x800.
    EXPECT_EQ(slots[0].colour, 0x100u);
    EXPECT_EQ(slots[7].colour, 0x800u);
    EXPECT_EQ(slots[0].calibKind, 7);  // channel 8's calibration came with it
    EXPECT_EQ(slots[7].calibKind, 0);
    EXPECT_EQ(slots[3].name, "ch4");
}

TEST(CurvexChannelSort, FromEqualToChangesNothingAndUndoResets) {
    ChannelSlots slots = SortSlots();
    slots[2].inUse = 0;
    ChannelSortLogic sort(slots);
    EXPECT_EQ(sort.NameAt(3), "");  // a slot not in use shows no name
    sort.Swap(4, 4);
    EXPECT_FALSE(sort.Changed());
    sort.Swap(2, 5);
    // Moved off its starting value so that the check below shows Reset putting it back to 1.
    sort.from = 3;
    sort.Reset();
    EXPECT_EQ(sort.OrderAt(2), 2);
    EXPECT_EQ(sort.from, 1);
    const ChannelSlots before = slots;
    // With the order back to its start, Apply must leave every slot equal to what it was, the
    // unused one included.
    sort.Apply(slots);
    EXPECT_EQ(slots, before);
}

TEST(CurvexChannelDelete, TickedSlotsInUseOnly) {
    ChannelSlots slots = SortSlots();
    slots[1].inUse = 0;
    // Indexed from 0, so ticked[4] stands for channel 5.
    std::array<bool, 8> ticked{};
    EXPECT_FALSE(DeleteChannels(slots, ticked));
    ticked[1] = true;
    // The result tells whether anything was deleted; a tick on an unused slot alone does not
    // count.
    EXPECT_FALSE(DeleteChannels(slots, ticked));  // not in use
    ticked[4] = true;
    EXPECT_TRUE(DeleteChannels(slots, ticked));
    EXPECT_EQ(slots[4].inUse, 0);
    EXPECT_TRUE(slots[4].samples.empty());
    // With a blank, unlike the "ch5" set by SortSlots: a deleted slot gets a default name but
    // keeps its position's colour.
    EXPECT_EQ(slots[4].name, "ch 5");
    EXPECT_EQ(slots[4].colour, 0x500u);
    EXPECT_EQ(slots[1].name, "ch2");
}

TEST(CurvexOpenPreview, LinesPerChannel) {
    const std::time_t start = Local(2024, 3, 5, 6, 7, 8);
    // A 25-byte name whose 24th and 25th bytes are one character is cut to 23.
    const std::string longName = std::string(23, 'n') + Sjis("温");
    const std::vector<PreviewChannel> channels = {
        {1, "temp", 60, 10, start}, {2, longName, 59, 2000, start}, {3, "x", 119, 1, start}};
    const std::string text = PreviewText(channels, PreviewStyle::Common);
    const std::string name = Sjis("名前"), interval = Sjis("記録間隔"), count = Sjis("データ数"),
                      begun = Sjis("開始");
    // Intervals of 60 s or more are shown in whole minutes with the rest dropped, so both 60 and
    // 119 give 1min while 59 stays in seconds. The interval is padded to three places and the
    // count to four.
    const std::string expected =
        "CH.1 " + name + ":temp  " + interval + ":  1min , " + count + ":  10 \r\n" +
        "        2024/03/05  6:07'08 " + begun + " \r\n" + "CH.2 " + name + ":" +
        std::string(23, 'n') + "  " + interval + ": 59sec , " + count + ":2000 \r\n" +
        "        2024/03/05  6:07'08 " + begun + " \r\n" + "CH.3 " + name + ":x  " + interval +
        ":  1min , " + count + ":   1 \r\n" + "        2024/03/05  6:07'08 " + begun + " \r\n";
    EXPECT_EQ(text, expected);
    // This style differs in the "Ch." prefix, a shorter indent and a date with the month first and
    // a zero-padded hour.
    const std::string lkz = PreviewText({channels[0]}, PreviewStyle::Lkz);
    EXPECT_EQ(lkz, "Ch.1 " + name + ":temp  " + interval + ":  1min , " + count + ":  10 \r\n" +
                       "     03/05/2024 06:07'08 " + begun + " \r\n");
}

TEST(CurvexOpenPreview, PerFormatFromTheFiles) {
    nq::testing::ScopedTempDir dir("preview");
    CXmlLogFile xml;
    testing::LkxChannel c;
    c.name = "temp";
    c.interval = 600;
    c.samples.assign(5, 1200);
    // The upper-case extension must be recognised too.
    const std::string thp = dir.file("a.THP");
    ASSERT_TRUE(testing::writeLkx(thp, {c}));
    std::string text = PreviewFile(thp, xml);
    // rfind with position 0 can match only at the very start, which makes this a test for the
    // prefix.
    EXPECT_EQ(text.rfind("CH.1 ", 0), 0u) << text;
    EXPECT_NE(text.find(":temp  "), std::string::npos);
    EXPECT_NE(text.find(" 10min , "), std::string::npos);

    testing::Lk3Channel l;
    // The preview numbers the channel by its record, so the only channel in this file appears as
    // CH.2.
    l.record = 2;
    l.name = "lk3name";
    l.samples.assign(3, 100);
    const std::string lk3 = dir.file("b.lk3");
    ASSERT_TRUE(testing::writeLk3(lk3, {l}, 0));
    text = PreviewFile(lk3, xml);
    EXPECT_EQ(text.rfind("CH.2 ", 0), 0u) << text;

    testing::LkzRecord r;
    r.name = "zname";
    r.samples.assign(4, 1000);
    const std::string lkz = dir.file("c.lkz");
    ASSERT_TRUE(testing::writeLkz(lkz, {r}, false));
    text = PreviewFile(lkz, xml);
    EXPECT_EQ(text.rfind("Ch.1 ", 0), 0u) << text;
    EXPECT_NE(text.find(":   4 "), std::string::npos);

    // kv3: each channel's own count, its start counted back from the last record.
    testing::Kv3Spec k;
    // The start is the last record minus one interval fewer than there are samples: five give
    // 12:00:00 - 4 x 30 s = 11:58:00, three give 11:59:00.
    k.last = static_cast<std::uint32_t>(Local(2024, 3, 5, 12, 0, 0));
    k.interval = 30;
    k.name1 = "one";
    k.name2 = "two";
    k.ch1.assign(5, 1000);
    k.ch2.assign(3, 1000);
    const std::string kv3 = dir.file("f.kv3");
    testing::writeFile(kv3, testing::kv3Bytes(k));
    text = PreviewFile(kv3, xml);
    EXPECT_NE(text.find(":one  "), std::string::npos) << text;
    EXPECT_NE(text.find(" 30sec , "), std::string::npos);
    EXPECT_NE(text.find("2024/03/05 11:58'00"), std::string::npos);  // 5 samples
    EXPECT_NE(text.find("CH.2 "), std::string::npos);
    EXPECT_NE(text.find("2024/03/05 11:59'00"), std::string::npos);  // 3 samples

    // Unreadable, foreign or missing files have no description.
    const std::string bad = dir.file("d.lkx");
    {
        // The extension is a known one, so the refusal has to come from the content.
        std::FILE* f = std::fopen(bad.c_str(), "wb");
        std::fputs("not a file", f);
        std::fclose(f);
    }
    EXPECT_EQ(PreviewFile(bad, xml), "");
    EXPECT_EQ(PreviewFile(dir.file("none.kv3"), xml), "");
    EXPECT_EQ(PreviewFile(dir.file("e.txt"), xml), "");
    // A name too short to hold a dot and a three-letter extension must be handled as well.
    EXPECT_EQ(PreviewFile("ab", xml), "");
}

TEST(CurvexPrintLayout, A4PortraitAndLandscape) {
    // A4 at 600 dpi: 4960 x 7016 pixels, 210 x 297 mm.
    struct Case {
        bool landscape;
        PageMargins margins;
        PrintFontHeights fonts;
    } cases[] = {
        {false, {590, 354, 590, 236}, {57, 77, 66}},
        {true, {393, 236, 393, 157}, {63, 84, 70}},
    };
    for (const Case& c : cases) {
        PaperMetrics paper{4960, 7016, 210, 297, c.landscape};
        // Pixels and millimetres are swapped together, which keeps the resolution the same.
        if (c.landscape) paper = {7016, 4960, 297, 210, true};
        const PageMargins m = ComputeMargins(paper);
        EXPECT_EQ(m.left, c.margins.left);
        EXPECT_EQ(m.right, c.margins.right);
        EXPECT_EQ(m.top, c.margins.top);
        EXPECT_EQ(m.bottom, c.margins.bottom);
        const PrintFontHeights f = ComputeFontHeights(paper, m);
        EXPECT_EQ(f.title, c.fonts.title);
        EXPECT_EQ(f.text, c.fonts.text);
        EXPECT_EQ(f.letter, c.fonts.letter);

        PageInput in;
        in.paper = paper;
        in.textHeight = 80;
        in.textCharWidth = 40;
        in.printTextHeight = 50;
        in.printTime = Local(2024, 6, 1, 9, 0, 0);
        in.screenGraphWidth = 800;
        in.screenGraphHeight = 400;
        in.cursorA = Local(2024, 5, 1);
        in.cursorB = Local(2024, 5, 2, 1, 0, 0);
        PageInput::Row row;
        row.cells[0] = "1";
        row.cells[10] = "%RH";
        row.name = "hum";
        row.colour = 0xFF;
        in.rows = {row, row};
        const PageLayout p = LayoutPage(in);
        // A line takes 80 + 8 = 88 pixels; two channel rows and six more lines plus 100 make 804.
        // The 2 has to follow the number of entries in in.rows.
        const int infoHeight = (80 + 8) * (2 + 6) + 100;
        EXPECT_EQ(p.graphArea.left, m.left);
        EXPECT_EQ(p.graphArea.top, m.top);
        EXPECT_EQ(p.graphArea.right, paper.hres - m.right);
        EXPECT_EQ(p.graphArea.bottom, paper.vres - m.bottom - infoHeight);
        // The gap of 210 pixels comes out of the reserved 804, which leaves the info area 594
        // high.
        EXPECT_EQ(p.infoArea.top, p.graphArea.bottom + 2 * 80 + 50);
        EXPECT_EQ(p.infoArea.bottom, paper.vres - m.bottom);
        // A wide graph fills the width of the area.
        EXPECT_EQ(p.printLayout, 1);
        EXPECT_EQ(p.graph.left, p.graphArea.left);
        // One pixel beyond the area is tolerated.
        EXPECT_LE(p.graph.right, p.graphArea.right + 1);

        // Header, the table's first heading and row, and the footer's first lines.
        EXPECT_EQ(p.texts[0].text, Sjis("カーヴェクス"));
        EXPECT_EQ(p.texts[0].x, m.left + 5);
        EXPECT_EQ(p.texts[0].y, m.top - 85);
        EXPECT_EQ(p.texts[1].text, "2024/06/01  9:00'00");
        // Set against the right margin: the date has 19 characters of 40 pixels, with 5 pixels to
        // spare.
        EXPECT_EQ(p.texts[1].x, paper.hres - m.right - 19 * 40 - 5);
        const int infoLeft = p.infoArea.left, infoTop = p.infoArea.top;
        EXPECT_EQ(p.texts[2].text, "ch");
        EXPECT_EQ(p.texts[2].x, infoLeft + 5 + 40);
        EXPECT_EQ(p.texts[2].y, infoTop + 5);
        EXPECT_EQ(p.texts[3].text, "Name");
        EXPECT_EQ(p.texts[3].x, infoLeft + 5 + 40 + (c.landscape ? 12 : 7) * 40);
        EXPECT_EQ(p.texts[12].text, "Unit");
        const int w5 = c.landscape ? 5 : 0;
        // Unit follows ten columns, and landscape widens each by five characters: 97 characters in
        // portrait and 147 in landscape come before it.
        EXPECT_EQ(p.texts[12].x, infoLeft + 45 + (2 + 5 + 33 + 8 + 8 + 7 * 5 + 6 + 10 * w5) * 40);
        EXPECT_EQ(p.texts[13].text, "1");  // first row's number
        EXPECT_EQ(p.texts[13].x, infoLeft + 5 + 60);
        EXPECT_EQ(p.texts[13].y, infoTop + 5 + 10 + 88);
        ASSERT_EQ(p.lines.size(), 2u);
        // Each row gets a line in its channel's colour, four characters (160 pixels) long,
        // starting one character right of the row number's position.
        EXPECT_EQ(p.lines[0].x1, infoLeft + 65 + 40);
        EXPECT_EQ(p.lines[0].x2 - p.lines[0].x1, 160);
        EXPECT_EQ(p.lines[0].colour, 0xFFu);
        EXPECT_EQ(p.texts[14].text, "hum");
        EXPECT_EQ(p.texts[14].x, infoLeft + 65 + (1 + 5 + w5) * 40 + 20);
        // Texts 2 to 12 are the headings and 13 to 23 the first row. Cells left empty still take
        // their place in the list, so the unit, cell 10, is at 13 + 10.
        const PageText& unit = p.texts[23];
        EXPECT_EQ(unit.text, "%RH");
        // The footer is counted from the end because its place in the list depends on the number
        // of rows.
        const std::size_t n = p.texts.size();
        EXPECT_EQ(p.texts[n - 5].text, "Cur.A Date : 2024/05/01  0:00'00");
        EXPECT_EQ(p.texts[n - 5].x, infoLeft + 4 * 40 + 5);
        // The cast drops the half pixel: 3.5 x 85 = 297.5 becomes 297.
        EXPECT_EQ(p.texts[n - 5].y, p.infoArea.bottom - static_cast<int>(3.5 * 85));
        // From 1 May 0:00 to 2 May 1:00 is 25 hours, written as one day and one hour.
        EXPECT_EQ(p.texts[n - 3].text, "diff. A-B  : 1day 01:00'00");
        EXPECT_EQ(p.texts[n - 2].x, infoLeft + (c.landscape ? 100 : 50) * 40 + 5);
        EXPECT_EQ(p.texts[n - 2].y, p.infoArea.bottom - static_cast<int>(2.5 * 85));
        EXPECT_EQ(p.texts[n - 1].text.rfind("Calc.Range ", 0), 0u);
    }
    PageInput later;
    later.paper = {4960, 7016, 210, 297, false};
    later.page = 3;
    // The number in the title is one less than the page. This input has no rows, so the layout
    // must cope with an empty table too.
    EXPECT_EQ(LayoutPage(later).texts[0].text, Sjis("カーヴェクス  Page:2"));
}

}  // namespace
}  // namespace curvex
