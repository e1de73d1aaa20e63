/*
 * Drives the settings sheet without a window and checks how it moves between pages, enables its
 * buttons, guards unsaved changes and behaves while busy. The sheet talks to a fake view on one
 * side and to recording pages on the other, so a test acts on the sheet or a page and then reads
 * what reached both. Further tests cover the real page set, the main caption and the help topics.
 * The message presenter and the application help are set globally, so tests that replace them put
 * them back at the end.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "CmdUnitInfo.h"
#include "app/AppHelp844DC.h"
#include "app/MessageHelpers.h"
#include "app/SheetKVX844DC.h"
#include "app/SheetSettings.h"
#include "params/PrmBase.h"

namespace {

// The sheet's window as the logic sees it: button states, navigation, the page shown, the
// questions asked (answered as scripted) and close requests.
class FakeView : public SheetView {
  public:
    void ShowButton(int id, bool show) override { shown[id] = show; }
    void EnableButton(int id, bool enable) override { enabled[id] = enable; }
    void EnableNavigation(bool enable) override { navigation = enable; }
    void ShowPage(int index) override { page = index; }
    void SetBusyCursor(bool busy) override { busyCursor = busy; }
    // Title and text are joined with a bar so that one comparison covers both. The scripted answer
    // is true, meaning yes, unless a test changes it.
    bool AskYesNoWarning(const std::wstring& title, const std::wstring& text) override {
        questions.push_back(title + L"|" + text);
        return answer;
    }
    // Counts the request and closes nothing, so the sheet can still be used afterwards.
    void PostCloseRequest() override { ++closeRequests; }

    // Reading a missing id with [] inserts false. A check for false therefore means most when the
    // entry was true before.
    std::map<int, bool> shown, enabled;
    bool navigation = true, busyCursor = false, answer = true;
    // -1 stands for no page shown yet, since 0 is a valid index.
    int page = -1, closeRequests = 0;
    std::vector<std::wstring> questions;
};

// A page that records what the protocol asked of it.
class TestPage : public PageSettings {
  public:
    // One flag answers for both Apply and Undo, so a test page offers the two together or not at
    // all.
    TestPage(std::wstring caption, bool applyUndo)
        : PageSettings(std::move(caption)), au(applyUndo) {}
    bool IsModified() const override { return modified; }
    bool HasApply() const override { return au; }
    bool HasUndo() const override { return au; }
    // Clears the modified flag as Undo does, because the sheet derives the state of its buttons
    // from IsModified.
    void Apply() override {
        calls.push_back("Apply");
        modified = false;
    }
    void Undo() override {
        calls.push_back("Undo");
        modified = false;
    }
    void Help() override { calls.push_back("Help"); }
    void Reload() override { calls.push_back("Reload"); }
    void OnLeave() override { calls.push_back("OnLeave"); }
    void Layout() override { calls.push_back("Layout"); }
    // The argument is ignored, which lets a test report a change with nullptr.
    void OnPropertyChanged(PUPGPBase*) override { modified = true; }

    bool au, modified = false;
    std::vector<std::string> calls;
};

// The sheet holds a plain pointer to the view, so the view is declared first and outlives it. The
// pages are shared, which lets the tests inspect them while the sheet uses them.
class SheetSettingsTest : public ::testing::Test {
  protected:
    // The view, the pages and the parameter set are in place before OnInitDialog, and a page is
    // activated only after it. Each test then starts on page 0, unmodified.
    void SetUp() override {
        sheet.SetView(&view);
        sheet.AddPage(base);
        sheet.AddPage(tools);
        sheet.SetPrmBase(std::make_shared<PrmBase>());
        sheet.OnInitDialog();
        ASSERT_TRUE(sheet.SetActivePage(0));
        // Activating page 0 has already called into it; clearing the record leaves just the calls
        // a test causes itself.
        base->calls.clear();
    }
    FakeView view;
    SheetSettings sheet;
    std::shared_ptr<TestPage> base = std::make_shared<TestPage>(L"親機設定", true);
    std::shared_ptr<TestPage> tools = std::make_shared<TestPage>(L"ツール", false);
};

// Apply and Undo follow the active page's own answers. Close, Help and Guide are not overridden by
// TestPage, so their expected values are the base class defaults.
TEST_F(SheetSettingsTest, EachPageShowsExactlyTheButtonsItOffers) {
    EXPECT_TRUE(view.shown[kSheetApply]);
    EXPECT_TRUE(view.shown[kSheetUndo]);
    EXPECT_TRUE(view.shown[kSheetClose]);
    EXPECT_TRUE(view.shown[kSheetHelp]);
    EXPECT_FALSE(view.shown[kSheetGuide]);
    ASSERT_TRUE(sheet.SetActivePage(1));
    EXPECT_FALSE(view.shown[kSheetApply]);
    EXPECT_FALSE(view.shown[kSheetUndo]);
    EXPECT_TRUE(view.shown[kSheetClose]);
    EXPECT_TRUE(view.shown[kSheetHelp]);
    EXPECT_FALSE(view.shown[kSheetGuide]);
    EXPECT_EQ(view.page, 1);
}

TEST_F(SheetSettingsTest, EnteringAnUnmodifiedPageReloadsItAndDisablesApplyAndUndo) {
    ASSERT_TRUE(sheet.SetActivePage(1));
    // Set to true by hand, so the false below has to come from entering the page.
    view.enabled[kSheetApply] = true;
    base->calls.clear();
    ASSERT_TRUE(sheet.SetActivePage(0));
    EXPECT_EQ(base->calls, (std::vector<std::string>{"Reload"}));
    EXPECT_FALSE(view.enabled[kSheetApply]);
    EXPECT_FALSE(view.enabled[kSheetUndo]);
}

// The change enters through the page: HandlePropertyChanged reaches OnPropertyChanged, which sets
// modified, and the sheet then enables both buttons. Undo clears the flag and the sheet disables
// them again.
TEST_F(SheetSettingsTest, AChangedValueEnablesApplyAndUndoAndUndoDisablesThem) {
    base->HandlePropertyChanged(nullptr);
    EXPECT_TRUE(view.enabled[kSheetApply]);
    EXPECT_TRUE(view.enabled[kSheetUndo]);
    sheet.OnButton(kSheetUndo);
    EXPECT_EQ(base->calls.back(), "Undo");
    EXPECT_FALSE(view.enabled[kSheetApply]);
    EXPECT_FALSE(view.enabled[kSheetUndo]);
}

// A no leaves everything as it was: the same index, the changes kept and no call to the page. A
// yes discards the changes with Undo before OnLeave, so the page is clean by the time it is told
// it is being left.
TEST_F(SheetSettingsTest, LeavingAModifiedPageAsksAndNoKeepsItActiveWithItsChanges) {
    base->modified = true;
    view.answer = false;
    EXPECT_FALSE(sheet.SetActivePage(1));
    ASSERT_EQ(view.questions.size(), 1u);
    EXPECT_EQ(view.questions[0], L"親機設定|親機設定の変更した項目を破棄しますか？");
    EXPECT_EQ(sheet.ActiveIndex(), 0);
    EXPECT_EQ(view.page, 0);  // the list goes back
    EXPECT_TRUE(base->modified);
    EXPECT_TRUE(base->calls.empty());

    view.answer = true;
    EXPECT_TRUE(sheet.SetActivePage(1));
    EXPECT_EQ(base->calls, (std::vector<std::string>{"Undo", "OnLeave"}));
    EXPECT_EQ(sheet.ActiveIndex(), 1);
}

// A resize lays the active page out again without going through leaving, so there is no question,
// no Undo and no Reload, and the edits survive.
TEST_F(SheetSettingsTest, ResizingReplacesThePageWithoutAskingAndKeepsItsChanges) {
    base->initialised = true;
    base->modified = true;
    sheet.OnResized();
    EXPECT_TRUE(view.questions.empty());
    EXPECT_EQ(base->calls, (std::vector<std::string>{"Layout"}));
    EXPECT_TRUE(base->modified);
    // The flag must be down again afterwards, or the page would go on being treated as in the
    // middle of a resize.
    EXPECT_FALSE(base->resizing);
}

// Apply and Help are passed to the page. Close is not: it goes to the view as a close request, and
// the page's record shows no entry for it.
TEST_F(SheetSettingsTest, ButtonsGoToTheActivePage) {
    sheet.OnButton(kSheetApply);
    sheet.OnButton(kSheetHelp);
    sheet.OnButton(kSheetClose);
    EXPECT_EQ(base->calls, (std::vector<std::string>{"Apply", "Help"}));
    EXPECT_EQ(view.closeRequests, 1);
}

// The guard makes the sheet busy for its lifetime and releases it in its destructor. The release
// does not simply switch everything on: Apply comes back according to whether the page is modified
// at that moment.
TEST_F(SheetSettingsTest, WhileBusyNothingCanBeLeftOrClosedAndTheEndGivesTheControlsBack) {
    base->modified = true;
    {
        SheetBusyGuard guard(&sheet);
        EXPECT_FALSE(view.navigation);
        EXPECT_TRUE(view.busyCursor);
        EXPECT_FALSE(view.enabled[kSheetApply]);
        EXPECT_FALSE(view.enabled[kSheetUndo]);
        EXPECT_FALSE(view.enabled[kSheetClose]);
        // The view would answer yes by default, so the false here comes from the busy state and
        // not from the user.
        EXPECT_FALSE(sheet.QueryClose());
        EXPECT_FALSE(sheet.SetActivePage(1));
        EXPECT_TRUE(view.questions.empty());  // refused before the page is asked anything
    }
    EXPECT_TRUE(view.navigation);
    EXPECT_FALSE(view.busyCursor);
    EXPECT_TRUE(view.enabled[kSheetApply]);  // the page still holds its changes
    EXPECT_TRUE(view.enabled[kSheetClose]);
    // The flag is changed directly, with no notification, so Apply is still enabled until the end
    // of the next guard reads the page again.
    base->modified = false;
    { SheetBusyGuard guard(&sheet); }
    EXPECT_FALSE(view.enabled[kSheetApply]);
}

// Closing uses the same question as changing pages. After a no the sheet stays; after a yes the
// changes are undone first and OnLeave comes last.
TEST_F(SheetSettingsTest, ClosingLeavesTheActivePageUnlessItKeepsItsChanges) {
    base->modified = true;
    view.answer = false;
    EXPECT_FALSE(sheet.QueryClose());
    view.answer = true;
    EXPECT_TRUE(sheet.QueryClose());
    EXPECT_EQ(base->calls.front(), "Undo");
    EXPECT_EQ(base->calls.back(), "OnLeave");
}

// Records the messages the pages show.
class Recorder : public MessagePresenter {
  public:
    // The style goes into the record because the tests tell kinds of message apart by it. The two
    // unnamed numbers are ignored, and the answer is OK each time.
    int DoModal(const std::wstring& caption, const std::wstring& text, int, int,
                int style) override {
        shown.push_back(caption + L"|" + text + L"|" + std::to_wstring(style));
        return kIdOk;
    }
    std::vector<std::wstring> shown;
};

// Follows one command object through never run, failed and succeeded. Only the last state puts it
// into the parameter set, and only the failure shows a message.
TEST_F(SheetSettingsTest, CommandResultsAreStoredOnlyOnSuccess) {
    auto recorder = std::make_shared<Recorder>();
    // The presenter is global, so it is reset at the end of the test to keep later messages out of
    // this recorder.
    SetMessagePresenter(recorder);
    sheet.connection = ConnectionFromPrmBase(nullptr);
    sheet.connection.usb.serial = 0x00520001;

    std::shared_ptr<CmdEBSTS> cmd;
    ASSERT_TRUE(base->MakeEbstsCommand(cmd));
    // For a USB connection the command's handle is the collector's serial.
    EXPECT_EQ(cmd->handle, 0x00520001);
    EXPECT_EQ(cmd->retries, 0);

    // No command at all counts as success, since there is nothing to store.
    EXPECT_TRUE(base->StoreCommandResult(nullptr));
    EXPECT_FALSE(base->StoreCommandResult(cmd));  // never ran: no message
    EXPECT_TRUE(recorder->shown.empty());

    // Major 0 and minor 1028 appear in the message as 0 * 10000 + 1028 = 1028.
    cmd->statusMajor = 0;
    cmd->statusMinor = 1028;
    EXPECT_FALSE(base->StoreCommandResult(cmd));
    ASSERT_EQ(recorder->shown.size(), 1u);
    EXPECT_EQ(recorder->shown[0], L"親機設定|受信タイムアウト\n( EBSTS = 1028 )|2");
    // The set must not point to the failed command, or pages would read an answer that never came.
    EXPECT_NE(sheet.GetPrmBase()->ebsts, cmd);

    cmd->statusMajor = 2;
    cmd->statusMinor = 0;
    EXPECT_TRUE(base->StoreCommandResult(cmd));
    EXPECT_EQ(sheet.GetPrmBase()->ebsts, cmd);

    // With an unknown kind no command can be made, and the failure is reported at once with code
    // 3000 and style 1, where the failed command above had style 2.
    sheet.connection.kind = 7;  // no such link
    EXPECT_FALSE(base->MakeEbstsCommand(cmd));
    ASSERT_EQ(recorder->shown.size(), 2u);
    EXPECT_EQ(recorder->shown[1], L"親機設定|エラーが発生しました。 ( code = 3000 )|1");
    SetMessagePresenter(nullptr);
}

// The argument true means that there is no collector, which leaves the one page that needs none.
// With a collector there are five pages in a fixed order, and only the first and the fourth offer
// both Apply and Undo.
TEST(SheetKVX844DC, WithoutACollectorOnlyTheToolsPage) {
    const auto none = MakeSheetKVX844DCPages(true);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0]->Caption(), L"ツール");
    const auto all = MakeSheetKVX844DCPages(false);
    std::vector<std::wstring> captions;
    std::vector<bool> applyUndo;
    for (const auto& p : all) {
        captions.push_back(p->Caption());
        applyUndo.push_back(p->HasApply() && p->HasUndo());
        EXPECT_TRUE(p->HasClose());
        EXPECT_TRUE(p->HasHelp());
        EXPECT_FALSE(p->HasGuide());
    }
    EXPECT_EQ(captions, (std::vector<std::wstring>{L"親機設定", L"子機設定", L"中継機設定",
                                                   L"無線ルート設定", L"ツール"}));
    EXPECT_EQ(applyUndo, (std::vector<bool>{true, false, false, true, false}));
    EXPECT_EQ(SheetNavigationWidth(), 150);
}

// A serial of 0 counts as none and gives the bare title. Otherwise the serial is put in front as
// eight hex digits, so 0x1F becomes 0000001F. The connection's kind decides whether the USB or the
// LAN serial is taken; the USB serial set earlier is ignored once the kind is Lan.
TEST(SheetKVX844DC, CaptionNamesTheCollectorsSerial) {
    norvaq::com::ConnectionInfo c;
    EXPECT_EQ(MainDialogCaption(c), L"KVX-844DC 設定ユーティリティ");
    c.usb.serial = 0x0052A0F1;
    EXPECT_EQ(MainDialogCaption(c), L"0052A0F1 - KVX-844DC 設定ユーティリティ");
    c.kind = norvaq::com::ConnectionInfo::Lan;
    c.lan.serial = 0x1F;
    EXPECT_EQ(MainDialogCaption(c), L"0000001F - KVX-844DC 設定ユーティリティ");

    PrmBase prm;
    // SER is hexadecimal text without a terminator: the characters 00520001 become the number
    // 0x00520001.
    prm.uinf->params["SER"] = {'0', '0', '5', '2', '0', '0', '0', '1'};
    prm.uinf->params["NAME"] = {'D', 'C', '1'};
    const auto fromSet = ConnectionFromPrmBase(&prm);
    EXPECT_EQ(fromSet.kind, norvaq::com::ConnectionInfo::Usb);
    EXPECT_EQ(fromSet.usb.serial, 0x00520001);
    EXPECT_EQ(fromSet.usb.name, L"DC1");
    EXPECT_EQ(ConnectionFromPrmBase(nullptr).usb.serial, 0);
}

// Records the topics opened.
class FakeViewer : public HelpViewer {
  public:
    // The topic is recorded even when opening fails. The window counts as open only if the
    // scripted result says so.
    bool ShowTopic(const std::wstring& file, int topic) override {
        topics.push_back(topic);
        lastFile = file;
        open = opens;
        return opens;
    }
    bool IsWindowOpen() const override { return open; }
    // Counts the calls, so a test can tell a window closed by the program from one the user
    // closed.
    void CloseWindow() override {
        ++closed;
        open = false;
    }
    std::vector<int> topics;
    std::wstring lastFile;
    bool opens = true, open = false;
    int closed = 0;
};

// Covers the life of the help window: topics opened by pages and dialogs, closing at the end, a
// window already gone, and a book that cannot be opened.
TEST(AppHelp, PagesAndDialogsOpenTheirTopicsAndTheEndClosesAnOpenWindow) {
    auto viewer = std::make_shared<FakeViewer>();
    auto help = std::make_shared<AppHelp844DC_JP>(viewer);
    ASSERT_TRUE(help->Init());
    EXPECT_NE(help->HelpFile().find(L"/KVX844DCSetUty.chm"), std::wstring::npos);
    SetAppHelp(help);
    // The pages reach the help object through the global set just above, so SetAppHelp has to come
    // before this loop. The remote unit dialog afterwards opens the same topic as the second page,
    // which is why 0x282814 is expected twice.
    for (const auto& page : MakeSheetKVX844DCPages(false)) page->Help();
    ShowHelpRemote().Show();
    help->ShowMessageHelp();
    EXPECT_EQ(viewer->topics, (std::vector<int>{0x14780A, 0x282814, 0x3C2814, 0x502814, 0x642814,
                                                0x282814, 0x2819}));
    help->CloseHelpWindow();
    EXPECT_EQ(viewer->closed, 1);
    // A window the user closed already is left alone.
    help->ShowToolsHelp();
    // Imitates the user closing the window. CloseHelpWindow must ask the viewer first, so the
    // count stays at 1.
    viewer->open = false;
    help->CloseHelpWindow();
    EXPECT_EQ(viewer->closed, 1);
    // No window when the book is missing, and a message that names it.
    auto recorder = std::make_shared<Recorder>();
    // The earlier presenter is returned and put back at the end, because the setting is global.
    auto before = SetMessagePresenter(recorder);
    viewer->opens = false;
    help->ShowToolsHelp();
    EXPECT_FALSE(help->HasHelpWindow());
    EXPECT_EQ(recorder->shown,
              std::vector<std::wstring>{
                  L"KVX-844DC 設定ユーティリティ|ヘルプファイル <KVX844DCSetUty.chm> "
                  L"が起動できません。|1"});
    SetMessagePresenter(before);
    SetAppHelp(nullptr);
}

}  // namespace
