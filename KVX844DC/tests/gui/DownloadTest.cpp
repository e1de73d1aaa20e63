// The download from the main window against the simulated collector under the X server: the
// menu command opens the download dialog on the selected data sets, Start fetches them, each
// row shows its result and the end message comes once Start and Close are back and the
// progress timer has stopped; afterwards the files are there, the main list shows them
// downloaded and the selection is back.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/listctrl.h>
#include <wx/timer.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "app/KVX844DCApp_ui.h"
#include "app/KVX844DCView_ui.h"
#include "app/MainFrame_ui.h"
#include "download/DownloadDlg_ui.h"
#include "nq/profile.h"
#include "nq/uitest/XWindows.h"
#include "nqsim/CollectorDevice.h"
#include "output/OutputFiles.h"
#include "tests/gui/CollectorProgram.h"
#include "tests/gui/ProgramInTest.h"

namespace fs = std::filesystem;

namespace {

const auto* const start = ::testing::AddGlobalTestEnvironment(new CollectorProgram("kvxdownload"));

CDownloadDlg* OpenDownloadDialog() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<CDownloadDlg*>(w); d && d->IsShown()) return d;
    return nullptr;
}

struct DialogState {
    bool startShown, cancelShown, closeEnabled, timerRunning;
};

// The end message box: what the download dialog shows behind it, then closed as a window
// manager would. The native message box runs its own loop, in which wx dispatches nothing to the
// test, so the dialog is looked at from here while the window thread sits in that loop and
// changes none of it.
struct EndMessage {
    explicit EndMessage(CDownloadDlg* dialog)
        : thread([this, dialog] {
              xtest::Connection x;
              const auto w =
                  x ? x.WaitFor(::getpid(), "KVX-844DC Manager", true, before) : std::nullopt;
              if (!w) {
                  std::fprintf(stderr, "no end message\n");
                  std::_Exit(1);  // the modal loop would wait for ever
              }
              behind =
                  DialogState{dialog->StartButton()->IsShown(), dialog->CancelButton()->IsShown(),
                              dialog->CloseButton()->IsEnabled(), dialog->ProgressTimerRunning()};
              shown = true;
              x.Close(*w);
          }) {}
    ~EndMessage() {
        if (thread.joinable()) thread.join();
    }
    bool Found() {
        if (thread.joinable()) thread.join();
        return shown;
    }

    const std::vector<Window> before = xtest::Connection().Stack();
    std::atomic<bool> shown{false};
    DialogState behind{};
    std::thread thread;
};

TEST(KVX844DCDownload, TheMenuCommandDownloadsTheSelectedDataSets) {
    CMainFrame* frame = wxGetApp().Frame();
    ASSERT_TRUE(frame);
    CKVX844DCView* view = frame->View();
    wxCommandEvent read(wxEVT_MENU, kCmdGetInfo);
    frame->ProcessWindowEvent(read);
    wxDataViewListCtrl* list = view->List();
    ASSERT_EQ(list->GetItemCount(), 6);
    // The KVX-848-TC (1) and the pulse logger (3), shown highest first.
    list->Select(list->RowToItem(5));
    list->Select(list->RowToItem(3));
    ASSERT_EQ(view->SelectedNumbers(), (std::vector<int>{3, 1}));

    int step = 0;
    std::unique_ptr<EndMessage> endMessage;
    std::vector<std::wstring> results;
    wxTimer probe;
    probe.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        CDownloadDlg* dialog = OpenDownloadDialog();
        if (!dialog) return;
        if (step == 0) {
            step = 1;
            EXPECT_EQ(dialog->List()->GetItemCount(), 2);
            endMessage = std::make_unique<EndMessage>(dialog);
            dialog->StartButton()->GetEventHandler()->QueueEvent(
                new wxCommandEvent(wxEVT_BUTTON, dialog->StartButton()->GetId()));
        } else if (step == 1 && dialog->Run().WrittenCount() == 2 && !dialog->Run().Busy() &&
                   dialog->StartButton()->IsShown()) {
            step = 2;
            EXPECT_TRUE(endMessage->Found());
            const DialogState& behind = endMessage->behind;
            EXPECT_TRUE(behind.startShown);
            EXPECT_FALSE(behind.cancelShown);
            EXPECT_TRUE(behind.closeEnabled);
            EXPECT_FALSE(behind.timerRunning);
            for (int row = 0; row < dialog->List()->GetItemCount(); ++row)
                results.push_back(dialog->List()->GetItemText(row, 3).ToStdWstring());
            guitest::SaveWindowShot(dialog, "KVX844DCDownloadDialog.png");
            dialog->EndModal(wxID_OK);
        }
    });
    probe.Start(20);
    wxCommandEvent download(wxEVT_MENU, kCmdDownloadData);
    frame->ProcessWindowEvent(download);
    probe.Stop();

    ASSERT_EQ(step, 2);
    EXPECT_EQ(results, (std::vector<std::wstring>{L"OK", L"OK"}));
    for (int n : {1, 3}) {
        const DataSetRow& r = view->Info().Records()[static_cast<std::size_t>(n - 1)];
        EXPECT_EQ(r.downloadStatus, 1);
        EXPECT_TRUE(fs::exists(SystemPath(r.savePath))) << SystemPath(r.savePath);
    }
    // The status column shows it, and the selection is back.
    const unsigned last = list->GetColumnCount() - 1;
    bool shown = false;
    for (unsigned c = 0; c <= last; ++c)
        shown = shown || list->GetTextValue(5, c).utf8_string() == "完了";
    EXPECT_TRUE(shown);
    EXPECT_EQ(view->SelectedNumbers(), (std::vector<int>{3, 1}));
}

}  // namespace
