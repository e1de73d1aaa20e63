// The row builders on headers made from the data-set header's layout: each family's channel
// kinds, limits, counts and files, the times and their texts, the save path by default and by
// the file-name history, and the split forms' suffixes. The builders on the simulated
// collector's own data sets are in the end-to-end tests.
#include <gtest/gtest.h>

#include <cstring>

#include "list/RowBuilder.h"
#include "nq/testing.h"
#include "tests/TestBlock.h"

namespace {

using Header = Block<64>;

// Worked through: 1598400000 is midnight UTC on 26 August 2020, and the remaining 59956 seconds
// are 16:39:16; nine hours on gives the Tokyo time. The expected texts and file names hold only in
// that zone.
constexpr std::uint32_t kCollected = 1598459956;  // 2020-08-27 01:39:16 in Tokyo

// Limits stand lower before upper here: 1150 and 1300 at offsets 40 and 42 for the first channel,
// 1200 and 1700 at 44 and 46 for the second. The start time is one day before collection and the
// last sample half an hour before it, so the three time texts differ. The blanks around the unit
// name show which builders trim it.
Header BaseHeader(std::uint16_t model) {
    Header h;
    h.U16(0, model)
        .U16(2, 600)
        .Text(4, "Lab")
        .Text(13, " Office ")
        .U32(24, kCollected - 86400)
        .U32(28, kCollected - 1800)
        .U8(35, 0x80)
        .U8(36, 2)
        .U16(40, 1150)
        .U16(42, 1300)
        .U16(44, 1200)
        .U16(46, 1700)
        .U32(56, kCollected)
        .U16(60, 2880);
    return h;
}

class RowBuilderTest : public ::testing::Test {
  protected:
    nq::testing::ScopedEnv tz_{"TZ", "Asia/Tokyo"};
    // Stays empty, so the fixture's builders fall back to the default save path. It is declared
    // before them because members are constructed in declaration order and both constructors take
    // it.
    FileNameHistory history_;
    RowBuilder japanese_{true, history_, L"/docs/Norvaq Corp/KVX-844DC for Windows/data"};
    RowBuilder english_{false, history_, L"/data"};

    // By now the member above has set TZ; tzset makes the C library take it up, so the local times
    // do not depend on the machine's own zone.
    void SetUp() override { tzset(); }
    void TearDown() override { tzset(); }
};

TEST_F(RowBuilderTest, ATemperatureDataSetWithTheFieldsOfEveryBuilder) {
    Header h = BaseHeader(161);
    h.U8(37, 0x01);  // Fahrenheit
    Block<256> channels;
    // Offset 29 of the channel block supplies limitsFlag for this family.
    channels.U8(29, 1);
    DataSetRow row;
    japanese_.BuildRowTemperature(row, h.b, channels.b, 130);
    EXPECT_EQ(row.model, 161);
    EXPECT_EQ(row.groupName, L"Lab");
    EXPECT_EQ(row.unitName, L"Office");  // white space removed
    EXPECT_EQ(row.interval, 600);
    EXPECT_EQ(row.recordMode, 0x80);
    EXPECT_EQ(row.startMethod, 2);
    // The header's 2880 at offset 60 counts bytes, two to a sample of this single channel: 2880 /
    // 2 = 1440.
    EXPECT_EQ(row.sampleCount, 1440);
    // The Fahrenheit bit turns type 13 into 14, and unused channels hold 0xFF. The extra
    // parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(row.channelTypes, (std::array<std::uint8_t, 4>{14, 0xFF, 0xFF, 0xFF}));
    // The record holds the upper limit first, the reverse of the header's order.
    EXPECT_EQ(row.limits[0], (DataSetRow::Limit{1300, 1150}));
    EXPECT_EQ(row.limits[1], (DataSetRow::Limit{}));
    EXPECT_EQ(row.limitsFlag, 1);
    EXPECT_EQ(row.collectionTime, kCollected);
    EXPECT_EQ(row.collectionText, L"2020/08/27 01:39'16");
    EXPECT_EQ(row.startText, L"2020/08/26 01:39'16");
    EXPECT_EQ(row.lastText, L"2020/08/27 01:09'16");
    EXPECT_EQ(row.variant, 130);
    EXPECT_EQ(row.channelCount, 1);
    EXPECT_EQ(row.graphKind, 0);
    EXPECT_EQ(row.downloadStatus, 0);
    // Not in the history: the data folder, the B model name, the unit and the file date.
    EXPECT_EQ(
        row.savePath,
        L"/docs/Norvaq Corp/KVX-844DC for Windows/data/KVX848B-TC_Office_2020-08-27-013916.lkx");

    // Same header, but variant 0 in place of 130 gives the plain model name, and the English
    // builder puts its own date form into the file name too.
    DataSetRow other;
    english_.BuildRowTemperature(other, h.b, channels.b, 0);
    EXPECT_EQ(other.collectionText, L"Aug-27-2020 01:39'16");
    EXPECT_EQ(other.savePath, L"/data/KVX-848-TC_Office_Aug-27-2020-013916.lkx");
}

TEST_F(RowBuilderTest, TemperatureFamilies) {
    struct Case {
        std::uint16_t model;
        std::array<std::uint8_t, 4> types;
        DataSetRow::Limit ch2;
        int channels;
        const wchar_t* group;
        const wchar_t* unit;
        std::uint8_t limitsFlag;
    };
    // Each round gets the same header and channel bytes, so the differences come from the model
    // alone. Only 175 takes the 208 at header offset 32 as a second channel, with the limits 1700
    // and 1200; 162 ignores it and leaves the second limit empty.
    const Case cases[] = {
        {162, {13, 0xFF, 0xFF, 0xFF}, {}, 1, L"Lab", L"Office", 9},
        {175, {13, 208, 0xFF, 0xFF}, {1700, 1200}, 2, L"Lab", L"Office", 9},
        // The LK-88i family: no group, the unit's 8-byte name, its own limits flag.
        {21761, {13, 0xFF, 0xFF, 0xFF}, {}, 1, L"-----", L"LK-88", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        Header h = BaseHeader(c.model);
        h.U8(32, 208).Text(48, "LK-88   ");
        Block<256> channels;
        // The 9 at offset 29 is the flag of 162 and 175. 21761 must not pick it up: its expected
        // flag is 1, the value at offset 49.
        channels.U8(29, 9).U16(49, 1).U16(51, 100).U16(53, 200);
        DataSetRow row;
        japanese_.BuildRowTemperature(row, h.b, channels.b, 0);
        EXPECT_EQ(row.channelTypes, c.types);
        EXPECT_EQ(row.limits[1], c.ch2);
        EXPECT_EQ(row.channelCount, c.channels);
        EXPECT_EQ(row.groupName, c.group);
        EXPECT_EQ(row.unitName, c.unit);
        EXPECT_EQ(row.limitsFlag, c.limitsFlag);
    }
}

TEST_F(RowBuilderTest, ASoundLevelDataSetIsTheRecordOfItsOwnModel) {
    Header h = BaseHeader(163);
    // 0xEEEE marks a limit that is not set; this builder turns it into 0xF00F for both the upper
    // and the lower limit.
    h.U8(33, 219).U16(40, 0xEEEE).U16(42, 0xEEEE);
    Block<256> channels;
    channels.U8(29, 1).U8(41, 0x10);
    DataSetRow row;
    japanese_.BuildRowAnalog163(row, h.b, channels.b, 0);
    // The header says 163, but channel type 219 makes the record a 166. That change also decides
    // the flag below: the channel block has 1 at offset 29, yet limitsFlag stays 0.
    EXPECT_EQ(row.model, 166);
    EXPECT_EQ(row.channelTypes[0], 219);
    EXPECT_EQ(row.limits[0], (DataSetRow::Limit{0xF00F, 0xF00F}));
    EXPECT_EQ(row.limitsFlag, 0);  // only 163 and 164 read it
    EXPECT_EQ(row.channelCount, 1);
    EXPECT_EQ(row.graphKind, 2);
    EXPECT_EQ(row.savePath.substr(row.savePath.rfind(L'/') + 1),
              L"KVX848B-Lx_Office_2020-08-27-013916.xmx");

    // A current channel: its flags and the unit of its scale expression.
    Header mA = BaseHeader(163);
    mA.U8(33, 129);
    // The expression is a list of lines, and the unit is the fourth. The channel block is
    // otherwise the one used above, so limitsFlag 1 now comes from the same byte that the 166
    // record left unread.
    channels.Text(128, "0.25\n-4\n2\nkPa\n");
    DataSetRow current;
    japanese_.BuildRowAnalog163(current, mA.b, channels.b, 0);
    EXPECT_EQ(current.model, 163);
    EXPECT_EQ(current.limitsFlag, 1);
    EXPECT_EQ(current.averageFlag, 1);
    EXPECT_EQ(current.channelUnits[0], L"kPa");
}

TEST_F(RowBuilderTest, PulseDataSets) {
    Header h = BaseHeader(165);
    h.U8(33, 77);
    Block<256> channels;
    // Four empty lines are an expression with nothing in it, so the fourth line, the unit, is an
    // empty text. The pulse count is the 32-bit value at offset 25.
    channels.U8(24, 1).U32(25, 123456).U8(29, 1).Text(128, "\n\n\n\n");
    DataSetRow row;
    japanese_.BuildRowAnalog165(row, h.b, channels.b, 0);
    EXPECT_EQ(row.alarmTargets, 1);
    EXPECT_EQ(row.pulseCount, 123456u);
    EXPECT_EQ(row.risingEdge, 0);         // type 77
    EXPECT_EQ(row.channelUnits[0], L"");  // no expression, no unit
    EXPECT_EQ(row.graphKind, 2);

    // The 21765 differs in three places: its unit name comes from header offset 48, its pulse
    // count from offset 14 of the channel block, and its group name is empty, not the dashes that
    // the temperature builder writes for 21761.
    Header lk = BaseHeader(21765);
    lk.U8(33, 78).Text(48, "P-1");
    Block<256> lkChannels;
    lkChannels.U32(14, 77);
    DataSetRow lkRow;
    japanese_.BuildRowAnalog165(lkRow, lk.b, lkChannels.b, 0);
    EXPECT_EQ(lkRow.groupName, L"");
    EXPECT_EQ(lkRow.unitName, L"P-1");
    EXPECT_EQ(lkRow.pulseCount, 77u);
    EXPECT_EQ(lkRow.risingEdge, 1);
}

TEST_F(RowBuilderTest, SingleChannelLoggers) {
    struct Case {
        std::uint16_t model;
        int channels;
    };
    for (const Case c : {Case{85, 2}, Case{92, 1}, Case{94, 2}, Case{1077, 2}, Case{1060, 1}}) {
        SCOPED_TRACE(c.model);
        Header h = BaseHeader(c.model);
        // Fahrenheit is the value 2 at offset 37 for these loggers, while the temperature builder
        // reads 1 there; both turn 13 into 14.
        h.U8(32, 208).U8(37, 2);
        DataSetRow row;
        japanese_.BuildRowSingle(row, h.b, 0);
        // Type 208 is stored even for the one-channel models 92 and 1060, so readers must go by
        // channelCount. Unused entries are 0 here, not 0xFF.
        EXPECT_EQ(row.channelTypes, (std::array<std::uint8_t, 4>{14, 208, 0, 0}));
        EXPECT_EQ(row.channelCount, c.channels);
        EXPECT_EQ(row.limits[1],
                  c.channels == 2 ? (DataSetRow::Limit{1700, 1200}) : DataSetRow::Limit{});
        EXPECT_TRUE(row.savePath.ends_with(L".lkx"));
    }
}

TEST_F(RowBuilderTest, TheTwoHalvesOfAKvx832DataSet) {
    Header h = BaseHeader(1127);
    h.U8(34, 2);
    // One half of the pair: types at offsets 42 and 43, names at 67 and 83, integrated limits and
    // totals from 113 on. The plain limits still come from the shared header.
    Block<128> light;
    light.U8(42, 'I')
        .U8(43, 'U')
        .Text(67, "Lux")
        .Text(83, "UV")
        .U16(113, 500)
        .U16(115, 600)
        .U16(117, 50)
        .U16(119, 60);
    DataSetRow row;
    japanese_.BuildRowKVX832Pair(row, h.b, light.b);
    // The light half fills the first two channels and the climate half the last two, so the two
    // records of one data set never claim the same place.
    EXPECT_EQ(row.channelTypes, (std::array<std::uint8_t, 4>{'I', 'U', 0, 0}));
    EXPECT_EQ(row.channelNames[0], L"Lux");
    EXPECT_EQ(row.unitName, L" Office ");  // this family keeps its names as they are
    EXPECT_EQ(row.limits[0], (DataSetRow::Limit{1300, 1150}));
    EXPECT_EQ(row.integratedLuxUpper, 500);
    EXPECT_EQ(row.integratedUv, 60);
    EXPECT_EQ(row.channelCount, 2);
    EXPECT_TRUE(row.savePath.ends_with(L"_2020-08-27-013916_IU.iur")) << row.savePath;

    Block<128> climate;
    // In this block the 1 at offset 16 selects Fahrenheit, so type 13 is recorded as 14. The
    // header's two limit pairs move along with the channels to places 2 and 3.
    climate.U8(42, 13).U8(43, 208).U8(16, 1).Text(67, "Temp").Text(83, "Hum");
    DataSetRow th;
    japanese_.BuildRowKVX832Pair(th, h.b, climate.b);
    EXPECT_EQ(th.channelTypes, (std::array<std::uint8_t, 4>{0, 0, 14, 208}));
    EXPECT_EQ(th.channelNames[2], L"Temp");
    EXPECT_EQ(th.channelNames[3], L"Hum");
    EXPECT_EQ(th.limits[2], (DataSetRow::Limit{1300, 1150}));
    EXPECT_EQ(th.limits[3], (DataSetRow::Limit{1700, 1200}));
    EXPECT_TRUE(th.savePath.ends_with(L"_TH.iur"));
}

TEST_F(RowBuilderTest, TheKvx835BlockForms) {
    const Header h = BaseHeader(1152);
    Block<128> co2;
    // Limits come from the block here, lower at 20 and upper at 22, and the header's 1150 and 1300
    // are not used.
    co2.U8(42, 66).Text(67, "CO2").U16(20, 400).U16(22, 1500);
    DataSetRow row;
    japanese_.BuildRowKVX835Block(row, h.b, co2.b);
    EXPECT_EQ(row.channelTypes, (std::array<std::uint8_t, 4>{66, 0, 0, 0}));
    EXPECT_EQ(row.limits[0], (DataSetRow::Limit{1500, 400}));
    EXPECT_EQ(row.channelCount, 1);
    EXPECT_EQ(row.graphKind, 3);
    EXPECT_TRUE(row.savePath.ends_with(L"_2020-08-27-013916_CO2.thc")) << row.savePath;

    Block<128> climate;
    // The second channel's limits sit at 25 and 27, not directly after the first pair. Only its
    // lower limit, 300, is set; the three 0xEEEE values become 11000 where an upper limit is
    // missing and 0xF060 where a lower one is.
    climate.U8(42, 13).U8(43, 208).U16(20, 0xEEEE).U16(22, 0xEEEE).U16(25, 300).U16(27, 0xEEEE);
    DataSetRow th;
    japanese_.BuildRowKVX835Block(th, h.b, climate.b);
    EXPECT_EQ(th.channelTypes, (std::array<std::uint8_t, 4>{0, 13, 208, 0}));
    // A limit that is not set, as the KVX-835's files expect it.
    EXPECT_EQ(th.limits[1], (DataSetRow::Limit{11000, 0xF060}));
    EXPECT_EQ(th.limits[2], (DataSetRow::Limit{11000, 300}));
    EXPECT_EQ(th.channelCount, 2);
    EXPECT_TRUE(th.savePath.ends_with(L"_TH.thc"));
}

TEST_F(RowBuilderTest, ARemoteUnitsNameIsMadeSafeForTheFileName) {
    Header h = BaseHeader(161);
    // Clears the 11 bytes up to the start time at offset 24, so nothing of the base header's name
    // can trail the new one.
    std::memset(&h.b[13], 0, 11);
    h.Text(13, "../../x/y");
    DataSetRow row;
    // Each dot and slash becomes an underscore: "../../x/y" turns into six underscores, x, one
    // underscore and y. With the separator after the model name that makes the run of seven in the
    // path, which therefore stays inside the data folder.
    japanese_.BuildRowTemperature(row, h.b, Block<256>{}.b, 0);
    EXPECT_EQ(row.unitName, L"../../x/y");  // the record keeps the device's text
    EXPECT_EQ(
        row.savePath,
        L"/docs/Norvaq Corp/KVX-844DC for Windows/data/KVX-848-TC_______x_y_2020-08-27-013916.lkx");
}

TEST_F(RowBuilderTest, TheFileNameHistoryPrescribesPathAndOptions) {
    // After the rule come the options: 2 is the text delimiter, and the two values of 1 are the
    // date format and the lkz output.
    const auto record = [](std::uint8_t rule, const std::wstring& path, std::uint16_t model = 161) {
        return HistoryRecord::Make({0, model, L"Office", rule, 2, 1, 1, path});
    };
    struct Case {
        const char* name;
        FileNameHistory history;
        std::wstring path;
    };
    // Rules 1, 2, 4 and 6 keep the old file's folder and order model, unit and date anew; rule 20
    // takes the path as it stands. Rule 0 or an empty path gives no save path at all, not the
    // default one. With several records the folder is still the first one's, /d, while the last
    // one's rule 2 orders the name.
    const Case cases[] = {
        {"rule 1", {record(1, L"/d/old.lkx")}, L"/d/KVX-848-TC_Office_2020-08-27-013916.lkx"},
        {"rule 4", {record(4, L"/d/old.lkx")}, L"/d/Office_2020-08-27-013916_KVX-848-TC.lkx"},
        {"rule 6",
         {record(6, L"C:\\d\\old.lkx")},
         L"C:\\d/2020-08-27-013916_Office_KVX-848-TC.lkx"},
        {"free name", {record(20, L"/d/mine.lkx")}, L"/d/mine.lkx"},
        {"not set", {record(0, L"/d/old.lkx")}, L""},
        {"empty path", {record(1, L"")}, L""},
        {"the last record decides",
         {record(20, L"/d/first.lkx"), record(7, L"/x"), record(2, L"/e/second.lkx")},
         L"/d/KVX-848-TC_2020-08-27-013916_Office.lkx"},
        {"another model's record",
         {record(20, L"/d/mine.lkx", 162)},
         L"/docs/Norvaq Corp/KVX-844DC for Windows/data/KVX-848-TC_Office_2020-08-27-013916.lkx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RowBuilder builder(true, c.history, L"/docs/Norvaq Corp/KVX-844DC for Windows/data");
        DataSetRow row;
        builder.BuildRowTemperature(row, BaseHeader(161).b, Block<256>{}.b, 0);
        EXPECT_EQ(row.savePath, c.path);
    }

    // The options come from the first record of the unit; the date format is the Japanese one
    // on a Japanese system.
    const FileNameHistory history = {record(1, L"/d/a.lkx")};
    DataSetRow row;
    RowBuilder(true, history, L"/data")
        .BuildRowTemperature(row, BaseHeader(161).b, Block<256>{}.b, 0);
    // The record was made with date format 1, yet the Japanese builder reports 0; the other
    // options pass through unchanged.
    EXPECT_EQ(row.namingRule, 1);
    EXPECT_EQ(row.textDelimiter, 2);
    EXPECT_EQ(row.dateFormat, 0);
    EXPECT_EQ(row.lkzOutput, 1);
    DataSetRow english;
    RowBuilder(false, history, L"/data")
        .BuildRowTemperature(english, BaseHeader(161).b, Block<256>{}.b, 0);
    EXPECT_EQ(english.dateFormat, 1);

    // A split form whose history prescribes no path keeps none.
    const FileNameHistory empty = {HistoryRecord::Make({0, 1152, L" Office ", 1, 0, 0, 0, L""})};
    // The record above names the unit with its blanks, because this family keeps them and the
    // history is matched on that text.
    Block<128> co2;
    co2.U8(42, 66);
    DataSetRow split;
    // No "_CO2" suffix may be added to the empty path, or the result would look like a file name.
    RowBuilder(true, empty, L"/data").BuildRowKVX835Block(split, BaseHeader(1152).b, co2.b);
    EXPECT_EQ(split.savePath, L"");
}

}  // namespace
