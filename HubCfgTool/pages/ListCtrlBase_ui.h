#pragma once
// The settings utility's unit lists on PUListCtrl: the column menu with the program's texts, the
// user's column layout kept in the program's profile with the list's defaults to go back to, and
// the three commands register, delete and properties in front of the column menu, which the list
// hands to the page it lies on (as clicks of its buttons 1000, 1001, 1002), as a double click
// hands it the properties.
#include <array>
#include <string>
#include <vector>

#include "grid/ColumnStateList.h"
#include "grid/PUListCtrl_ui.h"
#include "params/PrmBase.h"

class ListCtrlBase : public PUListCtrl {
  public:
    enum Command : int { kRegister = 203, kDelete = 204, kProperties = 205 };
    enum : int { kControlId = 523 };

    ListCtrlBase(wxWindow* parent, std::wstring section, std::array<unsigned, 3> commandTexts);

    // "表示項目を初期状態に戻しますか？" in the program's message dialog.
    bool ConfirmReset() override;
    void ResetColumns() override;
    virtual void SaveColumns();
    virtual void LoadColumns();
    // The defaults: the text's states when it gives count of them, else every column shown in
    // its order, 100 wide. Always 1.
    virtual int InitColumns(const std::wstring& text, int count);

    std::wstring profileSection = L"ListCtrlBase";
    std::wstring profileKey = L"LcColumns";
    ColumnStateList defaultStates;
    int busy = 0;  // set by the page while an operation runs: the commands are off

    // The item data of a row: the unit's serial.
    std::uint32_t RowSerial(int row) const;
    // The serials of the selected rows, in row order.
    std::vector<std::uint32_t> SelectedSerials() const;
    // Selects and focuses the first row of the serial and scrolls it into view.
    void SelectSerial(std::uint32_t serial);

  protected:
    bool CreateMenuBar(wxMenu& bar) override;
    // Whether the page offers the command: the list is not busy and its button is enabled.
    bool CommandEnabled(int buttonId) const;
    void AppendRow(const std::vector<std::wstring>& texts, std::uint32_t serial);

  private:
    void PostToPage(int buttonId);
    std::array<unsigned, 3> commandTexts_;
};

// The registered remote units, 17 columns.
class LCRemote : public ListCtrlBase {
  public:
    explicit LCRemote(wxWindow* parent);
    void Fill(const std::vector<PrmRemote>& units);
    std::vector<PrmRemote> rows;
};

// The registered repeaters, 4 columns.
class LCRepeater : public ListCtrlBase {
  public:
    explicit LCRepeater(wxWindow* parent);
    void Fill(const PrmBase& prmBase);
    std::vector<PrmRepeater> rows;
};
