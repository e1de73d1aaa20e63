#pragma once
// The viewer's frame: its menus, tool bar and status bar, its placement and the tool bar's state
// in the profile, dropped files, the help file at a topic and context help for commands; it
// carries the view and hands it every command.
#include <wx/frame.h>

#include <string>

#include "dialogs/ViewDialogs_ui.h"

class CCurvexView;
class wxMenu;

class CMainFrame : public wxFrame, public DialogHelpHost {
  public:
    CMainFrame();
    CCurvexView* View() const { return view_; }
    // Opens the help file at a topic; the message when it cannot be shown.
    void ShowHelpTopic(int topic) override;
    // The help file at its contents.
    void OnHelpFinder();
    // The framework's context help: a context id mapped to its topic.
    void WinHelp(unsigned contextId);
    // A command as the menus give it (the command number, not the wx id).
    void OnCommand(int command);
    // The recent-file entries of the file menu, from the document's list.
    void UpdateRecentFiles();
    bool InHelpMode() const { return helpMode_; }

  private:
    void OnClose(wxCloseEvent& e);
    void OnOpen();
    void BuildMenus();
    void BuildToolBar();
    void UpdateIndicators();

    CCurvexView* view_ = nullptr;
    wxMenu* fileMenu_ = nullptr;
    int recentPosition_ = 0;  // where the recent files sit in the file menu
    int recentShown_ = 0;
    bool helpMode_ = false;
    // The menu bar and tool bar are shown once the client is at least this wide.
    static constexpr int kRealWidth = 100;
    bool barsShown_ = false;
};
