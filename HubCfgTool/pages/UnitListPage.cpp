/*
 * Carries out what the unit-list pages have in common: filling the list, setting the buttons,
 * describing them on hover, and registering or deleting units on the device. A device operation
 * runs inside RunInFrame with the page disabled, and only after the frame has ended is the list
 * rebuilt from the parameter set and the outcome reported.
 */
#include "pages/UnitListPage.h"

#include <cstdlib>

#include "CmdRunner.h"
#include "app/AppStartup.h"
#include "app/ConnectionCommands.h"
#include "app/MessageHelpers.h"
#include "app/SheetKVX844DC.h"
#include "app/SheetSettings.h"
#include "dialogs/WaitForDataCollector.h"
#include "pages/UnitListFrame.h"
#include "params/PrmBase.h"
#include "text/LoadText.h"

UnitListPage::UnitListPage(const Texts& texts, std::span<const Description> descriptions,
                           std::span<const int> buttons)
    : PageSettings(hubcfgtool::LoadText(texts.caption)),
      texts_(texts),
      descriptions_(descriptions),
      buttons_(buttons) {}

std::shared_ptr<PrmBase> UnitListPage::Base() const {
    SheetSettings* sheet = GetParentSheet();
    return sheet ? sheet->GetPrmBase() : nullptr;
}

void UnitListPage::OnLeave() {
    if (listView_) listView_->SaveColumns();
}

void UnitListPage::RestoreLayout() {
    if (listView_) listView_->LoadColumns();
}

void UnitListPage::Reload() {
    if (!listView_) return;
    FillList(Base());
    UpdateButtons();
}

void UnitListPage::ReloadIfChanged() {
    const std::shared_ptr<PrmBase> base = Base();
    if (base && ListShowsOtherThan(*base)) Reload();
}

void UnitListPage::UpdateButtons() {
    SheetSettings* sheet = GetParentSheet();
    if (!listView_ || (sheet && !sheet->NavigationEnabled())) return;
    const int rows = listView_->RowCount();
    const auto selected = static_cast<int>(listView_->SelectedSerials().size());
    // A limit of 0 or less means the text resource supplies it. With a limit of 10, Register is on
    // at 9 rows and off at 10; a text that is no number gives 0 and keeps it off.
    int limit = UnitLimit();
    if (limit <= 0)
        limit = static_cast<int>(
            std::wcstol(hubcfgtool::LoadText(texts_.maxUnits).c_str(), nullptr, 10));
    listView_->EnableButton(kUnitListRegister, rows < limit);
    listView_->EnableButton(kUnitListDelete, selected >= 1);
    listView_->EnableButton(kUnitListProperties, selected == 1);
}

void UnitListPage::OnHover(int buttonId) {
    if (!listView_ || buttonId == described_) return;
    for (const Description& d : descriptions_) {
        // described_ changes only on a match, so a button without a description leaves the last
        // one standing.
        if (d.button != buttonId) continue;
        listView_->SetDescription(hubcfgtool::LoadText(d.title), hubcfgtool::LoadText(d.text));
        described_ = buttonId;
        return;
    }
}

// The frame's destructor restores the old button states on every way out. UpdateButtons therefore
// has to run after this returns, or its states would be overwritten. The list view must exist,
// which the callers check first.
bool UnitListPage::RunInFrame(const std::function<bool()>& operation) {
    UnitListFrame frame(GetParentSheet(), *listView_, buttons_);
    return operation();
}

void UnitListPage::OnRegister() {
    if (!listView_ || !Base()) return;
    std::uint32_t serial = 0;
    if (!RunInFrame([&] { return Register(serial); })) {
        // A failed registration may still have stored the collector's read-back.
        ReloadIfChanged();
        return;
    }
    Reload();
    // The new row can be selected only once Reload has put it in the list.
    listView_->SelectRow(serial);
    ShowSuccessMessage(Caption());
}

void UnitListPage::OnDelete() {
    if (!listView_ || !Base() || listView_->SelectedSerials().empty()) return;
    if (RunInFrame([this] { return Delete(); })) {
        Reload();
        ShowSuccessMessage(Caption());
    } else {
        ReloadAfterFailedDelete();
    }
}

// Nothing is sent until the user has agreed, the commands are built and the wait for the collector
// has succeeded; each earlier exit returns false.
bool UnitListPage::Delete() {
    const std::wstring caption = Caption();
    if (!AskYesNo(caption, hubcfgtool::LoadText(texts_.askDelete))) return false;
    std::shared_ptr<CmdWSETF> write;
    std::shared_ptr<CmdRSETF> read;
    if (!BuildDeleteCommands(write, read)) return false;
    std::shared_ptr<CmdEBSTS> ebsts;
    if (!MakeEbstsCommand(ebsts)) return false;
    const auto& ci = GetParentSheet()->connection;
    const int expected =
        ci.kind == norvaq::com::ConnectionInfo::Lan ? ci.lan.serial : ci.usb.serial;
    if (WaitForDataCollector(caption.c_str(), static_cast<unsigned>(expected), nullptr) == 0)
        return false;
    RunCmds3(write, read, ebsts);
    // Both results are taken before they are combined, since a single && expression would skip
    // storing the EBSTS result after a failed write.
    const bool ok1 = CheckWriteAndReadBack(Base(), caption, write, read);
    const bool ok2 = StoreCommandResult(ebsts);
    return ok1 && ok2;
}

bool UnitListPage::BuildDeleteCommands(std::shared_ptr<CmdWSETF>& write,
                                       std::shared_ptr<CmdRSETF>& read) {
    // Cleared first, so that an early false leaves no commands from an earlier call.
    write.reset();
    read.reset();
    const std::vector<std::uint32_t> selected =
        listView_ ? listView_->SelectedSerials() : std::vector<std::uint32_t>{};
    const std::shared_ptr<PrmBase> base = Base();
    if (selected.empty() || !base) return false;
    // The units are removed from a copy, which the commands are built from, so a deletion given up
    // before sending leaves the page's own set as it was.
    PrmBase copy(*base);
    for (std::uint32_t serial : selected) RemoveFromCopy(copy, serial);
    return MakeRegistrationCommands(GetParentSheet()->connection, copy, Caption(),
                                    texts_.deleteWriteStep, texts_.deleteReadStep, write, read);
}
