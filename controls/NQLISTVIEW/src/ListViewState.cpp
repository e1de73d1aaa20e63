/*
 * Holds the rows of cells and the list's columns, lays rows out for painting and turns a drag in
 * the grip strip into a swap of two rows. Cells exist only where insertColumnInit() has put them,
 * and the setters and layoutRow() work on those cells alone. Painting feeds the mouse:
 * beginPaint() sets the strip and layoutRow() the row rectangles that press() and release() test,
 * so nothing can be dragged before a paint. The drag then runs from press() through move() to
 * release(), sharing dragState_ and dragRow_.
 */
#include "ListViewState.h"

#include <algorithm>
#include <climits>

namespace nqlistview {

// Walks whole characters from the start, because a CP932 trail byte can look like a lead byte when
// read alone. With max 255, 254 single bytes and then a double-byte character, the step from 254
// would reach 256, so the loop stops and 254 bytes come back.
std::string cutCp932(const std::string& s, std::size_t max) {
    if (s.size() <= max) return s;
    std::size_t i = 0;
    while (i < max) {
        auto b = static_cast<unsigned char>(s[i]);
        bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        std::size_t step = lead && i + 1 < s.size() ? 2 : 1;
        if (i + step > max) break;
        i += step;
    }
    return s.substr(0, i);
}

// Null for a row outside the table or a column the row has no cell for. The pointer goes into the
// row's vector, so inserting a column or clearing the row invalidates it.
Cell* ListViewState::cell(int column, int row) {
    if (row < 0 || row >= kRows || column < 0) return nullptr;
    auto& r = rows_[row];
    return static_cast<std::size_t>(column) < r.size() ? &r[column] : nullptr;
}

const Cell* ListViewState::cell(int column, int row) const {
    // The cast is sound because the other overload only looks the cell up, and the result is const
    // again.
    return const_cast<ListViewState*>(this)->cell(column, row);
}

void ListViewState::changed() {
    modified_ = true;
    ev_.repaint();
}

void ListViewState::insertColumnInit(int column, int width, const std::wstring& heading,
                                     const nq::com::FontDesc& font) {
    // A negative column has no place in the rows or the list.
    if (column < 0) return;
    // Until this is set, layoutRow() returns an empty paint for every row.
    columnsReady_ = true;
    // The width table has 20 entries; wider columns keep their width in the list alone.
    if (column < kWidthEntries) colWidth_[column] = width;
    for (auto& r : rows_) {
        // Rows may differ in length, and a cell goes in only where it leaves no gap: column 2 is
        // skipped in a row of one cell. The list below appends such a column at its end instead.
        if (static_cast<std::size_t>(column) > r.size()) continue;
        Cell c;
        c.font = font;
        r.insert(r.begin() + column, std::move(c));
    }
    if (columns_.size() < static_cast<std::size_t>(kMaxListColumns)) {
        auto at = std::min(static_cast<std::size_t>(column), columns_.size());
        columns_.insert(columns_.begin() + static_cast<std::ptrdiff_t>(at), Column{width, heading});
    }
    // Setting up columns repaints but does not set modified_, unlike the edits that end in
    // changed().
    ev_.repaint();
}

void ListViewState::insertItemInit(int item) {
    if (item < 0) return;
    // Only the count grows; the rows of cells are a fixed table and stay as they are.
    ++items_;
    ev_.repaint();
}

void ListViewState::clear(int row) {
    if (row < 0 || row >= kRows) return;
    // Clearing a row that is already empty neither marks the control modified nor repaints it.
    bool had = !rows_[row].empty();
    rows_[row].clear();
    if (had) changed();
}

// Empties the row like clear() but silently: no repaint and no modified mark. The row takes new
// cells only from column 0 on.
void ListViewState::init(int row) {
    if (row < 0 || row >= kRows) return;
    rows_[row].clear();
}

std::optional<std::string> ListViewState::itemText(int column, int row) const {
    const Cell* c = cell(column, row);
    if (!c) return std::nullopt;
    // A cell without text gives an empty string, and only a missing cell gives nullopt. The cell
    // keeps its full text; the cut is made on reading.
    return c->text ? cutCp932(*c->text, kMaxTextBytes) : std::string();
}

// A valid row marks the control modified even when the column has no cell, where the colour
// setters return early.
void ListViewState::setItemText(int column, int row, const std::string& text) {
    if (row < 0 || row >= kRows) return;
    if (Cell* c = cell(column, row)) {
        if (text.empty())
            c->text.reset();
        else
            c->text = text;
    }
    changed();
}

void ListViewState::setItemBackColor(int column, int row, std::uint32_t colour) {
    Cell* c = cell(column, row);
    if (!c) return;
    // kNoColour is stored as no value, so itemForeColor() reads back the same constant after a
    // reset.
    if (colour == kNoColour)
        c->back.reset();
    else
        c->back = colour;
    changed();
}

std::uint32_t ListViewState::itemForeColor(int column, int row) const {
    const Cell* c = cell(column, row);
    return c && c->fore ? *c->fore : kNoColour;
}

void ListViewState::setItemForeColor(int column, int row, std::uint32_t colour) {
    Cell* c = cell(column, row);
    if (!c) return;
    if (colour == kNoColour)
        c->fore.reset();
    else
        c->fore = colour;
    changed();
}

// Stores nothing and ignores the column; a valid row is enough to mark the control modified.
void ListViewState::touchItemFont(int, int row) {
    if (row < 0 || row >= kRows) return;
    changed();
}

void ListViewState::setColumnWidth(int column, int width) {
    trackColumnWidth(column, width);
    changed();
}

void ListViewState::trackColumnWidth(int column, int width) {
    if (column < 0 || static_cast<std::size_t>(column) >= columns_.size()) return;
    // Only the list's width changes here. The width table follows when layoutRow() next runs.
    columns_[column].width = std::max(0, width);
}

int ListViewState::widthEntry(int column) const {
    if (column < 0) return 0;
    // Column 19 is read from the table, column 20 from the list's own entry.
    if (column < kWidthEntries) return colWidth_[column];
    return static_cast<std::size_t>(column) < columns_.size() ? columns_[column].width : 0;
}

void ListViewState::beginPaint(const Rect& b) {
    // With left at 0 the strip takes x from 2 to 27, as contains() leaves out the right edge.
    grip_ = Rect{b.left + 2, b.top, b.left + 28, b.bottom - 2};
}

RowPaint ListViewState::layoutRow(int row, const Rect& item) {
    RowPaint p;
    if (!columnsReady_ || row < 0 || row >= kRows) return p;
    const auto& cells = rows_[row];
    const std::size_t n = columns_.size();
    std::size_t c = 0;
    // Widths are the host's: their sum, and a cell's edges, may pass the int's ends, where the
    // edges are held.
    const auto edge = [](long long v) {
        return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
    };
    long long x = item.left;
    for (; c < n; ++c) {
        if (c >= cells.size()) break;
        const int col = static_cast<int>(c);
        // Copied before widthEntry() reads the table, which is how a width set at the header
        // reaches the drawn cells.
        if (col < kWidthEntries && columns_[c].width > 0) colWidth_[col] = columns_[c].width;
        CellPaint cp;
        cp.column = col;
        const int w = widthEntry(col);
        if (c == 0)
            cp.rect =
                Rect{item.left, item.top, edge(item.left + static_cast<long long>(w)), item.bottom};
        else
            cp.rect = Rect{edge(x + 5), item.top, edge(x + 5 + w), item.bottom};
        x += w;
        const Cell& cell = cells[c];
        cp.text = cell.text ? cutCp932(*cell.text, kMaxTextBytes) : std::string();
        cp.centred = c == 0;
        if (c == 0) cp.back = cell.back.value_or(kNoColour);
        cp.fore = cell.fore.value_or(kNoColour);
        p.cells.push_back(std::move(cp));
        if (c == 0) {
            // Recorded only along with a first cell, so a row that has never drawn one keeps the
            // empty rectangle, which no press can hit.
            rowRect_[row] = item;
            p.frame = true;
        }
    }
    // True only when the row had a cell for each of the list's columns; a shorter row ends the
    // loop early.
    p.redrawHeader = c == n;
    return p;
}

void ListViewState::press(int x, int y) {
    if (!grip_.contains(x, y)) return;
    // A press that hits no drawn row arms nothing: a drag of the row of an earlier press would
    // swap a row the user never touched.
    dragRow_ = -1;
    for (int r = 0; r < kRows; ++r)
        if (rowRect_[r].contains(x, y)) dragRow_ = r;
    if (dragRow_ < 0) return;
    dragState_ = kDragArmed;
    dragX_ = x;
    dragY_ = y;
    ev_.setDragCursor(true);
    ev_.capture(true);
}

void ListViewState::move(int x, int y) {
    if (grip_.contains(x, y)) {
        // Inside the strip an armed drag goes on at any point but the one pressed, where it ends.
        if (dragState_ != kDragArmed) return;
        if (x == dragX_ && y == dragY_) {
            dragState_ = 0;
            ev_.capture(false);
        } else {
            ev_.setDragCursor(true);
        }
        return;
    }
    // Leaving the strip ends the drag. dragRow_ keeps its value, but release() also needs
    // dragState_ to be non-zero.
    dragState_ = 0;
    ev_.setDragCursor(false);
    ev_.capture(false);
}

void ListViewState::release(int x, int y) {
    ev_.setDragCursor(false);
    if (grip_.contains(x, y) && dragState_ != 0 && dragRow_ >= 0) {
        for (int r = 0; r < kRows; ++r)
            if (rowRect_[r].contains(x, y)) swapRows(dragRow_, r, x, y);
    }
    dragState_ = 0;
    ev_.capture(false);
    // Runs for each release, whether or not rows were swapped.
    changed();
}

void ListViewState::swapRows(int from, int to, int x, int y) {
    // With a sort flag other than 0 the texts stay in place and only the event is fired.
    if (sortFlag_ == 0) {
        const int n = static_cast<int>(columns_.size());
        std::vector<std::string> a, b;
        // Column 0 and all colours stay with their row; only the texts from column 1 on change
        // places. Both rows are copied first, since writing one would otherwise destroy the text
        // the other needs.
        for (int c = 1; c < n; ++c) {
            a.push_back(itemText(c, from).value_or(std::string()));
            b.push_back(itemText(c, to).value_or(std::string()));
        }
        // Dropping a row on itself leaves its texts alone, though the event still fires with both
        // numbers equal.
        if (!rowRect_[from].contains(x, y)) {
            for (int c = 1; c < n; ++c) {
                setItemText(c, from, b[c - 1]);
                setItemText(c, to, a[c - 1]);
            }
        }
    }
    ev_.fireSwap(from, to);
}

}  // namespace nqlistview
