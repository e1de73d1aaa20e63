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
#include "app/PageSettings.h"
#include "params/PrmRemote.h"

class PrmBase;
class SheetSettings;

// Control ids of the page's buttons.
enum RemoteUnitsButton : int {
    kRemoteUnitsRegister = 1000,
    kRemoteUnitsDelete = 1001,
    kRemoteUnitsProperties = 1002,
    kRemoteUnitsRecStart = 1003,
};

// What the page's window does for the logic.
class RemoteUnitsPageView {
  public:
    virtual ~RemoteUnitsPageView() = default;
    // Rebuilds every row from the units, in their order.
    virtual void FillList(const std::vector<PrmRemote>& units) = 0;
    virtual int RowCount() const = 0;
    // The serials of the selected rows, in row order.
    virtual std::vector<std::uint32_t> SelectedSerials() const = 0;
    // Selects and focuses the first row of that serial and scrolls it into view.
    virtual void SelectRow(std::uint32_t serial) = 0;
    virtual void EnableButton(int id, bool enable) = 0;
    virtual bool IsButtonEnabled(int id) const = 0;
    // While an operation runs the list's own commands are off.
    virtual void SetListBusy(int busy) = 0;
    virtual int ListBusy() const = 0;
    virtual void SetDescription(const std::wstring& title, const std::wstring& text) = 0;
    virtual void SaveColumns() = 0;
    virtual void LoadColumns() = 0;
};

class PageRemoteUnit844DC : public PageSettings {
  public:
    PageRemoteUnit844DC();

    void SetView(RemoteUnitsPageView* view) { view_ = view; }

    void OnLeave() override;
    void RestoreLayout() override;
    void Help() override;
    void Reload() override;
    virtual void UpdateButtons();

    // The buttons (and the list's commands, and a double click for the properties).
    void OnRegister();
    void OnDelete();
    void OnProperties();
    // 記録開始: the recording-start dialog over the sheet's parameter set; the list is shown
    // again afterwards, whatever the dialog did.
    void OnRecStart();
    // The mouse over a button: the pane describes it (once per button in a row).
    void OnHover(int buttonId);

    // The registration data without the selected units, and its read-back. False (shown) when
    // a command cannot be made or the data cannot be built.
    bool BuildDeleteCommands(std::shared_ptr<CmdWSETF>& write, std::shared_ptr<CmdRSETF>& read);
    // The write's and the read-back's outcome: a read-back that arrived is stored in the
    // sheet's parameter set (and backed up) whatever the write did.
    bool CheckRegistrationWrite(const std::shared_ptr<CmdWSETF>& write,
                                const std::shared_ptr<CmdRSETF>& read);

  private:
    class Frame;
    std::shared_ptr<PrmBase> Base() const;
    bool Register(std::uint32_t& serial);
    bool Delete();
    bool Properties();
    // Shows the set again when it no longer holds what the list shows.
    void ReloadIfChanged();

    RemoteUnitsPageView* view_ = nullptr;
    std::vector<PrmRemote> shown_;  // what the list shows
    int described_ = 0;             // the button the pane describes
};
