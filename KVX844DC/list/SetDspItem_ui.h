#pragma once
// Dialog 311 "表示項目": one check box per column the user may hide. OK writes the choice into
// the display-item table; Cancel changes nothing.
#include <wx/dialog.h>

#include <map>

#include "list/SetDspItem.h"

class wxCheckBox;

class CSetDspItem : public wxDialog {
  public:
    // For the first `count` rows of the program's display-item table.
    CSetDspItem(int count, wxWindow* parent);

    wxCheckBox* Box(int checkBoxId) const;

  private:
    void OnOk(wxCommandEvent& event);

    SetDspItemLogic logic_;
    std::map<int, wxCheckBox*> boxes_;
};
