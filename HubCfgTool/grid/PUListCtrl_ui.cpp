/*
 * Keeps cols_, an index of the list's columns, in step with the header's records and builds the
 * column menu from both. An index in cols_ identifies a column to header_, in the menu command ids
 * and in the order vectors, whatever its display position. Column changes pass through Added or
 * the delete paths so that the two lists stay aligned. A right click leads through ShowColumnMenu
 * to a popup, whose command returns to OnColumnCommand and goes on to header_. The header in turn
 * reads and places columns through the HeaderItem and HeaderOrder methods, partly by calling GTK
 * directly.
 */
#include "grid/PUListCtrl_ui.h"

#include <dlfcn.h>
#include <wx/app.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/wupdlock.h>

#include <algorithm>

PUListCtrl::PUListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                       long style)
    : wxDataViewListCtrl(parent, id, pos, size, style), header_(*this) {
    Bind(wxEVT_CONTEXT_MENU, &PUListCtrl::OnContextMenu, this);
    Bind(wxEVT_DATAVIEW_COLUMN_HEADER_RIGHT_CLICK, &PUListCtrl::OnHeaderRightClick, this);
    // One binding covers ids 2000 to 2099; the ids in that range that no command uses are skipped
    // in the handler.
    Bind(wxEVT_MENU, &PUListCtrl::OnColumnCommand, this, kShowAll, kColumnLast);
    Bind(wxEVT_DATAVIEW_ITEM_VALUE_CHANGED, &PUListCtrl::OnValueChanged, this);
}

void PUListCtrl::GetSelectedItems(std::vector<int>& rows) const {
    rows.clear();
    wxDataViewItemArray items;
    GetSelections(items);
    for (const wxDataViewItem& item : items) {
        int row = ItemToRow(item);
        if (row != wxNOT_FOUND) rows.push_back(row);
    }
    // OnValueChanged runs a binary search on this result, so the ascending order must stay.
    std::sort(rows.begin(), rows.end());
}

wxDataViewColumn* PUListCtrl::ColumnAt(int index) const {
    return index >= 0 && index < static_cast<int>(cols_.size()) ? cols_[index] : nullptr;
}

wxMenu* PUListCtrl::BuildColumnMenu() {
    if (cols_.empty()) return nullptr;
    auto* menu = new wxMenu;
    // Ids end at kColumnLast, so the menu lists at most 90 columns (2010 to 2099); an entry past
    // that would fall outside the bound range.
    for (int i = 0; i < static_cast<int>(cols_.size()) && kColumnFirst + i <= kColumnLast; ++i) {
        // A column without a header record has no known hidden state, so no menu is offered at
        // all. The half-built menu has no owner yet and must be deleted here.
        if (!header_.HasRecord(i)) {
            delete menu;
            return nullptr;
        }
        wxString title = cols_[i]->GetTitle();
        menu->AppendCheckItem(kColumnFirst + i, title.Left(256))->Check(!header_.IsHidden(i));
    }
    menu->AppendSeparator();
    menu->Append(kShowAll, wxString(showAllText));
    menu->Append(kHideAll, wxString(hideAllText));
    if (resetOffered) menu->Append(kReset, wxString(resetText));
    return menu;
}

void PUListCtrl::ToggleColumn(int index) {
    header_.ToggleColumn(index);
}

void PUListCtrl::ShowAllColumns(bool show) {
    header_.ShowAllColumns(show);
}

bool PUListCtrl::ConfirmReset() {
    wxString caption = wxTheApp ? wxTheApp->GetAppDisplayName() : wxString();
    return wxMessageBox(wxString(resetQuestion), caption, wxYES_NO | wxICON_QUESTION, this) ==
           wxYES;
}

void PUListCtrl::OnColumnCommand(wxCommandEvent& e) {
    const int id = e.GetId();
    if (id >= kColumnFirst && id <= kColumnLast) {
        // The id carries the column index: 2013 toggles column 3.
        ToggleColumn(id - kColumnFirst);
    } else if (id == kShowAll || id == kHideAll) {
        // Holds back painting while the columns change one after another; the lock ends with this
        // block, after Refresh.
        wxWindowUpdateLocker noRedraw(this);
        ShowAllColumns(id == kShowAll);
        Refresh();
    } else if (id == kReset) {
        if (ConfirmReset()) ResetColumns();
    } else {
        e.Skip();
    }
}

void PUListCtrl::OnContextMenu(wxContextMenuEvent& e) {
    if (!menuEnabled) {
        // Skipping lets the event travel on to other handlers, such as the parent's.
        e.Skip();
        return;
    }
    ShowColumnMenu();
}

void PUListCtrl::OnHeaderRightClick(wxDataViewEvent& e) {
    if (!menuEnabled) {
        e.Skip();
        return;
    }
    ShowColumnMenu();
}

// Adding nothing and returning true leaves the bar empty, which makes ShowColumnMenu open the
// column menu directly instead of as a submenu.
bool PUListCtrl::CreateMenuBar(wxMenu&) {
    return true;
}

void PUListCtrl::ShowColumnMenu() {
    wxMenu bar;
    if (!CreateMenuBar(bar)) return;
    wxMenu* columns = BuildColumnMenu();
    // Without a column menu nothing pops up, not even commands a subclass has put into the bar.
    if (!columns) return;
    // The chosen command comes back to this window as wxEVT_MENU.
    if (bar.GetMenuItemCount() == 0) {
        columns->SetTitle(wxString(menuTitle));
        PopupMenu(columns);
        // PopupMenu returns once the menu is closed, and a menu shown directly stays with its
        // caller, so it is freed here.
        delete columns;
        return;
    }
    bar.AppendSubMenu(columns, wxString(menuTitle));  // the bar owns it from here
    PopupMenu(&bar);
}

void PUListCtrl::OnValueChanged(wxDataViewEvent& e) {
    e.Skip();  // the parent still hears of the change
    wxDataViewColumn* col = e.GetDataViewColumn();
    // Setting the other rows can raise this same event again; spreading_ ends those nested calls
    // so that one click spreads once.
    if (spreading_ || !col || !col->GetRenderer() || col->GetRenderer()->GetVariantType() != "bool")
        return;
    const int row = ItemToRow(e.GetItem());
    std::vector<int> rows;
    GetSelectedItems(rows);
    // A box ticked on a row outside the selection changes that row alone.
    if (row == wxNOT_FOUND || !std::binary_search(rows.begin(), rows.end(), row)) return;
    const unsigned int model = col->GetModelColumn();
    wxVariant value;
    // The store already holds the new state. With rows 2, 5 and 7 selected and row 5 ticked, rows
    // 2 and 7 receive row 5's value.
    GetStore()->GetValueByRow(value, row, model);
    spreading_ = true;
    for (int r : rows)
        if (r != row) SetValue(value, r, model);
    spreading_ = false;
}

wxDataViewColumn* PUListCtrl::AppendTextColumn(const wxString& label, int width,
                                               wxAlignment align) {
    wxDataViewColumn* col =
        wxDataViewListCtrl::AppendTextColumn(label, wxDATAVIEW_CELL_INERT, width, align,
                                             wxDATAVIEW_COL_RESIZABLE | wxDATAVIEW_COL_REORDERABLE);
    // The library's AppendTextColumn does not go through the AppendColumn override, so the column
    // has to be recorded here.
    Added(static_cast<int>(cols_.size()), col);
    return col;
}

wxDataViewColumn* PUListCtrl::AppendToggleColumn(const wxString& label, int width,
                                                 wxAlignment align) {
    wxDataViewColumn* col = wxDataViewListCtrl::AppendToggleColumn(
        label, wxDATAVIEW_CELL_ACTIVATABLE, width, align,
        wxDATAVIEW_COL_RESIZABLE | wxDATAVIEW_COL_REORDERABLE);
    Added(static_cast<int>(cols_.size()), col);
    return col;
}

bool PUListCtrl::AppendColumn(wxDataViewColumn* col) {
    if (!wxDataViewListCtrl::AppendColumn(col)) return false;
    Added(static_cast<int>(cols_.size()), col);
    return true;
}

bool PUListCtrl::PrependColumn(wxDataViewColumn* col) {
    if (!wxDataViewListCtrl::PrependColumn(col)) return false;
    Added(0, col);
    return true;
}

bool PUListCtrl::InsertColumn(unsigned int pos, wxDataViewColumn* col) {
    if (!wxDataViewListCtrl::InsertColumn(pos, col)) return false;
    // A position past the end is recorded at the end: 9 with three columns becomes 3.
    Added(static_cast<int>(std::min<size_t>(pos, cols_.size())), col);
    return true;
}

bool PUListCtrl::DeleteColumn(wxDataViewColumn* col) {
    // Looked up before the library call, because that call destroys the column.
    auto it = std::find(cols_.begin(), cols_.end(), col);
    if (!wxDataViewListCtrl::DeleteColumn(col)) return false;
    if (it != cols_.end()) {
        header_.OnItemDeleted(static_cast<int>(it - cols_.begin()));
        cols_.erase(it);
    }
    return true;
}

bool PUListCtrl::ClearColumns() {
    if (!wxDataViewListCtrl::ClearColumns()) return false;
    // Removing from the back keeps the remaining indices valid: three columns go as 2, 1, 0.
    while (!cols_.empty()) {
        header_.OnItemDeleted(static_cast<int>(cols_.size()) - 1);
        cols_.pop_back();
    }
    return true;
}

void PUListCtrl::Added(int index, wxDataViewColumn* col) {
    // The column enters cols_ first, so HeaderItemCount and ColumnAt already cover the new index
    // when the header is told of it.
    cols_.insert(cols_.begin() + index, col);
    header_.OnItemInserted(index);
}

int PUListCtrl::HeaderItemWidth(int index) const {
    wxDataViewColumn* col = ColumnAt(index);
    if (!col || col->IsHidden()) return 0;
    // GTK stretches the last column over the rest of the view; the width to keep is the one the
    // column was given or dragged to, not what it covers.
    using FixedWidth = int (*)(void*);
    static const auto fixed =
        reinterpret_cast<FixedWidth>(dlsym(RTLD_DEFAULT, "gtk_tree_view_column_get_fixed_width"));
    // A column given 80 pixels but stretched to 300 reports 80. Without the GTK function, or with
    // no fixed width set, the current width is used.
    int width = fixed ? fixed(col->GetGtkHandle()) : 0;
    return width > 0 ? width : col->GetWidth();
}

int PUListCtrl::NeededColumnWidth(int index) const {
    wxDataViewColumn* col = ColumnAt(index);
    if (!col) return 0;
    // GTK's header button and text cell take their padding around the text.
    constexpr int kHeadingPadding = 24, kCellPadding = 16;
    // The widest demand wins: a 60 pixel heading needs 84 and a 90 pixel text needs 106, so the
    // result is 106. Cells are measured only in string columns, and there every row is, so the
    // cost grows with the list.
    int need = GetTextExtent(col->GetTitle()).x + kHeadingPadding;
    if (col->GetRenderer() && col->GetRenderer()->GetVariantType() == "string") {
        const unsigned model = col->GetModelColumn();
        for (unsigned row = 0; row < static_cast<unsigned>(GetItemCount()); ++row)
            need = std::max(need, GetTextExtent(GetTextValue(row, model)).x + kCellPadding);
    }
    return need;
}

void PUListCtrl::WidenColumnsToTexts() {
    for (int i = 0; i < static_cast<int>(cols_.size()); ++i) {
        wxDataViewColumn* col = cols_[static_cast<std::size_t>(i)];
        if (col->IsHidden()) continue;
        const int need = NeededColumnWidth(i);
        // The comparison uses the kept width, so a stretched last column is widened too when its
        // own width is too small.
        if (HeaderItemWidth(i) < need) col->SetWidth(need);
    }
}

void PUListCtrl::PlaceHeaderItem(int index, int width, bool shown) {
    wxDataViewColumn* col = ColumnAt(index);
    if (!col) return;
    // GTK draws no column at width 0; a hidden column is taken out of the view instead.
    col->SetHidden(!shown);
    // A shown column gets at least 1 pixel; hiding leaves the width untouched.
    if (shown) col->SetWidth(std::max(width, 1));
}

std::vector<int> PUListCtrl::HeaderOrder() const {
    std::vector<int> order(cols_.size());
    for (int i = 0; i < static_cast<int>(cols_.size()); ++i) {
        int pos = GetColumnPosition(cols_[i]);
        // The slot is the display position and the entry the column index: columns 0, 1, 2
        // displayed as 2, 0, 1 give {2, 0, 1}.
        if (pos >= 0 && pos < static_cast<int>(order.size())) order[pos] = i;
    }
    return order;
}

void PUListCtrl::SetHeaderOrder(const std::vector<int>& order) {
    // wx offers no call that moves a column of the native tree view; the toolkit that wx runs
    // on is already loaded, so its own call is looked up there.
    using MoveAfter = void (*)(void*, void*, void*);
    static const auto move =
        reinterpret_cast<MoveAfter>(dlsym(RTLD_DEFAULT, "gtk_tree_view_move_column_after"));
    if (!move) return;
    void* previous = nullptr;
    // Each column is put behind the one placed before it, and a null predecessor means the front.
    // For {2, 0, 1}, column 2 goes first, 0 after 2 and 1 after 0. An unknown index stops the loop
    // and keeps the moves already made.
    for (int index : order) {
        wxDataViewColumn* col = ColumnAt(index);
        if (!col) return;
        move(GtkGetTreeView(), col->GetGtkHandle(), previous);
        previous = col->GetGtkHandle();
    }
}
