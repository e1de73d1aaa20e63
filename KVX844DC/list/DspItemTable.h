#pragma once
// The 20 columns the data-set list can show, in list order: what each one is called, whether
// the display-item dialog lets the user hide it, and its current and default width and
// visibility. Current values start at 0 and come from the column layout file or the defaults.
//
// Window thread only.
#include <array>
#include <functional>
#include <string>
#include <vector>

struct DspItemColumn {
    int visible = 0;       // current visible flag
    int captionId = 0;     // string id of the caption
    int checkBoxId = 0;    // check box in the display-item dialog; 0: always shown
    std::wstring caption;  // loaded from captionId when the view starts
    int width = 0;         // current width in pixels; 0: not set, the default applies
    int defaultWidth = 0;
    int defaultVisible = 0;
    // The caption's width in the list's header font: no column is ever narrower. 0 until the
    // view has measured it.
    int minWidth = 0;
};

inline constexpr int kDspItemCount = 20;
using DspItemColumns = std::array<DspItemColumn, kDspItemCount>;

// The program's table, alive from first use to process exit.
DspItemColumns& DspItemTable();

// The table as the program starts: captions not loaded, current values 0.
DspItemColumns DefaultDspItemColumns();
// Loads every caption from its string id.
void LoadDspItemCaptions(DspItemColumns& table);
// The widths in the list's fonts (pixels a text needs in the header and in a cell): each
// column's minimum becomes its caption's width, and its default the largest of the table's own
// default, its caption and its widest fixed-form cell, so that no column starts cut.
using TextWidth = std::function<int(const std::wstring&)>;
void FitDspItemWidths(DspItemColumns& table, const TextWidth& captionWidth,
                      const TextWidth& cellWidth, bool japanese);
// The width a column of that caption id gets from a layout: its default when narrower than
// its caption (a column dragged to nothing, or one of a layout written before the captions were
// measured), else the width as it stands.
int UsableColumnWidth(const DspItemColumns& table, int captionId, int width);

// Current visibility and width := the defaults (the "reset display items" command).
void ResetDspItems(DspItemColumns& table);

// One column of the list as it is created from the table.
struct ListColumn {
    int item;  // row of the table
    std::wstring caption;
    int width;
};
// The visible columns in table order, each with its current width, or its default width while
// the current one is 0.
std::vector<ListColumn> VisibleListColumns(const DspItemColumns& table);
