// The property dialog and the header-click sort in the main window against the simulated
// collector under the X server: the naming order and the text options changed in the dialog
// and OK reach the row, its list cells and the file-name history; a click on "No." twice
// returns the list to its first order and keeps the order in the profile.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dataview.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <chrono>
#include <functional>
#include <memory>

#include "KVX844DCApp_ui.h"
#include "KVX844DCView_ui.h"
#include "ListCommands.h"
#include "MainFrame_ui.h"
#include "ProgramInTest.h"
#include "RemoteProperty_ui.h"
#include "nq/profile.h"
#include "nq/testing.h"
#include "nqsim/CollectorDevice.h"

namespace {

class ProgramWithCollector : public ::testing::Environment {
public:
    void SetUp() override {
        user_ = std::make_unique<guitest::TestUser>("kvxprop");
        user_->Set("TZ", "Asia/Tokyo");
        user_->Set("LANG", "ja_JP.UTF-8");
        collector_ = std::make_unique<nqsim::CollectorDevice>();
        nq::Profile profile(L"NORVAQ CORPORATION", L"KVX-844DC Manager");
        profile.writeInt(L"Settings", L"AutoGetInfo", 0);
        profile.writeInt(L"Settings", L"TimeCheck", 0);
        guitest::StartProgram(user_->ProgramDir());
    }
    void TearDown() override {
        guitest::EndProgram();
        collector_.reset();
        user_.reset();
    }

private:
    std::unique_ptr<guitest::TestUser> user_;
    std::unique_ptr<nqsim::CollectorDevice> collector_;
};
const auto* const start = ::testing::AddGlobalTestEnvironment(new ProgramWithCollector);

// The property dialog while it is open.
CRemoteProperty* OpenDialog() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<CRemoteProperty*>(w); d && d->IsShown()) return d;
    return nullptr;
}

template <typename Control>
Control* Find(wxWindow* dialog, int id) {
    return dynamic_cast<Control*>(dialog->FindWindow(id));
}

// What a click does: the control's new state and its event.
void Click(wxWindow* control, wxEventType type, int value = 0) {
    wxCommandEvent e(type, control->GetId());
    e.SetEventObject(control);
    e.SetInt(value);
    control->GetEventHandler()->ProcessEvent(e);
}

int ColumnOf(wxDataViewListCtrl* list, const char* caption) {
    for (unsigned c = 0; c < list->GetColumnCount(); ++c)
        if (list->GetColumn(c)->GetTitle().utf8_string() == caption) return static_cast<int>(c);
    return -1;
}

int RowOf(wxDataViewListCtrl* list, const char* number) {
    for (int r = 0; r < list->GetItemCount(); ++r)
        if (list->GetTextValue(static_cast<unsigned>(r), 0) == number) return r;
    return -1;
}

TEST(KVX844DCProperties, ChangeTheNamingAndTextOptionsThenSortTwice) {
    CMainFrame* frame = wxGetApp().Frame();
    ASSERT_TRUE(frame);
    CKVX844DCView* view = frame->View();
    wxCommandEvent read(wxEVT_MENU, kCmdGetInfo);
    frame->ProcessWindowEvent(read);
    wxDataViewListCtrl* list = view->List();
    ASSERT_EQ(list->GetItemCount(), 6);
    const int fileColumn = ColumnOf(list, "吸い上げファイル名");
    ASSERT_GE(fileColumn, 0);

    const int row = RowOf(list, "1");
    ASSERT_GE(row, 0);
    list->Select(list->RowToItem(row));

    // In the dialog: the third order, a text file with tabs, the lkz file; then OK.
    bool seen = false;
    std::wstring shownPath;
    std::size_t items = 0;
    wxTimer probe;
    probe.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        CRemoteProperty* d = OpenDialog();
        if (!d || seen) return;
        seen = true;
        items = d->Logic().Items().size();
        auto* order = Find<wxChoice>(d, CRemoteProperty::kOrderCombo);
        order->SetSelection(2);
        Click(order, wxEVT_CHOICE, 2);
        auto* text = Find<wxCheckBox>(d, CRemoteProperty::kTextCheck);
        text->SetValue(true);
        Click(text, wxEVT_CHECKBOX, 1);
        auto* tab = Find<wxRadioButton>(d, CRemoteProperty::kTab);
        EXPECT_TRUE(tab->IsEnabled());
        tab->SetValue(true);
        Click(tab, wxEVT_RADIOBUTTON, 1);
        auto* lkz = Find<wxCheckBox>(d, CRemoteProperty::kLkzCheck);
        lkz->SetValue(true);
        Click(lkz, wxEVT_CHECKBOX, 1);
        shownPath = Find<wxTextCtrl>(d, CRemoteProperty::kSavePath)->GetValue().ToStdWstring();
        Click(d->FindWindow(wxID_OK), wxEVT_BUTTON);
    });
    probe.Start(20);
    wxCommandEvent properties(wxEVT_MENU, kViewCmdProperties);
    view->ProcessWindowEvent(properties);
    probe.Stop();
    ASSERT_TRUE(seen);
    EXPECT_EQ(items, 13u);  // a one-channel logger

    // The row, its cell and the history.
    const DataSetRow* record = nullptr;
    for (const DataSetRow& r : view->Info().Records())
        if (r.number == 1) record = &r;
    ASSERT_TRUE(record);
    EXPECT_EQ(record->namingRule, 3);
    EXPECT_EQ(record->textDelimiter, 2);
    EXPECT_EQ(record->lkzOutput, 1);
    EXPECT_EQ(record->savePath, shownPath);
    EXPECT_TRUE(record->savePath.ends_with(L"/Office_KVX-848-TC_2024-05-11-182000.lkx")) << record->savePath;
    const int after = RowOf(list, "1");
    ASSERT_GE(after, 0);
    EXPECT_TRUE(list->IsSelected(list->RowToItem(after)));
    EXPECT_EQ(list->GetTextValue(static_cast<unsigned>(after), static_cast<unsigned>(fileColumn)).ToStdWstring(),
              L"Office_KVX-848-TC_2024-05-11-182000.lkx");
    const HistoryRecord* saved = FindFileNameHistory(view->History(), record->model, record->unitName);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->SavePath(), record->savePath);
    EXPECT_EQ(saved->TextDelimiter(), 2);

    // "No." twice: up, then back to the first order (highest first); the order is kept.
    EXPECT_EQ(list->GetTextValue(0, 0), "6");
    view->SortByColumn(0);
    EXPECT_EQ(list->GetTextValue(0, 0), "1");
    EXPECT_EQ(list->GetTextValue(5, 0), "6");
    nq::Profile profile(L"NORVAQ CORPORATION", L"KVX-844DC Manager");
    EXPECT_EQ(profile.getInt(L"Settings", L"Sort", -1), 1);
    view->SortByColumn(0);
    EXPECT_EQ(list->GetTextValue(0, 0), "6");
    EXPECT_EQ(list->GetTextValue(5, 0), "1");
    EXPECT_EQ(profile.getInt(L"Settings", L"Sort", -1), 0);
    guitest::SaveWindowShot(frame, "KVX844DCAfterPropertiesAndSort.png");
}

}  // namespace
