// The main window against the simulated collector under the X server: the data-information
// read from the menu fills the list while the progress window stands centred on the view; a
// close during a read asks first (the real message box, answered by closing it, changes
// nothing); after Yes the read stops between two headers and the window goes two seconds after
// it has stopped, writing the column layout, the history and its placement.
#include <gtest/gtest.h>
#include <wx/dataview.h>
#include <wx/timer.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "app/DspMessage_ui.h"
#include "app/KVX844DCApp_ui.h"
#include "app/KVX844DCView_ui.h"
#include "app/MainFrame_ui.h"
#include "app/SmallDialogs.h"
#include "nq/profile.h"
#include "nq/testing.h"
#include "nq/uitest/XWindows.h"
#include "nqsim/CollectorDevice.h"
#include "tests/gui/CollectorProgram.h"
#include "tests/gui/ProgramInTest.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const auto* const start = ::testing::AddGlobalTestEnvironment(new CollectorProgram("kvxclose"));

// Calls `look` every 20 ms while the window thread dispatches events.
class Probe {
  public:
    explicit Probe(std::function<void()> look) : look_(std::move(look)) {
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { look_(); });
        timer_.Start(20);
    }

  private:
    std::function<void()> look_;
    wxTimer timer_;
};

std::size_t HeaderRequests() {
    std::size_t n = 0;
    for (const auto& r : CollectorProgram::collector->requests())
        n += r.message.command == nqsim::kCollectorHeader;
    return n;
}

TEST(KVX844DCFrame, ReadTheCollectorThenCloseDuringARead) {
    wxWeakRef<CMainFrame> frame = wxGetApp().Frame();
    ASSERT_TRUE(frame);
    CKVX844DCView* view = frame->View();
    AppFlags& flags = wxGetApp().flags;
    wxTheApp->Yield();

    // The read from the menu; the progress window as it is seen meanwhile.
    std::vector<std::wstring> texts;
    bool centred = true;
    {
        Probe probe([&] {
            CDspMessage* p = view->Progress();
            if (!p || !p->IsShown()) return;
            if (texts.empty() || texts.back() != p->Text()) texts.push_back(p->Text());
            const wxRect v = view->GetScreenRect();
            const ScreenPoint want =
                CentredOn(v.x, v.y, v.width, v.height, p->GetSize().x, p->GetSize().y);
            centred = centred && p->GetScreenPosition() == wxPoint(want.x, want.y);
        });
        wxCommandEvent read(wxEVT_MENU, kCmdGetInfo);
        frame->ProcessWindowEvent(read);
    }
    EXPECT_FALSE(view->Progress());
    ASSERT_FALSE(texts.empty());
    EXPECT_TRUE(texts.back().starts_with(L"データ一覧を更新しています(")) << texts.back();
    EXPECT_TRUE(centred);
    wxDataViewListCtrl* list = view->List();
    ASSERT_EQ(list->GetItemCount(), 6);
    // The highest number first: the LK-32Ui, which the program does not handle.
    EXPECT_EQ(list->GetTextValue(0, 0), "6");
    EXPECT_EQ(list->GetTextValue(0, 1).utf8_string(), "未対応機種");
    EXPECT_EQ(list->GetTextValue(0, 2), "");
    EXPECT_EQ(list->GetTextValue(5, 0), "1");
    EXPECT_EQ(list->GetTextValue(5, 1), "KVX-848-TC");
    EXPECT_EQ(list->GetTextValue(5, 2), "Office");
    EXPECT_EQ(list->GetTextValue(5, 3), " 1440/16000");
    guitest::SaveWindowShot(frame, "KVX844DCFrameAfterRead.png");

    // A close while an operation holds the collector asks first; the box closed is not Yes.
    flags.communicating = 1;
    {
        xtest::DialogWatcher watcher("KVX-844DC Manager");
        frame->Close();
        EXPECT_TRUE(watcher.Found());
    }
    EXPECT_TRUE(frame);
    EXPECT_EQ(flags.closeRequested, 0);
    EXPECT_FALSE(frame->ClosePending());
    flags.communicating = 0;

    // A second read, closed with Yes once its first header is in.
    int asked = 0;
    frame->confirmClose = [&] {
        ++asked;
        return true;
    };
    CollectorProgram::collector->clearRequests();
    bool closed = false;
    {
        Probe probe([&] {
            CDspMessage* p = view->Progress();
            if (closed || !p || p->Text().find(L"(0 /") != std::wstring::npos) return;
            closed = true;
            frame->Close();
        });
        wxCommandEvent read(wxEVT_MENU, kCmdGetInfo);
        frame->ProcessWindowEvent(read);
    }
    const auto stopped = std::chrono::steady_clock::now();
    ASSERT_TRUE(closed);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(flags.closeRequested, 1);
    EXPECT_EQ(flags.operationStopped, 1);
    EXPECT_LT(HeaderRequests(), 6u);
    ASSERT_TRUE(frame);  // not before the operation has stopped
    EXPECT_TRUE(frame->ClosePending());
    ASSERT_TRUE(guitest::RunUntil([&] { return !frame; }, 30s));
    EXPECT_GE(std::chrono::steady_clock::now() - stopped, 1900ms);

    const std::string files = CollectorProgram::OwnFiles();
    EXPECT_EQ(fs::file_size(files + "/Data_Column.dat"), 516u);
    EXPECT_TRUE(fs::exists(files + "/Data_FnameHist.dat"));
    EXPECT_FALSE(fs::exists(files + "/KVX844DC_CommLog.txt"));  // the log was never on
    nq::Profile profile(L"NORVAQ CORPORATION", L"KVX-844DC Manager");
    EXPECT_NE(profile.getInt(L"MainFrame", L"right", -1), -1);
}

}  // namespace
