// The list control's rules without a window: the cell table, the layout of a drawn row and the
// row drag through the grip strip.
#include "ListViewState.h"

#include <gtest/gtest.h>

#include <climits>
#include <utility>
#include <vector>

namespace nqlistview {
namespace {

// Drives the list state through its calls and checks the cells, colours, rectangles and swap
// events that come back. Recorder takes the window's place: it counts repaint requests, keeps the
// latest cursor and capture settings and logs swaps in order. The fixture hands it to the state,
// fills eight rows and paints once, because the state learns where the rows lie only through
// beginPaint and layoutRow, and a press has to find a row. Set-up ends by zeroing the repaint
// count, so a test counts only its own.
struct Recorder : ListViewEvents {
    int repaints = 0;
    bool dragCursor = false;
    bool captured = false;
    std::vector<std::pair<int, int>> swaps;
    void repaint() override { ++repaints; }
    void setDragCursor(bool d) override { dragCursor = d; }
    void capture(bool on) override { captured = on; }
    void fireSwap(int a, int b) override { swaps.emplace_back(a, b); }
};

constexpr int kRowH = 20;
constexpr int kTop = 24;

class ListViewStateTest : public ::testing::Test {
  protected:
    // As the viewer sets it up: 8 items, four columns, a label in column 0 and texts elsewhere,
    // then one paint that lays out every row.
    void SetUp() override {
        // With flag 0 a drop exchanges the row texts in the state itself; with 1 it only reports
        // the drop.
        st.setSortFlag(0);
        for (int r = 0; r < kRows; ++r) st.insertItemInit(static_cast<short>(r));
        int widths[] = {26, 76, 60, 56};
        for (int c = 0; c < 4; ++c) st.insertColumnInit(c, widths[c], L"h", {});
        for (int r = 0; r < kRows; ++r) {
            st.setItemText(0, r, std::to_string(r + 1));
            st.setItemText(1, r, "name" + std::to_string(r));
            st.setItemText(2, r, "iv" + std::to_string(r));
        }
        paint();
        ev.repaints = 0;
    }
    void paint() {
        st.beginPaint(Rect{0, 0, 400, kTop + kRows * kRowH + 4});
        for (int r = 0; r < kRows; ++r) last[r] = st.layoutRow(r, item(r));
    }
    // The 218 is the sum of the four column widths, 26 + 76 + 60 + 56. Row 1 spans y 44 to 64, so
    // rowY(1) is 54, its middle.
    static Rect item(int r) { return Rect{1, kTop + r * kRowH, 1 + 218, kTop + (r + 1) * kRowH}; }
    static int rowY(int r) { return kTop + r * kRowH + kRowH / 2; }
    // The marker keeps a cell that does not exist apart from one that exists and reads as an empty
    // string.
    std::string text(int c, int r) { return st.itemText(c, r).value_or("<null>"); }

    Recorder ev;
    // Declared after ev, since it is built with a reference to it and must be destroyed first.
    ListViewState st{ev};
    RowPaint last[kRows];
};

TEST_F(ListViewStateTest, TextsAreCutTo255BytesAndCellsOutsideTheRowReadAsNoString) {
    st.setItemText(1, 2, std::string(300, 'x'));
    EXPECT_EQ(text(1, 2), std::string(255, 'x'));
    // A double-byte character that would straddle the limit is left out whole.
    st.setItemText(1, 3, std::string(254, 'y') + "\x83\x41");
    // After 254 single bytes there is room for one more, but the last character needs two; keeping
    // its lead byte would leave half a character at the end.
    EXPECT_EQ(text(1, 3), std::string(254, 'y'));
    st.setItemText(2, 2, "");
    EXPECT_EQ(text(2, 2), "");
    // Setting an empty text leaves the cell without a stored one, though reading it back still
    // gives "" and not the missing-cell answer.
    EXPECT_FALSE(st.row(2)[2].text.has_value());

    ev.repaints = 0;
    st.setItemText(9, 2, "far");  // column outside the row: nothing stored, still repainted
    EXPECT_EQ(text(9, 2), "<null>");
    EXPECT_EQ(ev.repaints, 1);
    for (int row : {-1, 8, 300}) {
        SCOPED_TRACE(row);
        st.setItemText(1, row, "x");
        st.setItemForeColor(1, row, 0xFF);
        st.clear(row);
        st.init(row);
        EXPECT_EQ(text(1, row), "<null>");
        EXPECT_EQ(st.itemForeColor(1, row), kNoColour);
    }
    // The one repaint is still that of column 9. A bad row is dropped without a repaint, while a
    // bad column in a good row asks for one.
    EXPECT_EQ(ev.repaints, 1);
}

TEST_F(ListViewStateTest, ColoursFallBackToTheAmbientAndOnlyColumnZeroHasABackground) {
    EXPECT_EQ(st.itemForeColor(1, 0), kNoColour);
    st.setItemForeColor(1, 0, 0x0000FF);
    EXPECT_EQ(st.itemForeColor(1, 0), 0x0000FFu);
    st.setItemForeColor(1, 0, kNoColour);
    EXPECT_EQ(st.itemForeColor(1, 0), kNoColour);

    st.setItemBackColor(0, 1, 0x00FF00);
    // Column 3 is inside the row, so the call is valid, yet the layout below gives no cell after
    // column 0 a background.
    st.setItemBackColor(3, 1, 0xFF0000);
    ev.repaints = 0;
    st.setItemBackColor(7, 1, 0xFF0000);  // outside the row: no repaint
    EXPECT_EQ(ev.repaints, 0);
    paint();
    const RowPaint& p = last[1];
    ASSERT_EQ(p.cells.size(), 4u);
    EXPECT_EQ(p.cells[0].back, 0x00FF00u);
    // Two kinds of "no colour" differ here: kNoColour in back tells the painter to fill with the
    // ambient colour, while an empty back means no fill at all.
    EXPECT_EQ(last[2].cells[0].back, kNoColour);  // no own colour: the ambient one
    for (std::size_t c = 1; c < 4; ++c) EXPECT_FALSE(p.cells[c].back) << c;
    EXPECT_TRUE(p.cells[0].centred);
    EXPECT_TRUE(p.frame);
    EXPECT_TRUE(p.redrawHeader);
    // Column 0 spans its width from the item's left; the others start 5 pixels further right.
    EXPECT_EQ(p.cells[0].rect, (Rect{1, item(1).top, 27, item(1).bottom}));
    // Column 0 ends at 1 + 26 = 27, the gap moves column 1 to 32, and 32 + 76 = 108 is where
    // column 2 starts. The gap is added once, not per column.
    EXPECT_EQ(p.cells[1].rect, (Rect{32, item(1).top, 108, item(1).bottom}));
    EXPECT_EQ(p.cells[2].rect, (Rect{108, item(1).top, 168, item(1).bottom}));
    st.setItemBackColor(0, 1, kNoColour);
    paint();
    EXPECT_EQ(last[1].cells[0].back, kNoColour);
}

TEST_F(ListViewStateTest, ColumnsBeyondTheRowsOrTheWidthTableKeepTheRowsAligned) {
    // Rows 4 to 7 keep 3 cells: a column 5 gets no cell there, but the list gets the column.
    for (int r = 4; r < kRows; ++r) st.init(r);
    // The inserts go in front of the existing columns: the emptied rows grow from 0 to 3 cells and
    // the untouched ones from 4 to 7.
    for (int c = 0; c < 3; ++c) st.insertColumnInit(c, 30, L"", {});
    ASSERT_EQ(st.row(4).size(), 3u);
    ASSERT_EQ(st.row(0).size(), 7u);
    st.insertColumnInit(5, 40, L"five", {});
    EXPECT_EQ(st.row(4).size(), 3u);
    EXPECT_EQ(st.row(0).size(), 8u);
    EXPECT_EQ(st.columns().size(), 8u);
    paint();
    EXPECT_EQ(last[4].cells.size(), 3u);  // drawing stops at the first missing cell
    // A row that ran out of cells before the last column does not ask for the header to be
    // redrawn, unlike the full row in the colour test.
    EXPECT_FALSE(last[4].redrawHeader);

    // A column past the 20-entry width table keeps its width in the list alone.
    for (int c = static_cast<int>(st.row(0).size()); c < 25; ++c)
        st.insertColumnInit(c, 7, L"", {});
    EXPECT_EQ(st.widthEntry(22), 7);
    paint();
    EXPECT_EQ(last[0].cells.size(), 25u);

    // The list stops at 99 columns; later calls still make cells and widths.
    while (st.columns().size() < 99) st.insertColumnInit(0, 11, L"", {});
    auto cells = st.row(0).size();
    st.insertColumnInit(0, 13, L"", {});
    EXPECT_EQ(st.columns().size(), 99u);
    EXPECT_EQ(st.row(0).size(), cells + 1);
    // The full list still has width 11 for its column 0, from the loop above, so 13 can only come
    // from the width table.
    EXPECT_EQ(st.widthEntry(0), 13);

    st.insertColumnInit(-1, 10, L"", {});  // no place for it anywhere
    EXPECT_EQ(st.columns().size(), 99u);
}

TEST_F(ListViewStateTest, ClearRepaintsOnlyARowThatHadCellsAndInitNever) {
    // Row 3 has cells, so the first clear repaints; the second finds it empty and does not. init
    // then empties the full row 4 without a repaint, and the count stays at 1.
    st.clear(3);
    EXPECT_EQ(ev.repaints, 1);
    EXPECT_TRUE(st.row(3).empty());
    st.clear(3);
    st.init(4);
    EXPECT_EQ(ev.repaints, 1);
    EXPECT_TRUE(st.row(4).empty());
}

TEST_F(ListViewStateTest, ADropOnAnotherRowSwapsTheTextsAndTellsTheHost) {
    // x = 10 lies in the grip strip, so the press arms the drag, changes the cursor and takes the
    // mouse capture.
    st.press(10, rowY(1));
    EXPECT_TRUE(ev.dragCursor);
    EXPECT_TRUE(ev.captured);
    st.move(10, rowY(2));
    st.release(10, rowY(3));
    // The pair is the pressed row, then the row under the release; row 2, crossed on the way,
    // leaves no trace.
    EXPECT_EQ(ev.swaps, (std::vector<std::pair<int, int>>{{1, 3}}));
    EXPECT_EQ(text(1, 1), "name3");
    EXPECT_EQ(text(1, 3), "name1");
    EXPECT_EQ(text(2, 3), "iv1");
    EXPECT_EQ(text(0, 1), "2");  // the label stays
    EXPECT_FALSE(ev.captured);
    EXPECT_FALSE(ev.dragCursor);
}

TEST_F(ListViewStateTest, DragEdgeCases) {
    struct Case {
        const char* what;
        int sortFlag;
        std::vector<std::pair<int, int>> path;  // press, moves..., release
        std::vector<std::pair<int, int>> swaps;
        // Kept apart from swaps because the host can be told of a drop that moves no text: with
        // sort flag 1 the event {0, 5} is fired and the texts stay.
        bool textsSwapped;
    };
    const Case cases[] = {
        {"the host sorts", 1, {{10, rowY(0)}, {10, rowY(5)}}, {{0, 5}}, false},
        {"dropped on itself", 0, {{10, rowY(2)}, {11, rowY(2)}}, {{2, 2}}, false},
        {"a move at the press point cancels",
         0,
         {{10, rowY(0)}, {10, rowY(0)}, {10, rowY(5)}},
         {},
         false},
        {"leaving the strip cancels", 0, {{10, rowY(0)}, {100, rowY(3)}, {10, rowY(5)}}, {}, false},
        {"a press outside the strip", 0, {{100, rowY(0)}, {10, rowY(5)}}, {}, false},
        {"a press on no row", 0, {{10, 2}, {10, rowY(5)}}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh state for each case keeps an armed drag or moved text from reaching the next
        // one.
        Recorder ev2;
        ListViewState s(ev2);
        for (int r = 0; r < kRows; ++r) s.insertItemInit(r);
        for (int col = 0; col < 2; ++col) s.insertColumnInit(col, 40, L"", {});
        for (int r = 0; r < kRows; ++r) s.setItemText(1, r, "t" + std::to_string(r));
        s.setSortFlag(c.sortFlag);
        s.beginPaint(Rect{0, 0, 400, 200});
        for (int r = 0; r < kRows; ++r) s.layoutRow(r, item(r));
        s.press(c.path.front().first, c.path.front().second);
        // The first and last points are the press and the release, so a path of two points makes
        // no move call.
        for (std::size_t i = 1; i + 1 < c.path.size(); ++i)
            s.move(c.path[i].first, c.path[i].second);
        s.release(c.path.back().first, c.path.back().second);
        EXPECT_EQ(ev2.swaps, c.swaps);
        bool swapped = false;
        // itemText gives an optional, so a text that vanished counts as changed just like one that
        // moved.
        for (int r = 0; r < kRows; ++r) swapped |= s.itemText(1, r) != "t" + std::to_string(r);
        EXPECT_EQ(swapped, c.textsSwapped);
    }
}

// An inserted item alone gives no cells; the first column is what makes the same call return one.
TEST(ListViewStateBeforeColumns, PaintsNothingUntilTheFirstColumn) {
    Recorder ev;
    ListViewState s(ev);
    s.insertItemInit(0);
    EXPECT_TRUE(s.layoutRow(0, Rect{0, 0, 100, 20}).cells.empty());
    s.insertColumnInit(0, 30, L"ch", {});
    EXPECT_EQ(s.layoutRow(0, Rect{0, 0, 100, 20}).cells.size(), 1u);
}

}  // namespace
TEST(ListViewStateWidths, CellEdgesBeyondTheIntAreHeldAtItsEnds) {
    Recorder ev;
    ListViewState s(ev);
    s.insertColumnInit(0, INT_MAX, L"a", {});
    s.insertColumnInit(1, INT_MAX, L"b", {});
    s.insertColumnInit(2, INT_MIN, L"c", {});
    // The running edge is summed beyond int range and limited only when stored. Cell 1 really ends
    // at 2 * INT_MAX - 5 and is stored as INT_MAX; adding INT_MIN to the unlimited sum gives
    // INT_MAX - 6 for cell 2. Summing from the limited edge would give -1.
    const RowPaint p = s.layoutRow(0, Rect{-10, 0, 100, 20});
    ASSERT_EQ(p.cells.size(), 3u);
    EXPECT_EQ(p.cells[0].rect, (Rect{-10, 0, INT_MAX - 10, 20}));
    EXPECT_EQ(p.cells[1].rect, (Rect{INT_MAX - 5, 0, INT_MAX, 20}));
    EXPECT_EQ(p.cells[2].rect, (Rect{INT_MAX, 0, INT_MAX - 6, 20}));
}

}  // namespace nqlistview
