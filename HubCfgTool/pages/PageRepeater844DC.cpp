#include "pages/PageRepeater844DC.h"

#include <algorithm>
#include <cstdlib>

#include "app/AppHelp844DC.h"
#include "app/AppStartup.h"
#include "CmdRunner.h"
#include "app/ConnectionCommands.h"
#include "dialogs/DlgRepeater844DC.h"
#include "text/GlobalLoadText.h"
#include "app/MessageHelpers.h"
#include "pages/PageRemoteUnit844DC.h"
#include "app/SheetKVX844DC.h"
#include "app/SheetSettings.h"
#include "dialogs/UnitConnection.h"
#include "pages/UnitListFrame.h"
#include "dialogs/WaitForDataCollector.h"

namespace {

enum : unsigned {
    kTextAskRegister = 2221,     // "中継機を登録しますか？"
    kTextRegisteredAlready = 2222,
    kTextAskDelete = 2223,       // "中継機を削除しますか？"
    kTextMaxRepeaters = 1020,
};

struct Description {
    int button;
    unsigned title, text;
};
constexpr Description kDescriptions[] = {
    {kRepeatersRegister, 2327, 2328},
    {kRepeatersDelete, 2331, 2332},
    {kRepeatersProperties, 2336, 2337},
};

constexpr int kButtons[] = {kRepeatersRegister, kRepeatersDelete, kRepeatersProperties};

}  // namespace

// Every device operation of the page runs inside this frame.
class PageRepeater844DC::Frame : public UnitListFrame<RepeatersPageView, std::size(kButtons)> {
  public:
    explicit Frame(PageRepeater844DC& page)
        : UnitListFrame(page.GetParentSheet(), *page.view_, kButtons) {}
};

PageRepeater844DC::PageRepeater844DC() : PageSettings(LoadText(kCaptionRepeatersPage)) {}

std::shared_ptr<PrmBase> PageRepeater844DC::Base() const {
    SheetSettings* sheet = GetParentSheet();
    return sheet ? sheet->GetPrmBase() : nullptr;
}

void PageRepeater844DC::OnLeave() {
    if (view_) view_->SaveColumns();
}

void PageRepeater844DC::RestoreLayout() {
    if (view_) view_->LoadColumns();
}

void PageRepeater844DC::Help() {
    if (const std::shared_ptr<AppHelp844DC> help = TheAppHelp()) help->ShowRepeatersHelp();
}

void PageRepeater844DC::Reload() {
    if (!view_) return;
    const std::shared_ptr<PrmBase> base = Base();
    shown_ = base ? base->repeaters : std::vector<PrmRepeater>{};
    view_->FillList(base ? *base : PrmBase());
    UpdateButtons();
}

void PageRepeater844DC::ReloadIfChanged() {
    const std::shared_ptr<PrmBase> base = Base();
    if (base && base->repeaters != shown_) Reload();
}

void PageRepeater844DC::UpdateButtons() {
    SheetSettings* sheet = GetParentSheet();
    if (!view_ || (sheet && !sheet->NavigationEnabled())) return;
    const auto selected = static_cast<int>(view_->SelectedSerials().size());
    int limit = TheAppLimits().maxRepeaters;
    if (limit <= 0) limit = static_cast<int>(std::wcstol(LoadText(kTextMaxRepeaters).c_str(), nullptr, 10));
    view_->EnableButton(kRepeatersRegister, view_->RowCount() < limit);
    view_->EnableButton(kRepeatersDelete, selected >= 1);
    view_->EnableButton(kRepeatersProperties, selected == 1);
}

void PageRepeater844DC::OnHover(int buttonId) {
    if (!view_ || buttonId == described_) return;
    for (const Description& d : kDescriptions) {
        if (d.button != buttonId) continue;
        view_->SetDescription(LoadText(d.title), LoadText(d.text));
        described_ = buttonId;
        return;
    }
}

void PageRepeater844DC::OnRegister() {
    if (!view_ || !Base()) return;
    std::uint32_t serial = 0;
    bool ok = false;
    {
        Frame frame(*this);
        ok = Register(serial);
    }
    if (!ok) {
        // A failed registration may still have stored the collector's read-back.
        ReloadIfChanged();
        return;
    }
    Reload();
    view_->SelectRow(serial);
    ShowSuccessMessage(Caption());
}

bool PageRepeater844DC::Register(std::uint32_t& serial) {
    const std::wstring caption = Caption();
    if (!AskYesNo(caption, LoadText(kTextAskRegister))) return false;
    PrmRepeater record;
    serial = WaitForRepeater(caption.c_str(), 0, &record);
    if (serial == 0) return false;
    const std::shared_ptr<PrmBase> base = Base();
    if (std::any_of(base->repeaters.begin(), base->repeaters.end(),
                    [&](const PrmRepeater& r) { return r.serial == serial; })) {
        ShowInfoMessage(caption, LoadText(kTextRegisteredAlready));
        return false;
    }
    DlgRepeater844DC dialog(GetParentSheet()->connection, base, record, DlgRemoteSettings::kRegister);
    return dialog.DoModal() == kRemoteSettingsOk;
}

void PageRepeater844DC::OnDelete() {
    if (!view_ || !Base() || view_->SelectedSerials().empty()) return;
    bool ok = false;
    {
        Frame frame(*this);
        ok = Delete();
    }
    if (ok) {
        Reload();
        ShowSuccessMessage(Caption());
    } else {
        // A read-back may have replaced the lists even so.
        Reload();
    }
}

bool PageRepeater844DC::Delete() {
    const std::wstring caption = Caption();
    if (!AskYesNo(caption, LoadText(kTextAskDelete))) return false;
    std::shared_ptr<CmdWSETF> write;
    std::shared_ptr<CmdRSETF> read;
    if (!BuildDeleteCommands(write, read)) return false;
    std::shared_ptr<CmdEBSTS> ebsts;
    if (!MakeEbstsCommand(ebsts)) return false;
    const auto& ci = GetParentSheet()->connection;
    const int expected = ci.kind == norvaq::com::ConnectionInfo::Lan ? ci.lan.serial : ci.usb.serial;
    if (WaitForDataCollector(caption.c_str(), static_cast<unsigned>(expected), nullptr) == 0)
        return false;
    RunCmds3(write, read, ebsts);
    const bool ok1 = CheckWriteAndReadBack(Base(), caption, write, read);
    const bool ok2 = StoreCommandResult(ebsts);
    return ok1 && ok2;
}

bool PageRepeater844DC::BuildDeleteCommands(std::shared_ptr<CmdWSETF>& write,
                                            std::shared_ptr<CmdRSETF>& read) {
    write.reset();
    read.reset();
    const std::vector<std::uint32_t> selected =
        view_ ? view_->SelectedSerials() : std::vector<std::uint32_t>{};
    const std::shared_ptr<PrmBase> base = Base();
    if (selected.empty() || !base) return false;
    PrmBase copy(*base);
    for (std::uint32_t serial : selected) copy.RemoveRepeater(serial);
    return MakeRegistrationCommands(GetParentSheet()->connection, copy, Caption(),
                                    kRepeaterNoWrite, kRepeaterNoRead, write, read);
}

void PageRepeater844DC::OnProperties() {
    if (!view_) return;
    const std::vector<std::uint32_t> selected = view_->SelectedSerials();
    const std::shared_ptr<PrmBase> base = Base();
    if (selected.empty() || !base) return;
    const auto it = std::find_if(base->repeaters.begin(), base->repeaters.end(),
                                 [&](const PrmRepeater& r) { return r.serial == selected.front(); });
    if (it == base->repeaters.end()) return;
    DlgRepeater844DC dialog(GetParentSheet()->connection, base, *it, DlgRemoteSettings::kProperties);
    dialog.DoModal();
    ReloadIfChanged();
}
