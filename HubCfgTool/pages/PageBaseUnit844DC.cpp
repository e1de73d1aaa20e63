/*
 * Shows the collector's settings in grid items and writes the changed ones back. OnInitDialog
 * builds the items once and hands them to the view; Reload fills them from the sheet's parameter
 * set and makes those values the reference for IsModified. Apply turns modified items into write
 * and read pairs, one for the units and one for the clock and zone, runs them with a battery
 * query, stores what came back and reloads on success. The pointers to the items are shared by all
 * these steps, so the items must live as long as the page uses them.
 */
#include "pages/PageBaseUnit844DC.h"

#include <cstdlib>
#include <ctime>

#include "CmdRunner.h"
#include "TextHelpers.h"
#include "app/AppHelp844DC.h"
#include "app/ConnectionCommands.h"
#include "app/MessageHelpers.h"
#include "app/SettingsBackup.h"
#include "app/SheetKVX844DC.h"
#include "app/SheetSettings.h"
#include "app/UiHelpers.h"
#include "dialogs/WaitForDataCollector.h"
#include "grid/ChoiceItems.h"
#include "grid/ClockItems.h"
#include "grid/ItemFactories.h"
#include "grid/PUPGPNumber.h"
#include "nq/timezone.h"
#include "pages/PageRemoteUnit844DC.h"
#include "params/DateTimeFormatChoice.h"
#include "params/PrmBase.h"
#include "text/LoadText.h"

using hubcfgtool::LoadText;

namespace {

enum : unsigned {
    kTextLocale = 1016,        // "Japanese"
    kTextShowTempUnit = 1032,  // "0"
    kNameTempUnit = 2619,
    kDescTempUnit = 2620,
    kNameClock = 2621,
    kDescClock = 2622,
    kNameTimeZone = 2623,
    kDescTimeZone = 2624,
    kNameVersion = 2626,
    kNameBattery = 2630,
    kDescBattery = 2631,
};

bool JapaneseLocale() {
    return LoadText(kTextLocale) == L"Japanese";
}

// Text without a leading number gives 0, which for kTextShowTempUnit means the item is hidden.
int TextNumber(const std::wstring& text) {
    return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10));
}

// Value and reference value at once: the item does not count as changed afterwards.
void Load(PUPGPBase* item, const PropValue& value) {
    if (!item) return;
    item->SetValue(value);
    item->CommitValue(false);
}

}  // namespace

std::wstring FormatDiff(int biasMinutes) {
    // The division by -60 turns the sign round and drops the remainder, which abs and % 60 bring
    // back as minutes: -330 gives 5 and 30, so "+0530"; 210 gives -3 and 30, so "-0330".
    return FormatWString(L"%+03d%02d", biasMinutes / -60, std::abs(biasMinutes) % 60);
}

int DaylightCorrection() {
    nq::timezone::Information info;
    switch (nq::timezone::current(info)) {
        case nq::timezone::Period::Daylight:
            // The bias is in minutes and negative where clocks go forward: -60 becomes -3600
            // seconds.
            return info.rules.daylightBias * 60;
        // Without zone information the C library's daylight flag decides, and the shift is taken
        // to be one hour.
        case nq::timezone::Period::Invalid: {
            const std::time_t now = std::time(nullptr);
            std::tm local{};
            localtime_r(&now, &local);
            return local.tm_isdst > 0 ? -3600 : 0;
        }
        default:
            return 0;
    }
}

PageBaseUnit844DC::PageBaseUnit844DC() : PageSettings(LoadText(kCaptionBaseUnitPage)) {}

bool PageBaseUnit844DC::OnInitDialog(BaseUnitPageView* view) {
    view_ = view;
    initialised = true;
    // tempUnit also marks that the items exist. A second call takes over the new view but adds
    // nothing and returns false.
    if (!view_ || tempUnit) return false;

    tempUnit = new PGPTempUnit(LoadText(kNameTempUnit), LoadText(kDescTempUnit));
    tempUnit->SetData(kNameTempUnit);
    tempUnit->Show(TextNumber(LoadText(kTextShowTempUnit)) != 0);
    view_->AddItem(tempUnit);

    clock = new PGPTime(LoadText(kNameClock), LoadText(kDescClock), kNameClock);
    clock->format = DateTimeFormatChoice(JapaneseLocale() ? 0 : 4);
    view_->AddItem(clock);

    timeZone = new PGPTimeDiff844DC(LoadText(kNameTimeZone), LoadText(kDescTimeZone));
    // Only the whole hours: the base unit keeps its zone as hours and minutes.
    const std::vector<std::wstring> offered = timeZone->GetOptions();
    // The options were copied above because this empties the item's list. A zone with bias -540 is
    // added again (remainder 0), one with -330 is not (remainder -30); options without a matching
    // zone are dropped as well.
    timeZone->RemoveAllOptions();
    for (const std::wstring& option : offered) {
        const TimeZoneEntry* zone = MatchTimeZone(option);
        if (zone && zone->tzi.bias % 60 == 0) timeZone->AddOption(option);
    }
    // With the Japanese text the zone is hidden and read-only, and BuildClockCommands passes over
    // a hidden zone.
    timeZone->Show(!JapaneseLocale());
    timeZone->readOnly = JapaneseLocale();
    view_->AddItem(timeZone);

    battery = NewPUPGPNumber(kNameBattery, kDescBattery);
    battery->readOnly = true;
    view_->AddItem(battery);

    version = new PGPKVX844DCVersion(LoadText(kNameVersion));
    version->Version()->Show(false);
    version->readOnly = true;
    view_->AddItem(version);
    return true;
}

bool PageBaseUnit844DC::OnSetActive() {
    if (!timerRunning_ && view_) {
        view_->StartClockTimer();
        timerRunning_ = true;
    }
    return PageSettings::OnSetActive();
}

bool PageBaseUnit844DC::OnKillActive() {
    if (timerRunning_ && view_) view_->StopClockTimer();
    // Cleared even when there is no view, so that the next activation starts the timer again.
    timerRunning_ = false;
    return PageSettings::OnKillActive();
}

void PageBaseUnit844DC::OnTimer() {
    if (clock && !clock->IsButtonPressed()) clock->Redraw();
}

bool PageBaseUnit844DC::IsModified() const {
    // The pointers are null until OnInitDialog has run. Hidden items do not count, in line with
    // the Build methods, which leave a hidden unit or zone out.
    for (PUPGPBase* item : {static_cast<PUPGPBase*>(tempUnit), static_cast<PUPGPBase*>(clock),
                            static_cast<PUPGPBase*>(timeZone), static_cast<PUPGPBase*>(battery),
                            static_cast<PUPGPBase*>(version)})
        if (item && item->IsVisible() && item->IsModified()) return true;
    return false;
}

void PageBaseUnit844DC::Help() {
    if (const std::shared_ptr<AppHelp844DC> help = TheAppHelp()) help->ShowBaseUnitHelp();
}

void PageBaseUnit844DC::Reload() {
    SheetSettings* sheet = GetParentSheet();
    const std::shared_ptr<PrmBase> base = sheet ? sheet->GetPrmBase() : nullptr;
    if (!base || !tempUnit) return;
    int units = 0;
    if (base->uinf) GetParamInt(*base->uinf, "UNITS", units);
    // Load also resets the reference value, so pending edits of this item, the clock and the zone
    // are dropped here; that is what makes Reload serve as UNDO.
    Load(tempUnit, PropValue::Int(units));
    int bias = 0;
    int kept = 0;
    if (base->dtim) {
        GetParamInt(*base->dtim, "BIAS", bias);
        kept = base->dtim->clockOffset;
    }
    // The item's value is in seconds: a bias of 300 minutes with daylight time in force and no
    // kept offset gives 18000 - 3600 = 14400.
    Load(clock, PropValue::Int(bias * 60 + DaylightCorrection() + kept));
    Load(timeZone, PropValue::Str(base->GetTimeZoneText()));
    int batt = 0;
    if (base->ebsts) GetParamInt(*base->ebsts, "BATT", batt);
    Load(battery, PropValue::Int(batt));
    // Without this record the version texts stay as they were, unlike the numbers above, which
    // fall back to 0.
    if (base->uinf) {
        Load(version->Version(), PropValue::Str(base->uinf->GetFWV()));
        Load(version->RfVersion(), PropValue::Str(base->uinf->GetRFV()));
    }
    if (view_) view_->RedrawGrid();
}

bool PageBaseUnit844DC::BuildUnitsCommands(std::shared_ptr<CmdWUINF>& write,
                                           std::shared_ptr<CmdRUINF>& read) {
    // The results are emptied first and set together at the end, so the caller gets a whole pair
    // or none. Apply relies on this: it ignores the return value and looks at the pointers.
    write.reset();
    read.reset();
    const auto& ci = GetParentSheet()->connection;
    auto w = MakeCmdWUINF(ci);
    if (!w) {
        ShowErrorCode(Caption(), kBaseUnitNoWrite);
        return false;
    }
    // A hidden item is never written.
    if (tempUnit->IsModified() && tempUnit->IsVisible()) {
        const std::string units = tempUnit->GetValue().AsInt() != 0 ? "1" : "0";
        w->params["UNITS"] = TFrameBytes(units.begin(), units.end());
    }
    // Nothing changed: false without a message, unlike the failures around it.
    if (w->params.empty()) return false;
    auto r = MakeCmdRUINF(ci);
    if (!r) {
        ShowErrorCode(Caption(), kBaseUnitNoRead);
        return false;
    }
    write = w;
    read = r;
    return true;
}

bool PageBaseUnit844DC::BuildClockCommands(std::shared_ptr<CmdWDTIM>& write,
                                           std::shared_ptr<CmdRDTIM>& read) {
    write.reset();
    read.reset();
    const auto& ci = GetParentSheet()->connection;
    auto w = MakeCmdWDTIM(ci);
    if (!w) {
        ShowErrorCode(Caption(), kBaseUnitNoWrite);
        return false;
    }
    if (clock->IsModified()) {
        w->clockOffset = clock->GetValue().AsInt();
        // The command fills the time in from the PC's clock when it is sent.
        w->params["DTIME"] = TFrameBytes{};
        w->zoneOffset = static_cast<int>(-GetLocalTimeBias());
    }
    if (timeZone->IsModified() && timeZone->IsVisible()) {
        // A refused zone gives up the whole group, a clock change included, because write and read
        // are still empty.
        if (w->SetDiff(FormatDiff(timeZone->Bias())) != 0) {
            ShowErrorCode(Caption(), kBaseUnitDiffRefused);
            return false;
        }
    }
    if (w->params.empty()) return false;
    auto r = MakeCmdRDTIM(ci);
    if (!r) {
        ShowErrorCode(Caption(), kBaseUnitNoRead);
        return false;
    }
    write = w;
    read = r;
    return true;
}

bool PageBaseUnit844DC::CheckWriteRead(const std::shared_ptr<CmdBase>& write,
                                       const std::shared_ptr<CmdBase>& read) {
    SheetSettings* sheet = GetParentSheet();
    // Apply also comes here with a null pair for an unchanged group. The shared helper has to
    // count that as success, or changing one group alone could not succeed.
    return CheckWriteAndReadBack(sheet ? sheet->GetPrmBase() : nullptr, Caption(), write, read);
}

void PageBaseUnit844DC::Apply() {
    SheetSettings* sheet = GetParentSheet();
    if (!sheet || !view_ || !tempUnit) return;
    bool ok = false;
    {
        // The guard's scope ends before Reload and the success message, so the sheet is no longer
        // marked busy when they run.
        SheetBusyGuard guard(sheet);
        const bool gridEnabled = view_->IsGridEnabled();
        view_->EnableGrid(false);
        // The checks sit in a lambda so that every early return still reaches the line that gives
        // the grid its earlier state back.
        ok = [&] {
            std::shared_ptr<CmdWUINF> wuinf;
            std::shared_ptr<CmdRUINF> ruinf;
            std::shared_ptr<CmdWDTIM> wdtim;
            std::shared_ptr<CmdRDTIM> rdtim;
            BuildUnitsCommands(wuinf, ruinf);
            BuildClockCommands(wdtim, rdtim);
            // One changed group is enough to go on; the other pair then stays null through the
            // calls below.
            if (!wuinf && !wdtim) return false;
            std::shared_ptr<CmdEBSTS> ebsts;
            if (!MakeEbstsCommand(ebsts)) return false;
            const std::shared_ptr<PrmBase> base = sheet->GetPrmBase();
            const unsigned serial = base ? base->GetSerial() : 0;
            // A result of 0 ends the operation before any command has run.
            if (WaitForDataCollector(Caption().c_str(), serial, nullptr) == 0) return false;
            RunCmds5(wuinf, ruinf, wdtim, rdtim, ebsts);
            // Each outcome gets its own variable: chained with &&, a failed first group would keep
            // the later results from being stored.
            const bool ok1 = CheckWriteRead(wuinf, ruinf);
            const bool ok2 = CheckWriteRead(wdtim, rdtim);
            const bool ok3 = StoreCommandResult(ebsts);
            return ok1 && ok2 && ok3;
        }();
        view_->EnableGrid(gridEnabled);
    }
    // After a failure the items are not reloaded, so the user's entries stay and, if still
    // modified, keep APPLY available for another try.
    if (ok) {
        Reload();
        ShowSuccessMessage(Caption());
    }
    sheet->EnableApplyUndo(IsModified());
}
