#pragma once
// Before a Bluetooth KVX-848 (a KVX848B) without a known input is registered, the user says
// which input cable is plugged in; for the pulse and the noise-and-vibration cable the unit is
// switched to that input through the base unit it lies on, and its record is read again, so
// that the registration opens the dialog of its new input. With any other cable the user is
// asked to connect the sensor first.
//
// The dialog's logic; its window (template 597: OK, Cancel and the three radio buttons) shows
// it through the installed host.
#include <memory>
#include <string>

#include "dialogs/DlgRemoteSettings.h"
#include "params/PrmRemote.h"

// Control ids of the dialog.
enum PreregisterControl : int {
    kPreregisterOk = 1,
    kPreregisterCancel = 2,
    kPreregisterPulse = 1004,
    kPreregisterNoise = 570,
    kPreregisterOther = 571,
};

class PreregisterView : public ControlStates {
  public:
    virtual void EndDialog(int result) = 0;
};

class DlgPreregisterKVX848B;

class PreregisterHost {
  public:
    virtual ~PreregisterHost() = default;
    virtual int RunModal(DlgPreregisterKVX848B& dialog) = 0;
};
std::shared_ptr<PreregisterHost> SetPreregisterHost(std::shared_ptr<PreregisterHost> host);

class DlgPreregisterKVX848B {
  public:
    // kRemoteSettingsOk after a successful mode change; without a host kRemoteSettingsCancelled.
    int DoModal();

    // The radio button checked: kPreregisterOther when the dialog opens.
    int choice = kPreregisterOther;
    PrmRemote* remote = nullptr;  // the opener's record, refreshed by the mode change
    std::wstring caption;

    void OnOK(PreregisterView& view);
    // Sets the unit's input mode (1 pulse, 2 noise and vibration) through the base unit with
    // that serial; whatever the outcome the unit's block read back refreshes the record.
    bool ChangeMode(unsigned serial, int mode);
};
