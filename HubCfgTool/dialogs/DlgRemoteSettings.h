#pragma once
// The settings dialog of a remote unit, in one of three modes: register a new unit with the
// collector (0), show and change a registered unit's settings (1), or show a unit's settings
// read-only (2). It owns the settings every model shares (serial number, group, name, unit
// number, channel, recording mode, BAND, Bluetooth and passcode), primes a new unit with its
// defaults, keeps channel, BAND and unit numbers in step with the chosen group and on Apply
// hands the edited copy of the record to the unit's strategy (ComRemote), which talks to the
// devices. The per-model dialogs add their items through the virtual protocol below.
//
// This is the dialog's logic; its window (DlgRemoteSettingsWnd, on the property grid) shows
// the items and forwards its start, its buttons and the grid's changes here. Openers run it
// with DoModal, which goes through the installed host (the window, or a test's stand-in).
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "ConnectionInfo.h"
#include "app/AppHelp844DC.h"
#include "dialogs/ComRemote.h"
#include "grid/AlarmItems.h"
#include "grid/ChValueItems.h"
#include "grid/ChoiceItems.h"
#include "grid/DisplayAtmosItems.h"
#include "grid/IdentityItems.h"
#include "grid/PUPGPBool.h"
#include "grid/PropertyAdaptors.h"
#include "params/PrmBase.h"
#include "params/PrmRemote.h"

class PUPGPBase;

// Control ids of the dialog's window.
enum RemoteSettingsControl : int {
    kRemoteSettingsGrid = 100,
    kRemoteSettingsApply = 1000,
    kRemoteSettingsClose = 1001,
    kRemoteSettingsHelp = 1002,
    kRemoteSettingsCancel = 2,
};

// Dialog results.
inline constexpr int kRemoteSettingsOk = 1;
inline constexpr int kRemoteSettingsCancelled = 2;

// A window's controls by id, enabled or not.
class ControlStates {
  public:
    virtual ~ControlStates() = default;
    virtual void EnableControl(int id, bool enable) = 0;
    virtual bool IsControlEnabled(int id) const = 0;
};

// What the dialog's window does for the logic.
class RemoteSettingsView : public ControlStates {
  public:
    virtual void SetCaptionText(const std::wstring& text) = 0;
    virtual std::wstring CaptionText() const = 0;
    // The grid takes the item and owns it from now on.
    virtual void AddItem(PUPGPBase* item) = 0;
    virtual std::vector<PUPGPBase*> TopLevelItems() const = 0;
    // The item the grid has selected, or null.
    virtual PUPGPBase* SelectedItem() const = 0;
    // Shows the items' current visibility, texts and colours at once.
    virtual void RedrawGrid() = 0;
    virtual void SetControlText(int id, const std::wstring& text) = 0;
    virtual void ShowControl(int id, bool show) = 0;
    // Ends the modal run with the result once the current event has been handled.
    virtual void PostEnd(int result) = 0;
};

// Disables a control for the scope and gives it its earlier state back.
class ScopedWindowDisable {
  public:
    ScopedWindowDisable(ControlStates& view, int id);
    ~ScopedWindowDisable();
    ScopedWindowDisable(const ScopedWindowDisable&) = delete;
    ScopedWindowDisable& operator=(const ScopedWindowDisable&) = delete;

  private:
    ControlStates& view_;
    int id_;
    bool enabled_;
};

class DlgRemoteSettings;

// Runs a settings dialog modally: the program's window, or a test's stand-in.
class RemoteSettingsHost {
  public:
    virtual ~RemoteSettingsHost() = default;
    virtual int RunModal(DlgRemoteSettings& dialog) = 0;
};
// Installs the host and returns the one before; without one DoModal gives kRemoteSettingsCancelled.
std::shared_ptr<RemoteSettingsHost> SetRemoteSettingsHost(std::shared_ptr<RemoteSettingsHost> host);

class DlgRemoteSettings {
  public:
    enum Mode : int { kRegister = 0, kProperties = 1, kInformation = 2 };

    explicit DlgRemoteSettings(std::wstring profileSection);
    virtual ~DlgRemoteSettings();
    DlgRemoteSettings(const DlgRemoteSettings&) = delete;
    DlgRemoteSettings& operator=(const DlgRemoteSettings&) = delete;

    void SetComRemote(std::shared_ptr<ComRemote> comRemote) { comRemote_ = std::move(comRemote); }
    const std::shared_ptr<ComRemote>& GetComRemote() const { return comRemote_; }
    void SetPrmBase(std::shared_ptr<PrmBase> prmBase) { prmBase_ = std::move(prmBase); }
    void SetPrmRemote(std::shared_ptr<PrmRemote> prmRemote) { prmRemote_ = std::move(prmRemote); }
    const std::shared_ptr<PrmRemote>& GetPrmRemote() const { return prmRemote_; }
    const std::wstring& ProfileSection() const { return profileSection_; }

    // kRemoteSettingsOk after a successful registration or change, else kRemoteSettingsCancelled.
    int DoModal();

    norvaq::com::ConnectionInfo connectionInfo;
    int mode = kRegister;
    int variant = 0;  // the factory's 2: the unit's download items stay hidden
    // The Help button's; the factory's opens the remote-unit topic.
    std::shared_ptr<ShowHelpFunctor> helpFunctor = std::make_shared<ShowHelpFunctor>();

    // The window's start, in its order: false from any step and the dialog does not open.
    bool OnInitDialog(RemoteSettingsView& view);
    // Apply (button 1000): Validate, then Register or Update; on success the values are loaded
    // again. True when the operation succeeded.
    bool OnApply();
    // A grid item's value changed.
    virtual void OnPropertyChanged(PUPGPBase* item);
    // Alt+B on the channel item; true when the key was taken.
    bool OnAltB();

    RemoteSettingsView* View() const { return view_; }

  protected:
    virtual bool InitWindow();
    virtual bool SetCaption();
    virtual bool CreateButtons();
    virtual bool AddProperties();
    virtual bool RestorePlacement();
    virtual void LoadValues();
    virtual bool FinishInit();
    virtual bool Validate() { return true; }
    virtual bool Apply();

    virtual bool AddGroup();
    virtual bool AddName();
    virtual bool AddRecMode();
    virtual bool AddBluetoothEnable();
    virtual bool AddBluetoothPasscode();
    virtual bool Register();
    virtual bool Update();
    virtual bool StoreToRecord(PrmRemote& r);
    virtual void OnGroupChanged();
    virtual void OnBandChanged();
    virtual void OnBluetoothEnableChanged();
    // The model's alarm items (judgement time and limits) follow alarm monitoring; every item
    // shows in the information mode.
    virtual void ShowAlarmItems() {}
    void ShowAlarmItemsOf(const PUPGPBase* alarm, std::initializer_list<PUPGPBase*> items);

    // The recording settings every model with alarms shows: interval, alarm monitoring and the
    // judgement time, each added by the model where it shows them.
    bool AddRecInterval() { return recInterval_.Create(mode) && Add(recInterval_.item); }
    bool AddAlarm() { return alarm_.Create(mode) && Add(alarm_.item); }
    bool AddAlarmCondition() { return alarmCondition_.Create(mode) && Add(alarmCondition_.item); }
    void LoadRecording();
    // Interval, recording mode (bit 7), second interval (below a minute, 30 s when
    // halfMinuteFloor) and alarm monitoring; the judgement time as it stands.
    void StoreRecording(PrmRemote& r, bool halfMinuteFloor) const;
    std::uint16_t JudgementTime() const;
    bool AlarmOn() const;

    // Adds an adaptor's item to the grid; false for an adaptor without an item.
    bool Add(PUPGPBase* item);
    // The window title, the caption of every message.
    std::wstring Caption() const;
    // Shows the refusal of a check under the caption; false.
    bool Refuse(unsigned textId) const;
    // The Bluetooth rule: the Bluetooth items and the UTF-8 name limit apply.
    bool BluetoothRuleHolds() const;
    // "UNITS" of the base unit's information, 0 when absent or without a parameter set.
    int BaseUnits() const;

    std::shared_ptr<ComRemote> comRemote_;
    std::shared_ptr<PrmBase> prmBase_;
    std::shared_ptr<PrmRemote> prmRemote_;

    PropertySerialNumber serialNumber_;
    PropertyGroup group_;
    PropertyName name_;
    PropertyRemoteUnitNumber unitNumber_;
    PropertyFreq freq_;
    PropertyRecMode recMode_;
    PropertyBand band_;
    PropertyBluetoothEnable bluetoothEnable_;
    PropertyBluetoothPasscode bluetoothPasscode_;
    PropertyRecInterval recInterval_;
    PropertyAlarm alarm_;
    PropertyAlarmCondition alarmCondition_;

  private:
    std::wstring profileSection_;
    RemoteSettingsView* view_ = nullptr;
};

// The recording mode as a unit stores it: the item's bit 7 (one-time recording).
std::uint8_t RecordingModeOf(const PUPGPBase* item);
// An item's value as a number (0 for an item that is not there).
int ItemInt(const PUPGPBase* item);
// An item's text value, or its shown text when the value is not a text.
std::wstring ItemText(const PUPGPBase* item);
