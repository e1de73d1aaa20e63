#pragma once
// The recording-start dialog's window: the unit list with check boxes, the mode and interval
// lists, the date and time pickers and the four buttons. Its logic is DlgRecStart844DC.
#include <wx/dialog.h>

#include "grid/KeepOpenWhileRunning_ui.h"
#include "pages/DlgRecStart844DC.h"

class wxChoice;
class wxDatePickerCtrl;
class wxListCtrl;
class wxTimePickerCtrl;

class DlgRecStart844DCWnd : public wxDialog, public RecStartView {
  public:
    DlgRecStart844DCWnd(wxWindow* parent, DlgRecStart844DC& logic);

    wxListCtrl* List() const { return list_; }

    // RecStartView
    void SetRows(const std::vector<RecStartRow>& rows) override;
    std::vector<int> CheckedRows() const override;
    void SetResult(int row, const std::wstring& text) override;
    void EnableControl(int id, bool enable) override;
    bool IsControlEnabled(int id) const override;
    void SetWaitCursor(bool on) override;
    std::wstring CaptionText() const override;

  private:
    // The pickers' local date and time as seconds since 1970; false when they hold none.
    bool ReadPickers(std::int64_t& t) const;
    void SetPickers(std::int64_t t);
    wxWindow* Control(int id) const;

    DlgRecStart844DC& logic_;
    wxListCtrl* list_ = nullptr;
    wxChoice* mode_ = nullptr;
    wxChoice* interval_ = nullptr;
    wxDatePickerCtrl* date_ = nullptr;
    wxTimePickerCtrl* time_ = nullptr;
    bool busyCursor_ = false;
    KeepOpenWhileRunning keepOpen_{*this};  // while the start runs (its abort stays usable)
};

// The program's window for the dialog.
void InstallRecStartWindow();
