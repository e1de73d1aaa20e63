/*
 * Stores a property window's placement in a profile and computes its layout from plain numbers:
 * description rows, button positions and scroll sizes. The calculations use no window, so the
 * caller applies the results.
 */
#include "grid/DlgPropertyLayout.h"

#include <algorithm>

namespace {
// Load and Save pair these keys with fields by position; keep all three lists in step.
const wchar_t* const kKeys[] = {L"left",   L"top",        L"right",
                                L"bottom", L"descr_rows", L"left_column_width"};
}

void PropertyPlacement::Load(const nq::Profile& profile, const std::wstring& section) {
    int* fields[] = {&left, &top, &right, &bottom, &descrHeight, &nameColumnWidth};
    for (int i = 0; i < 6; ++i) *fields[i] = profile.getInt(section, kKeys[i], -1);
    // One missing or negative edge discards the whole rectangle.
    if (left < 0 || top < 0 || right < 0 || bottom < 0) left = top = right = bottom = 0;
}

bool PropertyPlacement::Save(nq::Profile& profile, const std::wstring& section) const {
    const int fields[] = {left, top, right, bottom, descrHeight, nameColumnWidth};
    bool ok = true;
    // The write stands before && so that a failure does not skip the remaining keys.
    for (int i = 0; i < 6; ++i) ok = profile.writeInt(section, kKeys[i], fields[i]) && ok;
    return ok;
}

int DescriptionRows(int descrHeight, int rowHeight) {
    if (rowHeight <= 0) return 0;
    // With 20-pixel rows, height 50 gives 2 and 49 gives 1.
    return (descrHeight - rowHeight / 2) / rowHeight;
}

CommonButtonLayout LayoutCommonButtons(int clientW, int clientH, int buttonW, int buttonH) {
    CommonButtonLayout l{};
    l.gridWidth = clientW;
    l.gridHeight = clientH - 2 * buttonH;
    // For 400 by 300 with 80 by 24 buttons the step is 86, x is 142, 228 and 314, and y is 264.
    int step = buttonW + buttonH / 4;
    l.applyX = clientW - 3 * step;
    l.closeX = l.applyX + step;
    l.helpX = l.applyX + 2 * step;
    l.y = l.gridHeight + buttonH / 2;
    return l;
}

GridScroll GridScrollSizes(int listHeight, int rowHeight, int offset,
                           const std::vector<ScrollRow>& rows) {
    GridScroll s;
    if (rowHeight <= 0) return s;
    s.page = listHeight / rowHeight - 1;
    for (const auto& r : rows)
        if (r.visible) s.total += 1 + r.expandedVisibleSubItems;
    // When everything fits, both become 0, which also forces the offset to 0.
    if (s.total <= s.page) s.page = s.total = 0;
    s.offset = std::min(offset, s.total);
    return s;
}
