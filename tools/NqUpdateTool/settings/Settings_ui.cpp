/*
 * Builds the settings dialog and moves its values between the controls and the settings store. The
 * constructor creates the controls, lays them out, binds the handlers and last fills the fields
 * from LoadUpdateSettings. OK collects the fields into a form, validates it, and only then saves
 * it through a StoreSettingsWriter. The erase button stays hidden until the key chord shows it,
 * and it works on the store at once, whatever button closes the dialog later.
 */
#include "settings/Settings_ui.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include "common/MessageBox_ui.h"
#include "settings/KeyChord_ui.h"
#include "text/LoadResText.h"

CSettings::CSettings(wxWindow* parent, const UpdateControlValues& values)
    : wxDialog(parent, IDD, L"設定"), values_(values) {
    startup_ = new wxCheckBox(this, IDC_STARTUP, StartupCheckText(values));
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, L"プロキシサーバの設定");
    // Controls inside the frame take the static box as their parent, the others the dialog itself.
    wxWindow* group = box->GetStaticBox();
    proxy_ = new wxCheckBox(group, IDC_PROXY, L"プロキシサーバを使用する");
    address_ = new wxTextCtrl(group, IDC_PROXY_ADDRESS, wxString(), wxDefaultPosition,
                              wxSize(FromDIP(260), -1));
    port_ = new wxTextCtrl(group, IDC_PROXY_PORT, wxString(), wxDefaultPosition,
                           wxSize(FromDIP(80), -1), 0, wxTextValidator(wxFILTER_DIGITS));
    erase_ = new wxButton(this, IDC_ERASE, L"アップデート管理情報を消去する ...");
    // Hidden before the sizer is fitted, so it takes up no room until the chord shows it.
    erase_->Hide();
    auto* ok = new wxButton(this, wxID_OK, L"OK");
    auto* cancel = new wxButton(this, wxID_CANCEL, L"キャンセル");
    ok->SetDefault();

    auto* fields = new wxFlexGridSizer(2, 6, 8);
    fields->Add(new wxStaticText(group, wxID_ANY, L"アドレス"), 0, wxALIGN_CENTER_VERTICAL);
    fields->Add(address_, 1, wxEXPAND);
    fields->Add(new wxStaticText(group, wxID_ANY, L"ポート"), 0, wxALIGN_CENTER_VERTICAL);
    fields->Add(port_);
    box->Add(proxy_, 0, wxALL, 6);
    box->Add(fields, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(erase_);
    buttons->AddStretchSpacer();
    buttons->Add(ok);
    buttons->Add(cancel, 0, wxLEFT, 6);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(startup_, 0, wxALL, 10);
    top->Add(box, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    top->Add(buttons, 0, wxEXPAND | wxALL, 10);
    SetSizerAndFit(top);

    Bind(wxEVT_CHECKBOX, &CSettings::OnProxy, this, IDC_PROXY);
    Bind(wxEVT_BUTTON, &CSettings::OnOk, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CSettings::OnErase, this, IDC_ERASE);
    // May run again while the keys are held and repeat; showing a visible button a second time
    // does no harm.
    chord_ = std::make_unique<KeyChordWatch>(this, [this] {
        erase_->Show();
        Layout();
    });
    TransferToWindow(LoadUpdateSettings(values_));
}

// Defined here, where KeyChordWatch is a complete type, as the unique_ptr needs it to delete the
// watch.
CSettings::~CSettings() = default;

void CSettings::TransferToWindow(const UpdateSettingsForm& form) {
    startup_->SetValue(form.startup);
    proxy_->SetValue(form.proxy);
    // ChangeValue sets the text without sending a text event, unlike SetValue.
    address_->ChangeValue(form.address);
    port_->ChangeValue(form.port);
    address_->Enable(form.proxy);
    port_->Enable(form.proxy);
}

UpdateSettingsForm CSettings::TransferFromWindow() const {
    return {startup_->GetValue(), proxy_->GetValue(), address_->GetValue().ToStdWstring(),
            port_->GetValue().ToStdWstring()};
}

void CSettings::OnProxy(wxCommandEvent&) {
    address_->Enable(proxy_->GetValue());
    port_->Enable(proxy_->GetValue());
}

void CSettings::OnOk(wxCommandEvent&) {
    try {
        const UpdateSettingsForm form = TransferFromWindow();
        // Bad input keeps the dialog open with the focus on the field at fault: 1024 stands for
        // the address, 1025 for the port.
        if (const unsigned message = ValidateProxyInput(form)) {
            DoMessageBox(LoadResText(message), wxOK | wxICON_NONE, this);
            (message == 1024 ? address_ : port_)->SetFocus();
            return;
        }
        StoreSettingsWriter writer(values_);
        // A failed save is reported, but the dialog still closes with OK below.
        if (const std::optional<unsigned> failed = SaveUpdateSettings(form, writer))
            DoMessageBox(LoadResText(*failed), wxOK | wxICON_NONE, this);
    } catch (const std::exception& e) {
        // Caught here so that no exception leaves the event handler.
        wxLogError("settings: %s", e.what());
    }
    EndModal(wxID_OK);
}

void CSettings::OnErase(wxCommandEvent&) {
    try {
        if (DoMessageBox(LoadResText(1021), wxYES_NO, this) != wxID_YES) return;
        // One message for each group that could be opened; with none, nothing is shown.
        for (const EraseOutcome& outcome : EraseUpdateRecords(values_))
            DoMessageBox(EraseMessage(outcome),
                         wxOK | (outcome.error == 0 ? wxICON_INFORMATION : wxICON_NONE), this);
    } catch (const std::exception& e) {
        wxLogError("erase: %s", e.what());
    }
}
