// The main window under the X server: a check from its button against the simulated update
// server fills the list, a chosen row shows its explanation and links, and the listed versions
// are stored when the window goes.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/hyperlink.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <chrono>

#include "common/MessageBox_ui.h"
#include "nq/registry.h"
#include "nq/testing.h"
#include "nq/textformat.h"
#include "nq/ui/app.h"
#include "nq/ui/testing.h"
#include "nqsim/UpdateServer.h"
#include "text/LoadResText.h"
#include "window/BackgroundFlow.h"
#include "window/NqUpdateToolDlg_ui.h"

namespace {

// Registers the wx application while the program's globals are set up, before a test can create a
// window. The tests then build the main window on local server data, send its controls events by
// hand and read list, texts and positions back. A click on the check button returns only after the
// whole check, during which events are still handled, so a timer can watch it. Yield lets pending
// layout finish before anything is measured, and Destroy with an idle round ends each window
// before its registry entries are read or its surroundings go away.
const auto* const env = nq::ui::testing::addWxApplication("NqUpdateTool_gui");

// Subject and explanation are made from the key, "S App" and "E App", so a row can be told by its
// text. The links go in as ready lines, each with its own CR LF, because #End follows them
// directly.
std::string Record(const std::string& key, const std::string& version, const std::string& links,
                   const std::string& date = "2011/9/1") {
    return "KeyName=" + key + "\r\nLanguage=eng\r\n#Begin\r\nTarget=Apl\r\nVersion=" + version +
           "\r\nDate=" + date + "\r\nSubject=S " + key + "\r\nExpln=E " + key + "\r\n" + links +
           "#End\r\n";
}

// The language eng has to match the one in Record, and it is also part of the registry path in
// kVersions.
UpdateControlValues Values(const std::string& programDir) {
    UpdateControlValues values;
    values.serverHost = L"127.0.0.1";
    values.serverPath = L"/upd";
    values.productName = L"KVX-844DC";
    values.productKey = L"KVX844DC";
    values.itemKeys = {L"App", L"Firm"};
    values.language = L"eng";
    values.windowTitle = L"Norvaq Update (test)";
    values.programDir = programDir;
    return values;
}

// What every window test runs in: a store of its own, a program folder, no proxy from the
// environment and an English system (dates as "Sep 01 2011").
struct Surroundings {
    nq::testing::ScopedStore store;
    nq::testing::ScopedTempDir dir{"nqupdgui"};
    nq::testing::ScopedEnv proxy{"http_proxy", std::nullopt};
    nq::testing::ScopedEnv language{"LC_ALL", "en_US.UTF-8"};
};

// Ends in a backslash so that an item key can be appended to name that item's subkey.
const std::string kVersions = "Software\\NORVAQ CORPORATION\\NqUpdateTool\\eng\\Apl\\KVX844DC\\";

TEST(UpdateToolWindow, ACheckFromTheButtonListsTheRecordsAndTheChosenOneShowsItsTextAndLinks) {
    Surroundings around;
    nqsim::UpdateServer server;
    server.setFile("/upd/AppVerInfo_App.txt",
                   "Norvaq Update Information\r\n" +
                       Record("App", "1.2.4", "ExpLink=http://e/a\r\nDLLink=http://d/a\r\n"));
    server.setFile("/upd/AppVerInfo_Firm.txt",
                   "Norvaq Update Information\r\n" +
                       Record("Firm", "2.0", "ExpLink=http://e/f\r\nDLLink=http://e/f\r\n"));
    // Only App gets an earlier version. Firm has none, which makes the difference between the two
    // row images below.
    nq::reg::Key::create(nq::reg::Hive::CurrentUser, kVersions + "App")
        .setString("Version", "1.2.3");

    UpdateControlValues values = Values(around.dir.path());
    auto* dialog = new CNqUpdateToolDlg(values);
    // The port has to be in place before the click, as the control values carry only the host.
    dialog->Check().SetPort(server.port());
    dialog->Show();
    EXPECT_EQ(dialog->GetTitle(), L"Norvaq Update (test)");
    // Before the first check the explanation field shows a text of its own; after it, another one
    // takes its place.
    EXPECT_EQ(dialog->Explanation()->GetValue(), LoadResText(1016));

    wxCommandEvent click(wxEVT_BUTTON, CNqUpdateToolDlg::IDC_CHECK);
    click.SetEventObject(dialog->CheckButton());
    dialog->CheckButton()->GetEventHandler()->ProcessEvent(click);

    wxListView* list = dialog->List();
    // Two rows can be expected right away, because the click above has run the check to its end.
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItemText(0, 0), L"S App");
    EXPECT_EQ(list->GetItemText(0, 1), L"1.2.4");
    // The record says 2011/9/1; the order and the month name come from the English locale set in
    // Surroundings.
    EXPECT_EQ(list->GetItemText(0, 2), L"Sep 01 2011");
    EXPECT_EQ(list->GetItemText(1, 1), L"2.0");
    wxListItem item;
    item.SetId(0);
    // GetItem fills in only what the mask asks for, so without it the image would not be read.
    item.SetMask(wxLIST_MASK_IMAGE);
    ASSERT_TRUE(list->GetItem(item));
    EXPECT_EQ(item.GetImage(), 0);  // newer than the version shown before
    item.SetId(1);
    ASSERT_TRUE(list->GetItem(item));
    EXPECT_EQ(item.GetImage(), -1);  // seen for the first time
    EXPECT_EQ(dialog->Explanation()->GetValue(), LoadResText(1013));
    EXPECT_EQ(dialog->CheckButton()->GetLabel(), LoadResText(504));
    EXPECT_TRUE(dialog->CheckButton()->IsEnabled());

    list->Select(1);
    // Sent by hand, so the test doesn't depend on whether Select raises the event itself.
    wxListEvent selected(wxEVT_LIST_ITEM_SELECTED, CNqUpdateToolDlg::IDC_LIST);
    selected.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(selected);
    EXPECT_EQ(dialog->Explanation()->GetValue(), L"E Firm");
    EXPECT_TRUE(dialog->DetailsLink()->IsShown());
    EXPECT_FALSE(dialog->DownloadLink()->IsShown());  // the same page as the details

    dialog->Destroy();
    // The versions are stored as the window goes, so the registry can be read only after the idle
    // round has deleted it. App moves from 1.2.3 to 1.2.4, and Firm, listed as 2.0, is stored with
    // three parts as 2.0.0.
    wxTheApp->ProcessIdle();
    EXPECT_EQ(
        nq::reg::Key::open(nq::reg::Hive::CurrentUser, kVersions + "App")->getString("Version"),
        "1.2.4");
    EXPECT_EQ(
        nq::reg::Key::open(nq::reg::Hive::CurrentUser, kVersions + "Firm")->getString("Version"),
        "2.0.0");
}

// The records of both items on the simulated server: the application's answers slowly, so that
// a check takes longer than the two seconds after which the button becomes the stop button.
struct SlowServer {
    // Both tests that use this struct declare it before the window, and the window is gone before
    // the server is destroyed.
    nqsim::UpdateServer server;
    explicit SlowServer(std::chrono::milliseconds delay) {
        nqsim::UpdateReply app;
        app.body =
            "Norvaq Update Information\r\n" +
            Record("App", "1.2.4", "ExpLink=http://e/a\r\nDLLink=http://d/a\r\n", "2024/5/20");
        // Only the first item is delayed. With 3500 ms the stop button has about 1.5 seconds in
        // which it can be seen; with 0 the check runs straight through.
        app.delay = delay;
        server.setReply("/upd/AppVerInfo_App.txt", app);
        server.setFile(
            "/upd/AppVerInfo_Firm.txt",
            "Norvaq Update Information\r\n" +
                Record("Firm", "2.0", "ExpLink=http://e/f\r\nDLLink=http://e/f\r\n", "2024/5/20"));
    }
};

void Click(wxWindow* button, int id) {
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

// Selects the row and also sends the event, so that the window's handler is sure to run before the
// texts are read.
void SelectRow(wxListView* list, long row) {
    list->Select(row);
    wxListEvent selected(wxEVT_LIST_ITEM_SELECTED, CNqUpdateToolDlg::IDC_LIST);
    selected.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(selected);
}

// The list as a person sees it: three headed columns that fill its width and no more (no
// horizontal scroll bar), each date whole in its column.
void ExpectListReadable(wxListView* list) {
    // A failed assertion here leaves only this function; the calling test goes on.
    ASSERT_EQ(list->GetColumnCount(), 3);
    // The client width leaves out borders and a vertical scroll bar, so it is the room the columns
    // really have.
    const int width = list->GetClientSize().x;
    int sum = 0;
    for (int c = 0; c < 3; ++c) sum += list->GetColumnWidth(c);
    EXPECT_LE(sum, width);
    EXPECT_GE(sum, width - 6);  // less one each, and the rounding
    // The 8 pixels stand for the space around the text in a cell; a date that just fits without
    // them would be cut off.
    for (long row = 0; row < list->GetItemCount(); ++row)
        EXPECT_LT(list->GetTextExtent(list->GetItemText(row, 2)).x + 8, list->GetColumnWidth(2))
            << list->GetItemText(row, 2);
}

TEST(UpdateToolWindow, ASlowCheckLeavesTheButtonWholeAndAChosenRowMovesNothing) {
    Surroundings around;
    SlowServer slow(std::chrono::milliseconds(3500));
    UpdateControlValues values = Values(around.dir.path());

    auto* dialog = new CNqUpdateToolDlg(values);
    dialog->Check().SetPort(slow.server.port());
    // Shown, hidden and shown again, as the background flow does.
    dialog->Show();
    dialog->Hide();
    dialog->Show();
    // Sizes are final only after the pending events have been handled, so nothing is measured
    // before this.
    wxTheApp->Yield();
    ExpectListReadable(dialog->List());
    wxButton* check = dialog->CheckButton();
    // Taken before the check, to be compared after the caption has changed to stop and back.
    const wxRect button = check->GetRect();
    const wxPoint settings = dialog->SettingsButton()->GetPosition();
    const wxPoint about = dialog->AboutLink()->GetPosition();
    EXPECT_GE(button.width, check->GetBestSize().x);

    bool sawStop = false;
    wxTimer watch;
    // Ticks every 100 ms while the click below is still running. The stop caption is gone again
    // when that call returns, so it can only be caught from inside the check.
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (check->GetLabel() == LoadResText(503)) sawStop = true;
    });
    watch.Start(100);
    Click(check, CNqUpdateToolDlg::IDC_CHECK);
    watch.Stop();
    EXPECT_TRUE(sawStop);
    wxTheApp->Yield();

    ASSERT_EQ(dialog->List()->GetItemCount(), 2);
    EXPECT_EQ(dialog->List()->GetItemText(0, 2), L"May 20 2024");
    EXPECT_EQ(check->GetLabel(), LoadResText(504));
    // The caption is now text 504 instead of the first one, and the button must have kept its
    // place and size through both changes.
    EXPECT_EQ(check->GetRect(), button);
    EXPECT_GE(check->GetSize().x, check->GetBestSize().x);  // the caption whole
    EXPECT_EQ(dialog->SettingsButton()->GetPosition(), settings);
    EXPECT_EQ(dialog->AboutLink()->GetPosition(), about);
    ExpectListReadable(dialog->List());

    // Taken after the check and before a row is chosen, so that only the selection can account for
    // a difference.
    const wxRect explanation = dialog->Explanation()->GetRect();
    const wxRect details = dialog->DetailsLink()->GetRect();
    const wxRect list = dialog->List()->GetRect();
    SelectRow(dialog->List(), 1);  // the download page is the details page: one link
    wxTheApp->Yield();
    EXPECT_EQ(dialog->Explanation()->GetValue(), L"E Firm");
    EXPECT_FALSE(dialog->DownloadLink()->IsShown());
    EXPECT_EQ(dialog->Explanation()->GetRect(), explanation);
    EXPECT_EQ(dialog->DetailsLink()->GetRect(), details);
    EXPECT_EQ(dialog->List()->GetRect(), list);
    ExpectListReadable(dialog->List());
    dialog->Destroy();
    wxTheApp->ProcessIdle();
}

TEST(UpdateToolWindow, OpenedAfterABackgroundCheckItAsksToChooseFromTheList) {
    Surroundings around;
    SlowServer server(std::chrono::milliseconds(0));
    // An older version than the 1.2.4 on the server, so the check finds something newer and has a
    // reason to ask.
    nq::reg::Key::create(nq::reg::Hive::CurrentUser, kVersions + "App")
        .setString("Version", "1.2.3");
    UpdateControlValues values = Values(around.dir.path());
    values.startArgument = L"1";
    auto settings =
        nq::reg::Key::create(nq::reg::Hive::CurrentUser,
                             "Software\\NORVAQ CORPORATION\\NqUpdateTool\\eng\\Apl\\KVX844DC");
    // Together with the start argument 1 this makes SetUp choose the background path, which the
    // assertion on its outcome confirms.
    settings.setDword("Startup", 1);
    std::vector<std::wstring> asked;
    // Answers yes to the question, which is what brings the window up. The function refers to the
    // local vector, so it is taken out again once the question has been asked.
    SetMessageBoxAnswer([&](const std::wstring& prompt, long) {
        asked.push_back(prompt);
        return wxID_YES;
    });

    auto* dialog = new CNqUpdateToolDlg(values);
    dialog->Check().SetPort(server.server.port());
    ASSERT_EQ(dialog->Flow().SetUp(), SetUpOutcome::Background);
    dialog->Show();  // as the loop shows it, to be hidden at once
    // The timers are fired in the order of a real start: hide, check, ask. The list is filled
    // while the window is hidden, and the question comes only after that.
    dialog->FireTimer(IDT_HIDE);
    dialog->FireTimer(IDT_BACKGROUND_START);
    ASSERT_EQ(dialog->List()->GetItemCount(), 2);
    ASSERT_TRUE(dialog->TimerRunning(IDT_ASK_OPEN));
    dialog->FireTimer(IDT_ASK_OPEN);
    SetMessageBoxAnswer({});
    ASSERT_EQ(asked.size(), 1u);
    // The product name is put into the text, so the comparison uses the formatted string and not
    // the bare resource.
    EXPECT_EQ(asked[0], nq::text::format(LoadResText(1002), {values.productName}));
    wxTheApp->Yield();

    EXPECT_TRUE(dialog->IsShown());
    // The explanation must ask for a choice from the list, as after a check from the button, and
    // not show the text of a freshly opened window.
    EXPECT_EQ(dialog->Explanation()->GetValue(), LoadResText(1013));
    ASSERT_EQ(dialog->List()->GetItemCount(), 2);
    EXPECT_EQ(dialog->List()->GetItemText(0, 0), L"S App");
    // The rows were added while the window was hidden, so the column widths have to be right
    // without a visible check having set them.
    ExpectListReadable(dialog->List());
    dialog->Destroy();
    wxTheApp->ProcessIdle();
}

}  // namespace
