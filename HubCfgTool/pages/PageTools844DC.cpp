/*
 * Carries out the tools page's one-shot operations on remote units, repeaters and the base unit,
 * and the saving and sending of a registration. OnButton turns a control id into a handler, and
 * each handler first takes a ToolsButtonsGuard, so the buttons stay off until it returns. The
 * device handlers then wait for a device; those that change one ask the user next and act only on
 * a yes. A wait that gives zero or a refused question ends the handler quietly. The handlers share
 * view_, which may be null, and the parent sheet, whose connection decides the registration
 * buttons and whose PrmBase is updated after a base unit reset or a send.
 */
#include "pages/PageTools844DC.h"

#include <algorithm>

#include "CmdRegistration.h"
#include "CmdRegistrationFactory.h"
#include "CmdRunner.h"
#include "SerialNumber/SerialNumber.h"
#include "TextHelpers.h"
#include "app/AppHelp844DC.h"
#include "app/AppStartup.h"
#include "app/MessageHelpers.h"
#include "app/SettingsBackup.h"
#include "app/SheetKVX844DC.h"
#include "app/SheetSettings.h"
#include "app/UiHelpers.h"
#include "dialogs/CreateRemoteUnitDialog.h"
#include "dialogs/DlgRepeater844DC.h"
#include "dialogs/FuncBase.h"
#include "dialogs/FuncSerialize.h"
#include "dialogs/UnitConnection.h"
#include "dialogs/WaitForDataCollector.h"
#include "nq/textformat.h"
#include "params/PrmBase.h"
#include "params/UnitDefaultCmds.h"
#include "text/LoadText.h"

using hubcfgtool::LoadText;

namespace {

// Text ids for LoadText. The kTextAsk ones are format strings that Question fills with a serial.
enum : unsigned {
    kTextAskInitRemote = 2220,
    kTextAskInitRepeater = 2224,
    kTextAskInitBaseUnit = 2617,
    kTextAskRecStop = 2634,
    kTextInitBaseUnitCaption = 2635,
    kTextInitBaseUnitMessage = 2636,
    kTextSaveRegistration = 2638,
    kTextSendRegistration = 2639,
    kTextOverwrite = 2640,
    kTextRegistrationFilter = 2642,
    kTextRegistrationPattern = 2643,
};

// The CmdJudgement value taken as success after RunCmds1; every other value is treated as a
// failure.
constexpr int kJudgementDone = 20000;

// The serial is shown as eight upper-case hex digits with leading zeros, so 0x1A2B reads 00001A2B.
std::wstring Question(unsigned id, std::uint32_t serial) {
    return nq::text::format(LoadText(id), {FormatWString(L"%08X", serial)});
}

// Saving and sending share the filter, extension and overwrite question; the caption alone
// differs.
void SetRegistrationTexts(FuncSerializeKVX844DC& op, unsigned captionId) {
    op.caption = LoadText(captionId);
    op.filter = LoadText(kTextRegistrationFilter);
    op.defaultExtension = LoadText(kTextRegistrationPattern);
    op.overwriteQuestion = LoadText(kTextOverwrite);
}

}  // namespace

// Counts whole seconds and rounds down: 9500 ms gives 9 s and 9 * 95 / 18 = 47. From 18 s on the
// result stays at 95, so 100 is left for the caller to show on success.
int InitBaseUnitProgress(unsigned elapsedMs) {
    constexpr unsigned kSpreadSeconds = 18;
    const unsigned s = std::min(elapsedMs / 1000, kSpreadSeconds);
    return static_cast<int>(s * 95 / kSpreadSeconds);
}

// Each state is read before its button is disabled, as the destructor needs the earlier value.
// With a null view the guard does nothing.
ToolsButtonsGuard::ToolsButtonsGuard(ToolsPageView* view) : view_(view) {
    if (!view_) return;
    for (std::size_t i = 0; i < std::size(kToolsButtons); ++i) {
        enabled_[i] = view_->IsButtonEnabled(kToolsButtons[i]);
        view_->EnableButton(kToolsButtons[i], false);
    }
}

// Runs on every way out of a handler, early returns included. It puts back the saved states
// instead of enabling everything, so a registration button that was off for want of a collector
// stays off.
ToolsButtonsGuard::~ToolsButtonsGuard() {
    if (!view_) return;
    for (std::size_t i = 0; i < std::size(kToolsButtons); ++i)
        view_->EnableButton(kToolsButtons[i], enabled_[i]);
}

PageTools844DC::PageTools844DC() : PageSettings(LoadText(kCaptionToolsPage)) {}

// The view must already have its buttons, since their state is set here at once. Null detaches the
// window.
void PageTools844DC::SetView(ToolsPageView* view) {
    view_ = view;
    if (!view_) return;
    view_->EnableButton(kToolsSaveRegistration, RegistrationAvailable());
    view_->EnableButton(kToolsSendRegistration, RegistrationAvailable());
}

// Passing the same view again is what refreshes the registration buttons from the current
// connection.
bool PageTools844DC::OnSetActive() {
    SetView(view_);
    return PageSettings::OnSetActive();
}

void PageTools844DC::Help() {
    if (const std::shared_ptr<AppHelp844DC> help = TheAppHelp()) help->ShowToolsHelp();
}

// Zero stands for no known collector and is also the answer without a parent sheet. Any kind other
// than Lan is read from the USB part.
std::uint32_t PageTools844DC::ConnectionSerial() const {
    const SheetSettings* sheet = GetParentSheet();
    if (!sheet) return 0;
    const auto& ci = sheet->connection;
    return static_cast<std::uint32_t>(ci.kind == norvaq::com::ConnectionInfo::Lan ? ci.lan.serial
                                                                                  : ci.usb.serial);
}

bool PageTools844DC::RegistrationAvailable() const {
    return ConnectionSerial() != 0;
}

void PageTools844DC::OnButton(int id) {
    switch (id) {
        case kToolsRemoteInfo:
            return OnRemoteInfo();
        case kToolsInitRemote:
            return OnInitRemote();
        case kToolsRepeaterInfo:
            return OnRepeaterInfo();
        case kToolsInitRepeater:
            return OnInitRepeater();
        case kToolsInitBaseUnit:
            return OnInitBaseUnit();
        case kToolsRecStop:
            return OnRecStop();
        case kToolsSaveRegistration:
            return OnSaveRegistration();
        case kToolsSendRegistration:
            return OnSendRegistration();
        default:
            return;
    }
}

// The record is shared because the dialog is given it as well. The dialog is picked from the
// record's contents, and a unit that has none gets a message instead.
void PageTools844DC::OnRemoteInfo() {
    ToolsButtonsGuard guard(view_);
    auto record = std::make_shared<PrmRemote>();
    unsigned base = 0;
    if (WaitForRemoteUnit(nullptr, record.get(), &base) == 0) return;
    if (const std::shared_ptr<DlgRemoteSettings> dialog = CreateRemoteUnitDialog(*record)) {
        norvaq::com::UsbConnection usb;
        dialog->connectionInfo = norvaq::com::ConnectionInfo(usb);
        dialog->SetPrmBase(nullptr);
        dialog->SetPrmRemote(record);
        dialog->mode = DlgRemoteSettings::kInformation;
        dialog->DoModal();
    } else {
        ShowInfoMessage(GetAppTitle(), NoRemoteUnitDialogText(*record));
    }
}

// The wait fills op.remote directly, so the serial in the question and the unit that Execute works
// on come from the same record.
void PageTools844DC::OnInitRemote() {
    ToolsButtonsGuard guard(view_);
    const std::wstring title = GetAppTitle();
    FuncInitializeRemoteUnit op;
    unsigned base = 0;
    if (WaitForRemoteUnit(nullptr, &op.remote, &base) == 0) return;
    if (!AskYesNo(title, Question(kTextAskInitRemote, op.remote.serial))) return;
    op.caption = title;
    op.baseSerial = base;
    if (op.Execute()) ShowSuccessMessage(title);
}

void PageTools844DC::OnRepeaterInfo() {
    ToolsButtonsGuard guard(view_);
    PrmRepeater record;
    if (WaitForRepeater(nullptr, 0, &record) == 0) return;
    DlgRepeater844DC dialog(norvaq::com::ConnectionInfo(norvaq::com::UsbConnection{}), nullptr,
                            record, DlgRemoteSettings::kInformation);
    dialog.DoModal();
}

// Only the serial is needed here, so no record is passed to the wait.
void PageTools844DC::OnInitRepeater() {
    ToolsButtonsGuard guard(view_);
    const unsigned serial = WaitForRepeater(nullptr, 0, nullptr);
    if (serial == 0) return;
    const std::wstring title = GetAppTitle();
    if (!AskYesNo(title, Question(kTextAskInitRepeater, serial))) return;
    if (InitializeRepeater(serial)) ShowSuccessMessage(title);
}

// Returns true only when the last command was judged done. The Bluetooth branch needs one command;
// the other reads first and then writes, so a failed read leaves the repeater unwritten.
bool PageTools844DC::InitializeRepeater(std::uint32_t serial) {
    const std::wstring title = GetAppTitle();
    const int handle = static_cast<int>(serial);
    if (IsBluetoothModel(serial)) {
        auto einit = std::make_shared<CmdEINIT>(handle, 0);
        einit->SetMode(L"FACTORY");
        RunCmds1(einit);
        if (CmdJudgement(*einit) == kJudgementDone) return true;
        ShowCommError(title, einit);
        return false;
    }
    // A null command ends with false and no message; the later failures each show one before
    // returning.
    std::shared_ptr<CmdRRUST> rrust = MakeCmdRRUST(handle, 0);
    if (!rrust) return false;
    RunCmds1(rrust);
    if (CmdJudgement(*rrust) != kJudgementDone) {
        // This one has always carried the page's caption.
        ShowCommError(Caption(), rrust);
        return false;
    }
    // Built from the answer in rrust, so this must come after the judgement above. A nonzero code
    // means there is nothing to send.
    std::shared_ptr<CmdWRUST> wrust;
    if (const int code = MakeCmdWRUSTInit(handle, rrust.get(), wrust); code != 0) {
        ShowErrorCode(title, code);
        return false;
    }
    RunCmds1(wrust);
    if (CmdJudgement(*wrust) == kJudgementDone) return true;
    ShowCommError(title, wrust);
    return false;
}

void PageTools844DC::OnInitBaseUnit() {
    ToolsButtonsGuard guard(view_);
    const unsigned serial = WaitForDataCollector(nullptr, 0, nullptr);
    if (serial == 0) return;
    const std::wstring title = GetAppTitle();
    if (!AskYesNo(title, Question(kTextAskInitBaseUnit, serial))) return;
    FuncInitializeKVX844DC op;
    op.baseSerial = serial;
    op.caption = title;
    // The reset runs inside the view's wait dialog, so without a view nothing is started. A false
    // result ends here, before the sheet's settings are touched.
    if (!view_ || !view_->RunInitBaseUnit(op, LoadText(kTextInitBaseUnitCaption),
                                          LoadText(kTextInitBaseUnitMessage)))
        return;
    const std::shared_ptr<PrmBase> base =
        GetParentSheet() ? GetParentSheet()->GetPrmBase() : nullptr;
    // The sheet's settings change only if the unit just reset is the one the sheet is connected
    // to; resetting another leaves them alone. The four commands held by op go into base first,
    // because the backup is written from base.
    if (base && serial == ConnectionSerial()) {
        base->SetCommand(op.ruinf);
        base->SetCommand(op.rdtim);
        base->SetCommand(op.rsetf);
        base->SetCommand(op.ebsts);
        // A failed backup is reported; the collector has been reset all the same.
        SaveSettingsFile(*base, title);
    }
    ShowSuccessMessage(title);
}

// Two serials are kept apart here: the remote unit's own, which is also shown in the question, and
// that of its base, which the wait returns through its last argument.
void PageTools844DC::OnRecStop() {
    ToolsButtonsGuard guard(view_);
    PrmRemote record;
    unsigned base = 0;
    const unsigned serial = WaitForRemoteUnit(nullptr, &record, &base);
    if (serial == 0) return;
    const std::wstring title = GetAppTitle();
    if (!AskYesNo(title, Question(kTextAskRecStop, serial))) return;
    FuncRecStop op;
    op.serial = serial;
    op.baseSerial = base;
    op.caption = title;
    if (op.Execute()) ShowSuccessMessage(title);
}

// Needs the sheet's PrmBase as the source of the file, so without one it returns before any
// dialog.
void PageTools844DC::OnSaveRegistration() {
    ToolsButtonsGuard guard(view_);
    const std::shared_ptr<PrmBase> base =
        GetParentSheet() ? GetParentSheet()->GetPrmBase() : nullptr;
    if (!base) return;
    FuncSerializeKVX844DC op;
    SetRegistrationTexts(op, kTextSaveRegistration);
    op.file.prmBase = *base;
    if (op.Execute()) ShowSuccessMessage(GetAppTitle());
}

// Unlike saving, this goes on without a PrmBase, because the data comes from a file. The base is
// needed only to take in the result.
void PageTools844DC::OnSendRegistration() {
    ToolsButtonsGuard guard(view_);
    const std::shared_ptr<PrmBase> base =
        GetParentSheet() ? GetParentSheet()->GetPrmBase() : nullptr;
    FuncSerializeKVX844DC op;
    SetRegistrationTexts(op, kTextSendRegistration);
    op.saveMode = false;
    op.collectorSerial = ConnectionSerial();
    if (!op.Execute()) return;
    // Keeps the sheet in step with the collector after a send; skipped when there is no base or
    // nothing was read back.
    if (base && op.readBack) base->SetCommand(op.readBack);
    ShowSuccessMessage(GetAppTitle());
}
