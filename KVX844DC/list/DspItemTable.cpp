/*
 * Builds the list's column table from constant rows and keeps its widths usable. The widths have
 * to be fitted to the fonts before layout widths are judged or defaults applied, because both rely
 * on the values measured then. The list's columns are taken from the table last, once the captions
 * are loaded.
 */
#include "list/DspItemTable.h"

#include <algorithm>

#include "list/DataSetCells.h"
#include "text/LoadText.h"

namespace {

struct Row {
    int captionId, checkBoxId, defaultWidth, defaultVisible;
};

// Rows 8, 16, 17 and 18 keep check-box ids that differ from their caption ids: the dialog's
// check boxes were numbered before the captions were.
constexpr Row kRows[kDspItemCount] = {
    {1002, 0, 35, 1},     {1003, 1003, 80, 1},  {1004, 1004, 120, 0}, {1005, 1005, 80, 1},
    {1010, 1010, 60, 0},  {1026, 1026, 80, 0},  {1011, 1011, 90, 0},  {1012, 1012, 80, 1},
    {1023, 1022, 80, 1},  {1013, 1013, 60, 0},  {1014, 1014, 60, 0},  {1015, 1015, 60, 0},
    {1016, 1016, 60, 0},  {1017, 1017, 120, 1}, {1018, 1018, 120, 0}, {1019, 1019, 120, 0},
    {1025, 1024, 170, 1}, {1020, 1020, 250, 1}, {1024, 1023, 60, 1},  {1021, 1021, 80, 1},
};

}  // namespace

DspItemColumns DefaultDspItemColumns() {
    DspItemColumns table;
    for (int i = 0; i < kDspItemCount; ++i) {
        table[i].captionId = kRows[i].captionId;
        table[i].checkBoxId = kRows[i].checkBoxId;
        table[i].defaultWidth = kRows[i].defaultWidth;
        table[i].defaultVisible = kRows[i].defaultVisible;
    }
    return table;
}

DspItemColumns& DspItemTable() {
    // Built on the first call and shared afterwards: a change made through the reference is seen
    // by each later caller.
    static DspItemColumns table = DefaultDspItemColumns();
    return table;
}

void LoadDspItemCaptions(DspItemColumns& table) {
    for (DspItemColumn& column : table)
        column.caption = kvx844dc::LoadText(static_cast<unsigned>(column.captionId));
}

void FitDspItemWidths(DspItemColumns& table, const TextWidth& captionWidth,
                      const TextWidth& cellWidth, bool japanese) {
    for (int i = 0; i < kDspItemCount; ++i) {
        DspItemColumn& c = table[i];
        c.minWidth = captionWidth(kvx844dc::LoadText(static_cast<unsigned>(c.captionId)));
        // Starts from the constant row, not from the column's present default, so fitting again
        // with a smaller font can shrink it. A row default of 80, a caption of 95 and a widest
        // cell of 110 give minimum 95 and default 110.
        int width = std::max(kRows[i].defaultWidth, c.minWidth);
        for (const std::wstring& text : FixedFormCellTexts(c.captionId, japanese))
            width = std::max(width, cellWidth(text));
        c.defaultWidth = width;
    }
}

int UsableColumnWidth(const DspItemColumns& table, int captionId, int width) {
    // With minimum 60 and default 80, a width of 40 becomes 80 and 70 stays 70. An unknown caption
    // id returns the width unchanged.
    for (const DspItemColumn& c : table)
        if (c.captionId == captionId) return width < c.minWidth ? c.defaultWidth : width;
    return width;
}

void ResetDspItems(DspItemColumns& table) {
    for (DspItemColumn& column : table) {
        column.visible = column.defaultVisible;
        column.width = column.defaultWidth;
    }
}

std::vector<ListColumn> VisibleListColumns(const DspItemColumns& table) {
    std::vector<ListColumn> columns;
    for (int i = 0; i < kDspItemCount; ++i) {
        const DspItemColumn& c = table[i];
        // The table row goes along as item because hidden columns are skipped, so a column's place
        // in the result can differ from its row.
        if (c.visible) columns.push_back({i, c.caption, c.width != 0 ? c.width : c.defaultWidth});
    }
    return columns;
}
