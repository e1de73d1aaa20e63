#pragma once
// The update checker's main window: titled by the control file, it runs update checks from its
// check button (which stops a running one), lists what the check found with the newer records
// marked, shows the chosen record's explanation and its two web links, the progress of a
// running check, and opens the settings and the about box. When it goes, the versions it
// listed count as shown.
//
// Started in background mode it stays hidden and runs the background flow (BackgroundFlow.h):
// its timers, a tray icon where the desktop has a notification area, and the window shown only
// when the user wants to see what is newer.
#include <wx/dialog.h>
#include <wx/timer.h>

#include <map>
#include <memory>
#include <optional>

#include "check/UpdateCheck.h"
#include "control/UpdateControlValues.h"
#include "instance/RunningInstance.h"
#include "registry/UpdateRegistry.h"
#include "window/BackgroundFlow.h"
#include "window/UpdateResults.h"

class wxButton;
class wxCheckBox;
class wxGauge;
class wxGenericHyperlinkCtrl;
class wxGUIEventLoop;
class wxHyperlinkEvent;
class wxListEvent;
class wxListView;
class wxStaticText;
class wxTextCtrl;
class KeyChordWatch;
class UpdateTrayIcon;

class CNqUpdateToolDlg : public wxDialog, private UpdateCheckView, private BackgroundWindow {
  public:
    enum {
        IDD = 102,
        IDC_LIST = 1000,
        IDC_CHECK = 1002,
        IDC_SETTINGS = 1005,
        IDC_EXPLANATION = 1008,
        IDC_PROGRESS = 1009,
        IDC_COUNTER = 1015,
        IDC_ABOUT = 1017,
        IDC_DETAILS = 1018,
        IDC_DOWNLOAD = 1019,
        IDC_TEST_MODE = 1021,
        IDC_TEST_HOST = 1022,
        IDC_TEST_LABEL = 1023,
    };

    explicit CNqUpdateToolDlg(UpdateControlValues& values, wxWindow* parent = nullptr);
    ~CNqUpdateToolDlg() override;

    // Runs the window: modally in manual mode; in background mode hidden, on its timers, until
    // it closes. Returns when it has closed.
    void RunModal();

    UpdateCheck& Check() { return check_; }
    BackgroundFlow& Flow() { return flow_; }
    wxButton* CheckButton() const { return checkButton_; }
    wxButton* SettingsButton() const { return settingsButton_; }
    wxListView* List() const { return list_; }
    wxTextCtrl* Explanation() const { return explanation_; }
    wxGenericHyperlinkCtrl* DetailsLink() const { return details_; }
    wxGenericHyperlinkCtrl* DownloadLink() const { return download_; }
    wxGenericHyperlinkCtrl* AboutLink() const { return about_; }
    wxGauge* Progress() const { return progress_; }
    wxStaticText* Counter() const { return counter_; }
    wxCheckBox* TestMode() const { return testMode_; }
    wxTextCtrl* TestHost() const { return testHost_; }
    // The record of the selected row, if a row is selected.
    std::optional<std::size_t> SelectedRecord() const;
    // A timer as if it had fired (tests drive the flow without waiting).
    void FireTimer(int id);
    bool TimerRunning(int id) const;

  private:
    void SetUpWindow();
    void SetUpList();
    // Part of the list's width each, as laid out; the date column holds a whole date.
    void SizeListColumns();
    void OnCheck(wxCommandEvent&);
    void OnSettings(wxCommandEvent&);
    void OnClose(wxCloseEvent&);
    void OnCloseButton(wxCommandEvent&);
    void OnTimer(wxTimerEvent&);
    void OnStopButtonTimer();
    void OnProgressTimer();
    void OnRowSelected(wxListEvent&);
    void OnLink(LinkKind kind);
    void ShowAboutBox();
    void ShowTestControls();
    // The test mode's host, when its check box is checked, replaces the control file's host.
    void ApplyTestMode();
    wxTimer& Timer(int id);

    // UpdateCheckView
    void ClearResults() override;
    void CheckStarted() override;
    void CheckButtonReady() override;
    void ReplyArriving() override;
    void SessionClosed() override;
    void ConnectionFailed() override;
    void ShowResults(const std::vector<UpdateRecord>& records) override;

    // BackgroundWindow
    void StartTimer(int id, int milliseconds) override;
    void HideWindow() override;
    bool AskYesNo(const std::wstring& text) override;
    void Inform(const std::wstring& text) override;
    void MoveToTopLeft() override;
    void BecomeToolWindow() override;
    bool AddTrayIcon(int image) override;
    void SetTrayImage(int image) override;
    void RemoveTrayIcon() override;
    void PostClose() override;
    void StartCheck() override;
    void ShowAsManualWindow() override;

    UpdateControlValues& values_;
    VersionStore versions_;
    UpdateCheck check_;
    BackgroundFlow flow_;
    WindowPresence presence_;
    std::vector<ResultRow> rows_;
    wxButton* checkButton_ = nullptr;
    wxButton* settingsButton_ = nullptr;
    wxListView* list_ = nullptr;
    wxTextCtrl* explanation_ = nullptr;
    wxGenericHyperlinkCtrl* details_ = nullptr;
    wxGenericHyperlinkCtrl* download_ = nullptr;
    wxGenericHyperlinkCtrl* about_ = nullptr;
    wxGauge* progress_ = nullptr;
    wxStaticText* counter_ = nullptr;
    wxCheckBox* testMode_ = nullptr;
    wxStaticText* testLabel_ = nullptr;
    wxTextCtrl* testHost_ = nullptr;
    std::map<int, std::unique_ptr<wxTimer>> timers_;
    std::unique_ptr<UpdateTrayIcon> tray_;
    std::unique_ptr<KeyChordWatch> chord_;
    wxGUIEventLoop* backgroundLoop_ = nullptr;
    wxRect remembered_;
    int progressSteps_ = 0;
    int progressSeconds_ = 0;
};
