// The launcher's window, started in this process as the program starts it: its title, its
// column of buttons and the picture beside them, what each button starts, and the real starter
// running a program and the desktop's handler. Built twice: with the program's own texts, and
// with a resource library beside the "program" (NQLAUNCHER_TEST_RESOURCES, the path of the
// test library).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/init.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "DesktopStarter_ui.h"
#include "MyButton_ui.h"
#include "NqLauncherApp_ui.h"
#include "NqLauncherDlg_ui.h"
#include "RecordingStarter.h"
#include "nq/testing.h"
#include "nq/wait.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

#ifdef NQLAUNCHER_TEST_RESOURCES
#define NQLAUNCHER_WINDOW_SUITE NqLauncherWindowWithResourceLibrary
const bool kTestTexts = true;
const std::string kTitle = "試験 Launcher 9.87";
// The library has no caption for the first item and only blanks for the sixth.
const std::vector<std::string> kCaptions = {
    "",    "試験 Manager", "試験 Curves", "試験 Guide",  "試験 Body Guide",
    " 　", "試験 Driver",  "試験 Update", "試験 Support"};
const std::string kGraphArgument = "lang=eng";
const std::string kSupportPage = "https://example.test/support/";
const std::string kBasicGuide = "Guide.pdf";
const std::string kDriverUnopened = "試験 <Driver.chm> opens not";
#else
#define NQLAUNCHER_WINDOW_SUITE NqLauncherWindow
const bool kTestTexts = false;
const std::string kTitle = "KVX-844DC for Windows 9.87";
const std::vector<std::string> kCaptions = {"KVX-844DC 設定ユーティリティ",
                                            "KVX-844DC Manager",
                                            "Norvaq Curves",
                                            "基本ガイド",
                                            "操作ガイド（本体編）",
                                            "操作ガイド（ソフトウェア編）",
                                            "機器を認識しないときは",
                                            "アップデート情報",
                                            "ユーザ登録・サポート"};
const std::string kGraphArgument = "lang=jpn";
const std::string kSupportPage = "https://www.norvaq.example/support/";
const std::string kBasicGuide = "基本ガイド.pdf";
const std::string kDriverUnopened = "ヘルプファイル <Driver.chm> が起動できません。";
#endif

// A program that notes its arguments, one a line, in "<itself>.args" once it has them all.
constexpr const char* kNotingProgram =
    "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args.tmp\" && mv \"$0.args.tmp\" \"$0.args\"\n";

// What the window asked of the desktop; passed on to the real starter when a test says so.
RecordingStarter* gStarter = nullptr;
DesktopStarter gDesktop;

// A package folder with the launcher's "program", some of its targets, and a stand-in for the
// desktop's handler first in PATH.
class ProgramStart : public ::testing::Environment {
  public:
    void SetUp() override {
        dir_ = std::make_unique<nq::testing::ScopedTempDir>("nqlgui");
        fs::create_directory(Dir());
        fs::create_directory(dir_->file("bin"));
        std::ofstream(Dir() + "/Version.txt") << "Norvaq\r\n#V# 9.87\r\n";
        for (const char* program : {"PlotEntry", "NqUpdateTool", "KVX844DC"})
            WriteProgram(Dir() + "/" + program);
        WriteProgram(dir_->file("bin/xdg-open"));
        std::ofstream(Dir() + "/" + kBasicGuide) << "%PDF-1.4\n";
#ifdef NQLAUNCHER_TEST_RESOURCES
        fs::copy_file(NQLAUNCHER_TEST_RESOURCES, Dir() + "/NqLauncher.so");
#endif
        const char* path = std::getenv("PATH");
        path_ = std::make_unique<nq::testing::ScopedEnv>(
            "PATH", dir_->file("bin") + ":" + (path ? path : "/usr/bin:/bin"));

        auto starter = std::make_unique<RecordingStarter>();
        gStarter = starter.get();
        wxApp::SetInstance(new CNqLauncherApp(Dir() + "/NqLauncher", std::move(starter)));
        static int argc = 2;
        static char arg0[] = "NqLauncher";
        static char arg1[] = "--no-such-option";  // read by nobody
        static char* argv[] = {arg0, arg1, nullptr};
        // A launcher that does not start must fail the run, not skip every test.
        if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
            std::fprintf(stderr, "the launcher did not start\n");
            std::_Exit(1);
        }
    }
    void TearDown() override {
        if (wxGetApp().Dialog()) wxGetApp().Dialog()->Destroy();
        wxTheApp->OnExit();
        wxEntryCleanup();
        gStarter = nullptr;
        path_.reset();
        dir_.reset();
    }
    static std::string Dir() {
        return dir_->file("program");
    }
    static std::string Bin() {
        return dir_->file("bin");
    }

  private:
    static void WriteProgram(const std::string& path) {
        std::ofstream(path) << kNotingProgram;
        ::chmod(path.c_str(), 0755);
    }
    static std::unique_ptr<nq::testing::ScopedTempDir> dir_;
    std::unique_ptr<nq::testing::ScopedEnv> path_;
};
std::unique_ptr<nq::testing::ScopedTempDir> ProgramStart::dir_;
const auto* const start = ::testing::AddGlobalTestEnvironment(new ProgramStart);

class NQLAUNCHER_WINDOW_SUITE : public ::testing::Test {
  protected:
    CNqLauncherDlg* dlg_ = nullptr;

    void SetUp() override {
        dlg_ = wxGetApp().Dialog();
        ASSERT_TRUE(dlg_);
        // Until the window is on the screen and has handled what was posted to it.
        ASSERT_TRUE(DispatchUntil([&] { return dlg_->IsShownOnScreen(); }));
        Dispatch();
        gStarter->calls.clear();
    }

    static void Dispatch() {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
    }
    // Dispatches until done() or ten seconds have passed; whether it came.
    template <class Done>
    static bool DispatchUntil(Done done) {
        return nq::waitUntil(
            [&] {
                if (done()) return true;
                Dispatch();
                return done();
            },
            10s, 1ms);
    }

    // The mouse moves to this point of a window, as the window system reports it.
    void MoveTo(wxWindow* w, wxPoint at) {
        wxMouseEvent move(wxEVT_MOTION);
        move.SetPosition(at);
        move.SetEventObject(w);
        w->ProcessWindowEvent(move);
        Dispatch();
    }

    static void Click(wxWindow* w) {
        for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
            wxMouseEvent e(type);
            e.SetPosition({4, 4});
            e.SetEventObject(w);
            w->ProcessWindowEvent(e);
        }
    }

    // The call of clicking item i's button.
    std::vector<std::string> ClickItem(std::size_t i) {
        gStarter->calls.clear();
        Click(dlg_->Button(i));
        return gStarter->calls;
    }

    static bool SamePixels(const wxBitmap& a, const wxBitmap* b) {
        if (!b || !a.IsOk()) return false;
        const wxImage x = a.ConvertToImage(), y = b->ConvertToImage();
        return x.GetSize() == y.GetSize() &&
               std::equal(x.GetData(), x.GetData() + 3 * x.GetWidth() * x.GetHeight(), y.GetData());
    }

    static std::string WaitForFile(const std::string& path) {
        return nq::testing::waitForFile(path).value_or("(none)");
    }
};

TEST_F(NQLAUNCHER_WINDOW_SUITE, ShowsItsTitleAColumnOfButtonsAndTheDefaultPicture) {
    EXPECT_EQ(dlg_->GetTitle().utf8_string(), kTitle);

    // The buttons of items with a caption, in item order, touching, of one width.
    ASSERT_EQ(dlg_->Items().size(), kCaptions.size());
    wxRect column;
    int shown = 0;
    for (std::size_t i = 0; i < kCaptions.size(); ++i) {
        SCOPED_TRACE(i);
        MyButton* b = dlg_->Button(i);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->GetId(), kFirstItemCommand + static_cast<int>(i));
        EXPECT_EQ(b->GetLabel().utf8_string(), kCaptions[i]);
        if (IsBlankCaption(wxString::FromUTF8(kCaptions[i]).ToStdWstring())) {
            EXPECT_FALSE(b->IsShown());
            EXPECT_FALSE(b->IsEnabled());
            continue;
        }
        EXPECT_TRUE(b->IsShown());
        EXPECT_TRUE(b->Picture().IsOk());
        EXPECT_EQ(b->Picture().GetWidth(), 32);
        const wxRect r = b->GetRect();
        if (shown++ == 0) {
            column = r;
        } else {
            EXPECT_EQ(r.x, column.x);
            EXPECT_EQ(r.width, column.width);
            EXPECT_EQ(r.y, column.GetBottom() + 1);
            column.height += r.height;
        }
        EXPECT_GE(r.width, b->GetBestSize().x);
    }
    EXPECT_EQ(shown, kTestTexts ? 7 : 9);

    // The picture to the right of the column; the window just holds both.
    wxStaticBitmap* picture = dlg_->PictureControl();
    EXPECT_EQ(picture->GetPosition(), wxPoint(column.width + 2 * column.x, 0));
    EXPECT_EQ(picture->GetSize(), wxSize(355, 355));
    EXPECT_EQ(dlg_->GetClientSize(), wxSize(2 * column.x + column.width + 355,
                                            std::max(column.GetBottom() + 1 + column.y, 355)));
    ASSERT_TRUE(dlg_->DefaultPicture());
    EXPECT_EQ(dlg_->ShownPicture(), dlg_->DefaultPicture());
    EXPECT_TRUE(SamePixels(picture->GetBitmap(), dlg_->DefaultPicture()));

    // What the window looks like with the mouse over the graph program's button.
    MyButton* graph = dlg_->Button(2);
    wxMouseEvent enter(wxEVT_ENTER_WINDOW);
    graph->ProcessWindowEvent(enter);
    MoveTo(graph, {10, 10});
    EXPECT_TRUE(graph->Highlighted());
    dlg_->Update();
    Dispatch();
    const wxRect r = dlg_->GetScreenRect();
    wxBitmap shot(r.width, r.height);
    {
        wxScreenDC screen;
        wxMemoryDC memory(shot);
        memory.Blit(0, 0, r.width, r.height, &screen, r.x, r.y);
    }
    wxImage::AddHandler(new wxPNGHandler);
    shot.SaveFile(std::string("NqLauncherWindow") + (kTestTexts ? "_res" : "") + ".png",
                  wxBITMAP_TYPE_PNG);
}

TEST_F(NQLAUNCHER_WINDOW_SUITE, ThePictureFollowsTheButtonUnderTheMouse) {
    wxStaticBitmap* picture = dlg_->PictureControl();
    MoveTo(dlg_->Button(2), {5, 5});
    ASSERT_TRUE(dlg_->ItemPicture(2));
    EXPECT_EQ(dlg_->ShownPicture(), dlg_->ItemPicture(2));
    EXPECT_TRUE(SamePixels(picture->GetBitmap(), dlg_->ItemPicture(2)));

    MoveTo(dlg_->Button(1), {5, dlg_->Button(1)->GetSize().y - 1});
    EXPECT_EQ(dlg_->ShownPicture(), dlg_->ItemPicture(1));
    EXPECT_TRUE(SamePixels(picture->GetBitmap(), dlg_->ItemPicture(1)));

    // The manuals share one picture: moving between them leaves it as it is.
    MoveTo(dlg_->Button(3), {5, 5});
    EXPECT_EQ(dlg_->ShownPicture(), dlg_->ItemPicture(3));
    EXPECT_EQ(dlg_->ItemPicture(4), dlg_->ItemPicture(3));
    MoveTo(dlg_->Button(4), {5, 5});
    EXPECT_EQ(dlg_->ShownPicture(), dlg_->ItemPicture(3));

    // Over the picture or the window's margin: the default picture.
    MoveTo(picture, {100, 100});
    EXPECT_EQ(dlg_->ShownPicture(), dlg_->DefaultPicture());
    MoveTo(dlg_->Button(8), {5, 5});
    EXPECT_EQ(dlg_->ShownPicture(), dlg_->ItemPicture(8));
    MoveTo(dlg_, {0, 0});
    EXPECT_EQ(dlg_->ShownPicture(), dlg_->DefaultPicture());
    EXPECT_TRUE(SamePixels(picture->GetBitmap(), dlg_->DefaultPicture()));
}

TEST_F(NQLAUNCHER_WINDOW_SUITE, EachButtonStartsItsOwnTarget) {
    using V = std::vector<std::string>;
    const std::string d = ProgramStart::Dir();
    EXPECT_EQ(ClickItem(1), V{"start " + d + "/KVX844DC"});
    EXPECT_EQ(ClickItem(2), V{"start " + d + "/PlotEntry [" + kGraphArgument + "]"});
    EXPECT_EQ(ClickItem(3), V{"open " + d + "/" + kBasicGuide});
    EXPECT_EQ(ClickItem(6), V{"help " + d + "/Driver.chm"});
    EXPECT_EQ(ClickItem(7), V{"start " + d + "/NqUpdateTool"});
    EXPECT_EQ(ClickItem(8), V{"open " + kSupportPage});
    // Not in the package folder: nothing opens and nothing is shown.
    EXPECT_EQ(ClickItem(4), V{});
    if (!kTestTexts) {
        EXPECT_EQ(ClickItem(0), V{});
        EXPECT_EQ(ClickItem(5), V{"help " + d + "/KVX844DC_intro.chm"});
    }
    // Space on the focused button does what a click does.
    wxKeyEvent space(wxEVT_KEY_UP);
    space.m_keyCode = WXK_SPACE;
    gStarter->calls.clear();
    dlg_->Button(7)->ProcessWindowEvent(space);
    EXPECT_EQ(gStarter->calls, V{"start " + d + "/NqUpdateTool"});
    // A press that ends outside the button is no click.
    gStarter->calls.clear();
    MyButton* b = dlg_->Button(2);
    wxMouseEvent down(wxEVT_LEFT_DOWN), up(wxEVT_LEFT_UP);
    down.SetPosition({4, 4});
    up.SetPosition({4, b->GetSize().y + 20});
    b->ProcessWindowEvent(down);
    b->ProcessWindowEvent(up);
    EXPECT_EQ(gStarter->calls, V{});
}

TEST_F(NQLAUNCHER_WINDOW_SUITE, TheRealStarterRunsProgramsWithTheirArgumentsAndTheBrowser) {
    gStarter->next = &gDesktop;
    const std::string d = ProgramStart::Dir();
    ClickItem(2);
    EXPECT_EQ(WaitForFile(d + "/PlotEntry.args"), kGraphArgument + "\n");
    ClickItem(7);
    EXPECT_EQ(WaitForFile(d + "/NqUpdateTool.args"), "\n");  // no argument: manual mode
    ClickItem(8);
    EXPECT_EQ(WaitForFile(ProgramStart::Bin() + "/xdg-open.args"), kSupportPage + "\n");
    // A help book that is not there opens nothing, and says so.
    EXPECT_EQ(ClickItem(6),
              (std::vector<std::string>{"help " + d + "/Driver.chm", "tell " + kDriverUnopened}));
}

TEST_F(NQLAUNCHER_WINDOW_SUITE, EscapeClosesTheWindowAndSoEndsTheProgram) {
    wxKeyEvent escape(wxEVT_CHAR_HOOK);
    escape.m_keyCode = WXK_ESCAPE;
    dlg_->ProcessWindowEvent(escape);
    EXPECT_TRUE(DispatchUntil([] { return !wxGetApp().Dialog(); }));
    EXPECT_TRUE(wxTopLevelWindows.empty());
}

}  // namespace
