/*
 * Builds the grid items and record handling of two unit dialogs on top of the shared settings
 * dialog: one with six channels, one with CO2, temperature and humidity limits. Small adaptors
 * each create one grid item and later fill it from a PrmRemote. The items must be created first,
 * because loading, checking and storing all reach them through the adaptors' pointers. When
 * registering, defaults then go into the record, and LoadValues copies the record to the items. On
 * Apply, Validate checks the items and StoreToRecord writes them into the record it is given. The
 * overrides of the loading and storing steps run the base step first.
 */
#include "dialogs/DlgRemoteUnits.h"
#include "grid/ChValueItems.h"
#include "grid/ChoiceItems.h"
#include "grid/DisplayAtmosItems.h"
#include "grid/ItemFactories.h"
#include "text/LoadText.h"

using hubcfgtool::LoadText;

namespace {

enum : unsigned {
    kTextNameUsed = 2225,
    kTextNoLimit = 2226,
    kTextLimitsOrder = 2205,
};

// Four channels with an upper and a lower limit plus two with an upper one only: 4 * 2 + 2 = 10.
constexpr std::size_t kKvx832Limits = 10;

// A KVX-832 limit: its channel type (0: the record's or the base unit's) and raw bounds.
struct Kvx832Limit {
    int typeCode;
    int lowest, highest;
    unsigned labelId;
};
constexpr Kvx832Limit kKvx832Channels[6] = {
    {73, 0, 52332, 2496},  {85, 0, 16038, 2497},  {0, 0, 10999, 2494},
    {0, 1000, 2000, 2495}, {329, 1, 64190, 2498}, {341, 1, 61165, 2499},
};

// The adaptor of limit slot i: pairs of upper and lower for channels 0 to 3, then the upper
// limits of channels 4 and 5.
int ChannelOfSlot(std::size_t i) {
    // Slot 5 gives 5 / 2 = 2, the lower limit of channel 2; slot 9 gives 9 - 4 = 5. AddAlarmLimit
    // computes the inverse, so the two must change together.
    return i < 8 ? static_cast<int>(i / 2) : static_cast<int>(i - 4);
}
bool UpperSlot(std::size_t i) {
    // The test for 8 and above is needed because slot 9 is odd but still an upper limit.
    return i >= 8 || i % 2 == 0;
}

// Null items count as unchecked, so a caller may list an item that was not created.
bool AnyChecked(std::initializer_list<const PGPChValue*> items) {
    for (const PGPChValue* item : items)
        if (item && item->checked) return true;
    return false;
}

}  // namespace

// The KVX-832's adaptors.

bool PropertyChTypeKVX832::Create(int mode, int index_) {
    // A second Create is refused while an item exists, which keeps the pointer to the first one.
    // The text ids run in step with the index: index 3 takes name 2703 and value 2715.
    if (item || index_ < 0 || index_ > 5) return false;
    index = index_;
    nameId = 2700 + static_cast<unsigned>(index_);
    descriptionId = 2706;
    valueId = 2712 + static_cast<unsigned>(index_);
    return PropertyChType::Create(mode);
}

// The value is a fixed text chosen by the index, not read from the record, so Create must have set
// the index before.
bool PropertyChTypeKVX832::Load(const PrmRemote&) {
    SetPGPValueText(LoadText(2712 + static_cast<unsigned>(index)), item, true);
    return true;
}

bool PropertyChAlarmLimitKVX832::Create(int mode, int index_, bool up,
                                        std::shared_ptr<PrmBase> prmBase, const PrmRemote& unit) {
    if (item || index_ < 0 || index_ > 5) return false;
    index = index_;
    // Type, bounds and label come from one table row, so the range check on index_ above also
    // guards this access.
    const Kvx832Limit& c = kKvx832Channels[index_];
    Init(mode, up);
    SetLimitName(index_, LoadText(c.labelId));
    SetLimitDescription(mode);
    // Channel 2 gets its type through SetTempType, which is given the base unit and the record,
    // and channel 3 takes the record's channelTypes[3]. These are the two rows whose typeCode is
    // 0; the others use the table's code.
    if (index_ == 2)
        SetTempType(mode, std::move(prmBase), unit);
    else
        item->chType = index_ == 3 ? unit.channelTypes[3] : c.typeCode;
    item->SetRange(c.lowest, c.highest);
    return true;
}

// The upper and the lower adaptor of a channel load from the same ChannelAlarm block, since both
// carry the same index.
bool PropertyChAlarmLimitKVX832::Load(const PrmRemote& unit) {
    LoadLimit(unit.alarms[static_cast<std::size_t>(index)]);
    return true;
}

bool PropertyDownloadKVX832::Create(int mode, bool detailed) {
    if (item) return false;
    item = NewPGPDownloadData();
    item->SetChoices(0x60, detailed);
    item->readOnly = mode == DlgRemoteSettings::kInformation;
    item->emphasis = mode == DlgRemoteSettings::kRegister;
    item->Show(mode != DlgRemoteSettings::kInformation);
    return true;
}

bool PropertyDownloadKVX832::Load(const PrmRemote& unit) {
    const int mask = unit.downloadOption;
    // Folds a four-bit mask into a choice from 0 to 3: either of bits 2 and 3 gives 2, either of
    // bits 0 and 1 gives 1. A mask of 0x05 gives 3 and 0x08 gives 2. Which bit of a pair was set
    // is lost here; DownloadMaskOf makes the mask again on storing.
    SetPGPValueInt(item, ((mask & 0x0C) ? 2 : 0) + ((mask & 0x03) ? 1 : 0));
    return true;
}

bool PropertyDisplayKVX832::Create(int mode) {
    if (item) return false;
    // The information mode uses another text id than the two modes in which the item can be
    // edited.
    item = NewPGPKVX832Display(mode == DlgRemoteSettings::kInformation ? 2543 : 2428);
    item->readOnly = mode == DlgRemoteSettings::kInformation;
    item->emphasis = mode == DlgRemoteSettings::kRegister;
    return true;
}

bool PropertyDisplayKVX832::Load(const PrmRemote& unit) {
    SetPGPValueUInt(item, unit.displayChannels);
    return true;
}

bool PropertyBtnLockKVX832::Create(int mode) {
    if (item) return false;
    // The literal modes here are those of DlgRemoteSettings: 2 is kInformation and 0 is kRegister.
    item = NewOnOffItem(2430, mode == 2 ? 2544 : 2431);
    item->readOnly = mode == 2;
    item->emphasis = mode == 0;
    return true;
}

bool PropertyBtnLockKVX832::Load(const PrmRemote& unit) {
    // Any nonzero lock value shows as on. StoreToRecord writes 11 for on, so the stored number can
    // differ from the one loaded.
    SetPGPValueInt(item, unit.keyLock != 0 ? 1 : 0);
    return true;
}

// DlgRemoteKVX832.

DlgRemoteKVX832::DlgRemoteKVX832() : DlgRemoteSettings(L"Settings\\Dlg832") {}

bool DlgRemoteKVX832::AddChType(int index) {
    if (index < 0 || index > 5) return false;
    PropertyChTypeKVX832& type = chTypes_[static_cast<std::size_t>(index)];
    // Create makes the item, so it has to succeed before Add hands the item to the grid. The grid
    // owns it from then on and the adaptor's pointer only refers to it.
    return type.Create(mode, index) && Add(type.item);
}

bool DlgRemoteKVX832::AddAlarmLimit(int index, bool upper) {
    // The integrated channels have an upper limit only.
    if (index < 0 || index > 5 || (index >= 4 && !upper)) return false;
    // Channel 2 uses slots 4 (upper) and 5 (lower), and channel 5 uses slot 9. LoadValues,
    // Validate and StoreToRecord rely on this layout.
    const std::size_t slot = index < 4 ? static_cast<std::size_t>(index * 2 + (upper ? 0 : 1))
                                       : static_cast<std::size_t>(index + 4);
    PropertyChAlarmLimitKVX832& limit = limits_[slot];
    return limit.Create(mode, index, upper, prmBase_, *prmRemote_) && Add(limit.item);
}

// Create shows the item outside the information mode, so it is hidden again here. It still has to
// exist: StoreToRecord reads the download option from it, and a missing item would count as 0.
bool DlgRemoteKVX832::AddDownload() {
    if (!download_.Create(mode, false) || !Add(download_.item)) return false;
    download_.item->Show(false);
    return true;
}

// The calls run in the order in which the items reach the grid, and the first failure ends the
// chain and keeps the dialog from opening.
bool DlgRemoteKVX832::AddProperties() {
    if (!DlgRemoteSettings::AddProperties()) return false;
    for (int i = 0; i < 6; ++i)
        if (!AddChType(i)) return false;
    if (!AddRecMode() || !AddRecInterval() || !AddAlarm()) return false;
    for (int k = 0; k < 4; ++k)
        if (!AddAlarmLimit(k, true) || !AddAlarmLimit(k, false)) return false;
    return AddAlarmLimit(4, true) && AddAlarmLimit(5, true) && AddAlarmCondition() &&
           AddDownload() && display_.Create(mode) && Add(display_.item) && lock_.Create(mode) &&
           Add(lock_.item) && AddBluetoothEnable() && AddBluetoothPasscode();
}

void DlgRemoteKVX832::LoadValues() {
    DlgRemoteSettings::LoadValues();
    const PrmRemote& r = *prmRemote_;
    for (auto& type : chTypes_) type.Load(r);
    // The base LoadValues leaves the recording and alarm items out, because not every dialog has
    // to add them; a model that does loads them itself.
    LoadRecording();
    for (auto& limit : limits_) limit.Load(r);
    download_.Load(r);
    display_.Load(r);
    lock_.Load(r);
}

// The defaults go into the record after the items exist and before LoadValues, which is how they
// come to be displayed. In the other modes the record keeps its values.
bool DlgRemoteKVX832::RestorePlacement() {
    if (!DlgRemoteSettings::RestorePlacement()) return false;
    if (mode == kRegister) {
        PrmRemote& r = *prmRemote_;
        r.temperatureUnit = BaseUnits();
        r.recordingMode = 0;
        for (ChannelAlarm& a : r.alarms) a = {0, 0, 30, 0, 0};
        for (std::size_t i : {2u, 3u}) r.alarms[i].upperLimit = r.alarms[i].lowerLimit = 1000;
        r.autoDownload = 0;
        r.downloadOption = 0;
        // 63 is 0x3F, the low six bits set.
        r.displayChannels = 63;
        r.keyLock = 11;
    }
    return true;
}

void DlgRemoteKVX832::ShowAlarmItems() {
    ShowAlarmItemsOf(alarm_.item,
                     {alarmCondition_.item, limits_[0].item, limits_[1].item, limits_[2].item,
                      limits_[3].item, limits_[4].item, limits_[5].item, limits_[6].item,
                      limits_[7].item, limits_[8].item, limits_[9].item});
}

// The name is checked for a clash only when registering. The limit checks apply only while alarm
// monitoring is on; with it off, any limits are accepted.
bool DlgRemoteKVX832::Validate() {
    if (mode == kRegister && prmBase_ &&
        prmBase_->IsRemoteUnitNameUsed(name_.item->GetValue().text))
        return Refuse(kTextNameUsed);
    if (!AlarmOn()) return true;
    bool any = false;
    for (const auto& limit : limits_) any = any || limit.item->checked;
    if (!any) return Refuse(kTextNoLimit);
    // Only the four paired channels need an order check; slots 8 and 9 have no lower limit to
    // compare with.
    for (std::size_t k = 0; k < 4; ++k)
        if (!AlarmLimitsInOrder(limits_[2 * k].item, limits_[2 * k + 1].item))
            return Refuse(kTextLimitsOrder);
    return true;
}

bool DlgRemoteKVX832::StoreToRecord(PrmRemote& r) {
    if (!DlgRemoteSettings::StoreToRecord(r)) return false;
    StoreRecording(r, false);
    const std::uint16_t judgement = JudgementTime();
    // Each slot fills one side of its channel's block, passing null for the other side, so
    // channels 0 to 3 are visited twice and 4 and 5 once. Slot 3, for example, writes the lower
    // limit of channel 1.
    for (std::size_t i = 0; i < kKvx832Limits; ++i) {
        ChannelAlarm& block = r.alarms[static_cast<std::size_t>(ChannelOfSlot(i))];
        block.judgementTime = judgement;
        const PGPChValue* item = limits_[i].item;
        StoreAlarmLimits(block, UpperSlot(i) ? item : nullptr, UpperSlot(i) ? nullptr : item);
    }
    r.displayChannels = static_cast<std::uint8_t>(ItemInt(display_.item));
    r.downloadOption = DownloadMaskOf(ItemInt(download_.item));
    r.keyLock = ItemInt(lock_.item) != 0 ? 11 : 0;
    return true;
}

// DlgRemoteKVX835.

DlgRemoteKVX835::DlgRemoteKVX835() : DlgRemoteSettings(L"Settings\\Dlg835") {}

bool DlgRemoteKVX835::AddProperties() {
    if (!DlgRemoteSettings::AddProperties()) return false;
    for (auto& type : chTypes_)
        if (!type.Create(mode) || !Add(type.item)) return false;
    // The type is read from the record once, while the humidity items are being created, and both
    // limits get the same one.
    const int humidityType = prmRemote_->channelTypes[2];
    return AddRecMode() && AddRecInterval() && AddAlarm() && co2Upper_.Create(mode, 0, true) &&
           Add(co2Upper_.item) && co2Lower_.Create(mode, 0, false) && Add(co2Lower_.item) &&
           temperatureUpper_.Create(mode, 1, true, prmBase_, *prmRemote_) &&
           Add(temperatureUpper_.item) &&
           temperatureLower_.Create(mode, 1, false, prmBase_, *prmRemote_) &&
           Add(temperatureLower_.item) && humidityUpper_.Create(mode, 2, true, humidityType) &&
           Add(humidityUpper_.item) && humidityLower_.Create(mode, 2, false, humidityType) &&
           Add(humidityLower_.item) && AddAlarmCondition() && AddDownload() &&
           display_.Create(mode) && Add(display_.item) && lock_.Create(mode) && Add(lock_.item) &&
           atmos_.Create(mode) && Add(atmos_.item) && autoCalibration_.Create(mode) &&
           Add(autoCalibration_.item) && AddBluetoothEnable() && AddBluetoothPasscode();
}

bool DlgRemoteKVX835::AddDownload() {
    if (!download_.Create(mode, false) || !Add(download_.item)) return false;
    download_.item->Show(false);
    return true;
}

void DlgRemoteKVX835::LoadValues() {
    DlgRemoteSettings::LoadValues();
    const PrmRemote& r = *prmRemote_;
    LoadRecording();
    // The upper and lower item of a quantity share a block: 0 for CO2, 1 for temperature, 2 for
    // humidity. StoreToRecord uses the same numbering.
    co2Upper_.LoadLimit(r.alarms[0]);
    co2Lower_.LoadLimit(r.alarms[0]);
    temperatureUpper_.LoadLimit(r.alarms[1]);
    temperatureLower_.LoadLimit(r.alarms[1]);
    humidityUpper_.LoadLimit(r.alarms[2]);
    humidityLower_.LoadLimit(r.alarms[2]);
    download_.Load(r);
    display_.Load(r);
    lock_.Load(r);
    autoCalibration_.Load(r);
    atmos_.Load(r);
}

bool DlgRemoteKVX835::RestorePlacement() {
    if (!DlgRemoteSettings::RestorePlacement()) return false;
    if (mode == kRegister) {
        PrmRemote& r = *prmRemote_;
        r.temperatureUnit = BaseUnits();
        r.recordingMode = 0;
        r.alarms[0] = {0, 0, 30, 1000, 0};
        r.alarms[1] = {0, 0, 30, 2000, 1000};
        r.alarms[2] = {0, 0, 30, 2000, 1000};
        r.autoDownload = 0;
        r.downloadOption835 = 0;
        r.display835 = 0;
        r.keyLock835 = 11;
        r.option835 = 0;
        r.atmosphericPressure = 1013;
    }
    return true;
}

void DlgRemoteKVX835::ShowAlarmItems() {
    ShowAlarmItemsOf(alarm_.item,
                     {alarmCondition_.item, co2Upper_.item, co2Lower_.item, temperatureUpper_.item,
                      temperatureLower_.item, humidityUpper_.item, humidityLower_.item});
}

bool DlgRemoteKVX835::Validate() {
    if (mode == kRegister && prmBase_ &&
        prmBase_->IsRemoteUnitNameUsed(name_.item->GetValue().text))
        return Refuse(kTextNameUsed);
    if (!AlarmOn()) return true;
    // The CO2 limits are converter items, compared by their raw codes.
    const bool co2 = co2Upper_.item->checked || co2Lower_.item->checked;
    if (!co2 && !AnyChecked({temperatureUpper_.item, temperatureLower_.item, humidityUpper_.item,
                             humidityLower_.item}))
        return Refuse(kTextNoLimit);
    // The order matters only when both limits are checked, and equal codes are refused: lower 1000
    // with upper 1000 fails, 999 with 1000 passes.
    const bool co2InOrder = !co2Upper_.item->checked || !co2Lower_.item->checked ||
                            co2Lower_.item->GetValue().num < co2Upper_.item->GetValue().num;
    if (!co2InOrder || !AlarmLimitsInOrder(temperatureUpper_.item, temperatureLower_.item) ||
        !AlarmLimitsInOrder(humidityUpper_.item, humidityLower_.item))
        return Refuse(kTextLimitsOrder);
    return true;
}

bool DlgRemoteKVX835::StoreToRecord(PrmRemote& r) {
    if (!DlgRemoteSettings::StoreToRecord(r)) return false;
    StoreRecording(r, false);
    const std::uint16_t judgement = JudgementTime();
    for (std::size_t i = 0; i < 3; ++i) r.alarms[i].judgementTime = judgement;
    ChannelAlarm& co2 = r.alarms[0];
    // The limit values are stored even when their boxes are unchecked; only the enabled flags tell
    // whether they apply.
    co2.upperEnabled = co2Upper_.item->checked ? 1 : 0;
    co2.upperLimit = static_cast<std::int16_t>(co2Upper_.item->GetValue().num);
    co2.lowerEnabled = co2Lower_.item->checked ? 1 : 0;
    co2.lowerLimit = static_cast<std::int16_t>(co2Lower_.item->GetValue().num);
    StoreAlarmLimits(r.alarms[1], temperatureUpper_.item, temperatureLower_.item);
    StoreAlarmLimits(r.alarms[2], humidityUpper_.item, humidityLower_.item);
    r.display835 = static_cast<std::uint8_t>(ItemInt(display_.item));
    r.downloadOption835 = DownloadMaskOf(ItemInt(download_.item));
    r.option835 = 0;
    r.keyLock835 = ItemInt(lock_.item) != 0 ? 11 : 0;
    r.atmosphericPressure = static_cast<std::uint16_t>(ItemInt(atmos_.item));
    r.autoCalibration = ItemInt(autoCalibration_.item) != 0 ? 1 : 0;
    return true;
}
