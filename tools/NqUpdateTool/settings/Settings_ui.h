/*
 * Declares the modal settings dialog, which works on the settings store and gives its caller no
 * values back. Its controls are children of the window, so wxWidgets deletes them and the members
 * are plain pointers.
 */
#pragma once
// "設定": whether the calling program's start checks for updates, and the proxy. C and U held
// together show the button that erases the stored versions.
#include <wx/dialog.h>

#include <memory>

#include "control/UpdateControlValues.h"
#include "settings/UpdateSettings.h"

class wxButton;
class wxCheckBox;
class wxTextCtrl;
class KeyChordWatch;

class CSettings : public wxDialog {
  public:
    enum {
        IDD = 130,
        IDC_STARTUP = 1010,
        IDC_PROXY = 1011,
        IDC_PROXY_ADDRESS = 1012,
        IDC_PROXY_PORT = 1013,
        IDC_ERASE = 1014,
    };

    CSettings(wxWindow* parent, const UpdateControlValues& values);
    ~CSettings() override;

    wxCheckBox* StartupCheck() const { return startup_; }
    wxCheckBox* ProxyCheck() const { return proxy_; }
    wxTextCtrl* AddressField() const { return address_; }
    wxTextCtrl* PortField() const { return port_; }
    wxButton* EraseButton() const { return erase_; }

  private:
    void TransferToWindow(const UpdateSettingsForm& form);
    UpdateSettingsForm TransferFromWindow() const;
    void OnProxy(wxCommandEvent&);
    void OnOk(wxCommandEvent&);
    void OnErase(wxCommandEvent&);

    // Kept as a reference and used again on OK and on erase, so it must outlive the dialog.
    const UpdateControlValues& values_;
    wxCheckBox* startup_ = nullptr;
    wxCheckBox* proxy_ = nullptr;
    wxTextCtrl* address_ = nullptr;
    wxTextCtrl* port_ = nullptr;
    wxButton* erase_ = nullptr;
    // Declared last and so destroyed first: the watch stops before the other members go.
    std::unique_ptr<KeyChordWatch> chord_;
};
