#pragma once
// The wait window of unit operations on wxWidgets: a modal dialog with the message line, a
// running progress bar, for the remote-unit layout a picture of the unit to connect, and Cancel.
// It only shows what its WaitUnit_Dlg tells it and hands its timer, Cancel, Esc and the close
// box to it; the logic lives there.
#include <wx/dialog.h>
#include <wx/timer.h>

#include "dialogs/WaitUnitDlg.h"

class wxButton;
class wxGauge;
class wxStaticBitmap;
class wxStaticText;

class WaitUnitDialogUi : public wxDialog, public WaitUnitWindow {
  public:
    WaitUnitDialogUi(wxWindow* parent, WaitUnit_Dlg& dialog, int timerMs);
    ~WaitUnitDialogUi() override;

    void SetCaption(const std::wstring& text) override;
    void SetMessage(const std::wstring& text) override;
    void EnableCancel(bool enable) override;
    bool HasControl(int id) const override;
    void SetPicture(int controlId, int bitmapId) override;
    void EndDialog(int result) override;
    void Post(std::function<void()> fn) override;

  private:
    void OnInit(wxInitDialogEvent& event);
    void OnPoll(wxTimerEvent& event);
    void OnMarquee(wxTimerEvent& event);
    void OnCancelButton(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    WaitUnit_Dlg& dialog_;
    const int timerMs_;
    wxStaticText* message_ = nullptr;
    wxGauge* progress_ = nullptr;
    wxStaticBitmap* picture_ = nullptr;
    wxButton* cancel_ = nullptr;
    wxTimer poll_;
    wxTimer marquee_;
    bool ending_ = false;
};

// Shows every wait of the program in a WaitUnitDialogUi over the application's top window.
class WaitUnitWindowHost : public WaitUnitHost {
  public:
    // timerMs: the poll timer; the program keeps kWaitTimerMs, tests shorten it.
    explicit WaitUnitWindowHost(int timerMs = kWaitTimerMs) : timerMs_(timerMs) {}
    int RunModal(WaitUnit_Dlg& dialog) override;

  private:
    const int timerMs_;
};

// Installs a WaitUnitWindowHost for the program's waits; call on the window thread.
void InstallWaitUnitWindow();

// The picture of a wait bitmap id (kWaitBitmapConnect, ...); an empty bitmap for any other id.
wxBitmap WaitUnitBitmap(int bitmapId);
