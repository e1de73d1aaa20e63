#include <gtest/gtest.h>

#include "app/DlgMessageLayout.h"

namespace {

// The template at 100 %: 144 x 55 dialog units as GTK shows them, roughly 1.75 px a unit.
DlgMessageGeometry Template(bool second) {
    DlgMessageGeometry g;
    g.windowWidth = 252;
    g.windowHeight = 96;
    g.icon = {12, 12, 35, 35};
    g.text = {61, 12, 166, 35};
    g.first = {33, 60, 87, 24};
    g.second = {131, 60, 87, 24};
    g.hasSecond = second;
    return g;
}

TEST(DlgMessageLayout, StylesChooseIconButtonsAndTheCodeLine) {
    const struct {
        int style;
        int icon;
        const wchar_t* first;
        const wchar_t* second;
        bool centred;
    } cases[] = {
        {0, 0, L"OK", L"", true},
        {1, kMessageIconWarning, L"OK", L"", false},
        {2, kMessageIconWarning, L"OK", L"説明", false},
        {3, 0, L"OK", L"", false},
        {4, kMessageIconWarning, L"OK", L"説明", false},
        {5, kMessageIconQuestion, L"はい", L"いいえ", false},
        {6, kMessageIconWarning, L"はい", L"いいえ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        const DlgMessageLook look = DlgMessageLookFor(c.style, L"本文", 3, 4);
        EXPECT_EQ(look.icon, c.icon);
        EXPECT_EQ(look.firstButton, c.first);
        EXPECT_EQ(look.secondButton, c.second);
        EXPECT_EQ(look.centreText, c.centred);
        EXPECT_EQ(look.text, c.style == 4 ? L"本文\n( code : 3 - 4 )" : L"本文");
    }
}

TEST(DlgMessageLayout, LinesSplitAtEveryLineFeed) {
    EXPECT_EQ(SplitMessageLines(L"a\nbb\n"), (std::vector<std::wstring>{L"a", L"bb", L""}));
    EXPECT_EQ(SplitMessageLines(L""), (std::vector<std::wstring>{L""}));
}

TEST(DlgMessageLayout, TenLinesGrowTheDialogDownwardsAndMoveTheButtonsBelowTheText) {
    const DlgMessageGeometry g = Template(true);
    const DlgMessagePlacement p = PlaceDlgMessage(g, 2, 150, 10 * 17);
    const int dy = 172 - 35;
    EXPECT_EQ(p.windowHeight, 96 + dy);
    EXPECT_EQ(p.text.height, 172);
    EXPECT_EQ(p.text.y, 12);  // no room to centre: it starts where it did
    EXPECT_EQ(p.first.y, 60 + dy);
    EXPECT_EQ(p.second.y, 60 + dy);
    EXPECT_GE(p.first.y, p.text.y + p.text.height);
    // The pair is centred: the same margin left and right.
    EXPECT_NEAR(p.first.x, p.windowWidth - p.second.Right(), 1);
    EXPECT_EQ(p.second.x - p.first.x, 131 - 33);
}

TEST(DlgMessageLayout, AShortLineKeepsTheDialogAtLeast250Wide) {
    DlgMessageGeometry g = Template(false);
    g.windowWidth = 200;
    const DlgMessagePlacement p = PlaceDlgMessage(g, 0, 20, 17);
    EXPECT_EQ(p.windowWidth, 250);
    EXPECT_EQ(p.windowHeight, 96);
    EXPECT_EQ(p.text.x, (250 - 20) / 2);      // style 0 centres the text
    EXPECT_EQ(p.text.y, 12 + (35 - 19) / 2);  // and its line in the text's box
    EXPECT_EQ(p.first.x, (250 - 87) / 2);     // the single button centred
}

TEST(DlgMessageLayout, AWideLineWidensTheDialogByWhatItNeedsBeyondTheTextControl) {
    const DlgMessagePlacement p = PlaceDlgMessage(Template(true), 1, 400, 17);
    EXPECT_EQ(p.windowWidth, 252 + 400 - 166);
    EXPECT_EQ(p.text.x, 61);
    EXPECT_EQ(p.text.width, 400);
}

}  // namespace
