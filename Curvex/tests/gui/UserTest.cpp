// The viewer's window as a user meets it, on an X server of its own with a window manager:
// real key presses and clicks (XTest through wx's input simulator) and what the window then
// shows: every row of the channel list at any window size, the view's arrow keys wherever the
// focus is, and the record-conditions dialog's one chosen channel.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <glib.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "app/MainFrame_ui.h"
#include "dialogs/ViewDialogs_ui.h"
#include "graph/ChannelSlot.h"
#include "nq/com.h"
#include "nq/testing.h"
#include "nq/ui/testing.h"
#include "tests/DataFileWriters.h"
#include "tests/ViewDriving.h"
#include "view/CommandIds_ui.h"
#include "view/CurvexView_ui.h"
#include "view/NQListView_ui.h"
#include "view/ViewCommands.h"

namespace {

const auto* const env = nq::ui::testing::addWxApplication("Curvex_gui_user");

using namespace curvex;
using namespace std::chrono_literals;

using curvex::testing::Settle;
using curvex::testing::WaitFor;

// Collects what GTK logs as warnings and criticals (domain "Gtk") while it lives.
class GtkWarningTrap {
  public:
    GtkWarningTrap() {
        id_ = g_log_set_handler(
            "Gtk", static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL),
            [](const gchar*, GLogLevelFlags, const gchar* message, gpointer self) {
                static_cast<GtkWarningTrap*>(self)->messages_.emplace_back(message);
            },
            this);
    }
    ~GtkWarningTrap() { g_log_remove_handler("Gtk", id_); }
    const std::vector<std::string>& Messages() const { return messages_; }

  private:
    guint id_ = 0;
    std::vector<std::string> messages_;
};

// Every file joined, and the messages kept.
struct Answers : curvex::testing::JoinEveryFile {
    std::vector<std::string> messages;
    void ShowMessage(wxWindow*, const std::string& text, bool) override {
        messages.push_back(text);
    }
};

class CurvexUser : public ::testing::Test {
  protected:
    nq::testing::ScopedTempDir dir_{"curvexuser"};
    nq::testing::ScopedStore store_;
    nq::testing::ScopedEnv runtime_{"XDG_RUNTIME_DIR", dir_.path()};
    CMainFrame* frame_ = nullptr;
    CCurvexView* view_ = nullptr;

    void SetUp() override {
        const auto r = nq::com::callServerRegistration(NQLISTVIEW_LIBRARY, false);
        ASSERT_EQ(r.result, nq::com::S_OK) << r.detail;
    }
    void TearDown() override {
        if (!frame_) return;
        view_->Document().SetModifiedFlag(false);
        frame_->Close(true);
        WaitFor([] { return wxTopLevelWindows.empty(); });
    }

    // Eight temperature channels of a day, one sample a minute.
    std::string WriteEight() {
        std::vector<curvex::testing::LkxChannel> channels;
        for (short n = 1; n <= 8; ++n) {
            curvex::testing::LkxChannel c;
            c.number = n;
            c.name = "channel " + std::to_string(n);
            for (int i = 0; i < 1440; ++i)
                c.samples.push_back(static_cast<std::uint16_t>(1100 + 20 * n + i % 300));
            channels.push_back(c);
        }
        const std::string path = dir_.file("eight.lkx");
        EXPECT_TRUE(curvex::testing::writeLkx(path, channels));
        return path;
    }

    void OpenWindow(const std::string& file) {
        frame_ = new CMainFrame;
        frame_->Show();
        view_ = frame_->View();
        view_->SetPrompter(std::make_unique<Answers>());
        ASSERT_TRUE(view_->OpenFile(file));
        ASSERT_TRUE(WaitFor([&] { return frame_->IsActive(); }));
        ASSERT_TRUE(WaitFor([&] { return view_->Graph().LeftRange().secondsPerPixel > 0; }));
    }

    // The screen point of a view point.
    wxPoint OnScreen(int x, int y) const { return view_->ClientToScreen(wxPoint(x, y)); }
};

// The bands of the plot's background down column 0 of the list's picture: one per row drawn,
// each with its height; a row cut by the control's bottom edge is shorter than the others.
std::vector<int> RowBands(const wxImage& img, std::uint32_t background) {
    std::vector<int> bands;
    const unsigned char r = background & 0xFF, g = (background >> 8) & 0xFF, b = background >> 16;
    int run = 0;
    for (int y = 0; y < img.GetHeight(); ++y) {
        const bool in = img.GetRed(4, y) == r && img.GetGreen(4, y) == g && img.GetBlue(4, y) == b;
        if (in) ++run;
        if ((!in || y + 1 == img.GetHeight()) && run) {
            bands.push_back(run);
            run = 0;
        }
    }
    return bands;
}

// The first window of the program (each case runs in a process of its own) starts without a
// GTK warning, its menu bar, tool bar and view whole.
TEST_F(CurvexUser, StartsWithoutGtkWarnings) {
    GtkWarningTrap trap;
    OpenWindow(WriteEight());
    ASSERT_TRUE(WaitFor([&] { return frame_->GetMenuBar()->IsShown(); }));
    EXPECT_TRUE(frame_->GetToolBar()->IsShown());
    Settle();
    EXPECT_EQ(trap.Messages(), std::vector<std::string>{});
    EXPECT_GT(view_->GraphRect().width(), 400);
}

TEST_F(CurvexUser, EveryRowOfTheChannelListIsInViewAtTheSmallestAndTheLargestSize) {
    OpenWindow(WriteEight());
    CNQListView* list = view_->ChannelList();
    ASSERT_NE(list, nullptr);
    for (bool maximised : {false, true}) {
        SCOPED_TRACE(maximised ? "maximised" : "smallest");
        if (maximised) {
            frame_->Maximize();
            ASSERT_TRUE(WaitFor([&] { return frame_->IsMaximized(); }));
        } else {
            frame_->SetSize(620, 460);
        }
        // The window manager's answer to the new size: the view's size holds still.
        wxSize last;
        WaitFor(
            [&] {
                const wxSize now = view_->GetClientSize();
                const bool still = now == last;
                last = now;
                WaitFor([] { return false; }, 1s);
                return still;
            },
            15s);
        // Near its least height: a window manager may still add a bar's height it had not
        // counted when the size was asked for.
        if (!maximised) EXPECT_LE(frame_->GetSize().y, 490);

        // The list inside the view, its picture as it draws it on the screen.
        wxWindow* w = list->Window();
        const wxRect r = w->GetRect();
        const wxSize client = view_->GetClientSize();
        EXPECT_GE(r.x, 0);
        EXPECT_GE(r.y, 0);
        EXPECT_LE(r.GetRight(), client.x - 1);
        EXPECT_LE(r.GetBottom(), client.y - 1);
        wxBitmap bmp(w->GetClientSize());
        {
            wxMemoryDC dc(bmp);
            list->DrawTo(dc);
        }
        const std::vector<int> bands =
            RowBands(bmp.ConvertToImage(), view_->Graph().backgroundColour);
        ASSERT_EQ(bands.size(), 8u);
        // Each row's band ends at the next row's frame line; the last, below which no frame
        // comes, is not shorter than the others: it is not cut.
        for (int i = 1; i < 7; ++i)
            EXPECT_EQ(bands[i], bands[0]) << ::testing::PrintToString(bands);
        EXPECT_GE(bands[7], bands[0]) << ::testing::PrintToString(bands);
        // The graph keeps a height of its own.
        EXPECT_GT(view_->GraphRect().height(), 40);
        for (int row = 0; row < 8; ++row)
            EXPECT_EQ(list->GetItemText(1, static_cast<short>(row)),
                      "channel " + std::to_string(row + 1));
    }
}

TEST_F(CurvexUser, ArrowKeysRunTheViewsCommandsWhereverTheFocusIs) {
    OpenWindow(WriteEight());
    wxUIActionSimulator sim;
    // The focus where the program puts it: the cursor text.
    wxWindow* focus = wxWindow::FindFocus();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->GetId(), 1021);

    const auto press = [&](int key, int mods) {
        sim.KeyDown(key, mods);
        sim.KeyUp(key, mods);
        Settle();
    };
    const AxisRange& left = view_->Graph().LeftRange();
    for (bool clicked : {false, true}) {
        SCOPED_TRACE(clicked ? "after a click in the graph" : "with the focus as it starts");
        if (clicked) {
            const Rect g = view_->GraphRect();
            sim.MouseMove(OnScreen(g.left + g.width() / 2, g.top + g.height() / 2));
            Settle();
            sim.MouseClick();
            Settle();
        }
        ASSERT_FALSE(left.Zoomed());
        press(WXK_UP, wxMOD_CONTROL);
        ASSERT_TRUE(left.Zoomed());
        const std::uint32_t shownStart = left.shownStart;
        press(WXK_RIGHT, wxMOD_SHIFT);
        const std::uint32_t shifted = left.shownStart;
        EXPECT_GT(shifted, shownStart);
        press(WXK_LEFT, wxMOD_SHIFT);
        EXPECT_LT(left.shownStart, shifted);
        const std::uint32_t beforeEnd = left.shownStart;
        press(WXK_END, 0);
        EXPECT_GT(left.shownStart, beforeEnd);
        press(WXK_DOWN, wxMOD_CONTROL);
        EXPECT_FALSE(left.Zoomed());
    }
}

TEST_F(CurvexUser, RecordConditionsShowOnlyTheChosenChannelSelected) {
    OpenWindow(WriteEight());
    RecordConditions conditions;
    conditions.SetChannel(1, "one", 1700000000, true);
    conditions.SetChannel(2, "two", 1700000000, true);
    CRecordCondDlg dlg(frame_, conditions);
    dlg.Show();
    ASSERT_TRUE(WaitFor([&] { return dlg.IsActive(); }));
    std::array<wxRadioButton*, 8> radios{};
    for (int i = 0; i < 8; ++i) {
        radios[i] = dynamic_cast<wxRadioButton*>(dlg.FindWindow(i == 0 ? 1088 : 1103 + i));
        ASSERT_NE(radios[i], nullptr);
    }
    const auto selected = [&] {
        std::vector<int> on;
        for (int i = 0; i < 8; ++i)
            if (radios[i]->GetValue()) on.push_back(i + 1);
        return on;
    };
    EXPECT_EQ(selected(), std::vector<int>{});  // none before a choice
    EXPECT_FALSE(radios[6]->IsEnabled());

    wxUIActionSimulator sim;
    const auto click = [&](wxWindow* w) {
        sim.MouseMove(w->ClientToScreen(wxPoint(6, w->GetClientSize().y / 2)));
        Settle();
        sim.MouseClick();
        Settle();
    };
    click(radios[1]);
    EXPECT_EQ(selected(), std::vector<int>{2});
    EXPECT_EQ(dlg.Logic().Selected(), 2);

    // An invalid date in the fields: a click on channel 1 is refused with a message, and
    // channel 2 stays the one selected.
    dlg.DateField(1)->ChangeValue("13");
    bool messageSeen = false;
    // Bound after the dialog's own handler, so called before it: what it queues runs inside
    // the message box's loop, and answers it as a user would.
    radios[0]->Bind(wxEVT_RADIOBUTTON, [&](wxCommandEvent& e) {
        dlg.CallAfter([&] {
            Settle();
            messageSeen = !dlg.IsActive();
            sim.Char(WXK_RETURN);
        });
        e.Skip();
    });
    click(radios[0]);
    WaitFor([&] { return messageSeen && dlg.IsActive(); }, 10s);
    EXPECT_TRUE(messageSeen);
    EXPECT_EQ(dlg.Logic().Selected(), 2);
    EXPECT_EQ(selected(), std::vector<int>{2});
    dlg.Hide();
}

}  // namespace
