// A unit dialog under a window manager (openbox on a screen of its own): its first size fits
// the screen's work area, and the placement it keeps on closing is the one it opens with the
// next time, frame and all, however often it is opened.
#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/timer.h>

#include <memory>
#include <vector>

#include "app/AppStartup.h"
#include "dialogs/CreateRemoteUnitDialog.h"
#include "dialogs/DlgRemoteSettings_ui.h"
#include "dialogs/tests/RemoteSettingsTestKit.h"
#include "tests/gui/WxTestApp.h"

namespace {

using norvaq::serial::MakeSerial;

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new WxEnvironment);

// Closes the modal unit dialog once the window manager has framed it and it has settled,
// noting where it stood.
class CloseWhenSettled : public wxTimer {
  public:
    void Notify() override {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<DlgRemoteSettingsWnd*>(w); d && d->IsModal()) {
                if (!d->IsShownOnScreen()) return;
                const wxRect now = d->GetRect();
                if (now != last_ || ++still_ < 10) {
                    if (now != last_) still_ = 0;
                    last_ = now;
                    return;
                }
                shown = now;
                client = d->GetClientSize();
                d->EndModal(wxID_CANCEL);
                return;
            }
    }
    wxRect shown;
    wxSize client;

  private:
    wxRect last_;
    int still_ = 0;
};

class DialogPlacement : public ::testing::Test {
  protected:
    struct Shown {
        wxRect rect;
        wxSize client;
    };
    // Opens the dialog modally, lets it settle and closes it; what it showed.
    Shown OpenAndClose() {
        auto dialog = UnitDialogFor(UnitRecord(MakeSerial('B', false, 7)),
                                    std::make_shared<RecordingStrategy>(), BaseWithGroup(),
                                    DlgRemoteSettings::kProperties);
        section_ = dialog->ProfileSection();
        CloseWhenSettled closer;
        closer.Start(50);
        dialog->DoModal();
        closer.Stop();
        Settle();
        return {closer.shown, closer.client};
    }
    PropertyPlacement Saved() {
        PropertyPlacement p;
        p.Load(profile_, section_);
        return p;
    }

    nq::testing::ScopedStore store_;
    nq::testing::ScopedEnv codepage_{"NQ_ANSI_CODEPAGE", "932"};
    nq::Profile profile_{GetCompanyKey(), GetAppTitle()};
    std::shared_ptr<RecordingPresenter> messages_ = std::make_shared<RecordingPresenter>();
    MessagePresenterScope messageScope_{messages_};
    std::wstring section_;
};

TEST_F(DialogPlacement, ASavedPlacementComesBackUnchanged) {
    InstallRemoteSettingsWindows();
    OpenAndClose();  // to learn the section
    PropertyPlacement saved = Saved();
    saved.left = 100;
    saved.top = 50;
    saved.right = 700;
    saved.bottom = 750;
    ASSERT_TRUE(saved.Save(profile_, section_));
    for (int opening = 1; opening <= 3; ++opening) {
        SCOPED_TRACE(opening);
        const Shown shown = OpenAndClose();
        EXPECT_EQ(shown.rect, wxRect(100, 50, 600, 700));
        const PropertyPlacement now = Saved();
        EXPECT_EQ(now.bottom - now.top, 700);
        EXPECT_EQ(now.right - now.left, 600);
    }
}

TEST_F(DialogPlacement, TheFirstSizeFitsTheScreenAndEveryOpeningKeepsTheLastPlacement) {
    InstallRemoteSettingsWindows();
    const Shown first = OpenAndClose();
    ASSERT_FALSE(first.rect.IsEmpty()) << "the dialog never settled";
    const wxRect area = wxDisplay(0u).GetClientArea();
    EXPECT_TRUE(area.Contains(first.rect)) << "first " << first.rect.x << "," << first.rect.y << " "
                                           << first.rect.width << "x" << first.rect.height;
    PropertyPlacement kept = Saved();
    ASSERT_FALSE(kept.Empty());
    for (int opening = 2; opening <= 6; ++opening) {
        SCOPED_TRACE(opening);
        const Shown again = OpenAndClose();
        EXPECT_EQ(again.rect,
                  wxRect(kept.left, kept.top, kept.right - kept.left, kept.bottom - kept.top));
        EXPECT_EQ(again.client, first.client);
        const PropertyPlacement now = Saved();
        EXPECT_EQ(now.left, kept.left);
        EXPECT_EQ(now.top, kept.top);
        EXPECT_EQ(now.right, kept.right);
        EXPECT_EQ(now.bottom, kept.bottom);
        kept = now;
    }
}

// The first size and every placement kept on the screen's work area.
TEST(FitInArea, MovesAndCutsARectangleIntoTheArea) {
    const wxRect area(0, 0, 1024, 738);  // a 768-pixel screen less a 30-pixel panel
    const struct {
        wxRect in, want;
    } cases[] = {
        {{100, 50, 640, 600}, {100, 50, 640, 600}},    // inside: unchanged
        {{100, 50, 640, 830}, {100, 0, 640, 738}},     // too tall: the area's height
        {{900, 500, 640, 300}, {384, 438, 640, 300}},  // off the bottom right: moved in
        {{-50, -20, 200, 100}, {0, 0, 200, 100}},      // off the top left
        {{0, 0, 2000, 2000}, {0, 0, 1024, 738}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.in.x << "," << c.in.y << " " << c.in.width << "x" << c.in.height);
        EXPECT_EQ(FitInArea(c.in, area), c.want);
    }
    EXPECT_EQ(FitInArea({5, 5, 10, 10}, wxRect()), wxRect(5, 5, 10, 10));  // no area known
}

}  // namespace
