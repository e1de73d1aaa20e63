// What the data-set list shows of a record: cells by column, the counts per channel, the
// interval, the graph program and a model the program does not handle.
#include <gtest/gtest.h>

#include "list/DataSetCells.h"

namespace {

// The limit lies exactly at 60 seconds, and the division drops the remainder: 90 / 60 gives 1
// minute, without rounding up to 2.
TEST(DataSetCells, IntervalsInSecondsBelowAMinuteElseWholeMinutes) {
    DataSetRow row;
    row.model = 161;
    for (auto [seconds, want] : {std::pair{59, L"59 秒"}, std::pair{60, L"1 分"},
                                 std::pair{90, L"1 分"}, std::pair{600, L"10 分"}}) {
        row.interval = seconds;
        EXPECT_EQ(DataSetCellText(1010, row, {}), want) << seconds;
    }
}

// The cell shows samples divided by channels, 2400 / 3 = 800, padded to five places. A longer
// number is not cut: 123456 takes six. The capacity after the slash depends on the model, 16000
// for 161 and 8000 for the others here.
TEST(DataSetCells, SamplesPerChannelAndCapacity) {
    struct Case {
        std::uint16_t model;
        std::int32_t count;
        int channels;
        std::array<std::uint8_t, 4> types;
        const wchar_t* want;
    };
    const Case cases[] = {
        {1152, 2400, 3, {}, L"  800/8000"},
        {1152, 2400, 2, {}, L" 1200/8000"},
        {1152, 2400, 1, {}, L" 2400/8000"},
        {1127, 4000, 4, {'I', 'U', 13, 208}, L" 1000/8000"},
        {1127, 4000, 2, {'I', 'U', 0, 0}, L" 2000/8000"},
        {85, 100, 2, {}, L"   50/8000"},
        {161, 123456, 1, {}, L"123456/16000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        DataSetRow row;
        row.model = c.model;
        row.sampleCount = c.count;
        row.channelCount = c.channels;
        row.channelTypes = c.types;
        EXPECT_EQ(DataSetCellText(1012, row, {}), c.want);
    }
}

TEST(DataSetCells, UnitsPathsStatusAndGraph) {
    DataSetRow row;
    row.model = 165;
    row.channelTypes = {77, 0xFF, 0xFF, 0xFF};
    row.savePath = L"C:\\data\\a.xmx";
    row.graphKind = 2;
    // With no unit stored for the channel, type 77 falls back to "pulse"; a stored unit takes its
    // place.
    EXPECT_EQ(DataSetCellText(1013, row, {}), L"pulse");
    row.channelUnits[0] = L"m3";
    EXPECT_EQ(DataSetCellText(1013, row, {}), L"m3");
    // The two columns split the save path at its last backslash, 1025 showing the folder without
    // the separator and 1020 the file name.
    EXPECT_EQ(DataSetCellText(1025, row, {}), L"C:\\data");
    EXPECT_EQ(DataSetCellText(1020, row, {}), L"a.xmx");
    for (auto [status, want] : {std::pair{1, L"完了"}, std::pair{-1, L"失敗"},
                                std::pair{-2, L"ファイル名変更"}, std::pair{0, L""}}) {
        row.downloadStatus = status;
        EXPECT_EQ(DataSetCellText(1021, row, {}), want);
    }
    // The graph cell needs both the row's graphKind and an installed program, so kind 2 stays
    // empty while no program is given.
    EXPECT_EQ(DataSetCellText(1024, row, {}), L"");
    EXPECT_EQ(DataSetCellText(1024, row, {.layerPlot = true}),
              L"レイヤープロット(電圧・電流・パルス)");
    // With Norvaq Curves installed, every row names it.
    EXPECT_EQ(DataSetCellText(1024, row, {.norvaqCurves = true}), L"Norvaq Curves");
    row.graphKind = 0;
    EXPECT_EQ(DataSetCellText(1024, row, {.curvex = true}), L"カーヴェクス");
}

TEST(DataSetCells, AModelTheProgramDoesNotHandleShowsItsNumberAndModelCellOnly) {
    DataSetRow row;
    row.number = 6;
    row.model = 1111;
    row.unitName = L"LUX-1";
    // The model column dragged before the number.
    const int ids[] = {1003, 1005, 1002, 1021};
    // Cells come back in the order of the ids, so the model text is first and the number third.
    // The unit name is set in the record but withheld.
    EXPECT_EQ(DataSetRowCells(ids, row, {}),
              (std::vector<std::wstring>{L"未対応機種", L"", L"6", L""}));
    row.model = 161;
    // Only the model changed, which shows that the model alone decides whether the name appears.
    EXPECT_EQ(DataSetRowCells(ids, row, {})[1], L"LUX-1");
}

}  // namespace
