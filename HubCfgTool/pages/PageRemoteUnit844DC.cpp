/*
 * Supplies the remote-unit side of the unit list page: filling the list, registering, removing a
 * unit from a parameter set and editing one unit. Register waits for a unit to answer, turns away
 * those the collector cannot take or already has, and leaves the rest to the unit's dialog.
 * Properties opens the same kind of dialog on a copy of a listed record. Units are found by serial
 * throughout, and shown_ keeps what the list last received so that it can be compared with the
 * sheet's set.
 */
#include "pages/PageRemoteUnit844DC.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>

#include "CmdRunner.h"
#include "SerialNumber/SerialNumber.h"
#include "TextHelpers.h"
#include "app/AppHelp844DC.h"
#include "app/AppStartup.h"
#include "app/ConnectionCommands.h"
#include "app/MessageHelpers.h"
#include "app/SettingsBackup.h"
#include "app/SheetKVX844DC.h"
#include "app/SheetSettings.h"
#include "app/UiHelpers.h"
#include "dialogs/CreateRemoteUnitDialog.h"
#include "dialogs/DlgPreregisterKVX848B.h"
#include "dialogs/UnitConnection.h"
#include "dialogs/WaitForDataCollector.h"
#include "nq/codepage.h"
#include "nq/textformat.h"
#include "pages/DlgRecStart844DC.h"
#include "params/PrmBase.h"
#include "params/PrmBaseRegInfo.h"
#include "params/ScaleExpr.h"
#include "text/LoadText.h"

using hubcfgtool::LoadText;

namespace {

using norvaq::serial::HasVariantFlag;
using norvaq::serial::IsBluetoothModel;
using norvaq::serial::IsKVX848;

enum : unsigned {
    kTextAskRegister = 2216,  // "子機を登録しますか？"
    kTextAlreadyRegistered = 2218,
    kTextAskDelete = 2219,  // "子機を削除しますか？"
    kTextFirmwareTooOld = 5014,
    kTextMaxRemoteUnits = 1018,
};

enum : int {
    kStepWriteMade = 100,
    kStepReadMade = 200,
    kStepRegistrationData = 310,
    kJudgementDone = 20000,
    kNoModule = 160,
};

// The collector's firmware that relays Bluetooth units for a collector without Bluetooth.
constexpr const wchar_t* kBluetoothFirmware = L"1.8";

constexpr UnitListPage::Description kDescriptions[] = {
    {kRemoteUnitsRegister, 2276, 2277},
    {kRemoteUnitsDelete, 2280, 2281},
    {kRemoteUnitsProperties, 2285, 2286},
    {kRemoteUnitsRecStart, 5009, 5013},
};

constexpr int kButtons[] = {kRemoteUnitsRegister, kRemoteUnitsDelete, kRemoteUnitsProperties,
                            kRemoteUnitsRecStart};

constexpr UnitListPage::Texts kTexts = {kCaptionRemoteUnitsPage, kTextAskDelete,
                                        kTextMaxRemoteUnits, kStepWriteMade, kStepReadMade};

double FirmwareNumber(const std::wstring& text) {
    return std::strtod(nq::codepage::wideToAnsi(text).c_str(), nullptr);
}

// A Bluetooth unit needs a collector with Bluetooth or firmware 1.8 or later; a version text
// that is no number passes.
bool FirmwareRelaysBluetooth(const std::wstring& version) {
    if (version.empty() || !IsNumberText(version)) return true;
    // Versions compare as decimal numbers: "1.9" passes, "1.75" does not.
    return FirmwareNumber(version) >= FirmwareNumber(kBluetoothFirmware);
}

}  // namespace

PageRemoteUnit844DC::PageRemoteUnit844DC() : UnitListPage(kTexts, kDescriptions, kButtons) {}

void PageRemoteUnit844DC::Help() {
    if (const std::shared_ptr<AppHelp844DC> help = TheAppHelp()) help->ShowRemoteUnitsHelp();
}

void PageRemoteUnit844DC::FillList(const std::shared_ptr<PrmBase>& base) {
    // The copy is what ListShowsOtherThan compares with later, so the list must be filled from it
    // and not by another way. No parameter set gives an empty list. The view must be set by now.
    shown_ = base ? base->remoteUnits : std::vector<PrmRemote>{};
    view_->FillList(shown_);
}

bool PageRemoteUnit844DC::ListShowsOtherThan(const PrmBase& base) const {
    // Order counts as well as content: the same units in another sequence are a difference.
    return base.remoteUnits != shown_;
}

int PageRemoteUnit844DC::UnitLimit() const {
    return TheAppLimits().maxRemoteUnits;
}

bool PageRemoteUnit844DC::Register(std::uint32_t& serial) {
    const std::wstring caption = Caption();
    if (!AskYesNo(caption, LoadText(kTextAskRegister))) return false;
    auto record = std::make_shared<PrmRemote>();
    // The wait also fills the record, which the model checks and the dialogs below work from. The
    // serial goes out to the caller even when a later check returns false; 0 means that no unit
    // was obtained.
    serial = WaitForRemoteUnit(caption.c_str(), record.get(), nullptr);
    if (serial == 0) return false;
    const std::shared_ptr<PrmBase> base = Base();
    const std::uint32_t collector = base->GetSerial();
    // Refused only when all three hold: a collector without Bluetooth reporting "1.7" turns a
    // Bluetooth unit away, while the same collector with "1.8" takes it, and other units pass with
    // any version.
    if (!IsBluetoothModel(collector) && IsBluetoothModel(serial) &&
        !FirmwareRelaysBluetooth(base->uinf ? base->uinf->GetFWV() : L"")) {
        const std::wstring model = GetModelName(collector, 0);
        ShowInfoMessage(caption, nq::text::format(LoadText(kTextFirmwareTooOld),
                                                  {model, GetRemoteUnitModelName(*record), model}));
        return false;
    }
    // Serials must stay unique in the set, since RemoveFromCopy and Properties take the first
    // record that matches.
    if (std::any_of(base->remoteUnits.begin(), base->remoteUnits.end(),
                    [&](const PrmRemote& u) { return u.serial == serial; })) {
        ShowInfoMessage(caption, LoadText(kTextAlreadyRegistered));
        return false;
    }
    const bool kvx848 = IsKVX848(serial);
    // This step has to come before CreateRemoteUnitDialog, which is given the record this dialog
    // works on. The dialog gets a plain pointer; the shared record here outlives it.
    if (kvx848 && HasVariantFlag(serial) && record->inputType == kNoModule) {
        DlgPreregisterKVX848B preregister;
        preregister.remote = record.get();
        preregister.caption = caption;
        if (preregister.DoModal() != kRemoteSettingsOk) return false;
    }
    const std::shared_ptr<DlgRemoteSettings> dialog = CreateRemoteUnitDialog(*record);
    if (!dialog) {
        ShowInfoMessage(caption, NoRemoteUnitDialogText(*record));
        return false;
    }
    dialog->connectionInfo = GetParentSheet()->connection;
    dialog->SetPrmBase(base);
    // The dialog shares this record and the sheet's set. Nothing is added to the set here, so the
    // registration is up to the dialog, and any end other than OK counts as not registered.
    dialog->SetPrmRemote(record);
    dialog->mode = DlgRemoteSettings::kRegister;
    return dialog->DoModal() == kRemoteSettingsOk;
}

void PageRemoteUnit844DC::RemoveFromCopy(PrmBase& copy, std::uint32_t serial) const {
    auto it = std::find_if(copy.remoteUnits.begin(), copy.remoteUnits.end(),
                           [&](const PrmRemote& u) { return u.serial == serial; });
    // An unknown serial leaves the copy untouched, tables included.
    if (it == copy.remoteUnits.end()) return;
    // The name is copied before the erase, which makes the iterator and the record behind it
    // invalid.
    const std::wstring group = it->groupName;
    copy.remoteUnits.erase(it);
    // Looked up after the erase, so the removed unit no longer counts. Equal ends mean an empty
    // range: a group that held just this unit is removed, while one that still has a repeater
    // stays.
    const auto units = copy.RemoteUnitsOfGroupConst(group);
    const auto repeaters = std::as_const(copy).RepeatersOfGroup(group);
    if (units.first == units.second && repeaters.first == repeaters.second) copy.RemoveGroup(group);
    // Rebuilt last, when both the unit and a group left empty are gone, so that the tables match
    // the final state.
    copy.RebuildSignalTables();
}

bool PageRemoteUnit844DC::CheckRegistrationWrite(const std::shared_ptr<CmdWSETF>& write,
                                                 const std::shared_ptr<CmdRSETF>& read) {
    return CheckWriteAndReadBack(Base(), Caption(), write, read);
}

void PageRemoteUnit844DC::OnRecStart() {
    if (!view_ || !Base()) return;
    DlgRecStart844DC dialog(Base());
    dialog.DoModal();
    Reload();
}

void PageRemoteUnit844DC::OnProperties() {
    if (!view_ || !Base()) return;
    // Only a dialog closed with OK brings the success message; an empty selection, a unit no
    // longer in the set or a cancelled dialog all take the other branch.
    if (RunInFrame([this] { return Properties(); })) {
        Reload();
        ShowSuccessMessage(Caption());
    } else {
        ReloadIfChanged();
    }
}

bool PageRemoteUnit844DC::Properties() {
    const std::vector<std::uint32_t> selected = view_->SelectedSerials();
    if (selected.empty()) return false;
    const std::shared_ptr<PrmBase> base = Base();
    // With several rows selected, only the first is edited. It is looked up again in the present
    // set because the list may show an older state.
    auto it = std::find_if(base->remoteUnits.begin(), base->remoteUnits.end(),
                           [&](const PrmRemote& u) { return u.serial == selected.front(); });
    if (it == base->remoteUnits.end()) return false;
    const std::shared_ptr<DlgRemoteSettings> dialog = CreateRemoteUnitDialog(*it);
    // No message here, whereas Register explains why there is no dialog for a unit.
    if (!dialog) return false;
    dialog->connectionInfo = GetParentSheet()->connection;
    dialog->SetPrmBase(base);
    // A copy of the record, so edits in a dialog that is then cancelled do not reach the set
    // through it.
    dialog->SetPrmRemote(std::make_shared<PrmRemote>(*it));
    dialog->mode = DlgRemoteSettings::kProperties;
    return dialog->DoModal() == kRemoteSettingsOk;
}
