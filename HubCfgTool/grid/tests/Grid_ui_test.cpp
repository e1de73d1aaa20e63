#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/odcombo.h>
#include <wx/textctrl.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "grid/ChoiceItems.h"
#include "grid/DlgProperty_ui.h"
#include "grid/ItemFactories.h"
#include "grid/PUPGPNumber.h"
#include "nq/fd.h"
#include "nq/testing.h"
#include "nq/ui/app.h"
#include "nq/ui/testing.h"
#include "text/LoadText.h"

using hubcfgtool::LoadText;

namespace {

const auto* const env = nq::ui::testing::addWxApplication("HubCfgGrid_gui_tests");

class TestDialog : public DlgPropertyCommon {
  public:
    using DlgPropertyCommon::DlgPropertyCommon;
    PUPGPString* name = nullptr;
    PUPGPNumber* number = nullptr;
    PUPGPBool* locked = nullptr;
    int applied = 0, loads = 0;

  protected:
    bool AddProperties() override {
        name = NewPUPGPString(8, L"/", 2264, 2263);
        number = new PUPGPNumber(L"number", L"", 7);
        number->SetRange(5, 10);
        locked = NewOnOffItem(2258, 2256);
        locked->readOnly = true;
        Grid()->AddProperty(name);
        Grid()->AddProperty(number);
        Grid()->AddProperty(locked);
        return true;
    }
    void LoadValues() override {
        ++loads;
        SetPGPValueText(L"unit", name, true);
        SetPGPValueInt(number, 6);
        SetPGPValueInt(locked, 1);
    }
    bool Apply() override { return ++applied > 0; }
};

// A recording interval among other items: its options "5 sec." and "5 min." begin alike.
class ChoiceDialog : public DlgPropertyCommon {
  public:
    using DlgPropertyCommon::DlgPropertyCommon;
    PGPRecInterval* interval = nullptr;
    PUPGPBool* locked = nullptr;
    void Reload() { LoadValues(); }

  protected:
    bool AddProperties() override {
        interval = NewPGPRecInterval(2317);
        locked = NewOnOffItem(2258, 2256);
        Grid()->AddProperty(interval);
        Grid()->AddProperty(locked);
        return true;
    }
    void LoadValues() override {
        SetPGPValueInt(interval, 600);
        SetPGPValueInt(locked, 1);
    }
};

// What GTK (on standard error) and wx's assertions report while it lives.
class Complaints {
  public:
    Complaints() {
        std::fflush(stderr);
        saved_.reset(::dup(2));
        const nq::UniqueFd file(::mkstemp(path_));
        ::dup2(file.get(), 2);
        Current() = this;
        wxSetAssertHandler(&Complaints::OnAssert);
    }
    ~Complaints() {
        Stop();
        ::unlink(path_);
    }
    // Everything reported so far; the reporting ends.
    std::string Text() {
        Stop();
        std::ifstream in(path_);
        std::stringstream all;
        all << in.rdbuf();
        return asserts_ + all.str();
    }

  private:
    void Stop() {
        if (!saved_) return;
        wxSetDefaultAssertHandler();
        Current() = nullptr;
        std::fflush(stderr);
        ::dup2(saved_.get(), 2);
        saved_.reset();
    }
    static Complaints*& Current() {
        static Complaints* current = nullptr;
        return current;
    }
    static void OnAssert(const wxString& file, int line, const wxString&, const wxString&,
                         const wxString& message) {
        if (Current())
            Current()->asserts_ +=
                wxString::Format("%s:%d: %s\n", file, line, message).ToStdString();
    }
    char path_[32] = "/tmp/gridgui-stderr-XXXXXX";
    nq::UniqueFd saved_;  // standard error as it was
    std::string asserts_;
};

// Characters typed into the drop-down's combo, as the keyboard sends them.
void Type(wxWindow* combo, const std::wstring& text) {
    for (wchar_t c : text) {
        wxKeyEvent e(wxEVT_CHAR);
        e.m_uniChar = c;
        e.m_keyCode = c;
        e.SetEventObject(combo);
        combo->GetEventHandler()->ProcessEvent(e);
        wxTheApp->ProcessPendingEvents();
    }
}

class GridGui : public ::testing::Test {
  protected:
    nq::testing::ScopedStore store_;
    nq::Profile profile_{L"NORVAQ CORPORATION", L"Grid test"};
};

TEST_F(GridGui, TypingIsFilteredAndCommittedValuesShowAsChanged) {
    auto* dlg = new TestDialog(nullptr, profile_, L"DlgTest");
    ASSERT_TRUE(dlg->Start());
    PUPropertyGridCtrl* grid = dlg->Grid();
    EXPECT_EQ(dlg->ApplyButton()->GetLabel(), wxString(L"適用"));
    EXPECT_EQ(dlg->Caption(), LoadText(57344));

    PUGridProperty* prop = grid->PropertyOf(dlg->name);
    ASSERT_TRUE(grid->SelectProperty(prop, true));
    auto* tc = wxDynamicCast(grid->GetEditorControl(), wxTextCtrl);
    ASSERT_NE(tc, nullptr);
    EXPECT_EQ(tc->GetValue(), "unit");
    tc->SetValue("a/b");  // raises the change event the editor filters
    EXPECT_EQ(tc->GetValue(), "ab");
    EXPECT_EQ(tc->GetInsertionPoint(), 2);
    EXPECT_EQ(prop->LastTip().title, L"許可されていない文字");
    ASSERT_TRUE(grid->CommitChangesFromEditor());
    EXPECT_EQ(dlg->name->GetValue().text, L"ab");
    EXPECT_EQ(prop->GetValueAsString(), "ab");
    EXPECT_EQ(prop->GetCell(1).GetFgCol().GetRGB(), wxRED->GetRGB());

    // Apply reloads the values: the item is drawn unchanged again.
    wxCommandEvent apply(wxEVT_BUTTON, DlgPropertyCommon::kApply);
    dlg->ApplyButton()->GetEventHandler()->ProcessEvent(apply);
    EXPECT_EQ(dlg->applied, 1);
    EXPECT_EQ(dlg->loads, 2);
    EXPECT_EQ(prop->GetValueAsString(), "unit");
    EXPECT_EQ(prop->GetCell(1).GetFgCol().GetRGB(), wxBLACK->GetRGB());

    // The number's maximum acts while typing.
    PUGridProperty* num = grid->PropertyOf(dlg->number);
    ASSERT_TRUE(grid->SelectProperty(num, true));
    tc = wxDynamicCast(grid->GetEditorControl(), wxTextCtrl);
    ASSERT_NE(tc, nullptr);
    tc->SetValue("25");
    EXPECT_EQ(tc->GetValue(), "10");
    dlg->Destroy();
}

TEST_F(GridGui, ReadOnlyItemsOpenAReadOnlyGreyEditAndTabWraps) {
    auto* dlg = new TestDialog(nullptr, profile_, L"DlgTest");
    ASSERT_TRUE(dlg->Start());
    PUPropertyGridCtrl* grid = dlg->Grid();
    PUGridProperty* locked = grid->PropertyOf(dlg->locked);
    EXPECT_EQ(locked->GetValueAsString(), "ON");
    // Black name in the dialogs, grey value.
    EXPECT_EQ(locked->GetCell(0).GetFgCol().GetRGB(), wxBLACK->GetRGB());
    EXPECT_EQ(locked->GetCell(1).GetFgCol().GetRGB(), ToWxColour(kGrayText).GetRGB());
    ASSERT_TRUE(grid->SelectProperty(locked, true));
    auto* tc = wxDynamicCast(grid->GetEditorControl(), wxTextCtrl);
    ASSERT_NE(tc, nullptr);  // a text edit, no drop-down button
    EXPECT_FALSE(tc->IsEditable());
    grid->CommitChangesFromEditor();
    EXPECT_EQ(dlg->locked->GetValue(), PropValue::Int(1));

    // Tab from the last item goes round to the first.
    grid->SelectProperty(locked, false);
    EXPECT_TRUE(grid->ActivateByTab());
    EXPECT_EQ(grid->GetSelection(), grid->PropertyOf(dlg->name));
    dlg->Destroy();
}

TEST_F(GridGui, MakingTheGridGivesNoWidgetANegativeSize) {
    Complaints complaints;
    auto* dlg = new TestDialog(nullptr, profile_, L"DlgTest");
    ASSERT_TRUE(dlg->Start());
    dlg->Show();
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(complaints.Text(), "");
    dlg->Destroy();
}

// A typed text takes the option with exactly that text, as the item's own text-to-value step
// does: not the first option that begins with it, nor one that differs in case.
TEST_F(GridGui, TypingIntoADropDownTakesTheOptionWithThatText) {
    auto* dlg = new ChoiceDialog(nullptr, profile_, L"DlgTest");
    ASSERT_TRUE(dlg->Start());
    dlg->Show();
    PUPropertyGridCtrl* grid = dlg->Grid();
    const struct {
        PUPGPBase* item;
        std::wstring typed;
        int want;
    } cases[] = {
        {dlg->interval, L"5", 600},  // "5 sec." only begins with it
        {dlg->interval, L"5 MIN.", 600},
        {dlg->interval, L"5 min.", 300},
        {dlg->interval, L"5 mix\bn.", 300},  // a backspace takes back the last character
        {dlg->locked, L"OF", 1},
        {dlg->locked, L"OFF", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        dlg->Reload();
        ASSERT_TRUE(grid->SelectProperty(grid->PropertyOf(c.item), true));
        auto* combo = wxDynamicCast(grid->GetEditorControl(), wxOwnerDrawnComboBox);
        ASSERT_NE(combo, nullptr);
        Type(combo, c.typed);
        grid->CommitChangesFromEditor();
        EXPECT_EQ(c.item->GetValue().AsInt(), c.want);
        EXPECT_EQ(grid->PropertyOf(c.item)->GetValueAsString().ToStdWstring(),
                  c.item->FormatProperty());
    }
    dlg->Destroy();
}

// A combo that goes with its list open closes the list from its base destructor, where wx
// asserts that the list's owner is no longer owner-drawn: the dialog closed while the list is
// open closes the list first.
TEST_F(GridGui, ClosingTheDialogWithADropDownListOpenClosesTheListFirst) {
    auto* dlg = new ChoiceDialog(nullptr, profile_, L"DlgTest");
    ASSERT_TRUE(dlg->Start());
    dlg->Show();
    ASSERT_TRUE(nq::ui::testing::pumpUntil([&] { return dlg->IsShownOnScreen(); }));
    PUPropertyGridCtrl* grid = dlg->Grid();
    Complaints complaints;
    ASSERT_TRUE(grid->SelectProperty(grid->PropertyOf(dlg->interval), true));
    auto* combo = wxDynamicCast(grid->GetEditorControl(), wxOwnerDrawnComboBox);
    ASSERT_NE(combo, nullptr);
    combo->Popup();
    // The open list has the keyboard, as after a click on the combo's button.
    wxWindow* list = combo->GetPopupControl()->GetControl();
    bool focused = false;
    list->Bind(wxEVT_SET_FOCUS, [&](wxFocusEvent& e) {
        focused = true;
        e.Skip();
    });
    list->SetFocus();
    ASSERT_TRUE(nq::ui::testing::pumpUntil([&] { return combo->IsPopupShown() && focused; }));
    delete dlg;
    EXPECT_EQ(complaints.Text(), "");
}

}  // namespace
