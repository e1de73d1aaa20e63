/*
 * Supplies the repeater-specific parts of a unit-list page: its texts, its limit, and how a
 * repeater is registered, removed from a copy of the parameter set and edited. The constructor
 * hands the tables to UnitListPage, and the private overrides fill in the steps that differ for
 * repeaters. FillList records what it gave the view in shown_, which ListShowsOtherThan later
 * compares with a parameter set.
 */
#include "pages/PageRepeater844DC.h"

#include <algorithm>
#include <cstdlib>

#include "CmdRunner.h"
#include "app/AppHelp844DC.h"
#include "app/AppStartup.h"
#include "app/ConnectionCommands.h"
#include "app/MessageHelpers.h"
#include "app/SheetKVX844DC.h"
#include "app/SheetSettings.h"
#include "dialogs/DlgRepeater844DC.h"
#include "dialogs/UnitConnection.h"
#include "dialogs/WaitForDataCollector.h"
#include "pages/PageRemoteUnit844DC.h"
#include "text/LoadText.h"

using hubcfgtool::LoadText;

namespace {

enum : unsigned {
    kTextAskRegister = 2221,  // "中継機を登録しますか？"
    kTextRegisteredAlready = 2222,
    kTextAskDelete = 2223,  // "中継機を削除しますか？"
    kTextMaxRepeaters = 1020,
};

// The first text id of each row is the one the page's window pairs with the same button in its own
// table, so the two tables have to change together.
constexpr UnitListPage::Description kDescriptions[] = {
    {kRepeatersRegister, 2327, 2328},
    {kRepeatersDelete, 2331, 2332},
    {kRepeatersProperties, 2336, 2337},
};

constexpr int kButtons[] = {kRepeatersRegister, kRepeatersDelete, kRepeatersProperties};

constexpr UnitListPage::Texts kTexts = {kCaptionRepeatersPage, kTextAskDelete, kTextMaxRepeaters,
                                        kRepeaterNoWrite, kRepeaterNoRead};

}  // namespace

PageRepeater844DC::PageRepeater844DC() : UnitListPage(kTexts, kDescriptions, kButtons) {}

void PageRepeater844DC::Help() {
    if (const std::shared_ptr<AppHelp844DC> help = TheAppHelp()) help->ShowRepeatersHelp();
}

void PageRepeater844DC::FillList(const std::shared_ptr<PrmBase>& base) {
    // Without a parameter set both the record and the view become empty, which keeps shown_ equal
    // to what the list was given.
    shown_ = base ? base->repeaters : std::vector<PrmRepeater>{};
    view_->FillList(base ? *base : PrmBase());
}

bool PageRepeater844DC::ListShowsOtherThan(const PrmBase& base) const {
    return base.repeaters != shown_;
}

int PageRepeater844DC::UnitLimit() const {
    return TheAppLimits().maxRepeaters;
}

// True comes back only when the dialog closes with kRemoteSettingsOk. serial can be nonzero after
// a false return too, for a known repeater or a cancelled dialog, so the result decides.
bool PageRepeater844DC::Register(std::uint32_t& serial) {
    const std::wstring caption = Caption();
    if (!AskYesNo(caption, LoadText(kTextAskRegister))) return false;
    PrmRepeater record;
    serial = WaitForRepeater(caption.c_str(), 0, &record);
    if (serial == 0) return false;
    const std::shared_ptr<PrmBase> base = Base();
    // With 11 and 12 registered, connecting repeater 12 ends here with a message and no dialog.
    if (std::any_of(base->repeaters.begin(), base->repeaters.end(),
                    [&](const PrmRepeater& r) { return r.serial == serial; })) {
        ShowInfoMessage(caption, LoadText(kTextRegisteredAlready));
        return false;
    }
    DlgRepeater844DC dialog(GetParentSheet()->connection, base, record,
                            DlgRemoteSettings::kRegister);
    return dialog.DoModal() == kRemoteSettingsOk;
}

void PageRepeater844DC::RemoveFromCopy(PrmBase& copy, std::uint32_t serial) const {
    copy.RemoveRepeater(serial);
}

void PageRepeater844DC::OnProperties() {
    if (!view_) return;
    const std::vector<std::uint32_t> selected = view_->SelectedSerials();
    const std::shared_ptr<PrmBase> base = Base();
    if (selected.empty() || !base) return;
    // Properties are shown for one unit: of several selected serials the first counts. A serial
    // that is not in the current set ends the call quietly.
    const auto it =
        std::find_if(base->repeaters.begin(), base->repeaters.end(),
                     [&](const PrmRepeater& r) { return r.serial == selected.front(); });
    if (it == base->repeaters.end()) return;
    DlgRepeater844DC dialog(GetParentSheet()->connection, base, *it,
                            DlgRemoteSettings::kProperties);
    dialog.DoModal();
    // Runs however the dialog was closed, as its result is not looked at.
    ReloadIfChanged();
}
