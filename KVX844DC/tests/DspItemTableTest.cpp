// The display-item table and the columns of a fresh list.
#include <gtest/gtest.h>

#include "list/DspItemTable.h"

namespace {

// The default table starts with every column hidden and without width; ResetDspItems sets both,
// and the captions are loaded separately. Items missing from the want table, such as 2 and 4, must
// stay hidden.
TEST(DspItemTable, AFreshListShowsTheDefaultColumnsInTableOrder) {
    DspItemColumns table = DefaultDspItemColumns();
    for (const DspItemColumn& c : table) {
        EXPECT_EQ(c.visible, 0);
        EXPECT_EQ(c.width, 0);
    }
    LoadDspItemCaptions(table);
    ResetDspItems(table);
    struct Want {
        int item;
        const wchar_t* caption;
        int width;
    } want[] = {
        {0, L"No.", 35},
        {1, L"機種", 80},
        {3, L"子機名", 80},
        {7, L"記録データ数", 80},
        {8, L"チャンネル数", 80},
        {13, L"データ収集日時", 120},
        {16, L"吸い上げデータフォルダ", 170},
        {17, L"吸い上げファイル名", 250},
        {18, L"グラフ", 60},
        {19, L"吸い上げ", 80},
    };
    const auto columns = VisibleListColumns(table);
    ASSERT_EQ(columns.size(), std::size(want));
    for (std::size_t i = 0; i < columns.size(); ++i) {
        EXPECT_EQ(columns[i].item, want[i].item);
        EXPECT_EQ(columns[i].caption, want[i].caption);
        EXPECT_EQ(columns[i].width, want[i].width);
    }
}

TEST(DspItemTable, CheckBoxIdsThatDifferFromTheirCaptions) {
    const DspItemColumns table = DefaultDspItemColumns();
    EXPECT_EQ(table[0].checkBoxId, 0);  // "No." cannot be hidden
    // Items 8, 16 and 18 have a check box numbered one below their caption, so the same id can
    // mean two things: 1024 is the check box of item 16 and the caption of item 18. The other
    // three rows use one id for both.
    struct Row {
        int item, caption, checkBox;
    } rows[] = {{8, 1023, 1022},  {16, 1025, 1024}, {17, 1020, 1020},
                {18, 1024, 1023}, {5, 1026, 1026},  {19, 1021, 1021}};
    for (const Row& r : rows) {
        EXPECT_EQ(table[r.item].captionId, r.caption) << r.item;
        EXPECT_EQ(table[r.item].checkBoxId, r.checkBox) << r.item;
    }
}

TEST(DspItemTable, AColumnWithoutWidthTakesItsDefault) {
    DspItemColumns table = DefaultDspItemColumns();
    table[4].visible = 1;  // 記録間隔, hidden by default
    table[0].visible = 1;
    // A width already set is kept, so this column stays at 50 and does not return to its default
    // of 35.
    table[0].width = 50;
    const auto columns = VisibleListColumns(table);
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0].width, 50);
    // Columns follow the table's order, not the order in which they were made visible: item 4 was
    // switched on first but comes second.
    EXPECT_EQ(columns[1].item, 4);
    EXPECT_EQ(columns[1].width, 60);
}

}  // namespace
