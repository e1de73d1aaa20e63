/*
 * Gives the unit lists their column layout, rows and command menu. A derived list appends its
 * columns, sets its defaults with InitColumns and applies them with ResetColumns; LoadColumns can
 * then lay the stored layout over them, and SaveColumns writes the current one back. Rows carry
 * the unit's serial as item data, so selections are read and set by serial instead of row number.
 * Menu picks and double clicks both end in PostToPage, which queues a button event for the parent
 * window.
 */
#include "pages/ListCtrlBase_ui.h"

#include <wx/menu.h>

#include "TextHelpers.h"
#include "app/AppStartup.h"
#include "app/MessageHelpers.h"
#include "nq/profile.h"
#include "pages/RemoteUnitRows.h"
#include "text/LoadText.h"

using hubcfgtool::LoadText;

namespace {

nq::Profile AppProfile() {
    return nq::Profile(GetCompanyKey(), GetAppTitle());
}

// Runs parallel to commandTexts_ and the menu ids counted from kRegister: index 1 is button 1001,
// menu id 204 and the second command text. A change of order here must be made in all three.
constexpr int kCommandButtons[] = {1000, 1001, 1002};

}  // namespace

ListCtrlBase::ListCtrlBase(wxWindow* parent, std::wstring section,
                           std::array<unsigned, 3> commandTexts)
    : PUListCtrl(parent, kControlId),
      profileSection(std::move(section)),
      commandTexts_(commandTexts) {
    menuEnabled = true;
    menuTitle = LoadText(2364);
    showAllText = LoadText(2425);
    hideAllText = LoadText(2432);
    resetText = LoadText(2352);
    resetQuestion = LoadText(2150);
    for (int i = 0; i < 3; ++i) {
        // The handler takes i by value because it runs long after the loop has ended.
        Bind(
            wxEVT_MENU, [this, i](wxCommandEvent&) { PostToPage(kCommandButtons[i]); },
            kRegister + i);
    }
    Bind(wxEVT_DATAVIEW_ITEM_ACTIVATED, [this](wxDataViewEvent&) { PostToPage(1002); });
}

bool ListCtrlBase::ConfirmReset() {
    return AskYesNo(GetAppTitle(), LoadText(2150));
}

void ListCtrlBase::ResetColumns() {
    ApplyColumnStates(defaultStates);
    WidenColumnsToTexts();
}

void ListCtrlBase::SaveColumns() {
    ColumnStateList states;
    GetColumnStates(states);
    AppProfile().writeString(profileSection, profileKey, states.ToString());
}

void ListCtrlBase::LoadColumns() {
    ColumnStateList states;
    // If FromString refuses the stored text, the columns keep the states they had. The widening
    // below runs either way, as a stored width can be too small for the present texts.
    if (states.FromString(AppProfile().getString(profileSection, profileKey, L"")))
        ApplyColumnStates(states);
    WidenColumnsToTexts();
}

int ListCtrlBase::InitColumns(const std::wstring& text, int count) {
    // FromString parses straight into defaultStates, so after a refusal or a wrong count the list
    // may hold leftovers; assign replaces them all. With a count of 4 the fallback is {0, 100, 1}
    // to {3, 100, 1}.
    if (defaultStates.FromString(text) && static_cast<int>(defaultStates.size()) == count) return 1;
    defaultStates.assign(static_cast<std::size_t>(count), ColumnState{});
    for (int i = 0; i < count; ++i) defaultStates[static_cast<std::size_t>(i)] = {i, 100, 1};
    return 1;
}

bool ListCtrlBase::CommandEnabled(int buttonId) const {
    if (busy != 0 || !GetParent()) return false;
    wxWindow* button = GetParent()->FindWindow(buttonId);
    // IsThisEnabled asks for the button's own state, so a parent disabled for the moment does not
    // count here; busy covers running operations.
    return button && button != this && button->IsThisEnabled();
}

bool ListCtrlBase::CreateMenuBar(wxMenu& bar) {
    for (int i = 0; i < 3; ++i) {
        bar.Append(kRegister + i, LoadText(commandTexts_[static_cast<std::size_t>(i)]));
        bar.Enable(kRegister + i, CommandEnabled(kCommandButtons[i]));
    }
    bar.AppendSeparator();
    return true;
}

void ListCtrlBase::PostToPage(int buttonId) {
    // Tested again although the menu greys its entries: the state can change while the menu is
    // open, and a double click does not go through the menu.
    if (!CommandEnabled(buttonId)) return;
    wxCommandEvent click(wxEVT_BUTTON, buttonId);
    click.SetEventObject(GetParent()->FindWindow(buttonId));
    // The event is queued as a copy, so the page handles it after the menu or double-click event
    // has returned, and the local object may go.
    wxPostEvent(GetParent(), click);
}

std::uint32_t ListCtrlBase::RowSerial(int row) const {
    return static_cast<std::uint32_t>(GetItemData(RowToItem(row)));
}

std::vector<std::uint32_t> ListCtrlBase::SelectedSerials() const {
    std::vector<int> selected;
    GetSelectedItems(selected);
    std::vector<std::uint32_t> serials;
    for (int row : selected) serials.push_back(RowSerial(row));
    return serials;
}

void ListCtrlBase::SelectSerial(std::uint32_t serial) {
    for (int row = 0; row < GetItemCount(); ++row) {
        // The old selection is cleared only once a row matches; a serial that is not in the list
        // leaves selection and scrolling alone.
        if (RowSerial(row) != serial) continue;
        const wxDataViewItem item = RowToItem(row);
        UnselectAll();
        Select(item);
        SetCurrentItem(item);
        EnsureVisible(item);
        return;
    }
}

void ListCtrlBase::AppendRow(const std::vector<std::wstring>& texts, std::uint32_t serial) {
    wxVector<wxVariant> values;
    for (const std::wstring& t : texts) values.push_back(wxVariant(wxString(t.c_str())));
    AppendItem(values, static_cast<wxUIntPtr>(serial));
}

LCRemote::LCRemote(wxWindow* parent)
    : ListCtrlBase(parent, L"Settings\\LCRemote", {2276, 2280, 2285}) {
    // The columns have to exist before ResetColumns applies states to them.
    for (const std::wstring& heading : RemoteUnitColumnHeadings())
        AppendTextColumn(wxString(heading.c_str()), 80);
    InitColumns(LoadText(1009), kRemoteUnitColumns);
    ResetColumns();
}

void LCRemote::Fill(const std::vector<PrmRemote>& units) {
    Freeze();
    DeleteAllItems();
    // Fill may be given the list's own rows to show them again; they are then not copied onto
    // themselves.
    if (&units != &rows) rows = units;
    for (const PrmRemote& u : rows) {
        const auto texts = RemoteUnitRowTexts(u);
        AppendRow(std::vector<std::wstring>(texts.begin(), texts.end()), u.serial);
    }
    // Widths depend on the texts, so this comes after the last row, and before Thaw so that the
    // change is painted once.
    WidenColumnsToTexts();
    Thaw();
}

LCRepeater::LCRepeater(wxWindow* parent)
    : ListCtrlBase(parent, L"Settings\\LCRepeater", {2327, 2331, 2336}) {
    for (unsigned id : {2135u, 2338u, 2123u, 2362u}) AppendTextColumn(LoadText(id), 80);
    InitColumns(LoadText(1010), 4);
    ResetColumns();
}

void LCRepeater::Fill(const PrmBase& prmBase) {
    Freeze();
    DeleteAllItems();
    rows = prmBase.repeaters;
    for (const PrmRepeater& r : rows)
        AppendRow({r.ident.name, FormatWString(L"%d", r.number),
                   FormatWString(L"%d", r.ident.channel), FormatWString(L"%08X", r.serial)},
                  r.serial);
    WidenColumnsToTexts();
    Thaw();
}
