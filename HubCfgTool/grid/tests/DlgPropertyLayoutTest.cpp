/*
 * Checks the arithmetic behind the property dialogs without opening a window: a placement saved to
 * and read from a profile section, the rows and button positions worked out from pixel sizes, and
 * scroll sizes counted in visible rows.
 */
#include <gtest/gtest.h>

#include "grid/DlgPropertyLayout.h"
#include "nq/testing.h"

namespace {

TEST(GridDialogPlacement, FirstStartHasNothingAndTheValuesComeBack) {
    nq::testing::ScopedStore store;
    nq::Profile profile(L"NORVAQ CORPORATION", L"Grid test");
    PropertyPlacement p;
    p.Load(profile, L"DlgRemote");
    EXPECT_TRUE(p.Empty());
    EXPECT_EQ(p.descrHeight, -1);
    EXPECT_EQ(p.nameColumnWidth, -1);

    PropertyPlacement saved{10, 20, 410, 520, 90, 0};
    ASSERT_TRUE(saved.Save(profile, L"DlgRemote"));
    // The height goes into the key descr_rows unconverted, as 90.
    EXPECT_EQ(profile.getInt(L"DlgRemote", L"descr_rows", 0), 90);
    PropertyPlacement back;
    back.Load(profile, L"DlgRemote");
    EXPECT_EQ(back.right, 410);
    // A stored 0 stays distinct from the -1 that stands for no saved width.
    EXPECT_EQ(back.nameColumnWidth, 0);
    // A negative coordinate means the default placement; the other two values still count.
    profile.writeInt(L"DlgRemote", L"left", -5);
    back.Load(profile, L"DlgRemote");
    EXPECT_TRUE(back.Empty());
    EXPECT_EQ(back.descrHeight, 90);
}

TEST(GridDialogPlacement, DescriptionRowsAndButtonRow) {
    // Part rows are dropped: 90 / 20 gives 4, and 10 / 20 gives 0.
    EXPECT_EQ(DescriptionRows(90, 20), 4);
    EXPECT_EQ(DescriptionRows(10, 20), 0);
    CommonButtonLayout l = LayoutCommonButtons(600, 400, 100, 28);
    EXPECT_EQ(l.gridHeight, 344);
    // 358 lies 14 below the grid's end at 344, and 358 + 28 = 386 leaves 14 under the buttons.
    EXPECT_EQ(l.y, 358);
    EXPECT_EQ(l.applyX, 600 - 3 * 107);
    EXPECT_EQ(l.helpX - l.closeX, 107);
}

TEST(GridScrollRange, HiddenTopLevelItemsTakeNoRows) {
    std::vector<ScrollRow> rows(10, {true, 0});
    rows[1].visible = rows[4].visible = rows[7].visible = false;
    GridScroll s = GridScrollSizes(100, 20, 9, rows);
    // Ten rows less three hidden ones make 7; the page is one less than the five rows that fit,
    // and the requested offset 9 comes back as 7.
    EXPECT_EQ(s.total, 7);
    EXPECT_EQ(s.page, 4);
    EXPECT_EQ(s.offset, 7);
    s = GridScrollSizes(400, 20, 3, rows);  // they fit: no scrolling
    EXPECT_EQ(s.total, 0);
    EXPECT_EQ(s.page, 0);
    rows[0].expandedVisibleSubItems = 2;
    EXPECT_EQ(GridScrollSizes(100, 20, 0, rows).total, 9);
    // A row height of 0 gives an empty range instead of a division by zero.
    EXPECT_EQ(GridScrollSizes(100, 0, 0, rows).total, 0);
}

}  // namespace
