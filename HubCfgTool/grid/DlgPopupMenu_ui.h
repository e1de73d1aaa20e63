#pragma once
// The base of the small borderless popups that the grid items open under their button: placed
// at an anchor with one of nine alignments, run modally in a loop of its own, and closed by a
// mouse button pressed outside it (or by the popup losing the desktop's activation to another
// window). Input meant for the program's other windows is held back while it is open, as a
// modal window would; windows the popup itself opens (a date picker's calendar) count as
// inside.
#include <wx/dialog.h>
#include <wx/eventfilter.h>

#include <memory>

class wxGUIEventLoop;

class DlgPopupMenu : public wxDialog {
  public:
    DlgPopupMenu(int templateId, wxWindow* parent);
    ~DlgPopupMenu() override;

    int anchorX = 0, anchorY = 0;
    int alignment = 0;
    int shadowDepth = 0;  // the desktop draws no menu shadow here

    // Places the popup, shows it and runs until it closes: wxID_OK or wxID_CANCEL.
    int DoModal();
    void EndPopup(int code);
    bool IsRunning() const { return loop_ != nullptr; }
    int TemplateId() const { return templateId_; }
    // The popup open now, or null (one at a time).
    static DlgPopupMenu* OpenPopup();
    // Whether the window is the popup or lies inside it (also a popup window of its own).
    bool Contains(const wxWindow* window) const;

  protected:
    // After the subclass built its controls: sizes and places the window. False when it could
    // not watch for clicks outside (the popup then stays until closed by its own buttons).
    virtual bool OnInitDialog();
    // Called before the popup closes with OK; false keeps it open.
    virtual bool OnOK() { return true; }

  private:
    class OutsideClicks;
    void OnActivate(wxActivateEvent& e);
    int templateId_;
    int result_ = wxID_CANCEL;
    wxGUIEventLoop* loop_ = nullptr;
    std::unique_ptr<OutsideClicks> filter_;
    bool wasActive_ = false;
};
