/*
 * Widens the columns of a report list until headings and cell texts fit, measured in the list's
 * own font, and never narrows one.
 */
#include "pages/ListColumnsFit_ui.h"

#include <wx/listctrl.h>
#include <wx/renderer.h>

#include <algorithm>

void WidenColumnsToTexts(wxListCtrl* list, bool checkBoxes) {
    constexpr int kHeadingPadding = 24, kCellPadding = 16;
    // Added for the first column alone, where the check box takes room beside the text.
    const int checkBox = wxRendererNative::Get().GetCheckBoxSize(list).x + 8;
    for (int c = 0; c < list->GetColumnCount(); ++c) {
        wxListItem heading;
        heading.SetMask(wxLIST_MASK_TEXT);
        list->GetColumn(c, heading);
        int need = list->GetTextExtent(heading.GetText()).x + kHeadingPadding;
        for (long row = 0; row < list->GetItemCount(); ++row)
            need = std::max(need, list->GetTextExtent(list->GetItemText(row, c)).x + kCellPadding +
                                      (c == 0 && checkBoxes ? checkBox : 0));
        if (list->GetColumnWidth(c) < need) list->SetColumnWidth(c, need);
    }
}
