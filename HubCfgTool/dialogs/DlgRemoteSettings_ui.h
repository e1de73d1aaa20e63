#pragma once
// The windows of the remote-unit settings dialogs and of the Bluetooth pre-registration on
// wxWidgets: they show what their logic (DlgRemoteSettings, DlgPreregisterKVX848B) tells them
// and hand it their start, their buttons and the grid's changes.
#include <wx/dialog.h>

#include "dialogs/DlgPreregisterKVX848B.h"
#include "dialogs/DlgRemoteSettings.h"
#include "grid/DlgProperty_ui.h"
#include "grid/KeepOpenWhileRunning_ui.h"

class wxRadioButton;

class DlgRemoteSettingsWnd : public DlgPropertyCommon, public RemoteSettingsView {
  public:
    DlgRemoteSettingsWnd(wxWindow* parent, nq::Profile& profile, DlgRemoteSettings& logic);

    DlgRemoteSettings& Logic() { return logic_; }

    // RemoteSettingsView
    void SetCaptionText(const std::wstring& text) override;
    std::wstring CaptionText() const override;
    void AddItem(PUPGPBase* item) override;
    std::vector<PUPGPBase*> TopLevelItems() const override;
    PUPGPBase* SelectedItem() const override;
    void RedrawGrid() override;
    void SetControlText(int id, const std::wstring& text) override;
    void ShowControl(int id, bool show) override;
    void EnableControl(int id, bool enable) override;
    bool IsControlEnabled(int id) const override;
    void PostEnd(int result) override;

  protected:
    bool SetCaption() override { return true; }
    bool AddProperties() override;
    void LoadValues() override {}
    bool Apply() override;

  private:
    wxWindow* Control(int id) const;
    DlgRemoteSettings& logic_;
    KeepOpenWhileRunning keepOpen_{*this};  // while Apply registers or changes the unit
};

class DlgPreregisterKVX848BWnd : public wxDialog, public PreregisterView {
  public:
    DlgPreregisterKVX848BWnd(wxWindow* parent, DlgPreregisterKVX848B& logic);

    void EnableControl(int id, bool enable) override;
    bool IsControlEnabled(int id) const override;
    void EndDialog(int result) override;
    wxRadioButton* Radio(int id) const;

  private:
    DlgPreregisterKVX848B& logic_;
    KeepOpenWhileRunning keepOpen_{*this};  // while OK sends the input mode
};

// Shows every remote-unit settings dialog and pre-registration in these windows.
void InstallRemoteSettingsWindows();
