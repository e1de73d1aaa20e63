#pragma once
// A report list's columns made wide enough for what they show.
class wxListCtrl;

// Widens each column narrower than its heading or one of its texts, so that neither ends in an
// ellipsis (the first column with room for its check boxes); never narrows one.
void WidenColumnsToTexts(wxListCtrl* list, bool checkBoxes);
