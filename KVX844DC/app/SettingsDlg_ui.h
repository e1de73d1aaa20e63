#pragma once
// Dialog 317 "詳細設定": the program's three options. OK writes them to the profile; Cancel
// writes nothing; Help opens the manual at the dialog's topic.
#include <wx/dialog.h>

#include <string>

#include "app/SmallDialogs.h"

class wxCheckBox;

class CSettings : public wxDialog {
  public:
    CSettings(wxWindow* parent, std::string programDir);

    wxCheckBox* Box(int checkBoxId) const;

  private:
    void OnOk(wxCommandEvent& event);

    SettingsLogic logic_;
    std::string programDir_;
    wxCheckBox* autoGetInfo_ = nullptr;
    wxCheckBox* timeCheck_ = nullptr;
    wxCheckBox* alreadyExist_ = nullptr;
};
