#pragma once
// The column records of a list's header and the rules built on them: a hidden column is drawn
// 0 pixels wide but keeps the width it comes back with, widths set while it is hidden are kept
// for later, and the user can neither resize nor drag it. The header window itself is behind
// ColumnHeaderView, so the rules run without a display.
#include <vector>

#include "grid/ColumnStateList.h"

// What the rules need of the header window. Items are numbered by column index; the order array
// gives, per display position, the index of the column shown there.
class ColumnHeaderView {
  public:
    virtual ~ColumnHeaderView() = default;
    virtual int HeaderItemCount() const = 0;
    virtual int HeaderItemWidth(int index) const = 0;  // 0 while hidden
    // Draws the column with this width, or not at all when it is not shown.
    virtual void PlaceHeaderItem(int index, int width, bool shown) = 0;
    virtual std::vector<int> HeaderOrder() const = 0;
    virtual void SetHeaderOrder(const std::vector<int>& order) = 0;
};

class PUHeaderCtrl {
  public:
    struct ColumnRecord {
        bool visible = true;
        int savedWidth = 0;  // the width to restore when the column is shown again
    };
    // A column shown from the menu gets at least this width, so that it can be grabbed.
    static constexpr int kMinShownWidth = 8;

    explicit PUHeaderCtrl(ColumnHeaderView& view) : view_(view) {}

    bool sortArrows = true;

    const std::vector<ColumnRecord>& Records() const { return records_; }
    bool HasRecord(int index) const;
    bool IsHidden(int index) const;
    // A hidden column refuses resizing, double-click sizing and dragging.
    bool CanTrack(int index) const { return !IsHidden(index); }

    // The records follow the columns as the list inserts and deletes them; an index beyond the
    // last record appends, deleting an index without record does nothing.
    void OnItemInserted(int index);
    void OnItemDeleted(int index);

    // Nothing when the index has no record or the column already is as asked.
    void SetColumnVisible(int index, bool show);
    // A width set by the program or the list: a hidden column keeps it as its saved width and
    // stays at 0.
    void SetItemWidth(int index, int width);

    // False, and nothing changed, when the list does not have one state per column. States of
    // -1 leave their field alone; the order array is set only when every state gives an order
    // and the orders name each column once.
    bool ApplyColumnStates(const ColumnStateList& states);
    void GetColumnStates(ColumnStateList& states) const;

    // Shows a hidden column (at least kMinShownWidth wide) or hides a shown one.
    void ToggleColumn(int index);
    void ShowAllColumns(bool show);

  private:
    ColumnHeaderView& view_;
    std::vector<ColumnRecord> records_;
};
