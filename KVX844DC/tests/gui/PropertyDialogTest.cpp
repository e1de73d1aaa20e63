// The property dialog, the header-click sort and the graph command in the main window against
// the simulated collector under the X server: the naming order and the text options changed in
// the dialog and OK reach the row, its list cells and the file-name history; a click on "No."
// twice returns the list to its first order and keeps the order in the profile; the data set
// downloaded under its new name opens in the graph viewer, a program beside the collector
// manager that the real process module starts, and with a second data set of its kind it is
// merged into one named file that the viewer opens; a drag offers the downloaded files only.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dataobj.h>
#include <wx/dataview.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include "app/KVX844DCApp_ui.h"
#include "app/KVX844DCView_ui.h"
#include "app/MainFrame_ui.h"
#include "download/DownloadDlg_ui.h"
#include "helpers/TimeText.h"
#include "list/ListCommands.h"
#include "nq/codepage.h"
#include "nq/profile.h"
#include "nq/registry.h"
#include "nq/testing.h"
#include "nq/uitest/Click.h"
#include "nq/uitest/XWindows.h"
#include "nqsim/CollectorDataSets.h"
#include "nqsim/CollectorDevice.h"
#include "output/LkxFiles.h"
#include "output/OutputFiles.h"
#include "property/RemoteProperty_ui.h"
#include "tests/gui/CollectorProgram.h"
#include "tests/gui/ProgramInTest.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const auto* const start = ::testing::AddGlobalTestEnvironment(new CollectorProgram("kvxprop"));

template <typename Control>
Control* Find(wxWindow* dialog, int id) {
    return dynamic_cast<Control*>(dialog->FindWindow(id));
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
    // Every family: the sample six first, then among others the KVX-847 (8).
    CollectorProgram::collector->update(
        [](nqsim::CollectorState& s) { s.dataSets = nqsim::CollectorAllFamilyDataSets(); });
    // The graph viewer installed: a stand-in beside the program that notes how it was started.
    nq::reg::Key::create(nq::reg::Hive::ClassesRoot, "NqCurvex.Document\\shell\\open\\command")
        .setString("", "Curvex \"%1\"");
    const std::string curvex = wxGetApp().ProgramDir() + "/Curvex";
    std::ofstream(curvex) << "#!/bin/sh\npwd > \"$0.tmp\"\nprintf '%s\\n' \"$@\" >> \"$0.tmp\"\n"
                             "mv \"$0.tmp\" \"$0.args\"\n";
    fs::permissions(curvex, fs::perms::owner_all);

    CMainFrame* frame = wxGetApp().Frame();
    ASSERT_TRUE(frame);
    CKVX844DCView* view = frame->View();
    wxCommandEvent read(wxEVT_MENU, kCmdGetInfo);
    frame->ProcessWindowEvent(read);
    wxDataViewListCtrl* list = view->List();
    const int rows = list->GetItemCount();
    ASSERT_GE(rows, 8);
    const std::string highest = std::to_string(rows);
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
        CRemoteProperty* d = guitest::ShownDialog<CRemoteProperty>();
        if (!d || seen) return;
        seen = true;
        items = d->Logic().Items().size();
        auto* order = Find<wxChoice>(d, CRemoteProperty::kOrderCombo);
        order->SetSelection(2);
        xtest::Click(order, wxEVT_CHOICE, 2);
        auto* text = Find<wxCheckBox>(d, CRemoteProperty::kTextCheck);
        text->SetValue(true);
        xtest::Click(text, wxEVT_CHECKBOX, 1);
        auto* tab = Find<wxRadioButton>(d, CRemoteProperty::kTab);
        EXPECT_TRUE(tab->IsEnabled());
        tab->SetValue(true);
        xtest::Click(tab, wxEVT_RADIOBUTTON, 1);
        auto* lkz = Find<wxCheckBox>(d, CRemoteProperty::kLkzCheck);
        lkz->SetValue(true);
        xtest::Click(lkz, wxEVT_CHECKBOX, 1);
        shownPath = Find<wxTextCtrl>(d, CRemoteProperty::kSavePath)->GetValue().ToStdWstring();
        xtest::Click(d->FindWindow(wxID_OK), wxEVT_BUTTON);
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
    const std::wstring name = L"Office_KVX-848-TC_" +
                              FileDateText(record->collectionTime, SystemLanguageIsJapanese()) +
                              L".lkx";
    EXPECT_TRUE(record->savePath.ends_with(L"/" + name)) << record->savePath;
    const int after = RowOf(list, "1");
    ASSERT_GE(after, 0);
    EXPECT_TRUE(list->IsSelected(list->RowToItem(after)));
    EXPECT_EQ(list->GetTextValue(static_cast<unsigned>(after), static_cast<unsigned>(fileColumn))
                  .ToStdWstring(),
              name);
    const HistoryRecord* saved =
        FindFileNameHistory(view->History(), record->model, record->unitName);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->SavePath(), record->savePath);
    EXPECT_EQ(saved->TextDelimiter(), 2);

    // "No." twice: up, then back to the first order (highest first); the order is kept.
    const unsigned last = static_cast<unsigned>(rows - 1);
    EXPECT_EQ(list->GetTextValue(0, 0), highest);
    view->SortByColumn(0);
    EXPECT_EQ(list->GetTextValue(0, 0), "1");
    EXPECT_EQ(list->GetTextValue(last, 0), highest);
    nq::Profile profile(L"NORVAQ CORPORATION", L"KVX-844DC Manager");
    EXPECT_EQ(profile.getInt(L"Settings", L"Sort", -1), 1);
    view->SortByColumn(0);
    EXPECT_EQ(list->GetTextValue(0, 0), highest);
    EXPECT_EQ(list->GetTextValue(last, 0), "1");
    EXPECT_EQ(profile.getInt(L"Settings", L"Sort", -1), 0);
    // Another column sorts its texts, the stored order stays.
    view->SortByColumn(1);
    for (unsigned r = 1; r <= last; ++r)
        EXPECT_LE(list->GetTextValue(r - 1, 1).ToStdWstring(),
                  list->GetTextValue(r, 1).ToStdWstring());
    EXPECT_EQ(profile.getInt(L"Settings", L"Sort", -1), 0);
    // That click turned the direction as well: "No." now sorts from the highest down.
    view->SortByColumn(0);
    EXPECT_EQ(list->GetTextValue(0, 0), highest);
    EXPECT_EQ(profile.getInt(L"Settings", L"Sort", -1), 0);
    guitest::SaveWindowShot(frame, "KVX844DCAfterPropertiesAndSort.png");

    // Downloaded under that name, then shown by the graph command.
    list->UnselectAll();
    list->Select(list->RowToItem(RowOf(list, "1")));
    list->Select(list->RowToItem(RowOf(list, "8")));
    int step = 0;
    std::unique_ptr<xtest::DialogWatcher> endMessage;
    wxTimer download;
    download.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        CDownloadDlg* d = guitest::ShownDialog<CDownloadDlg>();
        if (!d) return;
        if (step == 0) {
            step = 1;
            endMessage = std::make_unique<xtest::DialogWatcher>("KVX-844DC Manager");
            d->StartButton()->GetEventHandler()->QueueEvent(
                new wxCommandEvent(wxEVT_BUTTON, d->StartButton()->GetId()));
        } else if (step == 1 && d->Run().WrittenCount() == 2 && !d->Run().Busy() &&
                   d->StartButton()->IsShown()) {
            step = 2;
            d->EndModal(wxID_OK);
        }
    });
    download.Start(20);
    wxCommandEvent get(wxEVT_MENU, kViewCmdDownload);
    view->ProcessWindowEvent(get);
    download.Stop();
    ASSERT_EQ(step, 2);
    ASSERT_EQ(record->downloadStatus, 1);
    ASSERT_TRUE(fs::exists(SystemPath(record->savePath)));

    list->UnselectAll();
    list->Select(list->RowToItem(RowOf(list, "1")));
    wxCommandEvent graph(wxEVT_MENU, kViewCmdGraph);
    view->ProcessWindowEvent(graph);
    const std::string args = curvex + ".args";
    ASSERT_TRUE(guitest::RunUntil([&] { return fs::exists(args); }, 20s));
    std::ifstream in(args);
    std::string folder, file, more;
    std::getline(in, folder);
    std::getline(in, file);
    EXPECT_EQ(folder, fs::path(curvex).parent_path().string());
    EXPECT_EQ(file, SystemPath(record->savePath));
    EXPECT_FALSE(std::getline(in, more));  // the file is its only argument
    in.close();
    fs::remove(args);

    // Both: merged into the file named in the save dialog, which the viewer then opens.
    list->Select(list->RowToItem(RowOf(list, "8")));
    const std::string merged = fs::path(SystemPath(record->savePath)).parent_path() / "both.lkx";
    // The toolkit's own save dialog lists no window wx can answer: the name comes as the user
    // would type it.
    std::wstring dialogFolder;
    view->SetMergedFileChooser([&](int graphType, const std::wstring& folder) {
        EXPECT_EQ(graphType, 0);
        dialogFolder = folder;
        return nq::codepage::utf8ToWide(merged);
    });
    view->ProcessWindowEvent(graph);
    ASSERT_TRUE(guitest::RunUntil([&] { return fs::exists(args); }, 20s));
    std::ifstream both(args);
    std::getline(both, folder);
    std::getline(both, file);
    EXPECT_EQ(file, merged);
    EXPECT_EQ(nq::codepage::wideToUtf8(dialogFolder), fs::path(merged).parent_path().string());
    std::array<LkxChannelRecord, 8> channels;
    int count = 0;
    ASSERT_EQ(ReadLkxChannels(nq::codepage::utf8ToWide(merged), channels, count), 1);
    EXPECT_EQ(count, 2);

    // A drag of the selection offers the downloaded file only; with none downloaded, no drag.
    list->UnselectAll();
    list->Select(list->RowToItem(RowOf(list, "1")));
    list->Select(list->RowToItem(RowOf(list, "3")));
    wxDataViewEvent drag(wxEVT_DATAVIEW_ITEM_BEGIN_DRAG, list, list->RowToItem(RowOf(list, "1")));
    list->ProcessWindowEvent(drag);
    auto* files = dynamic_cast<wxFileDataObject*>(drag.GetDataObject());
    ASSERT_TRUE(files);
    EXPECT_EQ(files->GetFilenames().size(), 1u);
    EXPECT_EQ(files->GetFilenames()[0].ToStdWstring(), record->savePath);
    delete files;
    list->UnselectAll();
    list->Select(list->RowToItem(RowOf(list, "3")));
    wxDataViewEvent none(wxEVT_DATAVIEW_ITEM_BEGIN_DRAG, list, list->RowToItem(RowOf(list, "3")));
    list->ProcessWindowEvent(none);
    EXPECT_FALSE(none.IsAllowed());
    EXPECT_FALSE(none.GetDataObject());

    // Ctrl+A selects every row.
    wxKeyEvent all(wxEVT_CHAR_HOOK);
    all.m_keyCode = 'A';
    all.SetControlDown(true);
    list->ProcessWindowEvent(all);
    EXPECT_EQ(list->GetSelectedItemsCount(), list->GetItemCount());
}

}  // namespace
