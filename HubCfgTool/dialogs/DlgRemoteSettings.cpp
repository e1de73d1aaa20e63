/*
 * Runs the common part of a unit's settings dialog: it fills a grid from a unit record, keeps
 * dependent items in step and writes the edits back. DoModal passes the dialog to the installed
 * host, whose window calls OnInitDialog and then forwards item changes, Alt+B and Apply. The start
 * creates items, sets defaults, loads values and finally runs the change handlers, each step
 * needing the one before. Apply validates, stores the items into a copy of the record and gives
 * that copy to ComRemote, so a failed attempt leaves the dialog's record as it was. Model dialogs
 * extend the steps by overriding them.
 */
#include "dialogs/DlgRemoteSettings.h"

#include <algorithm>
#include <ctime>
#include <cwchar>
#include <mutex>

#include "SerialNumber/SerialNumber.h"
#include "TextHelpers.h"
#include "app/BlePasscodes.h"
#include "app/MessageHelpers.h"
#include "app/UiHelpers.h"
#include "dialogs/UnitConnection.h"
#include "grid/ChoiceItems.h"
#include "grid/IdentityItems.h"
#include "grid/ItemFactories.h"
#include "grid/PUPGPDropDownList.h"
#include "text/LoadText.h"

using hubcfgtool::LoadText;

namespace {

using norvaq::serial::IsBluetoothModel;
using norvaq::serial::IsKVX848;

enum : unsigned {
    kTextRegisterWord = 2273,     // "子機登録"
    kTextPropertiesWord = 2285,   // "プロパティ"
    kTextInformationWord = 2278,  // "子機情報"
    kTextRegister = 2276,         // "登録"
    kTextSet = 2287,              // "設定"
    kTextCancel = 2024,           // "キャンセル"
    kTextClose = 2025,            // "閉じる"
    kTextLanguage = 1016,
    kTextUnitsPerGroup = 1019,
    kTextAltB = 1033,
};

// Tags that the items return from GetData; OnPropertyChanged uses them to find the handler of a
// changed item.
enum : std::uintptr_t {
    kDataGroup = 2312,
    kDataBand = 2870,
    kDataBluetooth = 2935,
    kDataAlarm = 2290,
};

// Counted in bytes, not characters: at three UTF-8 bytes for a kanji, eight fit (24 bytes) and a
// ninth would need 27.
constexpr int kBluetoothNameBytes = 26;
// The Windows code page number of UTF-8.
constexpr unsigned kUtf8 = 65001;

// The host pointer may be read or replaced only with the mutex held.
struct HostSlot {
    std::mutex mutex;
    std::shared_ptr<RemoteSettingsHost> host;
};

// The slot is a function-local static, so it is built on first use, and that construction is
// thread-safe in C++.
HostSlot& Host() {
    static HostSlot slot;
    return slot;
}

// The language is judged by the loaded texts, not by the system's setting.
bool JapaneseTexts() {
    return LoadText(kTextLanguage) == L"Japanese";
}

// A text that does not begin with a number gives 0, which Alt+B takes as switched off and the
// group limit as no room at all.
int TextNumber(unsigned id) {
    return static_cast<int>(std::wcstol(LoadText(id).c_str(), nullptr, 10));
}

}  // namespace

// Drops all but the top bit of the byte, so the result is 0 or 128: an item value of 129 gives
// 128, one of 1 gives 0.
std::uint8_t RecordingModeOf(const PUPGPBase* item) {
    return static_cast<std::uint8_t>(ItemInt(item) & 0x80);
}

std::wstring ItemText(const PUPGPBase* item) {
    if (!item) return {};
    const PropValue& v = item->GetValue();
    return v.type == VarType::Str ? v.text : item->FormatProperty();
}

// A missing item and a value of 0 look the same to the caller; code that must tell them apart has
// to test the pointer itself.
int ItemInt(const PUPGPBase* item) {
    return item ? item->GetValue().AsInt() : 0;
}

// The earlier state is read in the initializer list, before the body disables the control; read
// later, it would always be disabled.
ScopedWindowDisable::ScopedWindowDisable(ControlStates& view, int id)
    : view_(view), id_(id), enabled_(view.IsControlEnabled(id)) {
    view_.EnableControl(id_, false);
}

ScopedWindowDisable::~ScopedWindowDisable() {
    // Restores the state found at the start instead of simply enabling: a control that was already
    // disabled stays disabled.
    view_.EnableControl(id_, enabled_);
}

std::shared_ptr<RemoteSettingsHost> SetRemoteSettingsHost(
    std::shared_ptr<RemoteSettingsHost> host) {
    HostSlot& slot = Host();
    std::lock_guard lock(slot.mutex);
    // After the swap the parameter holds the earlier host, so a caller can keep it and install it
    // again later.
    std::swap(slot.host, host);
    return host;
}

DlgRemoteSettings::DlgRemoteSettings(std::wstring profileSection)
    : profileSection_(std::move(profileSection)) {
    // USB is the starting value; connectionInfo is public, so an opener can set another kind
    // before DoModal.
    connectionInfo.kind = norvaq::com::ConnectionInfo::Usb;
}

DlgRemoteSettings::~DlgRemoteSettings() = default;

int DlgRemoteSettings::DoModal() {
    std::shared_ptr<RemoteSettingsHost> host;
    {
        HostSlot& slot = Host();
        std::lock_guard lock(slot.mutex);
        // Copying the pointer keeps the host alive for the whole run even if another is installed
        // meanwhile. The lock ends with this block, because holding it during RunModal would block
        // every other use of the slot until the dialog closes.
        host = slot.host;
    }
    if (!host || !prmRemote_) return kRemoteSettingsCancelled;
    return host->RunModal(*this);
}

bool DlgRemoteSettings::OnInitDialog(RemoteSettingsView& view) {
    // The view is stored first since all the steps below use it. Only the pointer is kept, so the
    // view must outlive the dialog's use of it.
    view_ = &view;
    if (!InitWindow() || !CreateButtons() || !AddProperties() || !RestorePlacement()) return false;
    LoadValues();
    return FinishInit();
}

std::wstring DlgRemoteSettings::Caption() const {
    return view_ ? view_->CaptionText() : L"";
}

bool DlgRemoteSettings::Refuse(unsigned textId) const {
    ShowInfoMessage(Caption(), LoadText(textId));
    return false;
}

bool DlgRemoteSettings::BluetoothRuleHolds() const {
    // The unit must be a Bluetooth model in every mode. The information mode asks no more than
    // that; registering or changing also needs a base unit that is a Bluetooth model.
    if (!prmRemote_ || !IsBluetoothModel(prmRemote_->serial)) return false;
    if (mode == kInformation) return true;
    return prmBase_ && IsBluetoothModel(prmBase_->GetSerial());
}

int DlgRemoteSettings::BaseUnits() const {
    int units = 0;
    if (prmBase_ && prmBase_->uinf) GetParamInt(*prmBase_->uinf, "UNITS", units);
    return units;
}

bool DlgRemoteSettings::Add(PUPGPBase* item) {
    if (!item || !view_) return false;
    view_->AddItem(item);
    return true;
}

bool DlgRemoteSettings::InitWindow() {
    // The caption is set first because comRemote_ receives a copy of it below.
    if (!SetCaption() || !comRemote_ || !prmRemote_) return false;
    comRemote_->caption = Caption();
    return true;
}

bool DlgRemoteSettings::SetCaption() {
    const unsigned word = mode == kRegister     ? kTextRegisterWord
                          : mode == kProperties ? kTextPropertiesWord
                                                : kTextInformationWord;
    view_->SetCaptionText(LoadText(word) + L" " + GetRemoteUnitModelName(*prmRemote_));
    return true;
}

bool DlgRemoteSettings::CreateButtons() {
    // Nothing can be changed in this mode, so Apply is hidden and the other button reads "close"
    // instead of "cancel".
    if (mode == kInformation) {
        view_->ShowControl(kRemoteSettingsApply, false);
        view_->SetControlText(kRemoteSettingsClose, LoadText(kTextClose));
    } else {
        view_->SetControlText(kRemoteSettingsApply,
                              LoadText(mode == kRegister ? kTextRegister : kTextSet));
        view_->SetControlText(kRemoteSettingsClose, LoadText(kTextCancel));
    }
    return true;
}

bool DlgRemoteSettings::AddProperties() {
    return serialNumber_.Create(mode) && Add(serialNumber_.item) && AddGroup() && AddName() &&
           unitNumber_.Create(mode) && Add(unitNumber_.item) && freq_.Create(mode) &&
           Add(freq_.item) && band_.Create(mode) && Add(band_.item);
}

bool DlgRemoteSettings::AddGroup() {
    // In the information mode group_.item stays null. OnGroupChanged then returns at once and
    // StoreToRecord keeps the record's group name.
    if (mode == kInformation) return true;
    if (!group_.Create(mode, prmBase_) || !Add(group_.item)) return false;
    if (JapaneseTexts()) group_.item->fullWidthAllowed = true;
    return true;
}

bool DlgRemoteSettings::AddName() {
    if (!name_.Create(mode) || !Add(name_.item)) return false;
    if (JapaneseTexts()) name_.item->fullWidthAllowed = true;
    if (mode == kInformation || BluetoothRuleHolds()) {
        name_.item->byteLimit = kBluetoothNameBytes;
        name_.item->codePage = kUtf8;
    }
    return true;
}

// Not part of the base AddProperties: a model calls it at the place where the item belongs.
bool DlgRemoteSettings::AddRecMode() {
    return recMode_.Create(mode) && Add(recMode_.item);
}

bool DlgRemoteSettings::AddBluetoothEnable() {
    if (!bluetoothEnable_.Create(mode) || !Add(bluetoothEnable_.item)) return false;
    // This visibility decides more than the display: OnBluetoothEnableChanged and StoreToRecord
    // both test it before they use the Bluetooth settings.
    bluetoothEnable_.item->Show(BluetoothRuleHolds());
    bluetoothEnable_.item->readOnly = true;
    return true;
}

bool DlgRemoteSettings::AddBluetoothPasscode() {
    if (!bluetoothPasscode_.Create(mode) || !Add(bluetoothPasscode_.item)) return false;
    // Registration alone sends a passcode; a change of it would never reach the unit.
    if (mode != kRegister) bluetoothPasscode_.item->readOnly = true;
    return true;
}

// Writes the defaults of a new unit straight into the dialog's record, not into a copy. Model
// overrides call this first and then set their own fields.
bool DlgRemoteSettings::RestorePlacement() {
    if (mode != kRegister) return true;
    PrmRemote& r = *prmRemote_;
    // A new unit is offered the base unit's first group with that group's channel and band.
    // Without any group it gets a newly made group name, channel 0 and band 0.
    if (prmBase_ && !prmBase_->groups.empty()) {
        const PrmGroup& first = prmBase_->groups.front();
        r.groupName = first.name;
        r.channel = first.channel;
        r.band = first.band & 7;
    } else {
        r.groupName = prmBase_ ? MakeNewGroupName(*prmBase_) : L"";
        r.channel = 0;
        r.band = 0;
    }
    r.repeaterNumber = 0;
    r.name = prmBase_ ? MakeNewUnitName(*prmBase_) : L"";
    r.recordingMode = 0;
    // Ten minutes, in seconds.
    r.recordingInterval = 600;
    r.alarmMonitoring = 0;
    r.autoDownload = 0;
    if (r.lx == 0)
        for (ScaleExpr& e : r.scaleExprs) e.set = 0;
    // The flag is only ever cleared here; with a Bluetooth base unit the record keeps the value it
    // came with.
    if (!prmBase_ || !IsBluetoothModel(prmBase_->GetSerial())) r.bluetoothEnable = 0;
    r.bluetoothPasscode = RegistrationBlePasscode();
    return true;
}

// Runs at the start and again after a successful Apply, so it must be repeatable and take
// everything from the record.
void DlgRemoteSettings::LoadValues() {
    const PrmRemote& r = *prmRemote_;
    serialNumber_.Load(r);
    group_.Load(r);
    name_.Load(r);
    unitNumber_.Load(r);
    unitNumber_.item->severalNumbers = !IsKVX848(r.serial);
    freq_.Load(r);
    band_.Load(r);
    // The base AddProperties does not create the two Bluetooth items, so they are null for a model
    // that does not add them.
    if (bluetoothEnable_.item) bluetoothEnable_.Load(r);
    if (bluetoothPasscode_.item) bluetoothPasscode_.Load(r);
}

bool DlgRemoteSettings::FinishInit() {
    for (PUPGPBase* item : view_->TopLevelItems()) {
        if (mode == kInformation) {
            item->readOnlyNameColor = kBlack;
            item->readOnlyValueColor = kBlack;
        } else if (mode == kRegister) {
            item->modifiedNameColor = kBlack;
            item->modifiedValueColor = kBlack;
        }
    }
    // The order matters: the group handler may set channel and band, and the band handler then
    // judges those new values.
    OnGroupChanged();
    OnBandChanged();
    OnBluetoothEnableChanged();
    // Has to follow OnBandChanged, which may just have made the band item visible.
    if (mode == kInformation && prmRemote_->optionFlag == 0) band_.item->Show(false);
    ShowAlarmItems();
    view_->RedrawGrid();
    return true;
}

void DlgRemoteSettings::LoadRecording() {
    const PrmRemote& r = *prmRemote_;
    recMode_.Load(r);
    recInterval_.Load(r);
    alarm_.Load(r);
    alarmCondition_.Load(r);
}

void DlgRemoteSettings::StoreRecording(PrmRemote& r, bool halfMinuteFloor) const {
    const int interval = ItemInt(recInterval_.item);
    r.recordingInterval = static_cast<std::uint16_t>(interval);
    r.recordingMode = RecordingModeOf(recMode_.item);
    // With halfMinuteFloor an interval of 10 stores 30 here while recordingInterval keeps 10; from
    // 60 up both hold the same number.
    r.minuteInterval = halfMinuteFloor && interval < 60 ? 30 : interval;
    r.alarmMonitoring = AlarmOn() ? 1 : 0;
}

std::uint16_t DlgRemoteSettings::JudgementTime() const {
    return static_cast<std::uint16_t>(ItemInt(alarmCondition_.item));
}

bool DlgRemoteSettings::AlarmOn() const {
    return ItemInt(alarm_.item) != 0;
}

void DlgRemoteSettings::ShowAlarmItemsOf(const PUPGPBase* alarm,
                                         std::initializer_list<PUPGPBase*> items) {
    // With monitoring off the items are still shown in the information mode. A null alarm item
    // counts as off, and null entries in the list are skipped.
    const bool show = ItemInt(alarm) != 0 || mode == kInformation;
    for (PUPGPBase* item : items)
        if (item) item->Show(show);
    view_->RedrawGrid();
}

// Brings channel, band, name and unit number in line with the chosen group. When registering, an
// existing group dictates channel and band, while a new one leaves them editable. Otherwise an
// existing group brings back the record's name and number, and a new one gets fresh proposals.
void DlgRemoteSettings::OnGroupChanged() {
    if (!group_.item || !prmBase_) return;
    const std::wstring text = ItemText(group_.item);
    const PrmGroup* g = nullptr;
    // g is set for use only when found is true; each read of it below is behind that test.
    const bool found = prmBase_->FindGroup(text, &g);
    const int n = GetRemoteUnitSlotCount(prmRemote_->serial);
    if (mode == kRegister) {
        if (found) {
            SetPGPValueInt(freq_.item, g->channel);
            SetPGPValueInt(band_.item, g->band);
        }
        for (PUPGPBase* item :
             {static_cast<PUPGPBase*>(freq_.item), static_cast<PUPGPBase*>(band_.item)}) {
            item->readOnly = found;
            item->emphasis = !found;
        }
        const int limit = TextNumber(kTextUnitsPerGroup);
        const int numbers = prmBase_->GetFreeUnitNumbers(text, n, limit);
        SetPGPValueInt(unitNumber_.item, numbers);
        int used = 0;
        // Sums the numbers taken by the group's units, since one unit can take several. With a
        // limit of 32, 31 used and n = 2, the sum is 33 and Apply is disabled.
        const auto units = prmBase_->RemoteUnitsOfGroupConst(text);
        for (auto it = units.first; it != units.second; ++it)
            used += GetRemoteUnitSlotCount(it->serial);
        // Room in the count is not enough: the unit's numbers must lie together below the
        // limit (a gap of one does not take a unit of two numbers).
        view_->EnableControl(kRemoteSettingsApply, numbers != 0 && used + n <= limit);
    } else {
        if (found) {
            SetPGPValueText(prmRemote_->name, name_.item, false);
            SetPGPValueInt(freq_.item, g->channel);
            freq_.item->readOnly = true;
            SetPGPValueInt(unitNumber_.item, prmRemote_->unitNumber);
        } else {
            SetPGPValueText(MakeNewUnitName(*prmBase_), name_.item, false);
            const auto& options = freq_.item->Options();
            if (!options.empty()) SetPGPValueInt(freq_.item, options.front().value);
            SetPGPValueInt(unitNumber_.item,
                           prmBase_->GetFreeUnitNumbers(text, n, TextNumber(kTextUnitsPerGroup)));
        }
        // Outside registration the band can never be edited, whichever group is chosen.
        band_.item->readOnly = true;
        if (mode == kInformation) freq_.item->readOnly = true;
    }
    for (PUPGPBase* item :
         {static_cast<PUPGPBase*>(freq_.item), static_cast<PUPGPBase*>(band_.item),
          static_cast<PUPGPBase*>(name_.item), static_cast<PUPGPBase*>(unitNumber_.item)})
        item->Redraw();
}

void DlgRemoteSettings::OnBandChanged() {
    const int c = ItemInt(freq_.item);
    const auto& options = freq_.item->Options();
    const bool offered = std::any_of(options.begin(), options.end(),
                                     [c](const PUPGPOption& o) { return o.value == c; });
    // The narrow channel list stays as long as the band is hidden and 0 and the current channel is
    // in the list. If any of these fails, the band is shown and the list widened.
    if (!band_.item->IsVisible() && ItemInt(band_.item) == 0 && offered) return;
    band_.item->Show(true);
    std::vector<PUPGPOption> wide;
    for (int i = 0; i <= 25; ++i) wide.push_back({FormatWString(L"%d", i), i});
    freq_.item->SetOptions(wide);
    // The new options hold 0 to 25, so a higher channel is brought down to the last one: 40
    // becomes 25. The value is set again after the list has been replaced.
    freq_.item->SetValue(PropValue::Int(std::min(c, 25)));
    freq_.item->Redraw();
    band_.item->Redraw();
}

void DlgRemoteSettings::OnBluetoothEnableChanged() {
    if (!bluetoothPasscode_.item) return;
    // The passcode appears only next to a visible and switched-on Bluetooth item. The item itself
    // remains in the grid, so its value is kept while hidden.
    const bool show = mode != kInformation && bluetoothEnable_.item &&
                      bluetoothEnable_.item->IsVisible() && ItemInt(bluetoothEnable_.item) != 0;
    bluetoothPasscode_.item->Show(show);
    view_->RedrawGrid();
}

// Items with other tags, such as the unit name, need no follow-up and fall through to the default.
void DlgRemoteSettings::OnPropertyChanged(PUPGPBase* item) {
    if (!item) return;
    switch (item->GetData()) {
        case kDataGroup:
            OnGroupChanged();
            break;
        case kDataBand:
            OnBandChanged();
            break;
        case kDataBluetooth:
            OnBluetoothEnableChanged();
            break;
        case kDataAlarm:
            ShowAlarmItems();
            break;
        default:
            break;
    }
}

bool DlgRemoteSettings::OnAltB() {
    // False leaves the key to the caller. A kTextAltB text of 0 turns the shortcut off.
    if (!view_ || view_->SelectedItem() != freq_.item || TextNumber(kTextAltB) == 0) return false;
    // Showing the band first is what makes OnBandChanged pass its early return and widen the
    // channel list, even when the band is 0.
    band_.item->Show(true);
    OnBandChanged();
    view_->RedrawGrid();
    return true;
}

bool DlgRemoteSettings::StoreToRecord(PrmRemote& r) {
    // Kept because the next line overwrites the name, while the lookup below may still need the
    // old one.
    const std::wstring previousGroup = r.groupName;
    if (group_.item) r.groupName = ItemText(group_.item);
    const PrmGroup* g = nullptr;
    // The group id comes from the group with the new name, else from the one the record named
    // before. If neither exists, a new id is made from the unit's serial number and the current
    // time.
    if (prmBase_ &&
        (prmBase_->FindGroup(r.groupName, &g) || prmBase_->FindGroup(previousGroup, &g)))
        r.groupId = g->groupId;
    else
        r.groupId = {r.serial, static_cast<std::uint32_t>(std::time(nullptr))};
    r.name = ItemText(name_.item);
    r.unitNumber = ItemInt(unitNumber_.item);
    r.channel = static_cast<std::uint8_t>(ItemInt(freq_.item));
    // Keeps the low three bits, as RestorePlacement does: 9 would be stored as 1.
    r.band = static_cast<std::uint8_t>(ItemInt(band_.item) & 7);
    // With the item missing or hidden both Bluetooth fields keep their old values. Otherwise a
    // typed 1234 is stored as 0x1234, which is 4660 in decimal.
    if (bluetoothEnable_.item && bluetoothEnable_.item->IsVisible()) {
        r.bluetoothEnable = ItemInt(bluetoothEnable_.item) != 0 ? 1 : 0;
        // Each typed digit is one hexadecimal digit of the passcode.
        r.bluetoothPasscode = static_cast<std::uint32_t>(
            std::wcstoul(ItemText(bluetoothPasscode_.item).c_str(), nullptr, 16));
    }
    return true;
}

// A refused check or a failed operation returns before LoadValues, so the user's entries stay in
// the grid for another try.
bool DlgRemoteSettings::OnApply() {
    if (!Validate() || !Apply()) return false;
    LoadValues();
    view_->RedrawGrid();
    return true;
}

bool DlgRemoteSettings::Apply() {
    // The guards need names to live until the function returns; unnamed temporaries would enable
    // the controls again at once. With Close and Cancel also disabled, those buttons cannot end
    // the dialog while Register or Update runs.
    ScopedWindowDisable grid(*view_, kRemoteSettingsGrid);
    ScopedWindowDisable apply(*view_, kRemoteSettingsApply);
    ScopedWindowDisable close(*view_, kRemoteSettingsClose);
    ScopedWindowDisable helpButton(*view_, kRemoteSettingsHelp);
    ScopedWindowDisable cancel(*view_, kRemoteSettingsCancel);
    if (mode == kRegister) return Register();
    if (mode == kProperties) return Update();
    return true;
}

bool DlgRemoteSettings::Register() {
    // Nothing to register into or with: refused rather than followed.
    if (!prmBase_ || !prmRemote_ || !comRemote_) return false;
    // The items are stored into a copy, so neither a refused store nor a failed registration
    // alters the dialog's record.
    PrmRemote copy = *prmRemote_;
    if (!StoreToRecord(copy)) return false;
    if (!comRemote_->RegisterPhaze(connectionInfo, *prmBase_, copy)) return false;
    // The end is only posted, because OnApply still loads the values and redraws the grid after
    // this returns.
    view_->PostEnd(kRemoteSettingsOk);
    return true;
}

bool DlgRemoteSettings::Update() {
    if (!prmBase_ || !prmRemote_ || !comRemote_) return false;
    // A real copy, not a reference: ChangePhaze gets the state before the edit as well as the
    // changed one, and the serial number for the search below comes from it.
    const PrmRemote old = *prmRemote_;
    PrmRemote changed = old;
    if (!StoreToRecord(changed)) return false;
    const bool ok = comRemote_->ChangePhaze(connectionInfo, *prmBase_, changed, &old);
    // Searched after the change, since an iterator taken earlier could be stale if the call alters
    // the list. The dialog's record is then refreshed from the base unit's entry rather than from
    // the edited copy; without such an entry the update counts as failed.
    const auto it = std::find_if(prmBase_->remoteUnits.begin(), prmBase_->remoteUnits.end(),
                                 [&](const PrmRemote& u) { return u.serial == old.serial; });
    if (!ok || it == prmBase_->remoteUnits.end()) return false;
    *prmRemote_ = *it;
    view_->PostEnd(kRemoteSettingsOk);
    return true;
}
