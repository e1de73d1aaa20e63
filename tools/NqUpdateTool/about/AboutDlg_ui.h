#pragma once
// "このソフトウェアについて": the program's name and version, the maker's notice and what the
// program is for.
#include <wx/dialog.h>

#include "control/UpdateControlValues.h"

class CAboutDlg : public wxDialog {
  public:
    enum { IDD = 100, IDC_DESCRIPTION = 1016 };
    // The description's lines are at most this wide (device-independent pixels).
    static constexpr int kTextWidth = 520;
    CAboutDlg(wxWindow* parent, const UpdateControlValues& values);
};
