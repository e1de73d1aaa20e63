// The download from the main window against the simulated collector under the X server: the
// menu command opens the download dialog on the selected data sets, Start fetches them, each
// row shows its result and the end message comes; afterwards the files are there, the main
// list shows them downloaded and the selection is back.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/listctrl.h>
#include <wx/timer.h>

#include <filesystem>
#include <memory>

#include "DownloadDlg_ui.h"
#include "KVX844DCApp_ui.h"
#include "KVX844DCView_ui.h"
#include "MainFrame_ui.h"
#include "OutputFiles.h"
#include "CollectorProgram.h"
#include "ProgramInTest.h"
#include "XWindows.h"
#include "nq/profile.h"
#include "nqsim/CollectorDevice.h"

namespace fs = std::filesystem;

namespace {

const auto* const start = ::testing::AddGlobalTestEnvironment(new CollectorProgram("kvxdownload"));

CDownloadDlg* OpenDownloadDialog() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<CDownloadDlg*>(w); d && d->IsShown()) return d;
    return nullptr;
}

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
    std::unique_ptr<xtest::DialogWatcher> endMessage;
    std::vector<std::wstring> results;
    wxTimer probe;
    probe.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        CDownloadDlg* dialog = OpenDownloadDialog();
        if (!dialog) return;
        if (step == 0) {
            step = 1;
            EXPECT_EQ(dialog->List()->GetItemCount(), 2);
            // The end message box, closed as soon as it shows.
            endMessage = std::make_unique<xtest::DialogWatcher>("KVX-844DC Manager");
            dialog->StartButton()->GetEventHandler()->QueueEvent(
                new wxCommandEvent(wxEVT_BUTTON, dialog->StartButton()->GetId()));
        } else if (step == 1 && dialog->Run().WrittenCount() == 2 && !dialog->Run().Busy() &&
                   dialog->StartButton()->IsShown()) {
            step = 2;
            EXPECT_TRUE(endMessage->Found());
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
