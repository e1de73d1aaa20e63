/*
 * Implements the settings dialogs of the KVX-848 family, one class per input module, over a common
 * base. The base adds the shared items, keeps pointers to the limit and scale items and offers the
 * checks and the storing the modules combine. A module adds its items in AddProperties, writes
 * defaults for a new unit in RestorePlacement, fills the items in LoadValues and runs its change
 * handlers once in FinishInit. Later edits arrive through OnPropertyChanged, which picks the
 * handler by the item's data value. StoreToRecord calls StoreShared first and then overrides what
 * the module treats differently.
 */
#include "dialogs/DlgRemoteKVX848.h"

#include <algorithm>

#include "SerialNumber/SerialNumber.h"
#include "app/MessageHelpers.h"
#include "app/UiHelpers.h"
#include "dialogs/DlgRemoteUnits.h"
#include "grid/ItemFactories.h"
#include "text/LoadText.h"

using hubcfgtool::LoadText;

namespace {

using norvaq::serial::HasVariantFlag;
using norvaq::serial::IsBluetoothModel;
using norvaq::serial::kInputMilliAmpere;
using norvaq::serial::kInputPt;
using norvaq::serial::kInputPulse;
using norvaq::serial::kInputTC;
using norvaq::serial::kInputVolt;

enum : unsigned {
    kTextNameUsed = 2225,      // "この子機名は 既に使用しています。"
    kTextNoLimit = 2226,       // "警報監視をするチャンネルを指定して下さい。"
    kTextLimitsOrder = 2205,   // "上限値、下限値を正しく入力して下さい。"
    kTextBadCharacter = 2946,  // "使用できない文字が含まれています"
    kTextOptical = 2751,       // the scale expression goes over the optical link
    kTextLxWord = 2933,        // "騒音振動(L5, L10)"
};

// Compared with GetData in OnPropertyChanged to find the handler. The numbers are also name text
// ids used here, such as 2729 for the first scale expression and 2778 for preheating.
enum : std::uintptr_t {
    kDataAlarm = 2290,
    kDataInterval = 2316,
    kDataMethod = 2725,
    kDataScale1 = 2729,
    kDataMonitored = 2767,
    kDataPreheat = 2778,
    kDataSampling = 2925,
};

// Raw channel codes of a new unit's limits.
constexpr std::int16_t kNewLimit = 1000;
// Pulse channel-1 type codes.
constexpr int kRisingEdge = 78;
constexpr int kFallingEdge = 77;

// The text of the mode: registering, properties, information.
unsigned ByMode(int mode, unsigned m0, unsigned m1, unsigned m2) {
    return mode == DlgRemoteSettings::kRegister     ? m0
           : mode == DlgRemoteSettings::kProperties ? m1
                                                    : m2;
}

// Read-only in the information mode, marked for a new unit.
template <class T>
T* Prepared(T* item, int mode, bool marked = true) {
    item->readOnly = mode == DlgRemoteSettings::kInformation;
    item->emphasis = marked && mode == DlgRemoteSettings::kRegister;
    return item;
}

// The sampling codes the noise module knows; any other is taken as 1.0 s (2).
int SamplingCode(int value) {
    // Codes 1, 3 and 4 pass unchanged, so a record holding 0 or 9 ends up as 2.
    return value == 1 || value == 3 || value == 4 ? value : 2;
}

bool ContainsValue(const PUPGPDropDownList* item, int value) {
    const auto& options = item->Options();
    return std::any_of(options.begin(), options.end(),
                       [value](const PUPGPOption& o) { return o.value == value; });
}

// Moves a drop-down to its first choice when its value is not among the choices.
void KeepAmongChoices(PUPGPDropDownList* item) {
    // A null item or an empty list is left alone; the empty test also protects the front() call
    // below.
    if (!item || item->Options().empty() || ContainsValue(item, item->GetValue().AsInt())) return;
    item->SetValue(PropValue::Int(item->Options().front().value));
}

}  // namespace

std::wstring Kvx848ModuleWord(const PrmRemote& unit) {
    // Tested before the input type, because a noise and vibration unit reports the voltage input
    // as well and would otherwise be named as a voltage unit.
    if (unit.lx != 0) return LoadText(kTextLxWord);
    switch (unit.inputType) {
        case kInputTC:
            return LoadText(2741);
        case kInputPt:
            return LoadText(2740);
        case kInputMilliAmpere:
            return LoadText(2738);
        case kInputVolt:
            return LoadText(2742);
        case kInputPulse:
            return LoadText(2739);
        default:
            return {};
    }
}

// Choices 1 and 2 have fixed codes; any other choice also carries the edge, 0x10 for pulse kind 0
// and 0x00 otherwise. LoadAlarmMonitored reads both of those back as choice 0, since the edge
// itself is loaded from the channel type.
std::uint8_t AlarmMonitoredCode(int choice, int pulseKind) {
    switch (choice) {
        case 1:
            return 0x11;
        case 2:
            return 0x01;
        default:
            return pulseKind == 0 ? 0x10 : 0x00;
    }
}

// ---- Adaptors

bool PropertyChTypeKVX848::Create(int mode, const PrmRemote& unit, int channel_) {
    // A second call is refused while the item exists, so an adaptor never replaces an item the
    // grid already holds.
    if (item || channel_ < 0 || channel_ > 1) return false;
    channel = channel_;
    nameId = channel_ == 0 ? 2700 : 2701;
    descriptionId = 2706;
    // As with the module word, lx takes precedence over the input type. The second pulse channel
    // has its own text; for the other modules the channel makes no difference.
    if (unit.lx != 0)
        valueId = kTextLxWord;
    else if (unit.inputType == kInputPulse && channel_ == 1)
        valueId = 2720;
    else
        switch (unit.inputType) {
            case kInputTC:
                valueId = 2723;
                break;
            case kInputPt:
                valueId = 2722;
                break;
            case kInputMilliAmpere:
                valueId = 2718;
                break;
            case kInputVolt:
                valueId = 2724;
                break;
            case kInputPulse:
                valueId = 2719;
                break;
            default:
                // Zero stands for no text: Load then shows an empty value instead of loading a
                // string.
                valueId = 0;
                break;
        }
    return PropertyChType::Create(mode);
}

bool PropertyChTypeKVX848::Load(const PrmRemote&) {
    SetPGPValueText(valueId != 0 ? LoadText(valueId) : L"", item, true);
    return true;
}

bool PropertyMeasurementMode::Create(int mode) {
    if (item) return false;
    item = Prepared(NewPGPMeasurementMode(ByMode(mode, 2726, 2727, 2728)), mode, false);
    return true;
}

bool PropertyMeasurementMode::Load(const PrmRemote& unit) {
    // Only bit 0 selects the method, so a stored 3 is shown as choice 1.
    SetPGPValueInt(item, unit.measurementMode & 1);
    return true;
}

bool PropertyScaleExpr::Create(int mode, int channel_) {
    if (item || channel_ < 0 || channel_ > 1) return false;
    channel = channel_;
    item = Prepared(NewPGPScaleExpr(channel_ == 0 ? 2729 : 2730, ByMode(mode, 2733, 2731, 2732)),
                    mode);
    return true;
}

bool PropertyScaleExpr::Load(const PrmRemote& unit) {
    const auto i = static_cast<std::size_t>(channel);
    // The record may hold fewer expressions than the dialog has channels; a missing one is shown
    // as a default expression.
    item->SetScaleExpr(i < unit.scaleExprs.size() ? unit.scaleExprs[i] : ScaleExpr());
    item->CommitValue(true);
    return true;
}

bool PropertyScaleExprVT::Create(int mode, int channel_) {
    // The voltage module has a single channel, so channel 1 is refused here.
    if (item || channel_ != 0) return false;
    channel = 0;
    item = Prepared(
        new PGPScaleExprKVX848VT(LoadText(2729), LoadText(ByMode(mode, 2733, 2731, 2732)), 2729),
        mode);
    return true;
}

// ---- DlgRemoteKVX848

DlgRemoteKVX848::DlgRemoteKVX848() : DlgRemoteSettings(L"Settings\\Dlg848") {}

// Grows the list on demand, so it can be called for a channel the record lacks. The returned
// reference may become invalid when a later call for a higher channel resizes the list.
ScaleExpr& DlgRemoteKVX848::ExprOf(PrmRemote& r, std::size_t channel) {
    if (r.scaleExprs.size() <= channel) r.scaleExprs.resize(channel + 1);
    return r.scaleExprs[channel];
}

bool DlgRemoteKVX848::SetCaption() {
    if (!DlgRemoteSettings::SetCaption()) return false;
    // Appends the module word to the caption the base class has just set, so the base call has to
    // come first.
    View()->SetCaptionText(View()->CaptionText() + L" " + Kvx848ModuleWord(*prmRemote_));
    return true;
}

bool DlgRemoteKVX848::AddProperties() {
    if (!DlgRemoteSettings::AddProperties() || !AddChannelType(0)) return false;
    // Only the pulse module shows a second channel type; elsewhere chTypes_[1] keeps a null item,
    // which LoadValues tests for.
    if (prmRemote_->inputType == kInputPulse && !AddChannelType(1)) return false;
    return AddRecMode() && measurementMode_.Create(mode) && Add(measurementMode_.item) &&
           AddRecInterval();
}

void DlgRemoteKVX848::LoadValues() {
    DlgRemoteSettings::LoadValues();
    const PrmRemote& r = *prmRemote_;
    chTypes_[0].Load(r);
    if (chTypes_[1].item) chTypes_[1].Load(r);
    recMode_.Load(r);
    measurementMode_.Load(r);
    recInterval_.Load(r);
}

bool DlgRemoteKVX848::AddChannelType(int channel) {
    if (channel < 0 || channel > 1) return false;
    PropertyChTypeKVX848& type = chTypes_[static_cast<std::size_t>(channel)];
    return type.Create(mode, *prmRemote_, channel) && Add(type.item);
}

bool DlgRemoteKVX848::AddScaleExpr(int channel) {
    if (channel < 0 || channel > 1) return false;
    auto& slot = scaleExprs_[static_cast<std::size_t>(channel)];
    // The adaptor is made on first use. A repeated call finds it with its item set, and Create
    // then returns false.
    if (!slot) slot = std::make_unique<PropertyScaleExpr>();
    return slot->Create(mode, channel) && Add(slot->item);
}

void DlgRemoteKVX848::LoadScaleExpr(int channel) {
    if (channel < 0 || channel > 1) return;
    // A channel whose item was never added is skipped, so a module may call this without knowing
    // what the grid holds.
    if (auto& slot = scaleExprs_[static_cast<std::size_t>(channel)]; slot && slot->item)
        slot->Load(*prmRemote_);
}

bool DlgRemoteKVX848::AddDownload() {
    if (!download_.Create(mode) || !Add(download_.item)) return false;
    // Hidden but still loaded and read: StoreShared takes the download setting from this item, so
    // it must exist in every module that calls it.
    download_.item->Show(false);
    return true;
}

bool DlgRemoteKVX848::CopyRecord(PrmRemote& out) {
    out = *prmRemote_;
    return true;
}

void DlgRemoteKVX848::LoadAlarm() {
    alarm_.Load(*prmRemote_);
}

bool DlgRemoteKVX848::AddAlarmCondition() {
    if (alarmCondition_.item) return false;
    alarmCondition_.item = Prepared(NewPGPAlarmCondition(ByMode(mode, 2307, 2538, 2539)), mode);
    return Add(alarmCondition_.item);
}

void DlgRemoteKVX848::LoadAlarmCondition() {
    SetPGPValueInt(alarmCondition_.item, prmRemote_->alarms[0].judgementTime);
}

void DlgRemoteKVX848::LoadUpperLimit() {
    const ChannelAlarm& a = prmRemote_->alarms[0];
    // The current and the original check state are set together, so a freshly loaded limit does
    // not differ from its starting state.
    upper_->checked = upper_->checkedOrig = a.upperEnabled != 0;
    // The signed field goes to the item as its unsigned 16-bit code: -1730 is passed as 63806.
    // StoreAlarmLimits casts it back.
    SetPGPValueUShort(upper_, static_cast<std::uint16_t>(a.upperLimit));
}

void DlgRemoteKVX848::LoadLowerLimit() {
    const ChannelAlarm& a = prmRemote_->alarms[0];
    lower_->checked = lower_->checkedOrig = a.lowerEnabled != 0;
    SetPGPValueUShort(lower_, static_cast<std::uint16_t>(a.lowerLimit));
}

bool DlgRemoteKVX848::AddConverterLimit(bool upper, int chType, int highest, unsigned quantityId) {
    // Taken by reference, so the assignment below sets upper_ or lower_ itself. The local adaptor
    // only builds and names the item; later code works through that pointer.
    ChValueCheck*& slot = upper ? upper_ : lower_;
    if (slot) return false;
    PropertyChAlarmLimitPGPChValueEx limit;
    limit.Init(mode, upper);
    limit.SetLimitName(0, LoadText(quantityId));
    limit.SetLimitDescription(mode);
    limit.item->SetChType(chType);
    limit.item->SetRange(0, highest);
    slot = limit.item;
    return Add(slot);
}

void DlgRemoteKVX848::OnPropertyChanged(PUPGPBase* item) {
    if (!item) return;
    switch (item->GetData()) {
        case kDataScale1:
            OnScaleExprChanged();
            break;
        case kDataAlarm:
            OnAlarmChanged();
            break;
        case kDataInterval:
            OnIntervalChanged();
            break;
        case kDataMethod:
            OnMeasurementModeChanged();
            break;
        case kDataPreheat:
            OnPreheatChanged();
            break;
        case kDataSampling:
            OnSamplingChanged();
            break;
        case kDataMonitored:
            OnAlarmMonitoredChanged();
            break;
        default:
            // Items without a handler of their own fall through to the common dialog.
            DlgRemoteSettings::OnPropertyChanged(item);
            break;
    }
}

void DlgRemoteKVX848::OnScaleExprChanged() {
    // Only channel 0 drives the limits; an expression on channel 1 does not change how they are
    // shown.
    const auto& slot = scaleExprs_[0];
    if (!slot || !slot->item) return;
    // Limits are shown and typed in the scaled unit.
    for (ChValueCheck* limit : {upper_, lower_})
        if (auto* ex = dynamic_cast<PGPChValueEx*>(limit)) {
            ex->scaleExpr = slot->item->GetScaleExpr();
            ex->Redraw();
        }
    View()->RedrawGrid();
}

void DlgRemoteKVX848::OnAlarmChanged() {
    ShowAlarmItemsOf(alarm_.item, {alarmCondition_.item, upper_, lower_});
}

bool DlgRemoteKVX848::NameIsFree(bool alsoWhenChanged) const {
    const bool check =
        mode == kRegister || (mode == kProperties && alsoWhenChanged &&
                              IsBluetoothModel(prmRemote_->serial) && name_.item->IsValueChanged());
    // Without a base unit record there is no list to search, and the name is accepted.
    if (check && prmBase_ && prmBase_->IsRemoteUnitNameUsed(name_.item->GetValue().text))
        return Refuse(kTextNameUsed);
    return true;
}

bool DlgRemoteKVX848::LimitsAreSet() const {
    if (!AlarmOn()) return true;
    // A hidden pair counts as not set, even with a box checked. Modules that hide the limits on
    // purpose must therefore not call this check while they are hidden.
    if (upper_ && upper_->IsVisible() && (upper_->checked || lower_->checked)) {
        if (!AlarmLimitsInOrder(upper_, lower_)) return Refuse(kTextLimitsOrder);
        return true;
    }
    return Refuse(kTextNoLimit);
}

bool DlgRemoteKVX848::ScaleChangeConfirmed(bool skip) const {
    // Only the properties mode asks. In the other modes, or when the caller skips it, storing goes
    // on without a question.
    if (mode != kProperties || skip) return true;
    bool changed = false;
    for (const auto& slot : scaleExprs_)
        if (slot && slot->item && slot->item->IsValueChanged()) changed = true;
    // Asked once, however many expressions changed; answering no makes Validate fail.
    return !changed || AskYesNo(Caption(), LoadText(kTextOptical));
}

bool DlgRemoteKVX848::ScaleUnitsRepresentable() const {
    for (const auto& slot : scaleExprs_) {
        if (!slot || !slot->item) continue;
        const ScaleExpr& e = slot->item->GetScaleExpr();
        // The unit text is checked only when the expression is in use, so leftover text in a
        // switched-off one does not block OK.
        if (e.set != 0 && !IsAnsiRepresentable(e.unit)) return Refuse(kTextBadCharacter);
    }
    return true;
}

void DlgRemoteKVX848::StoreShared(PrmRemote& r, int minuteFloor) const {
    const int interval = Interval();
    StoreRecording(r, false);
    // Set after StoreRecording so that the floor has the last word: an interval of 30 with floor
    // 60 is stored as 60, with floor 0 as 30.
    r.minuteInterval = std::max(interval, minuteFloor);
    r.alarms[0].judgementTime = JudgementTime();
    StoreAlarmLimits(r.alarms[0], upper_, lower_);
    // Method 1 is stored with a count of 1. Otherwise the count follows the interval up to 10: an
    // interval of 5 gives 5, and 30 gives 10.
    if (ItemInt(measurementMode_.item) == 1) {
        r.measurementMode = 1;
        r.measurementCount = 1;
    } else {
        r.measurementMode = 0;
        r.measurementCount = static_cast<std::uint8_t>(std::clamp(interval, 0, 10));
    }
    for (std::size_t i = 0; i < scaleExprs_.size(); ++i)
        if (scaleExprs_[i] && scaleExprs_[i]->item)
            ExprOf(r, i) = scaleExprs_[i]->item->GetScaleExpr();
    r.autoDownload = ItemInt(download_.item) != 0 ? 1 : 0;
}

void DlgRemoteKVX848::ProposeUnit(unsigned unitId) {
    const std::wstring unit = LoadText(unitId);
    for (std::size_t i = 0; i < scaleExprs_.size(); ++i) {
        if (!scaleExprs_[i] || !scaleExprs_[i]->item) continue;
        // The item learns the module's input unit in every mode, while the record below is changed
        // only where it has neither an active expression nor a unit text.
        scaleExprs_[i]->item->inputUnit = unit;
        ScaleExpr& e = ExprOf(*prmRemote_, i);
        if (e.set == 0 && e.unit.empty()) e.unit = unit;
    }
}

void DlgRemoteKVX848::NewAlarmBlock(std::uint16_t judgement) {
    // Both limits start switched off at the raw value 1000; only the judgement time differs
    // between modules.
    prmRemote_->alarms[0] = {0, 0, judgement, kNewLimit, kNewLimit};
}

void DlgRemoteKVX848::PrimeNewUnit(std::uint8_t sampleSetting, std::uint16_t judgement) {
    PrmRemote& r = *prmRemote_;
    r.measurementMode = 0;
    r.measurementCount = sampleSetting;
    NewAlarmBlock(judgement);
    // Switches the expression off without clearing its texts. ExprOf also makes sure that the
    // record has an entry for channel 0.
    ExprOf(r, 0).set = 0;
}

// Expects the alarm, condition and both limit items to exist: the limit loaders dereference upper_
// and lower_ without a test.
void DlgRemoteKVX848::LoadAlarmSection() {
    LoadAlarm();
    LoadAlarmCondition();
    LoadUpperLimit();
    LoadLowerLimit();
}

// ---- 4-20 mA

bool DlgRemoteKVX848CU::AddAlarmCondition() {
    if (!DlgRemoteKVX848::AddAlarmCondition()) return false;
    alarmCondition_.item->SetChoices(1, 1);
    return true;
}

bool DlgRemoteKVX848CU::AddLimit(bool upper) {
    // 32767 is the largest value the signed 16-bit limit field holds without wrapping.
    return AddConverterLimit(upper, 129, 32767, 2738);
}

bool DlgRemoteKVX848CU::AddProperties() {
    return DlgRemoteKVX848::AddProperties() && AddScaleExpr(0) && AddAlarm() && AddUpperLimit() &&
           AddLowerLimit() && AddAlarmCondition() && AddDownload() && AddBluetoothEnable() &&
           AddBluetoothPasscode();
}

bool DlgRemoteKVX848CU::RestorePlacement() {
    if (!DlgRemoteSettings::RestorePlacement()) return false;
    if (mode == kRegister) PrimeNewUnit(0, 30);
    // Runs in every mode, not just for a new unit, because the item needs the input unit whenever
    // the dialog is open.
    ProposeUnit(2744);
    return true;
}

void DlgRemoteKVX848CU::LoadValues() {
    DlgRemoteKVX848::LoadValues();
    LoadScaleExpr(0);
    LoadAlarmSection();
    download_.Load(*prmRemote_);
}

bool DlgRemoteKVX848CU::FinishInit() {
    if (!DlgRemoteKVX848::FinishInit()) return false;
    // Run by hand so that the limits' scale and the visible alarm items match the loaded values
    // before the user edits anything.
    OnScaleExprChanged();
    OnAlarmChanged();
    return true;
}

bool DlgRemoteKVX848CU::Validate() {
    return NameIsFree(false) && LimitsAreSet() && ScaleChangeConfirmed(false) &&
           ScaleUnitsRepresentable();
}

bool DlgRemoteKVX848CU::StoreToRecord(PrmRemote& r) {
    if (!DlgRemoteSettings::StoreToRecord(r)) return false;
    StoreShared(r, 0);
    return true;
}

// ---- Voltage

bool DlgRemoteKVX848VT::AddScaleExpr(int channel) {
    if (channel != 0) return false;
    auto& slot = scaleExprs_[0];
    // The voltage adaptor sits in the same slot as the general one, so LoadScaleExpr, StoreShared
    // and the checks work on it unchanged.
    if (!slot) slot = std::make_unique<PropertyScaleExprVT>();
    return slot->Create(mode, 0) && Add(slot->item);
}

bool DlgRemoteKVX848VT::AddAlarmCondition() {
    if (alarmCondition_.item) return false;
    alarmCondition_.item = Prepared(
        new PGPAlarmConditionKVX848VT(LoadText(2306), LoadText(ByMode(mode, 2307, 2538, 2539))),
        mode);
    alarmCondition_.item->SetChoices(0, 1);
    // Starting choices only; OnPreheatChanged sets them again from the real interval, preheating
    // and method once the values are loaded.
    alarmCondition_.item->SetChoicesForInterval(1, false, false);
    return Add(alarmCondition_.item);
}

bool DlgRemoteKVX848VT::AddLimit(bool upper) {
    return AddConverterLimit(upper, 146, 32767, 2742);
}

bool DlgRemoteKVX848VT::AddPreheat() {
    if (preheat_) return false;
    preheat_ = Prepared(NewOnOffItem(2778, ByMode(mode, 2781, 2779, 2780)), mode);
    return Add(preheat_);
}

void DlgRemoteKVX848VT::LoadPreheat() {
    SetPGPValueInt(preheat_, prmRemote_->preheat != 0 ? 1 : 0);
}

bool DlgRemoteKVX848VT::AddPreheatTime() {
    if (preheatTime_) return false;
    preheatTime_ = Prepared(
        new PGPPreheatTime(LoadText(2782), LoadText(ByMode(mode, 2785, 2783, 2784))), mode);
    preheatTime_->spin = true;
    preheatTime_->SetRange(1, 999);
    return Add(preheatTime_);
}

void DlgRemoteKVX848VT::LoadPreheatTime() {
    SetPGPValueInt(preheatTime_, prmRemote_->preheatTime);
}

bool DlgRemoteKVX848VT::AddMeasurementRange() {
    if (range_) return false;
    range_ = Prepared(
        new PGPMeasurementRange(LoadText(2789), LoadText(ByMode(mode, 2788, 2786, 2787))), mode);
    return Add(range_);
}

void DlgRemoteKVX848VT::LoadMeasurementRange() {
    // For this module temperatureUnit carries the measuring range: 3 is the millivolt choice and
    // any other value the other one. StoreToRecord writes 3 or 10 back.
    SetPGPValueInt(range_, prmRemote_->temperatureUnit == 3 ? 1 : 0);
}

bool DlgRemoteKVX848VT::AddProperties() {
    return DlgRemoteKVX848::AddProperties() && AddPreheat() && AddPreheatTime() &&
           AddMeasurementRange() && AddScaleExpr(0) && AddAlarm() && AddUpperLimit() &&
           AddLowerLimit() && AddAlarmCondition() && AddDownload() && AddBluetoothEnable() &&
           AddBluetoothPasscode();
}

bool DlgRemoteKVX848VT::RestorePlacement() {
    if (!DlgRemoteSettings::RestorePlacement()) return false;
    if (mode == kRegister) {
        PrmRemote& r = *prmRemote_;
        PrimeNewUnit(0, 30);
        r.preheat = 0;
        // The lowest time the item accepts, so a new unit starts inside the range 1 to 999.
        r.preheatTime = 1;
    }
    ProposeUnit(2746);
    return true;
}

void DlgRemoteKVX848VT::LoadValues() {
    DlgRemoteKVX848::LoadValues();
    LoadPreheat();
    LoadPreheatTime();
    LoadMeasurementRange();
    LoadScaleExpr(0);
    LoadAlarmSection();
    download_.Load(*prmRemote_);
}

bool DlgRemoteKVX848VT::FinishInit() {
    if (!DlgRemoteKVX848::FinishInit()) return false;
    // Settles the method and the condition choices first, so the alarm handler then shows or hides
    // items that are already up to date.
    OnPreheatChanged();
    OnScaleExprChanged();
    OnAlarmChanged();
    return true;
}

void DlgRemoteKVX848VT::OnPreheatChanged() {
    const bool on = ItemInt(preheat_) != 0;
    preheatTime_->Show(on);
    PGPMeasurementMode* method = measurementMode_.item;
    // The information mode keeps the method locked even with preheating off; otherwise switching
    // preheating off unlocks it.
    if (on || mode == kInformation) {
        method->readOnly = true;
        // Preheating measures once per interval; turning it off again keeps the method as is.
        if (on) method->SetValue(PropValue::Int(0));
    } else {
        method->readOnly = false;
    }
    method->Redraw();
    // Comes after the method may have been forced to 0, because the choices depend on the method
    // as well as on the interval.
    alarmCondition_.item->SetChoicesForInterval(Interval(), on, ItemInt(method) == 1);
    // The new choices may lack the selected condition. With preheating on the selection then moves
    // to the first choice; with it off the value is left as it is.
    if (on) KeepAmongChoices(alarmCondition_.item);
    alarmCondition_.item->Redraw();
    View()->RedrawGrid();
}

bool DlgRemoteKVX848VT::Validate() {
    return NameIsFree(false) && LimitsAreSet() && ScaleChangeConfirmed(false) &&
           ScaleUnitsRepresentable();
}

bool DlgRemoteKVX848VT::StoreToRecord(PrmRemote& r) {
    if (!DlgRemoteSettings::StoreToRecord(r)) return false;
    StoreShared(r, 0);
    r.preheat = ItemInt(preheat_) != 0 ? 1 : 0;
    // Clamped again when storing, whatever the item holds: 0 becomes 1 and 1500 becomes 999.
    r.preheatTime = static_cast<std::uint16_t>(std::clamp(ItemInt(preheatTime_), 1, 999));
    const bool millivolts = ItemInt(range_) == 1;
    r.temperatureUnit = millivolts ? 3 : 10;
    // rangeOption always goes with the range: 0 with unit code 3, and 1 with unit code 10.
    r.rangeOption = millivolts ? 0 : 1;
    return true;
}

// ---- Noise and vibration

bool DlgRemoteKVX848QZB::AddAlarmCondition() {
    if (alarmCondition_.item) return false;
    auto* lx =
        new PGPAlarmConditionKVX848Lx(LoadText(2306), LoadText(ByMode(mode, 2307, 2538, 2539)));
    lx->SetMinuteChoices();
    alarmCondition_.item = Prepared(lx, mode);
    return Add(alarmCondition_.item);
}

bool DlgRemoteKVX848QZB::AddLimit(bool upper) {
    return AddConverterLimit(upper, 154, 1100, kTextLxWord);
}

bool DlgRemoteKVX848QZB::AddSampling() {
    if (sampling_) return false;
    sampling_ = Prepared(new PGPQZBSampling(LoadText(2925), LoadText(2926)), mode);
    return Add(sampling_);
}

void DlgRemoteKVX848QZB::LoadSampling() {
    SetPGPValueInt(sampling_, prmRemote_->lxField1);
}

bool DlgRemoteKVX848QZB::AddCalcMode() {
    if (calcMode_) return false;
    calcMode_ = Prepared(
        new PGPQZBCalcMode(LoadText(2927), LoadText(mode == kInformation ? 2943 : 2928)), mode);
    return Add(calcMode_);
}

void DlgRemoteKVX848QZB::LoadCalcMode() {
    SetPGPValueInt(calcMode_, prmRemote_->lxField3);
}

bool DlgRemoteKVX848QZB::AddCalcInterval() {
    if (calcInterval_) return false;
    calcInterval_ = Prepared(new PGPQZBCalcInterval(LoadText(2929), LoadText(2930), 2929), mode);
    // Choices for sampling code 2 until OnSamplingChanged sets those of the loaded sampling.
    calcInterval_->SetChoices(2);
    return Add(calcInterval_);
}

void DlgRemoteKVX848QZB::LoadCalcInterval() {
    SetPGPValueInt(calcInterval_, prmRemote_->lxField2);
}

bool DlgRemoteKVX848QZB::AddProperties() {
    if (!DlgRemoteKVX848::AddProperties()) return false;
    // The method item is hidden rather than left out, because StoreShared still reads it.
    measurementMode_.item->Show(false);
    return AddScaleExpr(0) && AddAlarm() && AddUpperLimit() && AddLowerLimit() &&
           AddAlarmCondition() && AddSampling() && AddCalcMode() && AddCalcInterval() &&
           AddDownload() && AddBluetoothEnable() && AddBluetoothPasscode();
}

bool DlgRemoteKVX848QZB::RestorePlacement() {
    if (!DlgRemoteSettings::RestorePlacement()) return false;
    if (mode == kRegister) NewAlarmBlock(IsLx() ? 60 : 30);
    for (const auto& slot : scaleExprs_)
        if (slot && slot->item) slot->item->inputUnit = LoadText(2934);
    return true;
}

void DlgRemoteKVX848QZB::LoadValues() {
    DlgRemoteKVX848::LoadValues();
    LoadScaleExpr(0);
    LoadAlarmSection();
    LoadSampling();
    LoadCalcMode();
    LoadCalcInterval();
    download_.Load(*prmRemote_);
}

bool DlgRemoteKVX848QZB::FinishInit() {
    if (!DlgRemoteKVX848::FinishInit()) return false;
    OnScaleExprChanged();
    OnAlarmChanged();
    OnSamplingChanged();
    return true;
}

void DlgRemoteKVX848QZB::OnSamplingChanged() {
    // Normalises the code first, so an unknown sampling value from the record offers the choices
    // of code 2, the same code StoreToRecord would save.
    calcInterval_->SetChoices(SamplingCode(ItemInt(sampling_)));
    calcInterval_->Redraw();
    View()->RedrawGrid();
}

bool DlgRemoteKVX848QZB::Validate() {
    // A KVX848B on a Bluetooth base unit takes its expression over the radio.
    const bool overBluetooth =
        prmBase_ && IsBluetoothModel(prmBase_->GetSerial()) && HasVariantFlag(prmRemote_->serial);
    // Passing true extends the check for a used name to renaming a Bluetooth unit that is already
    // registered.
    return NameIsFree(true) && LimitsAreSet() && ScaleChangeConfirmed(overBluetooth) &&
           ScaleUnitsRepresentable();
}

bool DlgRemoteKVX848QZB::StoreToRecord(PrmRemote& r) {
    if (!DlgRemoteSettings::StoreToRecord(r)) return false;
    // The unit computes its levels over at least a minute.
    StoreShared(r, 60);
    r.lxField1 = SamplingCode(ItemInt(sampling_));
    const int calc = ItemInt(calcMode_);
    // Calculation modes 2 and 3 are kept; anything else, such as 0 from a unit that never had one,
    // is stored as 1.
    r.lxField3 = calc == 2 || calc == 3 ? calc : 1;
    r.lxField2 = ItemInt(calcInterval_);
    return true;
}

// ---- Pulse

bool DlgRemoteKVX848PL::AddScaleExpr(int channel) {
    if (!DlgRemoteKVX848::AddScaleExpr(channel)) return false;
    PGPScaleExpr* item = scaleExprs_[static_cast<std::size_t>(channel)]->item;
    item->SetDescription(
        LoadText(channel == 0 ? ByMode(mode, 2818, 2816, 2817) : ByMode(mode, 2821, 2819, 2820)));
    // Both channels' texts share the unit's 64 bytes.
    item->storageLimit = 32;
    return true;
}

bool DlgRemoteKVX848PL::AddAlarmCondition() {
    if (alarmCondition_.item) return false;
    alarmCondition_.item = Prepared(NewPGPAlarmCondition(ByMode(mode, 2773, 2771, 2772)), mode);
    // Starts from the recorded interval; OnIntervalChanged replaces the choices when the interval
    // is edited while the alarm is on.
    alarmCondition_.item->SetChoices(5, prmRemote_->recordingInterval);
    return Add(alarmCondition_.item);
}

bool DlgRemoteKVX848PL::AddLimit(bool upper) {
    // The top of the range exceeds a signed 16-bit number: 61439 is stored in the limit field as
    // -4097 and returns to 61439 through the unsigned cast when loaded.
    return AddConverterLimit(upper, kRisingEdge, 61439, 2774);
}

bool DlgRemoteKVX848PL::AddPulseKind() {
    if (pulseKind_) return false;
    pulseKind_ =
        Prepared(new PGPPolarity(LoadText(2752), LoadText(ByMode(mode, 2755, 2753, 2754))), mode);
    return Add(pulseKind_);
}

void DlgRemoteKVX848PL::LoadPulseKind() {
    // Any type code other than the falling edge is shown as choice 0, the rising edge.
    SetPGPValueInt(pulseKind_, prmRemote_->channelTypes[0] == kFallingEdge ? 1 : 0);
}

bool DlgRemoteKVX848PL::AddChatteringFilter() {
    if (chattering_) return false;
    chattering_ = Prepared(NewOnOffItem(2756, ByMode(mode, 2759, 2757, 2758)), mode);
    return Add(chattering_);
}

void DlgRemoteKVX848PL::LoadChatteringFilter() {
    SetPGPValueInt(chattering_, prmRemote_->pulseOption != 0 ? 1 : 0);
}

bool DlgRemoteKVX848PL::AddDisplay() {
    if (display_) return false;
    display_ = Prepared(
        new PGPKVX848PLDisplay(LoadText(2760), LoadText(ByMode(mode, 2763, 2761, 2762))), mode);
    return Add(display_);
}

void DlgRemoteKVX848PL::LoadDisplay() {
    // This module uses temperatureUnit for the display choice: 1 selects choice 1 and everything
    // else choice 0.
    SetPGPValueInt(display_, prmRemote_->temperatureUnit == 1 ? 1 : 0);
}

bool DlgRemoteKVX848PL::AddAlarmMonitored() {
    if (monitored_) return false;
    monitored_ = Prepared(
        new PGPAlarmMonitored(LoadText(2767), LoadText(ByMode(mode, 2770, 2768, 2769))), mode);
    return Add(monitored_);
}

void DlgRemoteKVX848PL::LoadAlarmMonitored() {
    const std::uint8_t code = prmRemote_->pulseDisplay;
    // Reverses AlarmMonitoredCode: 0x01 is choice 2 and 0x11 choice 1, while 0x10 and 0x00 both
    // give 0.
    SetPGPValueInt(monitored_, code == 0x01 ? 2 : code == 0x11 ? 1 : 0);
}

bool DlgRemoteKVX848PL::AddProperties() {
    if (!DlgRemoteKVX848::AddProperties()) return false;
    measurementMode_.item->Show(false);
    return AddPulseKind() && AddChatteringFilter() && AddDisplay() && AddScaleExpr(0) &&
           AddScaleExpr(1) && AddAlarm() && AddAlarmMonitored() && AddUpperLimit() &&
           AddLowerLimit() && AddAlarmCondition() && AddDownload() && AddBluetoothEnable() &&
           AddBluetoothPasscode();
}

bool DlgRemoteKVX848PL::RestorePlacement() {
    if (!DlgRemoteSettings::RestorePlacement()) return false;
    // Uses the item directly, so AddProperties must have run before.
    measurementMode_.item->Show(false);
    if (mode == kRegister) {
        PrmRemote& r = *prmRemote_;
        r.temperatureUnit = 0;
        PrimeNewUnit(1, 30);
        r.channelTypes[0] = kRisingEdge;
    }
    ProposeUnit(2745);
    return true;
}

void DlgRemoteKVX848PL::LoadValues() {
    DlgRemoteKVX848::LoadValues();
    LoadPulseKind();
    LoadChatteringFilter();
    LoadDisplay();
    LoadScaleExpr(0);
    LoadScaleExpr(1);
    LoadAlarmMonitored();
    LoadAlarmSection();
    download_.Load(*prmRemote_);
}

bool DlgRemoteKVX848PL::FinishInit() {
    if (!DlgRemoteKVX848::FinishInit()) return false;
    OnIntervalChanged();
    OnScaleExprChanged();
    OnAlarmChanged();
    OnAlarmMonitoredChanged();
    return true;
}

void DlgRemoteKVX848PL::OnIntervalChanged() {
    // With the alarm off the condition keeps its choices; OnAlarmChanged comes back through here
    // when it is switched on.
    if (AlarmOn()) {
        alarmCondition_.item->SetChoices(5, Interval());
        KeepAmongChoices(alarmCondition_.item);
    }
    // A pulse limit applies per recording interval, so the interval text is appended to the
    // limit's value.
    const std::wstring suffix = L" / " + recInterval_.item->FormatProperty();
    const bool intervalChanged = recInterval_.item->IsValueChanged();
    for (ChValueCheck* limit : {upper_, lower_}) {
        if (auto* ex = dynamic_cast<PGPChValueEx*>(limit)) ex->suffix = suffix;
        // A checked limit is marked when the interval changed, since its number now refers to a
        // different span of time.
        limit->emphasis = limit->checked && intervalChanged;
        limit->Redraw();
    }
    View()->RedrawGrid();
}

void DlgRemoteKVX848PL::OnAlarmChanged() {
    // Refreshes the condition's choices for the current interval before the item is shown.
    OnIntervalChanged();
    const bool show = AlarmOn() || mode == kInformation;
    alarmCondition_.item->Show(show);
    monitored_->Show(show);
    // The limits depend on the monitored kind too, so their visibility is left to this handler.
    OnAlarmMonitoredChanged();
}

void DlgRemoteKVX848PL::OnAlarmMonitoredChanged() {
    const bool show = (AlarmOn() || mode == kInformation) && MonitorsPulses();
    upper_->Show(show);
    lower_->Show(show);
    View()->RedrawGrid();
}

bool DlgRemoteKVX848PL::Validate() {
    if (!NameIsFree(false)) return false;
    // Events need no limit.
    if (MonitorsPulses() && !LimitsAreSet()) return false;
    return ScaleChangeConfirmed(false) && ScaleUnitsRepresentable();
}

bool DlgRemoteKVX848PL::StoreToRecord(PrmRemote& r) {
    if (!DlgRemoteSettings::StoreToRecord(r)) return false;
    // Must come first: the limit flag and the measurement fields it writes are overwritten below.
    StoreShared(r, 0);
    r.temperatureUnit = ItemInt(display_) == 1 ? 1 : 0;
    const int choice = ItemInt(monitored_);
    const int kind = ItemInt(pulseKind_);
    r.pulseDisplay = AlarmMonitoredCode(choice, kind);
    // Choices 1 and 2 switch the upper flag on even when its box is clear. With choice 2, code
    // 0x01, this overrides what StoreAlarmLimits took from the item.
    if (choice != 0) r.alarms[0].upperEnabled = 1;
    // Pulses use a fixed method and count, whatever the hidden method item made StoreShared write.
    r.measurementMode = 0;
    r.measurementCount = 1;
    r.pulseOption = ItemInt(chattering_) != 0 ? 1 : 0;
    r.channelTypes[0] = kind == 1 ? kFallingEdge : kRisingEdge;
    return true;
}

// ---- Thermocouple and Pt

bool DlgRemoteKVX848TC::AddLimit(bool upper) {
    // Index 0 holds the upper adaptor and index 1 the lower one. Their items are also put into
    // upper_ and lower_, so the shared loading, checking and storing reach them.
    PropertyChAlarmLimitTemperature& limit = limits_[upper ? 0 : 1];
    if (limit.item) return false;
    limit.Create(mode, 0, upper, prmBase_, *prmRemote_);
    // -273.0 °C to 1999.0 °C.
    limit.item->SetRange(63806, 20990);
    (upper ? upper_ : lower_) = limit.item;
    return Add(limit.item);
}

bool DlgRemoteKVX848TC::AddSensorType() {
    if (sensorType_) return false;
    sensorType_ = Prepared(
        new PGPSensorTypeThermocouple(LoadText(2734), LoadText(ByMode(mode, 2735, 2736, 2737))),
        mode, false);
    return Add(sensorType_);
}

void DlgRemoteKVX848TC::LoadSensorType() {
    // Bits 1 to 3 hold the sensor type and bit 0 the temperature unit, so the mask drops the unit:
    // 5 becomes 4, which is choice 2.
    const int code = prmRemote_->temperatureUnit & 0x0E;
    SetPGPValueInt(sensorType_, code == 2 ? 1 : code == 4 ? 2 : code == 6 ? 3 : 0);
}

int DlgRemoteKVX848TC::GetModuleSetting() const {
    static constexpr int kCodes[] = {0, 2, 4, 6};  // K, J, T, S
    // The clamp keeps the table index valid. Choice 2 with a non-zero base unit setting gives 4 |
    // 1 = 5.
    const int choice = std::clamp(ItemInt(sensorType_), 0, 3);
    return kCodes[choice] | (BaseUnits() != 0 ? 1 : 0);
}

bool DlgRemoteKVX848TC::AddProperties() {
    if (!DlgRemoteKVX848::AddProperties()) return false;
    measurementMode_.item->Show(false);
    return AddSensorType() && AddAlarm() && AddUpperLimit() && AddLowerLimit() &&
           AddAlarmCondition() && AddDownload() && AddBluetoothEnable() && AddBluetoothPasscode();
}

bool DlgRemoteKVX848TC::RestorePlacement() {
    if (!DlgRemoteSettings::RestorePlacement()) return false;
    if (mode == kRegister) {
        PrmRemote& r = *prmRemote_;
        // Replaces only bit 0 with the base unit's setting and keeps the sensor type: 6 becomes 7
        // when the base setting is non-zero.
        r.temperatureUnit = (r.temperatureUnit & ~1) | (BaseUnits() != 0 ? 1 : 0);
        PrimeNewUnit(10, 30);
    }
    measurementMode_.item->Show(false);
    return true;
}

void DlgRemoteKVX848TC::LoadValues() {
    DlgRemoteKVX848::LoadValues();
    LoadSensorType();
    LoadAlarmSection();
    download_.Load(*prmRemote_);
}

bool DlgRemoteKVX848TC::FinishInit() {
    if (!DlgRemoteKVX848::FinishInit()) return false;
    OnAlarmChanged();
    return true;
}

bool DlgRemoteKVX848TC::Validate() {
    // There is no scale expression item here, so neither the question about it nor its unit text
    // applies.
    return NameIsFree(false) && LimitsAreSet();
}

bool DlgRemoteKVX848TC::StoreToRecord(PrmRemote& r) {
    if (!DlgRemoteSettings::StoreToRecord(r)) return false;
    StoreShared(r, 0);
    r.measurementMode = 0;
    // Repeats the count rule for method 0, because this module always measures that way even if
    // the hidden item says otherwise.
    r.measurementCount = static_cast<std::uint8_t>(std::clamp(Interval(), 0, 10));
    r.temperatureUnit = GetModuleSetting();
    return true;
}

bool DlgRemoteKVX848PT::AddSensorType() {
    if (sensorType_) return false;
    sensorType_ = Prepared(
        new PGPSensorTypePlatinum(LoadText(2734), LoadText(ByMode(mode, 2735, 2736, 2737))), mode,
        false);
    return Add(sensorType_);
}

void DlgRemoteKVX848PT::LoadSensorType() {
    // Only two sensor types exist here. A stored 3 masks to 2 and is shown as choice 1; other
    // codes give choice 0.
    SetPGPValueInt(sensorType_, (prmRemote_->temperatureUnit & 0x0E) == 2 ? 1 : 0);
}

int DlgRemoteKVX848PT::GetModuleSetting() const {
    // Sensor choice 1 sets bit 1 and the base unit's setting bit 0, so both together give 3.
    return (ItemInt(sensorType_) == 1 ? 2 : 0) | (BaseUnits() != 0 ? 1 : 0);
}
