// The property dialog's item lists per logger family and their value texts: the list chosen,
// the record counts, the limit texts with their not-set values and the alarm target.
#include <gtest/gtest.h>

#include "helpers/ChannelTypes.h"
#include "property/PropertyItems.h"

namespace {

// part goes into channelCount and stays 0 for families where the model alone picks the list.
// Models 1127 and 1152 need it, because there the same model gives different lists for different
// parts. Callers fill unused type slots with 255.
DataSetRow Row(std::uint16_t model, std::array<std::uint8_t, 4> types, int part = 0) {
    DataSetRow row;
    row.model = model;
    row.channelTypes = types;
    row.channelCount = part;
    return row;
}

// Keeps the order in which FillPropertyItems returns the items, so a test can compare positions as
// well as membership.
std::vector<int> Ids(const DataSetRow& row) {
    std::vector<int> ids;
    for (const PropertyItem& item : FillPropertyItems(row)) ids.push_back(item.id);
    return ids;
}

TEST(PropertyItems, TheListOfEachFamily) {
    struct Case {
        DataSetRow row;
        std::optional<PropertyList> list;
        std::size_t rows;
    };
    // The split models show how the list is chosen. 1127 with part 4 gives FourChannels, while
    // part 2 depends on the first type: 73 gives IlluminanceUv and 13 gives Channels3And4. For
    // 1152 the parts 1, 2 and 3 give lists of 13, 16 and 19 rows.
    const Case cases[] = {
        {Row(92, {13, 255, 255, 255}), PropertyList::OneChannel, 13},
        {Row(21775, {13, 255, 255, 255}), PropertyList::OneChannel, 13},
        {Row(94, {13, 208, 255, 255}), PropertyList::TwoChannels, 16},
        {Row(165, {77, 255, 255, 255}), PropertyList::Pulse, 16},
        {Row(166, {219, 255, 255, 255}), PropertyList::Analogue, 14},
        {Row(1111, {73, 85, 13, 208}), PropertyList::FourChannels, 26},
        {Row(1127, {73, 85, 13, 208}, 4), PropertyList::FourChannels, 26},
        {Row(1127, {73, 85, 255, 255}, 2), PropertyList::IlluminanceUv, 20},
        {Row(1127, {13, 208, 255, 255}, 2), PropertyList::Channels3And4, 16},
        {Row(1152, {66, 255, 255, 255}, 1), PropertyList::Co2Channel, 13},
        {Row(1152, {13, 208, 255, 255}, 2), PropertyList::Channels2And3, 16},
        {Row(1152, {66, 13, 208, 255}, 3), PropertyList::ThreeChannels, 19},
        {Row(200, {13, 255, 255, 255}), std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.model);
        EXPECT_EQ(PropertyListFor(c.row), c.list);
        // A model without a list, here 200, must give an empty vector and not a partly filled one.
        EXPECT_EQ(FillPropertyItems(c.row).size(), c.rows);
    }
    // Every list starts with the same six items; the pulse list ends with its own.
    const std::vector<int> pulse = Ids(Row(165, {77, 255, 255, 255}));
    EXPECT_EQ(std::vector<int>(pulse.begin(), pulse.begin() + 6),
              (std::vector<int>{1003, 1004, 1005, 1010, 1026, 1011}));
    // The pulse list has 16 rows, so starting at index 11 leaves exactly the five closing ids.
    // Adding or removing a row before them shifts this offset.
    EXPECT_EQ(std::vector<int>(pulse.begin() + 11, pulse.end()),
              (std::vector<int>{1042, 1039, 1043, 1027, 1028}));
}

TEST(PropertyItems, TitlesAndPlainValues) {
    DataSetRow row = Row(165, {77, 255, 255, 255});
    row.unitName = L"A1";
    // 90 seconds must read as 1 minute: the remainder is dropped, not rounded. Below 60 the text
    // stays in seconds, which the 59 further down checks.
    row.interval = 90;
    // Larger than 2147483647, so formatting the count as a signed 32-bit number would print a
    // negative value here.
    row.pulseCount = 4000000000u;
    row.risingEdge = 1;
    const std::vector<PropertyItem> items = FillPropertyItems(row);
    EXPECT_EQ(items[0].title, L"機種");
    EXPECT_EQ(items[0].value, L"KVX-848-P");
    EXPECT_EQ(items[2].value, L"A1");
    EXPECT_EQ(items[3].value, L"1 分");
    EXPECT_EQ(FormatPropertyValue(row, 1039), L"4000000000");
    EXPECT_EQ(FormatPropertyValue(row, 1042), L"立上がり");
    row.interval = 59;
    EXPECT_EQ(FormatPropertyValue(row, 1010), L"59 秒");
    EXPECT_EQ(FormatPropertyValue(row, 1040), L"瞬時値");
    EXPECT_EQ(FormatPropertyValue(row, 1041), L"");
}

TEST(PropertyItems, RecordCounts) {
    struct Case {
        DataSetRow row;
        std::int32_t samples;
        const wchar_t* want;
    };
    // The count is sampleCount divided by the channels that share it, followed by the capacity.
    // 1152 with part 3 gives 2400 / 3 = 800, and part 2 gives 2400 / 2 = 1200. Models 175 and 1111
    // leave part at 0 and are still divided by 2 and 4, so their divisor can't come from
    // channelCount. 21763 has a capacity of 16000 where the other known models here have 8000.
    const Case cases[] = {
        {Row(1152, {66, 13, 208, 255}, 3), 2400, L"800/8000"},
        {Row(1152, {13, 208, 255, 255}, 2), 2400, L"1200/8000"},
        {Row(1152, {66, 255, 255, 255}, 1), 2400, L"2400/8000"},
        {Row(1127, {73, 85, 13, 209}, 4), 4000, L"1000/8000"},
        {Row(1127, {73, 85, 255, 255}, 2), 4000, L"2000/8000"},
        {Row(175, {13, 208, 255, 255}), 100, L"50/8000"},
        {Row(21763, {130, 255, 255, 255}), 16000, L"16000/16000"},
        {Row(1111, {73, 85, 13, 208}), 400, L"100/8000"},
        {Row(200, {}), 400, L""},
    };
    for (const Case& c : cases) {
        DataSetRow row = c.row;
        row.sampleCount = c.samples;
        EXPECT_EQ(RecordCountText(row), c.want) << row.model;
    }
}

TEST(PropertyItems, LimitTextsWithTheirNotSetValues) {
    // A KVX-846 with humidity on channel 2.
    DataSetRow row = Row(94, {13, 208, 255, 255});
    // Each limits entry holds the upper value first and the lower second. The index is zero-based
    // while the channel argument counts from 1, so limits[0] belongs to channel 1.
    row.limits[0] = {1300, 1150};
    // On this humidity channel 11000 means no upper limit and 0xF060 no lower one. Both must give
    // empty text, not a formatted number.
    row.limits[1] = {11000, 0xF060};
    EXPECT_EQ(FormatUpperLimit(row, 1), ChannelText(13, 1300, true));
    EXPECT_EQ(FormatLowerLimit(row, 1), ChannelText(13, 1150, true));
    EXPECT_EQ(FormatUpperLimit(row, 2), L"");
    EXPECT_EQ(FormatLowerLimit(row, 2), L"");
    // The two sides are judged separately: a real upper limit of 1800 is shown while the lower one
    // is still not set.
    row.limits[1] = {1800, 0xF060};
    EXPECT_EQ(FormatUpperLimit(row, 2), ChannelText(208, 1800, true));
    EXPECT_EQ(FormatLowerLimit(row, 2), L"");
    // Equal values: nothing set, whatever they are.
    row.limits[0] = {1250, 1250};
    EXPECT_EQ(FormatUpperLimit(row, 1), L"");
    EXPECT_EQ(FormatLowerLimit(row, 1), L"");
    // A channel the family does not have, and a channel of another type.
    EXPECT_EQ(FormatUpperLimit(row, 3), L"");
    // The same 1300 and 1150 that were shown for type 13 give nothing once channel 1 has type 73,
    // so the type is checked as well as the values.
    row.channelTypes[0] = 73;
    row.limits[0] = {1300, 1150};
    EXPECT_EQ(FormatUpperLimit(row, 1), L"");
}

TEST(PropertyItems, LimitsThatNeedTheAlarmFlag) {
    DataSetRow tc = Row(161, {13, 255, 255, 255});
    // The upper limit is valid from the start, yet its text stays empty until limitsFlag is 1. The
    // flag does not override the not-set value: 0xEEEE still gives an empty lower limit.
    tc.limits[0] = {1300, 0xEEEE};
    EXPECT_EQ(FormatUpperLimit(tc, 1), L"");
    tc.limitsFlag = 1;
    EXPECT_EQ(FormatUpperLimit(tc, 1), ChannelText(13, 1300, true));
    EXPECT_EQ(FormatLowerLimit(tc, 1), L"");

    // A decibel channel: the number without unit, then " dB".
    DataSetRow db = Row(166, {219, 255, 255, 255});
    db.limitsFlag = 1;
    // The not-set value differs by family: 0xF00F here, 0xEEEE for model 161 above.
    db.limits[0] = {850, 0xF00F};
    EXPECT_EQ(FormatUpperLimit(db, 1), ChannelText(146, 850, false) + L" dB");
    EXPECT_EQ(FormatLowerLimit(db, 1), L"");

    // 175's channel 2 has no not-set value.
    DataSetRow hp = Row(175, {13, 65, 255, 255});
    hp.limitsFlag = 1;
    // The numbers that mean not set elsewhere are ordinary values on this channel, so both are
    // formatted. Channel 1 of the same row, whose limits were not filled in, still gives empty
    // text.
    hp.limits[1] = {11000, 0xEEEE};
    EXPECT_EQ(FormatUpperLimit(hp, 2), ChannelText(65, 11000, true));
    EXPECT_EQ(FormatLowerLimit(hp, 2), ChannelText(65, 0xEEEE, true));
    EXPECT_EQ(FormatUpperLimit(hp, 1), L"");
}

TEST(PropertyItems, IlluminanceCo2AndIntegratedLimits) {
    DataSetRow quad = Row(1127, {73, 85, 13, 208}, 4);
    // limitsFlag is left alone here, and the limits show all the same. 0xEEEE means not set on
    // either side: as the lower value of channel 1 and the upper value of channel 2.
    quad.limits[0] = {5000, 0xEEEE};
    quad.limits[1] = {0xEEEE, 30};
    quad.limits[3] = {1900, 1100};
    EXPECT_EQ(FormatUpperLimit(quad, 1), ChannelText(73, 5000, true));
    EXPECT_EQ(FormatLowerLimit(quad, 1), L"");
    EXPECT_EQ(FormatUpperLimit(quad, 2), L"");
    EXPECT_EQ(FormatLowerLimit(quad, 2), ChannelText(85, 30, true));
    EXPECT_EQ(FormatUpperLimit(quad, 4), ChannelText(208, 1900, true));
    EXPECT_EQ(FormatUpperLimit(quad, 5), L"");
    // Channels 5 and 6 are not in limits: their upper limits come from these two fields and are
    // formatted with types 329 and 341.
    quad.integratedLuxUpper = 120;
    quad.integratedUvUpper = 7;
    EXPECT_EQ(FormatUpperLimit(quad, 5), ChannelText(329, 120, true));
    EXPECT_EQ(FormatUpperLimit(quad, 6), ChannelText(341, 7, true));
    // Item 1037 is not the limit: it prints 0 although the upper limit is 120, and a zero here
    // gives text, not an empty string.
    EXPECT_EQ(FormatPropertyValue(quad, 1037), ChannelText(329, 0, true));

    DataSetRow co2 = Row(1152, {66, 255, 255, 255}, 1);
    co2.limits[0] = {0xF000, 400};
    EXPECT_EQ(FormatUpperLimit(co2, 1), L"");
    EXPECT_EQ(FormatLowerLimit(co2, 1), ChannelText(66, 400, true));
}

TEST(PropertyItems, AlarmTarget) {
    DataSetRow row = Row(165, {77, 255, 255, 255});
    row.limits[0] = {100, 0};
    EXPECT_EQ(AlarmTargetText(row), L"");  // alarm flag off
    row.limitsFlag = 1;
    EXPECT_EQ(AlarmTargetText(row), L"パルス");
    // With bit 0x01 set the text names the event, even though limits[0] still holds a usable pulse
    // limit. Bit 0x10 then picks the edge: 0x11 gives rising, 0x01 falling.
    row.alarmTargets = 0x11;
    EXPECT_EQ(AlarmTargetText(row), L"イベント(立ち上がり)");
    row.alarmTargets = 0x01;
    EXPECT_EQ(AlarmTargetText(row), L"イベント(立ち下がり)");
    // Without bit 0x01 the limits decide, and 0x10 alone adds no text. An upper value of 0xF00F
    // counts as not set, and so does the equal pair 5 and 5 below.
    row.alarmTargets = 0x10;
    row.limits[0] = {0xF00F, 0};
    row.limits[1] = {0xF00F, 0};
    EXPECT_EQ(AlarmTargetText(row), L"");
    row.limits[0] = {5, 5};
    EXPECT_EQ(AlarmTargetText(row), L"");
}

}  // namespace
