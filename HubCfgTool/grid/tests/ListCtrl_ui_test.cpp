/*
 * Drives a real list control in a shown frame through its column menu, its stored layouts and its
 * tick boxes. Layout() reads the columns back as one string, in display order, each entry holding
 * the model column, a shown flag and the width. Events are built by hand and processed directly,
 * so their effect is there when the call returns. The test is one long sequence in which each step
 * starts from the columns and ticks the previous one left, so steps can't be moved freely.
 */
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include "grid/PUListCtrl_ui.h"

// The wx environment is set up once for the whole program by Grid_ui_test.cpp.
namespace {

class ListGui : public ::testing::Test {
  protected:
    void SetUp() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, "list", wxDefaultPosition, wxSize(600, 300));
        list_ = new PUListCtrl(frame_);
        list_->AppendToggleColumn(L"選択", 40);
        list_->AppendTextColumn(L"名前", 120);
        list_->AppendTextColumn(L"番号", 80);
        for (int r = 0; r < 4; ++r) {
            wxVector<wxVariant> row;
            row.push_back(false);
            row.push_back(wxString::Format("unit %d", r));
            row.push_back(wxString::Format("%d", r));
            list_->AppendItem(row);
        }
        frame_->Show();
        // Lets the pending show and size events run before a test looks at the columns.
        wxYield();
    }
    // The list is a child of the frame and is destroyed with it.
    void TearDown() override { frame_->Destroy(); }
    void Command(int id) {
        wxCommandEvent e(wxEVT_MENU, id);
        list_->GetEventHandler()->ProcessEvent(e);
    }
    std::wstring Layout() {
        ColumnStateList states;
        list_->GetColumnStates(states);
        return states.ToString();
    }
    wxFrame* frame_ = nullptr;
    PUListCtrl* list_ = nullptr;
};

TEST_F(ListGui, ColumnMenuHidesShowsAndReordersColumnsAndChecksSpreadOverTheSelection) {
    ASSERT_EQ(list_->GetHeaderCtrl().Records().size(), 3u);
    EXPECT_EQ(Layout(), L"0 1 40,1 1 120,2 1 80");

    wxMenu* menu = list_->BuildColumnMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetMenuItemCount(), 7u);
    EXPECT_EQ(menu->FindItem(2011)->GetItemLabelText(), wxString(L"名前"));
    EXPECT_TRUE(menu->IsChecked(2011));
    EXPECT_EQ(menu->FindItem(2001)->GetItemLabelText(), wxString(L"すべて隠す"));
    EXPECT_NE(menu->FindItem(2002), nullptr);
    // The caller owns the menu. Its check marks are those of the moment it was built, so it is
    // built anew after a command.
    delete menu;

    // Hiding a column from the menu keeps its width for when it comes back.
    Command(2011);
    EXPECT_TRUE(list_->ColumnAt(1)->IsHidden());
    EXPECT_EQ(Layout(), L"0 1 40,1 0 120,2 1 80");
    menu = list_->BuildColumnMenu();
    EXPECT_FALSE(menu->IsChecked(2011));
    delete menu;
    Command(2011);
    EXPECT_FALSE(list_->ColumnAt(1)->IsHidden());
    EXPECT_EQ(Layout(), L"0 1 40,1 1 120,2 1 80");

    Command(2001);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(list_->ColumnAt(i)->IsHidden()) << i;
    Command(2000);
    EXPECT_EQ(Layout(), L"0 1 40,1 1 120,2 1 80");

    // A stored layout moves the columns and hides one; a layout of the wrong size changes nothing.
    ColumnStateList states;
    // Blanks after the commas are accepted, although ToString writes none.
    states.FromString(L"2 1 90, 0 1 40, 1 0 3");
    ASSERT_TRUE(list_->ApplyColumnStates(states));
    EXPECT_EQ(list_->GetColumnPosition(list_->ColumnAt(2)), 0);
    EXPECT_EQ(Layout(), L"2 1 90,0 1 40,1 0 3");
    states.FromString(L"0 1 10, 1 1 10");
    EXPECT_FALSE(list_->ApplyColumnStates(states));
    EXPECT_EQ(Layout(), L"2 1 90,0 1 40,1 0 3");
    Command(2012);  // shown from the menu at least 8 pixels wide
    EXPECT_FALSE(list_->ColumnAt(2)->IsHidden());
    // Column commands count display places from 2010, not model columns: 2012 is the third place,
    // where model column 1 now stands. It is that column which appears, its stored width 3 raised
    // to 8; model column 2 sits in the first place and was visible already.
    EXPECT_EQ(Layout(), L"2 1 90,0 1 40,1 1 8");

    // A tick on one of three selected rows ticks all three; an unselected row ticks alone.
    wxDataViewItemArray sel;
    for (int r : {0, 1, 2}) sel.push_back(list_->RowToItem(r));
    list_->SetSelections(sel);
    std::vector<int> rows;
    list_->GetSelectedItems(rows);
    EXPECT_EQ(rows, (std::vector<int>{0, 1, 2}));
    auto tick = [&](int row, bool on) {
        // The store gets the value before the event is sent, as the event itself carries none.
        list_->GetStore()->SetValueByRow(on, row, 0);
        wxDataViewEvent e(wxEVT_DATAVIEW_ITEM_VALUE_CHANGED, list_, list_->ColumnAt(0),
                          list_->RowToItem(row));
        list_->GetEventHandler()->ProcessEvent(e);
    };
    tick(1, true);
    for (int r = 0; r < 4; ++r) EXPECT_EQ(list_->GetToggleValue(r, 0), r < 3) << r;
    // Row 3 is outside the selection, so neither of its ticks reaches rows 0 to 2. Unticking row 0
    // then clears all three selected rows and leaves only row 3 ticked.
    tick(3, false);
    tick(3, true);
    tick(0, false);
    for (int r = 0; r < 4; ++r) EXPECT_EQ(list_->GetToggleValue(r, 0), r == 3) << r;
}

}  // namespace
