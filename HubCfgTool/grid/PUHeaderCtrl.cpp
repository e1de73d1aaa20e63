/*
 * Remembers for each list column whether it is shown and which width it returns to, and draws the
 * result through view_. While a column is hidden its real width lives in its record, because the
 * view reports 0. Stored layouts are applied and read back through the same show, hide and width
 * steps that the menu uses. The records must follow the list's insertions and deletions, since
 * both are matched by index.
 */
#include "grid/PUHeaderCtrl.h"

#include <algorithm>

bool PUHeaderCtrl::HasRecord(int index) const {
    return index >= 0 && index < static_cast<int>(records_.size());
}

bool PUHeaderCtrl::IsHidden(int index) const {
    return HasRecord(index) && !records_[index].visible;
}

// With three records, an index of -1 or 7 appends at position 3.
void PUHeaderCtrl::OnItemInserted(int index) {
    if (index < 0 || index > static_cast<int>(records_.size()))
        index = static_cast<int>(records_.size());
    records_.insert(records_.begin() + index, ColumnRecord{});
}

void PUHeaderCtrl::OnItemDeleted(int index) {
    if (HasRecord(index)) records_.erase(records_.begin() + index);
}

void PUHeaderCtrl::SetColumnVisible(int index, bool show) {
    // Hiding a hidden column again would overwrite its saved width with 0.
    if (!HasRecord(index) || records_[index].visible == show) return;
    ColumnRecord& r = records_[index];
    if (show) {
        r.visible = true;
        view_.PlaceHeaderItem(index, r.savedWidth, true);
    } else {
        // Read before the column is placed at 0, or the width would be lost.
        r.savedWidth = view_.HeaderItemWidth(index);
        r.visible = false;
        view_.PlaceHeaderItem(index, 0, false);
    }
}

void PUHeaderCtrl::SetItemWidth(int index, int width) {
    if (IsHidden(index)) {
        records_[index].savedWidth = width;
        return;
    }
    if (index >= 0 && index < view_.HeaderItemCount()) view_.PlaceHeaderItem(index, width, true);
}

bool PUHeaderCtrl::ApplyColumnStates(const ColumnStateList& states) {
    const int n = view_.HeaderItemCount();
    if (static_cast<int>(states.size()) != n) return false;
    std::vector<int> order;
    bool setOrder = true;
    for (int i = 0; i < n; ++i) {
        const ColumnState& s = states[i];
        if (s.order == -1)
            setOrder = false;
        else
            order.push_back(s.order);
        // Visibility goes first: a column stored as hidden with width 120 saves its present width
        // here, and the next step replaces that with 120.
        if (s.visible != -1) SetColumnVisible(i, s.visible != 0);
        // The list takes the low 16 bits of a width.
        if (s.width != -1) SetItemWidth(i, s.width & 0xFFFF);
    }
    if (setOrder) {
        // A stored order that repeats or misses a column would leave columns unreachable;
        // such a layout keeps the current order.
        std::vector<int> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        // The orders 0, 2, 2 sort to the same sequence; position 1 holds 2, so they are rejected.
        for (int i = 0; i < n && setOrder; ++i) setOrder = sorted[i] == i;
    }
    if (setOrder) view_.SetHeaderOrder(order);
    return true;
}

void PUHeaderCtrl::GetColumnStates(ColumnStateList& states) const {
    states.clear();
    const int n = view_.HeaderItemCount();
    const std::vector<int> order = view_.HeaderOrder();
    for (int i = 0; i < n; ++i) {
        ColumnState s;
        s.order = i < static_cast<int>(order.size()) ? order[i] : i;
        const bool visible = !IsHidden(i);
        s.visible = visible ? 1 : 0;
        // A hidden column reports its saved width, so applying the states later restores it.
        s.width = visible ? view_.HeaderItemWidth(i) : records_[i].savedWidth;
        states.push_back(s);
    }
}

void PUHeaderCtrl::ToggleColumn(int index) {
    if (index < 0 || index >= view_.HeaderItemCount()) return;
    if (HasRecord(index) && !records_[index].visible) {
        SetColumnVisible(index, true);
    } else if (HasRecord(index)) {
        SetColumnVisible(index, false);
        return;
    }
    // Reached by a column just shown or one without a record. A saved width of 0 becomes 8 here.
    if (view_.HeaderItemWidth(index) < kMinShownWidth) SetItemWidth(index, kMinShownWidth);
}

void PUHeaderCtrl::ShowAllColumns(bool show) {
    for (int i = 0; i < view_.HeaderItemCount(); ++i) SetColumnVisible(i, show);
}
