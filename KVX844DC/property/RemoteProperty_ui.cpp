/*
 * Builds the property window and passes its events to RemotePropertyLogic, which holds the state.
 * The constructor fills the item list once, creates the controls, binds the handlers and then
 * calls ShowState, which copies the logic's state into the controls. Handlers whose change affects
 * other controls call ShowState again, so the enabled states and the path box follow the logic.
 * The caller's row is not touched: the edited copy leaves the dialog through apply_, and only
 * after Commit has accepted it.
 */
#include "property/RemoteProperty_ui.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "helpers/HelpTopics.h"
#include "helpers/Helpers_ui.h"
#include "helpers/MessageBox_ui.h"
#include "helpers/PathHelpers.h"
#include "helpers/TimeText.h"
#include "nq/codepage.h"
#include "nq/ui/dialogs.h"
#include "text/LoadText.h"

namespace {

// Decodes explicitly as UTF-8, because a plain char string given to wxString is converted by the
// current locale, which could garble the Japanese labels.
wxString U(const char* s) {
    return wxString::FromUTF8(s);
}

// The combo's items, as the dialog's template holds them.
constexpr const char* kOrders[] = {
    "機種_子機名_データ収集日時", "機種_データ収集日時_子機名", "子機名_機種_データ収集日時",
    "子機名_データ収集日時_機種", "データ収集日時_機種_子機名", "データ収集日時_子機名_機種",
};

}  // namespace

CRemoteProperty::CRemoteProperty(const DataSetRow& row, std::string programDir, Apply apply,
                                 wxWindow* parent)
    : wxDialog(parent, 312, U("プロパティ"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      logic_(row, SystemLanguageIsJapanese(), kvx844dc::LoadText(2109)),
      programDir_(std::move(programDir)),
      apply_(std::move(apply)) {
    const int gap = FromDIP(6);
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    items_ = new wxListCtrl(this, kItemList, wxDefaultPosition, FromDIP(wxSize(720, 220)),
                            wxLC_REPORT | wxLC_SINGLE_SEL);
    const int width = items_->GetSize().x;
    // The column widths are shares of the list's width at creation. At 720 pixels they come to 323
    // and 355, which leaves 42 over. They are not recomputed when the dialog is resized.
    items_->AppendColumn(kvx844dc::LoadText(2101), wxLIST_FORMAT_LEFT,
                         static_cast<int>(0.45 * width) - 1);
    items_->AppendColumn(kvx844dc::LoadText(2102), wxLIST_FORMAT_LEFT,
                         static_cast<int>(0.5 * width) - 5);
    long index = 0;
    for (const PropertyItem& item : logic_.Items()) {
        items_->InsertItem(index, item.title);
        items_->SetItem(index, 1, item.value);
        ++index;
    }
    sizer->Add(items_, 1, wxEXPAND | wxALL, gap);

    sizer->Add(new wxStaticText(this, wxID_ANY, U("保存ファイル名")), 0, wxLEFT | wxRIGHT, gap);
    path_ = new wxTextCtrl(this, kSavePath, wxEmptyString, wxDefaultPosition,
                           FromDIP(wxSize(-1, 44)), wxTE_READONLY | wxTE_MULTILINE);
    sizer->Add(path_, 0, wxEXPAND | wxALL, gap);

    auto* naming = new wxFlexGridSizer(3, gap, gap);
    // wxRB_GROUP starts a new radio group, and freeRadio_ joins it by having no such style. The
    // two naming radios therefore switch each other off.
    defaultRadio_ = new wxRadioButton(this, kDefaultRadio, U("ファイル名を既定の書式で指定"),
                                      wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    order_ = new wxChoice(this, kOrderCombo);
    // The position in kOrders is the order index that logic_ uses and Commit stores plus one, so
    // reordering the strings would change what a stored rule means.
    for (const char* o : kOrders) order_->Append(U(o));
    folderButton_ = new wxButton(this, kFolderButton, U("フォルダ指定 ..."));
    freeRadio_ = new wxRadioButton(this, kFreeRadio, U("ファイル名を任意に指定"));
    fileButton_ = new wxButton(this, kFileButton, U("ファイル名の指定 ..."));
    naming->Add(defaultRadio_, 0, wxALIGN_CENTER_VERTICAL);
    naming->Add(order_, 0, wxALIGN_CENTER_VERTICAL);
    naming->Add(folderButton_);
    naming->Add(freeRadio_, 0, wxALIGN_CENTER_VERTICAL);
    // Fills the middle cell of the second row in this three-column grid, so that the file button
    // lands below the folder button.
    naming->AddSpacer(0);
    naming->Add(fileButton_);
    sizer->Add(naming, 0, wxALL, gap);

    auto* options = new wxBoxSizer(wxHORIZONTAL);
    text_ = new wxCheckBox(this, kTextCheck, U("テキストファイルを同時に出力する"));
    options->Add(text_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 2 * gap);
    options->Add(new wxStaticText(this, wxID_ANY, U("区切り文字")), 0,
                 wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    const char* delimiterNames[] = {"カンマ", "タブ", "スペース", "セミコロン"};
    for (int i = 0; i < 4; ++i) {
        // The ids run on from kComma, so button i gets 1012 + i and must match kComma to
        // kSemicolon in the header. The first button opens a second radio group; without that,
        // picking a delimiter would clear the naming radios.
        delimiters_[static_cast<std::size_t>(i)] =
            new wxRadioButton(this, kComma + i, U(delimiterNames[i]), wxDefaultPosition,
                              wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        options->Add(delimiters_[static_cast<std::size_t>(i)], 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
                     gap);
    }
    sizer->Add(options, 0, wxALL, gap);
    lkz_ = new wxCheckBox(this, kLkzCheck, U("LKZファイルを同時に出力する"));
    sizer->Add(lkz_, 0, wxALL, gap);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, "OK"), 0, wxRIGHT, gap);
    buttons->Add(new wxButton(this, wxID_CANCEL, U("キャンセル")), 0, wxRIGHT, gap);
    buttons->Add(new wxButton(this, kHelpButton, U("ヘルプ")));
    sizer->Add(buttons, 0, wxEXPAND | wxALL, gap);
    SetSizerAndFit(sizer);

    // Returning to the default format rebuilds the file name, so a freely chosen name is lost,
    // while the folder stays as it is.
    Bind(
        wxEVT_RADIOBUTTON,
        [this](wxCommandEvent&) {
            logic_.ClickDefaultFormat();
            ShowState();
        },
        kDefaultRadio);
    Bind(
        wxEVT_RADIOBUTTON,
        [this](wxCommandEvent&) {
            logic_.ClickFreeName();
            ShowState();
        },
        kFreeRadio);
    Bind(
        wxEVT_CHOICE,
        [this](wxCommandEvent&) {
            // With nothing selected GetSelection returns -1, which SelectOrder ignores.
            logic_.SelectOrder(order_->GetSelection());
            ShowState();
        },
        kOrderCombo);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnFolder(); }, kFolderButton);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnFile(); }, kFileButton);
    Bind(
        wxEVT_CHECKBOX,
        [this](wxCommandEvent&) {
            logic_.SetTextOutput(text_->GetValue());
            ShowState();
        },
        kTextCheck);
    // One handler serves the whole id range and derives the delimiter from the id: kTab is 1013,
    // so 1013 - 1012 + 1 gives 2. ShowState is not needed, since no other control depends on the
    // delimiter.
    Bind(
        wxEVT_RADIOBUTTON,
        [this](wxCommandEvent& e) { logic_.SetDelimiter(e.GetId() - kComma + 1); }, kComma,
        kSemicolon);
    Bind(
        wxEVT_CHECKBOX, [this](wxCommandEvent&) { logic_.SetLkz(lkz_->GetValue()); }, kLkzCheck);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            ShowHelpContext(
                nq::codepage::utf8ToWide(programDir_) + L"/" + kvx844dc::LoadText(kHelpBookManager),
                RemotePropertyLogic::kHelpContext);
        },
        kHelpButton);
    // This handler takes the place of wxDialog's own treatment of OK, so a refused Commit can keep
    // the dialog open. Cancel has no handler here and closes the dialog the standard way, without
    // apply_ being called.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnOk(); }, wxID_OK);
    ShowState();
}

// Copies state one way, from logic_ to the controls. Call it after each logic change that affects
// more than the control just used.
void CRemoteProperty::ShowState() {
    (logic_.FreeName() ? freeRadio_ : defaultRadio_)->SetValue(true);
    if (logic_.Order())
        order_->SetSelection(*logic_.Order());
    else
        order_->SetSelection(wxNOT_FOUND);
    order_->Enable(logic_.OrderEnabled());
    folderButton_->Enable(logic_.OrderEnabled());
    fileButton_->Enable(logic_.FileButtonEnabled());
    text_->SetValue(logic_.TextOutput());
    for (std::size_t i = 0; i < delimiters_.size(); ++i) {
        // A group of radios always holds one checked: "none" shows as all off by the logic only.
        if (logic_.Delimiter() == static_cast<int>(i) + 1) delimiters_[i]->SetValue(true);
        delimiters_[i]->Enable(logic_.OptionRadiosEnabled());
    }
    lkz_->SetValue(logic_.Lkz());
    // ChangeValue sets the text without sending a text event, which SetValue would do.
    path_->ChangeValue(logic_.ShownPath());
}

void CRemoteProperty::OnFolder() {
    const std::wstring current = logic_.Folder();
    // The chooser starts from the current folder, or from an empty string if FolderItemIdList
    // yields nothing for it.
    const std::wstring chosen = nq::ui::chooseFolder(this, kvx844dc::LoadText(2104),
                                                     FolderItemIdList(current).value_or(L""));
    if (chosen.empty()) return;  // cancelled
    if (!logic_.ChooseFolder(chosen)) {
        DoMessageBox(kvx844dc::LoadText(5005), wxOK, this);
        return;
    }
    ShowState();
}

void CRemoteProperty::OnFile() {
    // A nonzero result is the id of the message to show. A cancelled dialog gives 0, and ShowState
    // then just redraws unchanged state.
    if (const int refused =
            logic_.ChooseFile(ChooseSaveFileForModel(logic_.Row().model, logic_.Folder()))) {
        DoMessageBox(RemotePropertyLogic::RefusalText(refused), wxOK, this);
        return;
    }
    ShowState();
}

void CRemoteProperty::OnOk() {
    // On refusal the row copy is unchanged and the dialog stays open, so the user can pick another
    // path and press OK again.
    if (const int refused = logic_.Commit()) {
        DoMessageBox(RemotePropertyLogic::RefusalText(refused), wxOK, this);
        return;
    }
    // Calling an empty std::function throws, hence the test. apply_ runs before EndModal, so the
    // caller has the new row by the time ShowModal returns.
    if (apply_) apply_(logic_.Row());
    EndModal(wxID_OK);
}
