// The column layout file and the columns made from it: its block, files of the wrong size,
// a count of 0, entries without an id, and how a change of the shown items keeps the user's
// order and widths.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "list/ColumnLayout.h"
#include "nq/bytes.h"
#include "nq/testing.h"
#include "tests/TestFiles.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::vector<int> Ids(const std::vector<NewColumn>& columns) {
    std::vector<int> ids;
    for (const NewColumn& c : columns) ids.push_back(c.captionId);
    return ids;
}

DspItemColumns LoadedTable() {
    DspItemColumns table = DefaultDspItemColumns();
    LoadDspItemCaptions(table);
    return table;
}

class ColumnLayoutFile : public ::testing::Test {
  protected:
    nq::testing::ScopedTempDir dir_{"kvxcol"};
    std::string path_ = dir_.file("Data_Column.dat");
};

TEST(ColumnLayoutBlock, EntriesInDisplayOrder) {
    Bytes b(kColumnLayoutSize, 0);
    nq::le::put32(b, 0, 3);
    nq::le::put32(b, 4, 1002);
    nq::le::put32(b, 8, 35);
    nq::le::put32(b, 20, 0);  // skipped, and takes no position
    nq::le::put32(b, 24, 99);
    nq::le::put32(b, 36, 1020);
    nq::le::put32(b, 40, 250);
    const auto layout = DecodeColumnLayout(b);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->count, 3);
    EXPECT_EQ(layout->entries[2], (ColumnLayoutEntry{1020, 250}));
    const auto bytes = EncodeColumnLayout(*layout);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), b);

    const auto columns = ColumnsOfLayout(*layout);
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0].caption, L"No.");
    EXPECT_EQ(columns[0].width, 35);
    EXPECT_EQ(columns[1].caption, L"吸い上げファイル名");
    EXPECT_EQ(columns[1].width, 250);

    // A count beyond the block's 32 entries takes the 32 there are.
    ColumnLayout big = *layout;
    big.count = 1000;
    EXPECT_EQ(big.InUse().size(), kColumnLayoutEntries);
    big.count = -5;
    EXPECT_TRUE(big.InUse().empty());
}

TEST_F(ColumnLayoutFile, OnlyABlockOfExactly516BytesIsALayout) {
    const DspItemColumns table = LoadedTable();
    // No file: the ten default columns of the table.
    EXPECT_FALSE(LoadColumnLayoutFile(path_));
    EXPECT_EQ(Ids(ColumnsAtStart(std::nullopt, table)),
              (std::vector<int>{1002, 1003, 1005, 1012, 1023, 1017, 1025, 1020, 1024, 1021}));
    for (std::size_t size : {std::size_t{515}, std::size_t{517}, std::size_t{0}}) {
        SCOPED_TRACE(size);
        kvxtest::WriteBytes(path_, Bytes(size, 0));
        EXPECT_FALSE(LoadColumnLayoutFile(path_));
    }
    // A count of 0 is a layout without columns, not a reason for the defaults.
    kvxtest::WriteBytes(path_, Bytes(kColumnLayoutSize, 0));
    const auto empty = LoadColumnLayoutFile(path_);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(ColumnsAtStart(empty, table).empty());

    ColumnLayout layout;
    layout.count = 2;
    layout.entries[0] = {1005, 90};
    layout.entries[1] = {1002, 40};
    ASSERT_TRUE(SaveColumnLayoutFile(path_, layout));
    EXPECT_EQ(LoadColumnLayoutFile(path_), layout);
    EXPECT_FALSE(SaveColumnLayoutFile(dir_.file("missing/Data_Column.dat"), layout));
}

TEST(ColumnLayoutCapture, ColumnsAreRecordedByTheirDisplayPosition) {
    const DspItemColumns table = LoadedTable();
    // The list's columns by index: "No." shown first, the unit name dragged before the model.
    const std::vector<ShownColumn> shown = {
        {L"No.", 35, 0}, {L"機種", 80, 2}, {L"子機名", 100, 1}, {L"not a column", 10, 3}};
    const ColumnLayout layout = CaptureColumnLayout(shown, table);
    EXPECT_EQ(layout.count, 3);
    EXPECT_EQ(layout.entries[0], (ColumnLayoutEntry{1002, 35}));
    EXPECT_EQ(layout.entries[1], (ColumnLayoutEntry{1005, 100}));
    EXPECT_EQ(layout.entries[2], (ColumnLayoutEntry{1003, 80}));
    EXPECT_EQ(layout.entries[3], (ColumnLayoutEntry{}));
}

TEST(ColumnLayoutRebuild, ShownItemsKeepTheirOrderAndNewOnesComeLast) {
    DspItemColumns table = LoadedTable();
    ColumnLayout layout;
    layout.count = 3;
    layout.entries[0] = {1002, 35};
    layout.entries[1] = {1005, 140};  // the unit name, widened, before the model
    layout.entries[2] = {1003, 70};
    for (DspItemColumn& c : table) c.visible = 0;
    table[0].visible = 1;  // No.
    table[3].visible = 1;  // 子機名
    table[2].visible = 1;  // グループ名, switched on: at the end, default width
    // 機種 switched off.
    const auto columns = ColumnsKeepingLayout(layout, table);
    ASSERT_EQ(Ids(columns), (std::vector<int>{1002, 1005, 1004}));
    EXPECT_EQ(columns[1].width, 140);
    EXPECT_EQ(columns[2].width, 120);

    // The list's columns copied into the table: shown, with the list's width.
    CopyColumnsIntoTable(std::vector<ShownColumn>{{L"記録間隔", 77, 0}}, table);
    EXPECT_EQ(table[4].visible, 1);
    EXPECT_EQ(table[4].width, 77);
}

// Widths measured in the list's fonts: a text of n characters needs 10 n pixels in the header
// and 7 n in a cell. Each column's minimum is its caption, its default the widest of the
// table's width, its caption and its fixed-form cells; a layout's column narrower than its
// caption, at start or after the display items change, gets its default.
TEST(ColumnLayoutWidths, DefaultsFitCaptionsAndFixedCellsAndNarrowColumnsGetThem) {
    DspItemColumns table = LoadedTable();
    FitDspItemWidths(
        table, [](const std::wstring& t) { return 10 * static_cast<int>(t.size()); },
        [](const std::wstring& t) { return 7 * static_cast<int>(t.size()); }, true);
    struct Case {
        int row, minimum, defaultWidth;
    };
    const Case cases[] = {
        {0, 30, 35},    // "No.": the table's width is wider than the caption
        {7, 60, 80},    // "記録データ数"
        {13, 70, 133},  // "データ収集日時" and "2024/01/01 03:28'28"
        {18, 30, 60},   // "グラフ" and "カーヴェクス"
        {19, 40, 80},   // "吸い上げ" and "ファイル名変更"
        {3, 30, 80},    // "子機名": names come from the user, the table's width stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(table[c.row].minWidth, c.minimum);
        EXPECT_EQ(table[c.row].defaultWidth, c.defaultWidth);
    }

    ColumnLayout layout;
    layout.count = 3;
    layout.entries[0] = {1002, 0};   // dragged to nothing
    layout.entries[1] = {1017, 69};  // one pixel short of its caption
    layout.entries[2] = {1021, 40};  // just its caption
    const auto atStart = ColumnsAtStart(layout, table);
    ASSERT_EQ(Ids(atStart), (std::vector<int>{1002, 1017, 1021}));
    EXPECT_EQ(atStart[0].width, 35);
    EXPECT_EQ(atStart[1].width, 133);
    EXPECT_EQ(atStart[2].width, 40);
    for (DspItemColumn& c : table) c.visible = c.captionId == 1002 || c.captionId == 1017;
    const auto onOk = ColumnsKeepingLayout(layout, table);
    ASSERT_EQ(Ids(onOk), (std::vector<int>{1002, 1017}));
    EXPECT_EQ(onOk[0].width, 35);
    EXPECT_EQ(onOk[1].width, 133);
}

}  // namespace
