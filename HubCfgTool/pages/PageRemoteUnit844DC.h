#pragma once
// The remote-units page of the settings sheet: the list of the units registered in the
// collector and four operations, register a new unit, delete the selected ones, show or change
// one unit's settings, and (with the pages of the recording start) record start. The page
// changes the sheet's parameter set only through the unit dialogs and the registration data it
// writes to the collector; after an operation it shows the set again.
//
// This is the page's logic; its window (the list, the buttons and the description pane) sits
// beside it and forwards its events here.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CmdSETF.h"
#include "pages/UnitListPage.h"
#include "params/PrmRemote.h"

class PrmBase;
class SheetSettings;

// Control ids of the page's buttons.
enum RemoteUnitsButton : int {
    kRemoteUnitsRegister = kUnitListRegister,
    kRemoteUnitsDelete = kUnitListDelete,
    kRemoteUnitsProperties = kUnitListProperties,
    kRemoteUnitsRecStart = 1003,
};

// What the page's window does for the logic.
class RemoteUnitsPageView : public virtual UnitListView {
  public:
    // Rebuilds every row from the units, in their order.
    virtual void FillList(const std::vector<PrmRemote>& units) = 0;
};

class PageRemoteUnit844DC : public UnitListPage {
  public:
    PageRemoteUnit844DC();

    void SetView(RemoteUnitsPageView* view) {
        view_ = view;
        SetListView(view);
    }

    void Help() override;
    // Shows or changes the selected unit's settings in its dialog.
    void OnProperties() override;
    // 記録開始: the recording-start dialog over the sheet's parameter set; the list is shown
    // again afterwards, whatever the dialog did.
    void OnRecStart();

    // The write's and the read-back's outcome: a read-back that arrived is stored in the
    // sheet's parameter set (and backed up) whatever the write did.
    bool CheckRegistrationWrite(const std::shared_ptr<CmdWSETF>& write,
                                const std::shared_ptr<CmdRSETF>& read);

  private:
    void FillList(const std::shared_ptr<PrmBase>& base) override;
    bool ListShowsOtherThan(const PrmBase& base) const override;
    int UnitLimit() const override;
    bool Register(std::uint32_t& serial) override;
    // The unit, and its group when nothing else is left in it.
    void RemoveFromCopy(PrmBase& copy, std::uint32_t serial) const override;
    bool Properties();

    RemoteUnitsPageView* view_ = nullptr;
    std::vector<PrmRemote> shown_;  // what the list shows
};
