#pragma once
// What the remote-units page and the repeaters page share: a list of the units registered in
// the collector with the buttons register, delete and properties (the remote-units page adds
// record start), a pane that describes the button under the mouse, and the registration data
// written back to the collector when units are deleted. Each page says what its list shows and
// how a unit of its kind is registered, removed and shown.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "CmdSETF.h"
#include "app/PageSettings.h"

class PrmBase;

// Control ids of the buttons both pages have.
enum UnitListButton : int {
    kUnitListRegister = 1000,
    kUnitListDelete = 1001,
    kUnitListProperties = 1002,
};

// What a unit-list page's window does for the logic; each page's view adds how its list is
// filled. A virtual base, so that a window can take these from a window base of its own.
class UnitListView {
  public:
    virtual ~UnitListView() = default;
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

class UnitListPage : public PageSettings {
  public:
    // The pane's texts for a button.
    struct Description {
        int button;
        unsigned title, text;
    };
    // What differs between the pages besides their own steps.
    struct Texts {
        unsigned caption;
        unsigned askDelete;  // "...を削除しますか？"
        unsigned maxUnits;   // the list's limit when the program's limits give none
        int deleteWriteStep, deleteReadStep;  // step codes of the delete's two commands
    };

    void OnLeave() override;
    void RestoreLayout() override;
    void Reload() override;
    virtual void UpdateButtons();

    // The buttons (and the list's commands, and a double click for the properties).
    void OnRegister();
    void OnDelete();
    virtual void OnProperties() = 0;
    // The mouse over a button: the pane describes it (once per button in a row).
    void OnHover(int buttonId);

    // The registration data without the selected units, and its read-back. False (shown) when
    // a command cannot be made or the data cannot be built.
    bool BuildDeleteCommands(std::shared_ptr<CmdWSETF>& write, std::shared_ptr<CmdRSETF>& read);

  protected:
    // descriptions and buttons: static tables of the page; buttons in the order the frame
    // gives their states back (the first one last).
    UnitListPage(const Texts& texts, std::span<const Description> descriptions,
                 std::span<const int> buttons);
    void SetListView(UnitListView* view) { listView_ = view; }

    std::shared_ptr<PrmBase> Base() const;
    // Shows the set again when it no longer holds what the list shows.
    void ReloadIfChanged();
    // Runs a device operation with the sheet busy, the list's commands off and the buttons
    // disabled; gives what it gives.
    bool RunInFrame(const std::function<bool()>& operation);

    // The page's own steps. The list shows the sheet's units (none without a set) and takes
    // note of what it shows.
    virtual void FillList(const std::shared_ptr<PrmBase>& base) = 0;
    virtual bool ListShowsOtherThan(const PrmBase& base) const = 0;
    virtual int UnitLimit() const = 0;  // from the program's limits, 0 when they give none
    // Asks, waits for the unit, registers it; serial is the unit's on success.
    virtual bool Register(std::uint32_t& serial) = 0;
    // Takes the unit of that serial out of copy (what else goes with it too).
    virtual void RemoveFromCopy(PrmBase& copy, std::uint32_t serial) const = 0;
    // After a failed delete: a read-back may have replaced the lists even so.
    virtual void ReloadAfterFailedDelete() { ReloadIfChanged(); }

  private:
    bool Delete();

    Texts texts_;
    std::span<const Description> descriptions_;
    std::span<const int> buttons_;
    UnitListView* listView_ = nullptr;
    int described_ = 0;  // the button the pane describes
};
