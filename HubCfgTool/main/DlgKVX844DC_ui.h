#pragma once
// The settings utility's main dialog: the settings sheet over the whole client area, with the
// navigation list of page names at the left, the active page at the right and the buttons
// APPLY, UNDO, CLOSE, HELP (and the never offered GUIDE) at the bottom. The sheet's logic is
// SheetSettings; this window shows it and forwards its events there.
#include <wx/dialog.h>
#include <wx/panel.h>

#include <map>
#include <memory>
#include <vector>

#include "app/SheetSettings.h"

class PrmBase;
class wxButton;
class wxListBox;
class wxSimplebook;

class SheetKVX844DCWnd : public wxPanel, public SheetView {
  public:
    SheetKVX844DCWnd(wxWindow* parent, bool noCollector);
    ~SheetKVX844DCWnd() override;

    SheetSettings& Logic() { return logic_; }
    wxListBox* Navigation() const { return navigation_; }
    wxButton* Button(int id) const;
    wxWindow* PageWindow(int index) const;

    // SheetView
    void ShowButton(int id, bool show) override;
    void EnableButton(int id, bool enable) override;
    void EnableNavigation(bool enable) override;
    void ShowPage(int index) override;
    void SetBusyCursor(bool busy) override;
    bool AskYesNoWarning(const std::wstring& title, const std::wstring& text) override;
    void PostCloseRequest() override;

  private:
    void LayoutControls();
    void OnNavigation(wxCommandEvent&);
    void OnButtonClicked(wxCommandEvent&);
    void OnCharHook(wxKeyEvent&);

    SheetSettings logic_;
    wxListBox* navigation_ = nullptr;
    wxSimplebook* book_ = nullptr;
    std::map<int, wxButton*> buttons_;
    std::vector<wxWindow*> pageWindows_;
    bool busyCursor_ = false;
};

class DlgKVX844DC : public wxDialog {
  public:
    DlgKVX844DC(wxWindow* parent, std::shared_ptr<PrmBase> prmBase, bool noCollector);

    SheetKVX844DCWnd* Sheet() const { return sheet_; }
    // "%08X - <title>" with the collector's serial, the bare title without a collector.
    void UpdateCaption();
    // CLOSE, Esc and the close box: refused while an operation runs or while the active page
    // keeps its unapplied changes; otherwise the help window goes and the dialog ends.
    void RequestClose();

  private:
    void OnSize(wxSizeEvent&);
    void OnShow(wxShowEvent&);
    void OnClose(wxCloseEvent&);
    void OnCancel(wxCommandEvent&);

    std::shared_ptr<PrmBase> prmBase_;
    SheetKVX844DCWnd* sheet_ = nullptr;
    bool firstShow_ = true;
};
