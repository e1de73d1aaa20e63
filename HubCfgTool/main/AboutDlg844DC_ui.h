#pragma once
// The settings utility's icon and its About dialog, which the main dialog's own menu opens
// (GTK gives a dialog no system menu to put it in).
#include <wx/dialog.h>
#include <wx/icon.h>

// The program's icon (id 130), drawn once.
const wxIcon& AppIcon();

// The icon, the product name and version, the maker's notice and OK.
class AboutDlg844DC : public wxDialog {
  public:
    explicit AboutDlg844DC(wxWindow* parent);
};

// The entry of the main dialog's menu: string 101, or empty when the About entry is off.
std::wstring AboutMenuText();
inline constexpr int kAboutCommand = 16;
