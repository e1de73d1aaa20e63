/*
 * Holds the settings dialogs of the KVX847, with one alarm channel, and the KVX846, which derives
 * from it and adds a second channel for humidity. Items are created in AddProperties, filled from
 * the record in LoadValues, checked in Validate and written back in StoreToRecord. For a new unit
 * RestorePlacement puts starting values into the record itself. The free functions at the top
 * handle a pair of limit items and accept null for either.
 */
#include "NqChType/NqChType.h"
#include "app/MessageHelpers.h"
#include "app/UiHelpers.h"
#include "dialogs/DlgRemoteUnits.h"
#include "grid/ChValueItems.h"
#include "grid/ChoiceItems.h"
#include "grid/ItemFactories.h"
#include "text/LoadText.h"

namespace {

enum : unsigned {
    kTextNameUsed = 2225,      // "この子機名は 既に使用しています。"
    kTextNoLimit = 2226,       // "警報監視をするチャンネルを指定して下さい。"
    kTextLimitsOrder = 2205,   // "上限値、下限値を正しく入力して下さい。"
    kTextBadCharacter = 2946,  // "使用できない文字が含まれています"
};

// Both limits off, judgement time 30, and both raw limits at 1000.
constexpr ChannelAlarm kNewChannel{0, 0, 30, 1000, 1000};

int Scaled(const ChValueCheck* item) {
    // Only the low 16 bits count. Without a known channel type they are read as signed, so 65535
    // becomes -1; comparing the unsigned codes would put it above every positive value.
    const auto raw = static_cast<std::uint16_t>(item->GetValue().num);
    if (const auto* type = norvaq::detail::GetNqChType(item->chType)) return type->RawToScaled(raw);
    return static_cast<std::int16_t>(raw);
}

}  // namespace

// A null item leaves its half of the block untouched. The limit is stored even when its box is
// clear, so the number survives switching the limit off.
void StoreAlarmLimits(ChannelAlarm& block, const ChValueCheck* upper, const ChValueCheck* lower) {
    if (upper) {
        block.upperEnabled = upper->checked ? 1 : 0;
        block.upperLimit = static_cast<std::int16_t>(upper->GetValue().num);
    }
    if (lower) {
        block.lowerEnabled = lower->checked ? 1 : 0;
        block.lowerLimit = static_cast<std::int16_t>(lower->GetValue().num);
    }
}

bool AlarmLimitsInOrder(const ChValueCheck* upper, const ChValueCheck* lower) {
    if (!upper || !lower || !upper->checked || !lower->checked) return true;
    // Compares scaled values, and only when both limits are checked. Equal limits are refused:
    // 1000 below 1000 is false.
    return Scaled(lower) < Scaled(upper);
}

// Choices 1 and 2 select separate bit pairs, 3 (binary 0011) and 12 (binary 1100); choice 3 joins
// them to 15, and any other value gives no bits.
std::uint8_t DownloadMaskOf(int choice) {
    switch (choice) {
        case 1:
            return 3;
        case 2:
            return 12;
        case 3:
            return 15;
        default:
            return 0;
    }
}

bool PropertyChAlarmLimitKVX847::Create(int mode, int channel_, bool up,
                                        std::shared_ptr<PrmBase> prmBase, const PrmRemote& unit) {
    if (item) return false;
    // Kept for Load, which uses it as the index into the record's alarms.
    channel = channel_;
    return PropertyChAlarmLimitTemperature::Create(mode, channel_, up, std::move(prmBase), unit);
}

bool PropertyChAlarmLimitKVX847::Load(const PrmRemote& unit) {
    LoadLimit(unit.alarms[static_cast<std::size_t>(channel)]);
    return true;
}

DlgRemoteKVX847::DlgRemoteKVX847() : DlgRemoteSettings(L"Settings\\Dlg847") {}

bool DlgRemoteKVX847::AddChType(int) {
    return chType_.Create(mode) && Add(chType_.item);
}

bool DlgRemoteKVX847::AddAlarmLimit(int channel, bool upper) {
    PropertyChAlarmLimitKVX847& limit = upper ? upper_ : lower_;
    return limit.Create(mode, channel, upper, prmBase_, *prmRemote_) && Add(limit.item);
}

bool DlgRemoteKVX847::AddDownload() {
    if (!download_.Create(mode) || !Add(download_.item)) return false;
    // Automatic download is no setting this program offers; the value is kept all the same.
    download_.item->Show(false);
    return true;
}

bool DlgRemoteKVX847::AddProperties() {
    // The chain stops at the first item that fails, and its sequence is the order in which items
    // are added.
    return DlgRemoteSettings::AddProperties() && AddChType(0) && AddRecMode() && AddRecInterval() &&
           AddAlarm() && AddAlarmLimit(0, true) && AddAlarmLimit(0, false) && AddAlarmCondition() &&
           AddDownload() && AddBluetoothEnable() && AddBluetoothPasscode();
}

void DlgRemoteKVX847::LoadValues() {
    DlgRemoteSettings::LoadValues();
    const PrmRemote& r = *prmRemote_;
    LoadRecording();
    upper_.Load(r);
    lower_.Load(r);
    download_.Load(r);
}

bool DlgRemoteKVX847::RestorePlacement() {
    if (!DlgRemoteSettings::RestorePlacement()) return false;
    // Only a unit being registered gets these defaults; in the other modes the record keeps what
    // it holds.
    if (mode == kRegister) {
        PrmRemote& r = *prmRemote_;
        r.temperatureUnit = BaseUnits();
        r.recordingMode = 0;
        r.alarms[0] = kNewChannel;
        r.autoDownload = 0;
    }
    return true;
}

void DlgRemoteKVX847::ShowAlarmItems() {
    ShowAlarmItemsOf(alarm_.item, {alarmCondition_.item, upper_.item, lower_.item});
}

bool DlgRemoteKVX847::Validate() {
    const std::wstring name = name_.item->GetValue().text;
    if (mode == kRegister && prmBase_ && prmBase_->IsRemoteUnitNameUsed(name))
        return Refuse(kTextNameUsed);
    // Only units that are not Bluetooth models need a name that fits the ANSI code page.
    if (!IsBluetoothModel(prmRemote_->serial) && !IsAnsiRepresentable(name))
        return Refuse(kTextBadCharacter);
    // With the alarm off the limits are not checked, so a reversed pair does not block OK.
    if (!AlarmOn()) return true;
    if (!upper_.item->checked && !lower_.item->checked) return Refuse(kTextNoLimit);
    if (!AlarmLimitsInOrder(upper_.item, lower_.item)) return Refuse(kTextLimitsOrder);
    return true;
}

bool DlgRemoteKVX847::StoreToRecord(PrmRemote& r) {
    if (!DlgRemoteSettings::StoreToRecord(r)) return false;
    StoreRecording(r, true);
    // The judgement time and limits are stored whether or not the alarm is on.
    r.alarms[0].judgementTime = JudgementTime();
    StoreAlarmLimits(r.alarms[0], upper_.item, lower_.item);
    r.autoDownload = ItemInt(download_.item) != 0 ? 1 : 0;
    r.temperatureUnit = BaseUnits();
    return true;
}

DlgRemoteKVX846::DlgRemoteKVX846() = default;

bool DlgRemoteKVX846::AddProperties() {
    const int humidityType = prmRemote_->channelTypes[1];
    // Starts from the common base rather than the KVX847 list, because the humidity items have to
    // come between the temperature limits and the alarm condition.
    return DlgRemoteSettings::AddProperties() && AddChType(0) && chType2_.Create(mode) &&
           Add(chType2_.item) && AddRecMode() && AddRecInterval() && AddAlarm() &&
           AddAlarmLimit(0, true) && AddAlarmLimit(0, false) &&
           humidityUpper_.Create(mode, 1, true, humidityType) && Add(humidityUpper_.item) &&
           humidityLower_.Create(mode, 1, false, humidityType) && Add(humidityLower_.item) &&
           AddAlarmCondition() && AddDownload() && AddBluetoothEnable() && AddBluetoothPasscode();
}

void DlgRemoteKVX846::LoadValues() {
    DlgRemoteKVX847::LoadValues();
    const PrmRemote& r = *prmRemote_;
    upper_.Load(r);
    lower_.Load(r);
    humidityUpper_.LoadLimit(r.alarms[1]);
    humidityLower_.LoadLimit(r.alarms[1]);
}

bool DlgRemoteKVX846::RestorePlacement() {
    if (!DlgRemoteKVX847::RestorePlacement()) return false;
    // Channel 0 was already given the same defaults by the KVX847 step.
    if (mode == kRegister) prmRemote_->alarms[1] = kNewChannel;
    return true;
}

void DlgRemoteKVX846::ShowAlarmItems() {
    ShowAlarmItemsOf(alarm_.item, {alarmCondition_.item, upper_.item, lower_.item,
                                   humidityUpper_.item, humidityLower_.item});
}

bool DlgRemoteKVX846::Validate() {
    if (!AlarmOn()) return true;
    // One checked limit on either channel is enough: humidity upper alone passes.
    if (!upper_.item->checked && !lower_.item->checked && !humidityUpper_.item->checked &&
        !humidityLower_.item->checked)
        return Refuse(kTextNoLimit);
    // Each channel is ordered by itself; a temperature limit is never compared with a humidity
    // limit.
    if (!AlarmLimitsInOrder(upper_.item, lower_.item) ||
        !AlarmLimitsInOrder(humidityUpper_.item, humidityLower_.item))
        return Refuse(kTextLimitsOrder);
    return true;
}

bool DlgRemoteKVX846::StoreToRecord(PrmRemote& r) {
    if (!DlgRemoteKVX847::StoreToRecord(r)) return false;
    // There is one alarm condition item, so both channels receive the same judgement time.
    r.alarms[1].judgementTime = JudgementTime();
    StoreAlarmLimits(r.alarms[1], humidityUpper_.item, humidityLower_.item);
    return true;
}
