#pragma once
// The tools page's window (eight large buttons, the last two in the registration group), the
// wait dialog of the base unit's initialisation, and the program's file dialogs. The page's
// logic is PageTools844DC.
#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "pages/PageTools844DC.h"

class wxButton;
class wxGauge;
class wxStaticBox;
class wxStaticText;

class ToolsPageWnd : public wxPanel, public ToolsPageView {
  public:
    ToolsPageWnd(wxWindow* parent, std::shared_ptr<PageTools844DC> page);
    ~ToolsPageWnd() override;

    wxButton* Button(int id) const;

    // ToolsPageView
    void EnableButton(int id, bool enable) override;
    bool IsButtonEnabled(int id) const override;
    bool RunInitBaseUnit(FuncInitializeKVX844DC& operation, const std::wstring& caption,
                         const std::wstring& message) override;

  private:
    void LayoutControls();

    std::shared_ptr<PageTools844DC> pageRef_;
    PageTools844DC& page_;
    std::map<int, wxButton*> buttons_;
    wxStaticBox* group_ = nullptr;
};

// The modal wait of the base unit's initialisation: the operation runs on a worker, its
// messages are shown here on the window thread, and the bar estimates the progress. Esc and
// the close box are ignored while the worker runs: it works on this dialog's objects.
class DlgInitKVX844DC : public wxDialog {
  public:
    DlgInitKVX844DC(wxWindow* parent, FuncInitializeKVX844DC& operation,
                    const std::wstring& caption, const std::wstring& message);
    ~DlgInitKVX844DC() override;

    // wxID_OK after a success, wxID_CANCEL after a failure.
    int ShowModal() override;
    wxGauge* Bar() const { return bar_; }

  private:
    void OnTimer(wxTimerEvent&);
    void Work();

    FuncInitializeKVX844DC& operation_;
    wxStaticText* message_ = nullptr;
    wxGauge* bar_ = nullptr;
    wxTimer timer_;
    std::chrono::steady_clock::time_point start_;
    std::thread worker_;
    std::atomic<bool> working_{false};
};

// The wx file dialogs for the registration files.
void InstallFileDialogs();
