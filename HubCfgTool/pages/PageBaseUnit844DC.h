#pragma once
// The base-unit page of the settings sheet: the collector's own settings in a property grid
// (temperature unit, clock, time zone, battery level and versions) from the sheet's parameter
// set. APPLY writes the changed groups to the collector, reads them back into the set and backs
// it up; UNDO shows the set again. The clock item runs while the page is active.
//
// This is the page's logic; its window (the grid and the clock's timer) sits beside it.
#include <memory>

#include "CmdDTIM.h"
#include "CmdUnitInfo.h"
#include "app/PageSettings.h"

class PGPKVX844DCVersion;
class PGPTempUnit;
class PGPTime;
class PGPTimeDiff844DC;
class PUPGPNumber;

// Step codes shown with the error-code message.
enum : int {
    kBaseUnitNoWrite = 100,
    kBaseUnitDiffRefused = 120,
    kBaseUnitNoRead = 200,
};

// What the page's window does for the logic.
class BaseUnitPageView {
  public:
    virtual ~BaseUnitPageView() = default;
    // The grid takes the item and owns it from now on.
    virtual void AddItem(PUPGPBase* item) = 0;
    // Shows the items' values, visibility and colours again.
    virtual void RedrawGrid() = 0;
    virtual void EnableGrid(bool enable) = 0;
    virtual bool IsGridEnabled() const = 0;
    // The 500 ms clock timer.
    virtual void StartClockTimer() = 0;
    virtual void StopClockTimer() = 0;
};

class PageBaseUnit844DC : public PageSettings {
  public:
    PageBaseUnit844DC();

    // Adds the items to the view's grid (once), true when all were made.
    bool OnInitDialog(BaseUnitPageView* view);
    void SetView(BaseUnitPageView* view) { view_ = view; }

    bool OnSetActive() override;
    bool OnKillActive() override;
    bool IsModified() const override;
    bool HasApply() const override { return true; }
    bool HasUndo() const override { return true; }
    void Apply() override;
    void Undo() override { Reload(); }
    void Help() override;
    void Reload() override;
    // The clock item runs on unless its popup is open.
    void OnTimer();

    // The write and read pairs of the changed items; false (and empty commands) when there is
    // nothing to write or a command could not be made (shown).
    bool BuildUnitsCommands(std::shared_ptr<CmdWUINF>& write, std::shared_ptr<CmdRUINF>& read);
    bool BuildClockCommands(std::shared_ptr<CmdWDTIM>& write, std::shared_ptr<CmdRDTIM>& read);
    // A read-back that arrived goes into the parameter set (and the backup) whatever the write
    // did; then the write's and the read's outcome.
    bool CheckWriteRead(const std::shared_ptr<CmdBase>& write,
                        const std::shared_ptr<CmdBase>& read);

    PGPTempUnit* tempUnit = nullptr;
    PGPTime* clock = nullptr;
    PGPTimeDiff844DC* timeZone = nullptr;
    PUPGPNumber* battery = nullptr;
    PGPKVX844DCVersion* version = nullptr;

  private:
    bool timerRunning_ = false;
    BaseUnitPageView* view_ = nullptr;
};

// "%+03d%02d" of a bias in minutes (UTC minus local): -540 gives "+0900", 300 "-0500".
std::wstring FormatDiff(int biasMinutes);
// Seconds added to the clock while daylight time is in force on the PC.
int DaylightCorrection();
