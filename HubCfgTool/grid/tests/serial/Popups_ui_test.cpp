// The grid items' popups under the X server, driven by real mouse clicks and key presses
// (the X test extension): a popup opens under its item's button, its edits take the keyboard,
// a click inside it keeps it open, a click outside closes it, and the PC-time popup's calendar
// counts as inside. Real input goes to whatever window lies under the pointer, so these tests
// run while no other test has windows open.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combo.h>
#include <wx/datectrl.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <chrono>
#include <functional>
#include <vector>

#include "grid/ChValueItems.h"
#include "grid/ClockItems.h"
#include "grid/DisplayAtmosItems.h"
#include "grid/DlgPopupMenu_ui.h"
#include "grid/DlgProperty_ui.h"
#include "grid/ItemFactories.h"
#include "grid/ScaleExprItems.h"
#include "nq/testing.h"
#include "nq/ui/testing.h"
#include "nq/wait.h"

namespace {

const auto* const env = nq::ui::testing::addWxApplication("HubCfgGrid_popup_tests");

class PopupDialog : public DlgPropertyCommon {
  public:
    using DlgPropertyCommon::DlgPropertyCommon;
    PGPScaleExpr* scale = nullptr;
    PGPKVX832Display* display = nullptr;
    PGPTime* clock = nullptr;
    PGPChValue* limit = nullptr;
    int applied = 0, changes = 0;

  protected:
    bool AddProperties() override {
        scale = NewPGPScaleExpr(2729, 2733);
        scale->inputUnit = L"V";
        display = NewPGPKVX832Display(2428);
        clock = new PGPTime(L"時刻", L"", 2621);
        Grid()->AddProperty(scale);
        Grid()->AddProperty(display);
        Grid()->AddProperty(clock);
        limit = NewPGPChValue();
        limit->SetName(L"Ch.1 上限値 (温度)");
        limit->SetRange(63806, 10999);
        Grid()->AddProperty(limit);
        Grid()->Bind(wxEVT_PG_CHANGED, [this](wxPropertyGridEvent&) { ++changes; });
        return true;
    }
    void LoadValues() override {
        ScaleExpr e;
        e.set = 1;
        e.aText = L"2";
        e.bText = L"3";
        e.unit = L"mA";
        e.coefficients.digits = 5;
        scale->SetScaleExpr(e);
        scale->CommitValue(true);
        SetPGPValueUInt(display, 0b101);
        SetPGPValueUShort(limit, 1250);  // 25.0 °C, off
    }
    bool Apply() override { return ++applied > 0; }
};

// Steps run from the event loop (also the popup's own), each once its condition holds; the
// whole script has a deadline.
class Script {
  public:
    using Step = std::pair<std::function<bool()>, std::function<void()>>;
    explicit Script(std::vector<Step> steps) : steps_(std::move(steps)) {
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Tick(); });
    }
    // Starts the script, runs `trigger` (which may open a popup and only return once it has
    // closed) and waits until every step ran.
    size_t Reached() const { return next_; }
    bool Run(const std::function<void()>& trigger) {
        deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        timer_.Start(20);
        trigger();
        while (next_ < steps_.size() && std::chrono::steady_clock::now() < deadline_)
            wxTheApp->Yield(true);
        timer_.Stop();
        return next_ == steps_.size();
    }

  private:
    void Tick() {
        if (next_ >= steps_.size() || busy_) return;
        if (std::chrono::steady_clock::now() > deadline_) {
            // Out of time: close what is open so the test can report.
            if (DlgPopupMenu* p = DlgPopupMenu::OpenPopup()) p->EndPopup(wxID_CANCEL);
            return;
        }
        if (!steps_[next_].first()) return;
        busy_ = true;
        steps_[next_++].second();
        busy_ = false;
    }
    std::vector<Step> steps_;
    size_t next_ = 0;
    bool busy_ = false;
    wxTimer timer_;
    std::chrono::steady_clock::time_point deadline_;
};

void ClickAt(const wxPoint& screen) {
    wxUIActionSimulator sim;
    sim.MouseMove(screen);
    wxTheApp->Yield(true);
    sim.MouseClick();
}

void ClickOn(wxWindow* w) {
    ClickAt(w->GetScreenRect().GetPosition() + w->GetSize() / 2);
}

bool PopupShown(int templateId) {
    DlgPopupMenu* p = DlgPopupMenu::OpenPopup();
    return p && p->IsRunning() && p->IsShownOnScreen() && p->TemplateId() == templateId;
}

template <class T>
T* InPopup(int id) {
    DlgPopupMenu* p = DlgPopupMenu::OpenPopup();
    return p ? dynamic_cast<T*>(p->FindWindow(id)) : nullptr;
}

class PopupGui : public ::testing::Test {
  protected:
    void SetUp() override {
        dlg_ = new PopupDialog(nullptr, profile_, L"DlgPopupTest");
        ASSERT_TRUE(dlg_->Start());
        dlg_->SetSize(40, 40, 560, 420);
        dlg_->Show();
        dlg_->Raise();
        WaitShown(dlg_);
    }
    void TearDown() override { dlg_->Destroy(); }
    static void WaitShown(wxWindow* w) {
        nq::waitUntil(
            [w] {
                if (w->IsShownOnScreen()) return true;
                wxTheApp->Yield(true);
                return false;
            },
            std::chrono::seconds(10), std::chrono::milliseconds(1));
        for (int i = 0; i < 20; ++i) wxTheApp->Yield(true);
    }
    // The drop-down button of an item's editor.
    wxWindow* ButtonOf(PUPGPBase* item) {
        PUPropertyGridCtrl* grid = dlg_->Grid();
        EXPECT_TRUE(grid->SelectProperty(grid->PropertyOf(item), true));
        wxTheApp->Yield(true);
        wxWindow* button = grid->GetEditorControlSecondary();
        EXPECT_NE(button, nullptr);
        return button;
    }
    nq::testing::ScopedStore store_;
    nq::Profile profile_{L"NORVAQ CORPORATION", L"Popup test"};
    PopupDialog* dlg_ = nullptr;
};

TEST_F(PopupGui, ScaleExpressionTypedIntoAndConfirmed) {
    wxWindow* button = ButtonOf(dlg_->scale);
    ASSERT_NE(button, nullptr);
    wxRect buttonRect = button->GetScreenRect();
    wxRect placed;
    std::wstring sample;
    Script script({
        {[] { return PopupShown(139); },
         [&] {
             placed = DlgPopupMenu::OpenPopup()->GetScreenRect();
             auto* b = InPopup<wxTextCtrl>(DlgPopupScaleExprLogic::kB);
             ClickOn(b);  // the edit takes the focus from a click, as a user gives it
         }},
        {[] {
             auto* b = InPopup<wxTextCtrl>(DlgPopupScaleExprLogic::kB);
             return b && b->HasFocus();
         },
         [] {
             InPopup<wxTextCtrl>(DlgPopupScaleExprLogic::kB)->SelectAll();
             wxUIActionSimulator().Text("4");
         }},
        {[] {
             auto* b = InPopup<wxTextCtrl>(DlgPopupScaleExprLogic::kB);
             return b && b->GetValue() == "4";
         },
         [&] {
             sample = InPopup<wxStaticText>(554)->GetLabel().ToStdWstring();
             ClickOn(InPopup<wxButton>(wxID_OK));
         }},
        {[] { return DlgPopupMenu::OpenPopup() == nullptr; }, [] {}},
    });
    ASSERT_TRUE(script.Run([&] { ClickOn(button); }));
    // Under the button, its top right corner at the button's right end.
    EXPECT_EQ(placed.GetRight() + 1, buttonRect.GetRight() + 1);
    EXPECT_EQ(placed.y, buttonRect.GetBottom() + 2);
    EXPECT_EQ(sample, L"1 V -> 6.0000 mA");
    EXPECT_EQ(dlg_->scale->FormatProperty(), L"y=2x+4 [mA]");
    EXPECT_TRUE(dlg_->scale->IsModified());
    EXPECT_EQ(dlg_->changes, 1);
    EXPECT_EQ(dlg_->Grid()->PropertyOf(dlg_->scale)->GetValueAsString(), "y=2x+4 [mA]");
}

TEST_F(PopupGui, ClickInsideKeepsThePopupAndClickOutsideClosesIt) {
    wxWindow* button = ButtonOf(dlg_->display);
    ASSERT_NE(button, nullptr);
    bool stillOpen = false;
    Script script({
        {[] { return PopupShown(414); }, [] { ClickOn(InPopup<wxCheckBox>(531)); }},
        {[] {
             auto* box = InPopup<wxCheckBox>(531);
             return box && box->GetValue();
         },
         [&] {
             stillOpen = PopupShown(414);
             // The Apply button of the dialog below: outside, and not pressed by the click.
             ClickOn(dlg_->ApplyButton());
         }},
        {[] { return DlgPopupMenu::OpenPopup() == nullptr; }, [] {}},
    });
    ASSERT_TRUE(script.Run([&] { ClickOn(button); }));
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(dlg_->applied, 0);
    // Closed without "OK": the mask is as it was.
    EXPECT_EQ(dlg_->display->FormatProperty(), L"Ch.1,Ch.3");
    EXPECT_FALSE(dlg_->display->IsModified());
}

TEST_F(PopupGui, PcTimeCalendarIsPartOfThePopup) {
    SetPGPValueInt(dlg_->clock, 3600);
    wxWindow* button = ButtonOf(dlg_->clock);
    ASSERT_NE(button, nullptr);
    wxComboCtrl* combo = nullptr;
    wxString startText;
    bool openAfterCalendar = false;
    Script script({
        {[] { return PopupShown(410); }, [] { ClickOn(InPopup<wxRadioButton>(527)); }},
        {[] {
             auto* date = InPopup<wxDatePickerCtrl>(514);
             return date && date->IsEnabled();
         },
         [&] {
             for (wxWindow* child : InPopup<wxDatePickerCtrl>(514)->GetChildren())
                 if ((combo = dynamic_cast<wxComboCtrl*>(child))) break;
             if (combo) combo->Popup();
         }},
        {[&] { return combo && combo->IsPopupShown(); },
         [&] {
             startText = combo->GetValue();
             // A day in the calendar's lower half: inside the popup's own calendar window.
             wxWindow* cal = combo->GetPopupWindow();
             wxRect r = cal->GetScreenRect();
             ClickAt(wxPoint(r.x + r.width / 2, r.y + r.height * 3 / 4));
         }},
        {[&] { return combo->GetValue() != startText; },
         [&] {
             // Then a click on the popup beside the calendar closes only the calendar.
             ClickOn(InPopup<wxStaticText>(536));
         }},
        {[&] { return combo && !combo->IsPopupShown(); },
         [&] {
             openAfterCalendar = PopupShown(410);
             ClickOn(InPopup<wxButton>(wxID_OK));
         }},
        {[] { return DlgPopupMenu::OpenPopup() == nullptr; }, [] {}},
    });
    ASSERT_TRUE(script.Run([&] { ClickOn(button); })) << "step " << script.Reached();
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(openAfterCalendar);
    // A date of the user's: no longer the offset the item held (nor the PC's time as such).
    EXPECT_NE(dlg_->clock->GetValue(), PropValue::Int(3600));
}

TEST_F(PopupGui, ChannelValueCheckBoxSpaceKeyAndArrowSteps) {
    PUPropertyGridCtrl* grid = dlg_->Grid();
    PUGridProperty* prop = grid->PropertyOf(dlg_->limit);
    EXPECT_EQ(prop->GetValueAsString(), "");  // off: only the check box shows
    grid->SelectProperty(prop, false);
    wxKeyEvent space(wxEVT_CHAR_HOOK);
    space.m_keyCode = WXK_SPACE;
    space.SetEventObject(grid);
    grid->GetEventHandler()->ProcessEvent(space);
    EXPECT_TRUE(dlg_->limit->checked);
    EXPECT_TRUE(dlg_->limit->IsModified());
    EXPECT_EQ(prop->GetValueAsString(), wxString(L"25.0 °C"));

    // A real click on the check box turns the limit off again and opens no edit.
    grid->ClearSelection();
    wxRect row = grid->GetPropertyRect(prop, prop);
    wxPoint box(grid->GetSplitterPosition() + row.height / 2, row.y + row.height / 2);
    ClickAt(grid->ClientToScreen(grid->CalcScrolledPosition(box)));
    EXPECT_TRUE(nq::waitUntil(
        [this] {
            if (!dlg_->limit->checked) return true;
            wxTheApp->Yield(true);
            return false;
        },
        std::chrono::seconds(10), std::chrono::milliseconds(1)));
    EXPECT_EQ(grid->GetEditorControl(), nullptr);

    // On, the edit steps the value with the arrow keys and stops at the limit.
    dlg_->limit->checked = true;
    ASSERT_TRUE(grid->SelectProperty(prop, true));
    auto* tc = dynamic_cast<wxTextCtrl*>(grid->GetEditorControl());
    ASSERT_NE(tc, nullptr);
    EXPECT_EQ(tc->GetValue(), "25.0");
    wxKeyEvent up(wxEVT_KEY_DOWN);
    up.m_keyCode = WXK_UP;
    up.SetEventObject(tc);
    tc->GetEventHandler()->ProcessEvent(up);
    EXPECT_EQ(tc->GetValue(), "25.1");
    tc->SetValue("1200");
    EXPECT_EQ(tc->GetValue(), "999.9");
}

}  // namespace
