#pragma once
// The remote-units page's window: the list of registered units, the group box with the four
// buttons and the pane that describes the button under the mouse. Its logic is
// PageRemoteUnit844DC.
#include <wx/panel.h>

#include <map>
#include <memory>
#include <string>

#include "pages/PageRemoteUnit844DC.h"
#include "pages/UnitListPage_ui.h"

class LCRemote;
class wxButton;
class wxStaticBox;

// A pane with a bold title over a word-wrapped text.
class WndDescription : public wxWindow {
  public:
    explicit WndDescription(wxWindow* parent);
    void Set(const std::wstring& title, const std::wstring& text);
    std::wstring title, text;

  private:
    void OnPaint(wxPaintEvent&);
};

class RemoteUnitsPageWnd : public UnitListPageWnd, public RemoteUnitsPageView {
  public:
    RemoteUnitsPageWnd(wxWindow* parent, std::shared_ptr<PageRemoteUnit844DC> page);
    ~RemoteUnitsPageWnd() override;

    LCRemote* List() const { return list_; }

    // RemoteUnitsPageView
    void FillList(const std::vector<PrmRemote>& units) override;

  private:
    // Shared: the sheet lets its pages go before its windows.
    std::shared_ptr<PageRemoteUnit844DC> pageRef_;
    PageRemoteUnit844DC& page_;
    LCRemote* list_ = nullptr;
};

// A page's own window for the sheet, or null for a page without one.
wxWindow* CreateSheetPageWindow(wxWindow* book, const std::shared_ptr<PageSettings>& page);
// The pages that have windows of their own take the place of the plain ones.
void InstallSheetPages();
