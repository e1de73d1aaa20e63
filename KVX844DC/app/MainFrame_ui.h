#pragma once
// The collector manager's main window: its menu, a one-pane status bar and the data-set list
// view. It owns the menu's commands (most go to the view), the visual style, its placement in
// the profile and the close protocol that lets a running collector operation stop before the
// window goes.
#include <wx/frame.h>
#include <wx/timer.h>

#include <functional>
#include <optional>
#include <string>

#include "app/MainFrameLogic.h"

class CKVX844DCView;

// Menu commands. The Windows program's own numbers lie above wx's id range (32767), so these
// carry them less 1000; the framework's commands (About 57664, Exit 57665) are wx's standard
// ids, and the visual styles keep their numbers.
inline constexpr int kCmdAppAbout = wxID_ABOUT;
inline constexpr int kCmdAppExit = wxID_EXIT;
inline constexpr int kCmdDeleteData = 31797;
inline constexpr int kCmdGetInfo = 31798;
inline constexpr int kCmdDownloadData = 31799;
inline constexpr int kCmdRegisterUnits = 31803;
inline constexpr int kCmdDisplayItems = 31805;
inline constexpr int kCmdResetDisplayItems = 31806;
inline constexpr int kCmdSettings = 31807;
inline constexpr int kCmdHelp = 31809;
inline constexpr int kCmdGuide = 31811;

class CMainFrame : public wxFrame {
  public:
    static constexpr int kDefaultWidth = kFrameDefaultWidth;
    static constexpr int kDefaultHeight = kFrameDefaultHeight;

    CMainFrame();

    CKVX844DCView* View() const { return view_; }
    int ApplicationLook() const { return look_; }
    bool ClosePending() const { return waitTimer_.IsRunning() || closeTimer_.IsRunning(); }

    // How the frame asks before it closes during an operation: by default the message box of
    // string 5016; true for Yes.
    std::function<bool()> confirmClose;

    // Once the frame is mapped: its menu bar, and the stored position.
    void FinishMapped();

  private:
    void FinishWhenMapped();
    void CreateMenu();
    void BindCommands();
    void ApplyLook(int look);
    void OnClose(wxCloseEvent& event);
    void FinishClose();
    void StorePlacement();
    void OnWaitTimer(wxTimerEvent& event);
    void OnCloseTimer(wxTimerEvent& event);
    void OnSettings();
    void OpenHelpFile(unsigned fileNameId);

    CKVX844DCView* view_ = nullptr;
    CloseProtocol close_;
    int look_ = kLookDefault;
    std::optional<wxPoint> mappedPosition_;
    wxTimer waitTimer_{this, CloseProtocol::kWaitTimerId};
    wxTimer closeTimer_{this, CloseProtocol::kCloseTimerId};
};
