#pragma once
// The settings utility's report lists: a wxDataViewListCtrl (GTK's wxListCtrl cannot reorder
// columns) whose columns the user hides and shows from a context menu, with the layout read and
// applied as a ColumnStateList, and a check box ticked on one of several selected rows ticked on
// all of them.
#include <wx/dataview.h>

#include <string>
#include <vector>

#include "grid/ColumnStateList.h"
#include "grid/PUHeaderCtrl.h"

class PUListCtrl : public wxDataViewListCtrl, private ColumnHeaderView {
  public:
    enum Command {
        kShowAll = 2000,
        kHideAll = 2001,
        kReset = 2002,
        kColumnFirst = 2010,
        kColumnLast = 2099
    };

    PUListCtrl(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = wxDV_MULTIPLE | wxDV_ROW_LINES);

    PUHeaderCtrl& GetHeaderCtrl() { return header_; }

    bool menuEnabled = false;  // whether the right button opens the column menu
    bool resetOffered = true;
    std::wstring menuTitle = L"表示項目の設定";
    std::wstring showAllText = L"すべて表示する";
    std::wstring hideAllText = L"すべて隠す";
    std::wstring resetText = L"表示項目のリセット";
    std::wstring resetQuestion = L"表示項目を初期状態に戻しますか？";

    bool ApplyColumnStates(const ColumnStateList& states) {
        return header_.ApplyColumnStates(states);
    }
    void GetColumnStates(ColumnStateList& states) const { header_.GetColumnStates(states); }
    // Ascending row indices.
    void GetSelectedItems(std::vector<int>& rows) const;
    // The column by index (the order columns were added in), whatever its display position.
    wxDataViewColumn* ColumnAt(int index) const;
    // Widens every shown text column that is narrower than its heading or one of its texts, so
    // that neither ends in an ellipsis; never narrows one.
    void WidenColumnsToTexts();
    // The width a column needs for its heading and its texts.
    int NeededColumnWidth(int index) const;

    // The menu the context menu starts from: a subclass puts its own commands into it, the
    // column menu follows them. False when no menu is to be shown.
    virtual bool CreateMenuBar(wxMenu& bar);
    // The columns' headings, checked while shown, then show-all, hide-all and the reset; null
    // when there is nothing to offer.
    virtual wxMenu* BuildColumnMenu();
    virtual void ToggleColumn(int index);
    virtual void ShowAllColumns(bool show);
    virtual bool ConfirmReset();
    virtual void ResetColumns() {}

    // The header's records follow every column added or removed.
    wxDataViewColumn* AppendTextColumn(const wxString& label, int width = -1,
                                       wxAlignment align = wxALIGN_LEFT);
    wxDataViewColumn* AppendToggleColumn(const wxString& label, int width = -1,
                                         wxAlignment align = wxALIGN_LEFT);
    bool AppendColumn(wxDataViewColumn* col) override;
    bool PrependColumn(wxDataViewColumn* col) override;
    bool InsertColumn(unsigned int pos, wxDataViewColumn* col) override;
    bool DeleteColumn(wxDataViewColumn* col) override;
    bool ClearColumns() override;

    // The menu's commands, as the popup sends them.
    void OnColumnCommand(wxCommandEvent& e);

  private:
    int HeaderItemCount() const override { return static_cast<int>(cols_.size()); }
    int HeaderItemWidth(int index) const override;
    void PlaceHeaderItem(int index, int width, bool shown) override;
    std::vector<int> HeaderOrder() const override;
    void SetHeaderOrder(const std::vector<int>& order) override;

    void Added(int index, wxDataViewColumn* col);
    void OnContextMenu(wxContextMenuEvent& e);
    void OnHeaderRightClick(wxDataViewEvent& e);
    void ShowColumnMenu();
    void OnValueChanged(wxDataViewEvent& e);

    PUHeaderCtrl header_;
    std::vector<wxDataViewColumn*> cols_;
    bool spreading_ = false;
};
