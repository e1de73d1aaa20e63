#pragma once
// The signal-strength test's window (template 411): the list of stations with their check boxes
// and results, the progress bar with its percentage, Start, Abort, OK, Cancel and Help. Its
// logic is DlgSignalTest; the runner's notices reach it from the worker and are handled here on
// the window thread.
#include <wx/dialog.h>

#include "app/UiHelpers.h"
#include "dialogs/DlgSignalTest.h"

class PUListCtrl;
class wxGauge;
class wxStaticText;

// A list's columns from the given one on, as the target of a saved widths text.
class ListColumnWidths : public ColumnWidthTarget {
  public:
    ListColumnWidths(PUListCtrl& list, int first) : list_(list), first_(first) {}
    int ColumnCount() const override;
    bool SetColumnWidth(int column, int width) override;

  private:
    PUListCtrl& list_;
    int first_;
};

class DlgSignalTestWnd : public wxDialog, public SignalTestView, public CmdNotifyWindow {
  public:
    DlgSignalTestWnd(wxWindow* parent, DlgSignalTest& logic);
    ~DlgSignalTestWnd() override;

    PUListCtrl* List() const { return list_; }
    wxGauge* Progress() const { return progress_; }
    wxStaticText* Percent() const { return percent_; }
    DlgSignalTest& Logic() { return logic_; }
    // Checks or unchecks a row as a click on its box would.
    void CheckRow(int row, bool checked);

    // SignalTestView
    void AddRow(const std::wstring& text, bool checked) override;
    int RowCount() const override;
    bool IsRowChecked(int row) const override;
    void SetRowResult(int row, const std::wstring& text) override;
    void SetProgressRange(int total) override;
    void SetProgress(int position, const std::wstring& percentText) override;
    void EnableControl(int id, bool enable) override;
    std::wstring WindowText() const override;
    CmdNotifyWindow* Notifier() override { return this; }

    // CmdNotifyWindow: from the worker, handed to the window thread.
    void PostCmdNotice(unsigned message, CmdThreadParam* param,
                       std::intptr_t lParam) noexcept override;

  private:
    void OnNotice(unsigned message, std::intptr_t lParam);
    void OnCancelButton(wxCommandEvent&);
    void OnClose(wxCloseEvent&);

    DlgSignalTest& logic_;
    PUListCtrl* list_ = nullptr;
    wxGauge* progress_ = nullptr;
    wxStaticText* percent_ = nullptr;
};

// The program's windows for the signal test.
void InstallSignalTestWindow();
