// The wait window under the X server: what it shows for a remote-unit wait and how Cancel ends
// it, driven through its own event handlers.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <atomic>

#include "dialogs/WaitUnitDlg_ui.h"
#include "nq/ui/app.h"
#include "nq/ui/testing.h"
#include "nq/uitest/WindowTextsFit.h"

namespace {

// Set up during static initialisation, so the wx application is registered before the tests run.
// The variable exists only to make that call happen.
const auto* const env = nq::ui::testing::addWxApplication("HubCfgDialogs_gui");

// A watcher that never finds its unit, so a wait on it lasts until it is cancelled or its window
// is ended. The counters are atomic because Check also runs on the worker thread while the test
// reads them.
class NeverFound : public WaitUnit_Impl {
  public:
    bool Check(unsigned&) override {
        ++checks;
        return false;
    }
    void Cancel() override { ++cancels; }
    std::atomic<int> checks{0};
    std::atomic<int> cancels{0};
};

// DoModal gives the test no pointer to its window, so the window is looked up among the top-level
// ones. Hidden ones are skipped: null means that no wait window is on screen.
WaitUnitDialogUi* ShownWaitWindow() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<WaitUnitDialogUi*>(w); d && d->IsShown()) return d;
    return nullptr;
}

TEST(WaitUnitWindow, ShowsTheRemoteUnitWaitAndEndsAtTheTickAfterCancel) {
    SetWaitUnitHost(std::make_shared<WaitUnitWindowHost>(50));
    auto watcher = std::make_shared<NeverFound>();
    WaitUnit_Dlg dlg(kWaitTemplateRemote);
    dlg.AddWaitUnit(watcher);
    dlg.caption = L"子機の登録";
    dlg.animation.controlId = kWaitPictureControl;
    dlg.animation.frames = {kWaitBitmapConnect, kWaitBitmapPlace, kWaitBitmapCable};

    bool seen = false;
    // Queued before DoModal, which blocks this thread; its event loop then runs the checks while
    // the window is open.
    wxTheApp->CallAfter([&] {
        WaitUnitDialogUi* w = ShownWaitWindow();
        ASSERT_NE(w, nullptr);
        // An ASSERT in here leaves only the lambda, and if the lambda never ran nothing would
        // fail. The flag lets the test body notice both.
        seen = true;
        EXPECT_TRUE(w->IsModal());
        EXPECT_EQ(w->GetTitle(), wxString(L"子機の登録"));
        auto* message = dynamic_cast<wxStaticText*>(w->FindWindow(kWaitMessageControl));
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->GetLabel(), wxString(L"子機を接続してください。"));
        auto* picture = dynamic_cast<wxStaticBitmap*>(w->FindWindow(kWaitPictureControl));
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(picture->GetBitmap().IsOk());
        EXPECT_NE(dynamic_cast<wxGauge*>(w->FindWindow(kWaitProgressControl)), nullptr);

        auto* cancel = dynamic_cast<wxButton*>(w->FindWindow(wxID_CANCEL));
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->GetLabel().ToStdWstring(), L"キャンセル");
        EXPECT_TRUE(cancel->IsEnabled());
        // The event goes straight to the button's handler, so the test needs neither the mouse nor
        // the window's focus.
        wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
        click.SetEventObject(cancel);
        cancel->GetEventHandler()->ProcessEvent(click);
        // At once: the button is off and the watchers asked to stop; the window stays.
        EXPECT_FALSE(cancel->IsEnabled());
        EXPECT_EQ(watcher->cancels, 1);
        EXPECT_TRUE(w->IsShown());
    });
    // Returns only at a later tick, after the lambda has ended; that is why the window could still
    // be seen there after the click.
    EXPECT_EQ(dlg.DoModal(), kIdCancel);
    EXPECT_TRUE(seen);
    EXPECT_GE(watcher->checks, 2);  // before the window, and the worker it started
    EXPECT_EQ(ShownWaitWindow(), nullptr);
    // Takes the window host out again, so that it does not stay installed for the next test.
    SetWaitUnitHost(nullptr);
}

// The collector's message takes two lines here: both show above the progress bar, and every
// text of the window shows whole.
TEST(WaitUnitWindow, ALongMessageShowsWholeAboveTheProgressBar) {
    SetWaitUnitHost(std::make_shared<WaitUnitWindowHost>(50));
    // Keeps the wait from ending by itself while the window is being measured.
    auto watcher = std::make_shared<NeverFound>();
    WaitUnit_Dlg dlg(kWaitTemplatePlain);
    dlg.AddWaitUnit(watcher);
    dlg.caption = L"KVX-844DC 設定ユーティリティ";
    dlg.message = L"データコレクタ (KVX-844DC)をUSB接続して下さい。";
    // Filled while the window exists and compared after it is closed, since the lists name its
    // controls as text and do not need them any more.
    std::vector<std::string> clipped, overlapping;
    bool seen = false;
    wxTheApp->CallAfter([&] {
        WaitUnitDialogUi* w = ShownWaitWindow();
        ASSERT_NE(w, nullptr);
        seen = true;
        clipped = xtest::ClippedLabels(w);
        overlapping = xtest::OverlappingSiblings(w);
        wxWindow* message = w->FindWindow(kWaitMessageControl);
        // The lower edge of the message may not pass the upper edge of the progress bar.
        EXPECT_LE(message->GetRect().GetBottom(),
                  w->FindWindow(kWaitProgressControl)->GetRect().GetTop());
        // Proves that the text really wrapped: with a character height of 17 the label must be at
        // least 34 high. On a single line the test would not cover the long case at all.
        EXPECT_GE(message->GetSize().y, 2 * message->GetCharHeight());
        // Ends the window directly; the way through the Cancel button is covered by the test
        // above.
        w->EndDialog(kIdCancel);
    });
    dlg.DoModal();
    EXPECT_TRUE(seen);
    EXPECT_EQ(clipped, std::vector<std::string>{});
    EXPECT_EQ(overlapping, std::vector<std::string>{});
    SetWaitUnitHost(nullptr);
}

}  // namespace
