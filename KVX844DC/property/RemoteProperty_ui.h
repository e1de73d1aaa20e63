#pragma once
// The data-set property dialog: the item/value list of one data set and its save options
// (where the downloaded file goes and under which name, the text file and its delimiter, the
// lkz file). A thin window over RemotePropertyLogic; OK hands the edited row to `apply`.
#include <wx/dialog.h>

#include <array>
#include <functional>
#include <string>

#include "property/RemotePropertyLogic.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxListCtrl;
class wxRadioButton;
class wxTextCtrl;

class CRemoteProperty : public wxDialog {
  public:
    // Control ids of the dialog's template.
    enum {
        kItemList = 1004,
        kSavePath = 1005,
        kFolderButton = 1006,
        kDefaultRadio = 1007,
        kFreeRadio = 1008,
        kOrderCombo = 1009,
        kTextCheck = 1010,
        kFileButton = 1011,
        kComma = 1012,
        kTab = 1013,
        kSpace = 1014,
        kSemicolon = 1015,
        kLkzCheck = 1016,
        kHelpButton = 1017,
    };

    using Apply = std::function<void(const DataSetRow&)>;
    CRemoteProperty(const DataSetRow& row, std::string programDir, Apply apply,
                    wxWindow* parent = nullptr);

    const RemotePropertyLogic& Logic() const { return logic_; }

  private:
    void ShowState();
    void OnFolder();
    void OnFile();
    void OnOk();

    RemotePropertyLogic logic_;
    std::string programDir_;
    Apply apply_;
    wxListCtrl* items_ = nullptr;
    wxTextCtrl* path_ = nullptr;
    wxRadioButton* defaultRadio_ = nullptr;
    wxRadioButton* freeRadio_ = nullptr;
    wxChoice* order_ = nullptr;
    wxButton* folderButton_ = nullptr;
    wxButton* fileButton_ = nullptr;
    wxCheckBox* text_ = nullptr;
    std::array<wxRadioButton*, 4> delimiters_{};
    wxCheckBox* lkz_ = nullptr;
};
