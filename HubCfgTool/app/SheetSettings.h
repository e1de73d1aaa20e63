#pragma once
// The settings sheet's logic: its pages in order, the active one, its buttons APPLY, UNDO,
// CLOSE, HELP and GUIDE (each shown when the active page offers it and forwarded to it), the
// connection and parameter set the pages work on, and the busy state in which an operation
// talks to the collector. The sheet's window implements SheetView and forwards its events here.
#include <memory>
#include <string>
#include <vector>

#include "ConnectionInfo.h"
#include "app/PageSettings.h"

class PrmBase;

// Control ids of the sheet's buttons.
enum SheetButton : int {
    kSheetApply = 1000,
    kSheetUndo = 1001,
    kSheetClose = 1002,
    kSheetHelp = 1003,
    kSheetGuide = 1004,
};

// What the sheet's window does for the logic.
class SheetView {
  public:
    virtual ~SheetView() = default;
    virtual void ShowButton(int id, bool show) = 0;
    virtual void EnableButton(int id, bool enable) = 0;
    virtual void EnableNavigation(bool enable) = 0;
    // The page at index becomes the one shown and selected in the navigation list.
    virtual void ShowPage(int index) = 0;
    virtual void SetBusyCursor(bool busy) = 0;
    // A warning box with Yes and No; true for Yes.
    virtual bool AskYesNoWarning(const std::wstring& title, const std::wstring& text) = 0;
    // CLOSE: asks the main dialog to close (as Esc would), after the click has been handled.
    virtual void PostCloseRequest() = 0;
};

class SheetSettings {
  public:
    SheetSettings();
    virtual ~SheetSettings();
    SheetSettings(const SheetSettings&) = delete;
    SheetSettings& operator=(const SheetSettings&) = delete;

    void SetView(SheetView* view) { view_ = view; }
    SheetView* View() const { return view_; }

    // The sheet owns its pages.
    void AddPage(std::shared_ptr<PageSettings> page);
    int PageCount() const { return static_cast<int>(pages_.size()); }
    PageSettings* Page(int index) const;
    const std::vector<std::shared_ptr<PageSettings>>& Pages() const { return pages_; }
    PageSettings* ActivePage() const { return Page(active_); }
    int ActiveIndex() const { return active_; }

    void SetPrmBase(std::shared_ptr<PrmBase> prmBase) { prmBase_ = std::move(prmBase); }
    const std::shared_ptr<PrmBase>& GetPrmBase() const { return prmBase_; }
    norvaq::com::ConnectionInfo connection;

    // The window is ready: from now on page changes show the page's buttons.
    void OnInitDialog() { initialised_ = true; }
    bool Initialised() const { return initialised_; }

    // Switches pages: the active page may refuse to be left (false, nothing changes); then the
    // new page is entered and its buttons shown. With no page active yet only the new page is
    // asked. An index out of range changes nothing.
    bool SetActivePage(int index);
    // Shows exactly the buttons the active page offers.
    void OnActivatePage();
    // A click on one of the sheet's buttons, for the active page.
    void OnButton(int id);
    // The sheet's size changed: the active page re-places its controls and keeps its changes.
    void OnResized();

    // The main dialog's close (CLOSE, Esc, the close box): false while an operation runs or
    // when the active page keeps its unapplied changes; otherwise the page is left and true.
    bool QueryClose();

    // While an operation runs (SheetBusyGuard) the navigation list and APPLY, UNDO and CLOSE
    // are disabled.
    bool NavigationEnabled() const { return navigationEnabled_; }
    void EnableApplyUndo(bool enable);

  private:
    friend class SheetBusyGuard;

    std::vector<std::shared_ptr<PageSettings>> pages_;
    int active_ = -1;
    bool initialised_ = false;
    bool navigationEnabled_ = true;
    std::shared_ptr<PrmBase> prmBase_;
    SheetView* view_ = nullptr;
};

// Locks the sheet for the scope of an operation that talks to the collector: wait cursor,
// navigation list, APPLY, UNDO and CLOSE disabled; at its end the controls are given back, with
// APPLY and UNDO as the active page's changes want them.
class SheetBusyGuard {
  public:
    explicit SheetBusyGuard(SheetSettings* sheet);
    ~SheetBusyGuard();
    SheetBusyGuard(const SheetBusyGuard&) = delete;
    SheetBusyGuard& operator=(const SheetBusyGuard&) = delete;

  private:
    SheetSettings* sheet_;
};
