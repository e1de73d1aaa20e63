/*
 * Builds the detailed settings as three check boxes filled from the values logic_ read, and hands
 * their states back to it on OK. Cancel does not reach OnOk, so it stores nothing; the caller
 * compares the profile before and after to see what changed.
 */
#include "app/SettingsDlg_ui.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>

#include "app/Startup.h"
#include "helpers/HelpTopics.h"
#include "helpers/Helpers_ui.h"
#include "nq/codepage.h"
#include "text/LoadText.h"

CSettings::CSettings(wxWindow* parent, std::string programDir)
    : wxDialog(parent, 317, wxString::FromUTF8("詳細設定")),
      logic_(AppProfile()),
      programDir_(std::move(programDir)) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // Any value but 0 checks the box, while OnOk hands back just 0 or 1, so a stored 2 becomes 1
    // on OK. The dialog owns the boxes; the members only point to them.
    const auto add = [&](int id, const char* text, int value) {
        auto* box = new wxCheckBox(this, id, wxString::FromUTF8(text));
        box->SetValue(value != 0);
        sizer->Add(box, 0, wxLEFT | wxRIGHT | wxTOP, FromDIP(12));
        return box;
    };
    const settings::Options& o = logic_.Initial();
    autoGetInfo_ = add(SettingsLogic::kAutoGetInfoBox,
                       "ソフトウェアの起動後、データコレクタが初めて接続されたときに自動的にデータ"
                       "情報を取得する。",
                       o.autoGetInfo);
    timeCheck_ = add(SettingsLogic::kTimeCheckBox,
                     "データ情報を取得したときにデータコレクタの時刻をチェックする。", o.timeCheck);
    alreadyExist_ = add(SettingsLogic::kAlreadyExistBox,
                        "吸い上げを開始するときに、すでに同じ名前のLKX、XMX、IURまたはTHCファイルが"
                        "存在するかをチェックする。",
                        o.alreadyExist);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, "OK"), 0, wxRIGHT, FromDIP(6));
    buttons->Add(new wxButton(this, wxID_CANCEL, wxString::FromUTF8("キャンセル")), 0, wxRIGHT,
                 FromDIP(6));
    auto* help = new wxButton(this, SettingsLogic::kHelpButton, wxString::FromUTF8("ヘルプ"));
    buttons->Add(help);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, FromDIP(12));
    SetSizerAndFit(sizer);
    Bind(wxEVT_BUTTON, &CSettings::OnOk, this, wxID_OK);
    // Bound to the button itself and ends no modal loop, so the dialog stays open with its unsaved
    // choices.
    help->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        ShowHelpContext(
            nq::codepage::utf8ToWide(programDir_) + L"/" + kvx844dc::LoadText(kHelpBookManager),
            SettingsLogic::kHelpContext);
    });
}

wxCheckBox* CSettings::Box(int checkBoxId) const {
    switch (checkBoxId) {
        case SettingsLogic::kAutoGetInfoBox:
            return autoGetInfo_;
        case SettingsLogic::kTimeCheckBox:
            return timeCheck_;
        case SettingsLogic::kAlreadyExistBox:
            return alreadyExist_;
        // An id that is none of the three gives null, which the caller must test.
        default:
            return nullptr;
    }
}

void CSettings::OnOk(wxCommandEvent&) {
    // Passed by position and all of type int: two swapped values would compile and store each
    // choice under the other's setting.
    logic_.Ok({autoGetInfo_->GetValue() ? 1 : 0, timeCheck_->GetValue() ? 1 : 0,
               alreadyExist_->GetValue() ? 1 : 0});
    // The event is not skipped, so wx's own OK handling does not run and the dialog must end
    // itself here, after the values are handed over.
    EndModal(wxID_OK);
}
