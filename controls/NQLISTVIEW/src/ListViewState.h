#pragma once
// The list control's state and rules, without any window: the fixed table of 8 rows of cells,
// the list's columns and items, the layout of one drawn row and the row drag through the grip
// strip. The window draws what layoutRow() gives and forwards the mouse; everything the control
// decides is decided here, so that it is tested without a display.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "nq/com.h"

namespace nqlistview {

inline constexpr int kRows = 8;
inline constexpr int kWidthEntries = 20;
inline constexpr int kMaxListColumns = 99;
inline constexpr std::size_t kMaxTextBytes = 255;
inline constexpr std::uint32_t kNoColour = 0xFFFFFFFFu;

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool empty() const { return right <= left || bottom <= top; }
    bool operator==(const Rect&) const = default;
};

struct Cell {
    std::optional<std::string> text;          // CP932; an empty text is stored as none
    std::optional<std::uint32_t> back, fore;  // OLE_COLOR; none: the ambient colour
    std::optional<nq::com::FontDesc> font;    // kept, never drawn with
};

struct Column {
    int width = 0;
    std::wstring heading;
};

// What the state asks of its window and its host.
class ListViewEvents {
  public:
    virtual void repaint() = 0;
    virtual void setDragCursor(bool drag) = 0;  // cursor 201, else the arrow
    virtual void capture(bool on) = 0;
    virtual void fireSwap(int from, int to) = 0;

  protected:
    ~ListViewEvents() = default;
};

// One cell of a drawn row, in the order drawn.
struct CellPaint {
    int column = 0;
    Rect rect;
    std::string text;  // CP932, at most 255 bytes
    bool centred = false;
    std::optional<std::uint32_t> back;  // column 0 only: the cell's colour or kNoColour (ambient)
    std::uint32_t fore = kNoColour;     // the cell's colour or kNoColour (ambient)
};
struct RowPaint {
    std::vector<CellPaint> cells;
    bool frame = false;  // the column-0 frame (top, left and right lines of cells[0].rect)
    bool redrawHeader = false;
};

class ListViewState {
  public:
    explicit ListViewState(ListViewEvents& events) : ev_(events) {}

    // ---- the dispatch interface (rows and columns as the control's members take them) ----
    // Throws std::bad_alloc when a cell cannot be made; earlier rows keep what they got.
    void insertColumnInit(int column, int width, const std::wstring& heading,
                          const nq::com::FontDesc& font);
    void insertItemInit(int item);
    void clear(int row);
    void init(int row);
    void setSortFlag(int flag) { sortFlag_ = flag; }
    void setItemRectColor(std::uint32_t c) { frameColor_ = c; }
    // Null (no string) when the column is outside the row or the row outside 0 to 7.
    std::optional<std::string> itemText(int column, int row) const;
    void setItemText(int column, int row, const std::string& text);
    void setItemBackColor(int column, int row, std::uint32_t colour);
    std::uint32_t itemForeColor(int column, int row) const;
    void setItemForeColor(int column, int row, std::uint32_t colour);
    void touchItemFont(int column, int row);

    // ---- drawing ----
    bool columnsReady() const { return columnsReady_; }
    const std::vector<Column>& columns() const { return columns_; }
    void setColumnWidth(int column, int width);    // a header divider was let go
    void trackColumnWidth(int column, int width);  // ... while it is being dragged
    int itemCount() const { return items_; }
    std::optional<std::uint32_t> frameColor() const { return frameColor_; }
    // The paint of the whole control: sets the grip strip from the bounds.
    void beginPaint(const Rect& bounds);
    // The cells of one row drawn in its item rectangle; remembers the rectangle for the drag.
    RowPaint layoutRow(int row, const Rect& item);
    const Rect& gripRect() const { return grip_; }
    const Rect& rowRect(int row) const { return rowRect_.at(row); }
    int widthEntry(int column) const;  // the width table, 0 beyond it

    // ---- the row drag, client coordinates ----
    void press(int x, int y);
    void move(int x, int y);
    void release(int x, int y);
    bool dragArmed() const { return dragState_ == kDragArmed; }

    const std::vector<Cell>& row(int r) const { return rows_.at(r); }
    bool modified() const { return modified_; }

  private:
    static constexpr int kDragArmed = 9;
    Cell* cell(int column, int row);
    const Cell* cell(int column, int row) const;
    void changed();  // marked modified and repainted
    void swapRows(int from, int to, int x, int y);

    ListViewEvents& ev_;
    std::array<std::vector<Cell>, kRows> rows_;
    std::array<int, kWidthEntries> colWidth_{};
    std::vector<Column> columns_;  // the list's columns, at most 99
    int items_ = 0;
    bool columnsReady_ = false;
    int sortFlag_ = 0;
    std::optional<std::uint32_t> frameColor_;
    Rect grip_;
    std::array<Rect, kRows> rowRect_{};
    int dragState_ = 0;
    int dragRow_ = -1;
    int dragX_ = 0, dragY_ = 0;
    bool modified_ = false;
};

// CP932 text cut to at most `max` bytes without splitting a double-byte character.
std::string cutCp932(const std::string& s, std::size_t max);

}  // namespace nqlistview
