#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/html/htmlwin.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/timer.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <cstring>
#include <filesystem>

#include "nq/codepage.h"
#include "nq/testing.h"
#include "nq/ui/help.h"
#include "nq/ui/testing.h"

namespace {

using nq::ui::testing::pumpUntil;
using nq::ui::testing::XInput;

const auto* const env = nq::ui::testing::addWxApplication("nqui_help_tests");

// A book of two pages, mapped as the suite's books map them.
void writeBook(const std::string& path) {
    wxFFileOutputStream file(wxString::FromUTF8(path));
    wxZipOutputStream zip(file);
    auto put = [&](const char* name, const char* text) {
        zip.PutNextEntry(name);
        zip.Write(text, strlen(text));
    };
    put("Book.hhp",
        "[OPTIONS]\nContents file=Book.hhc\nTitle=Book\nDefault topic=a.html\nCharset=UTF-8\n");
    put("Book.hhc",
        "<ul><li><object type=\"text/sitemap\"><param name=\"Name\" value=\"一\">"
        "<param name=\"Local\" value=\"a.html\"><param name=\"ID\" value=\"1001\"></object>"
        "<li><object type=\"text/sitemap\"><param name=\"Name\" value=\"二\">"
        "<param name=\"Local\" value=\"b.html\"><param name=\"ID\" value=\"1002\"></object></ul>");
    const std::string head =
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">";
    put("a.html", (head + "<title>最初のページ</title></head><body>a</body></html>").c_str());
    put("b.html", (head + "<title>二番目のページ</title></head><body>b</body></html>").c_str());
    zip.Close();
}

// The page view inside a help window.
wxWindow* findPage(wxWindow* w) {
    for (wxWindow* child : w->GetChildren()) {
        if (dynamic_cast<wxHtmlWindow*>(child)) return child;
        if (wxWindow* found = findPage(child)) return found;
    }
    return nullptr;
}

class HelpWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        writeBook(dir_.file("Book.htb"));
        chm_ = nq::codepage::utf8ToWide(dir_.file("Book.chm"));
    }
    void TearDown() override {
        nq::ui::closeHelpWindows();
        pumpUntil([] { return !nq::ui::anyHelpWindowOpen(); });
    }
    // Waits for the help window to show where the window manager puts it: away from the
    // test's windows in the far corner (moved by the program, a window manager may take its
    // neighbours along).
    static void waitShown(wxTopLevelWindow* help) {
        pumpUntil([help] { return help->IsShownOnScreen(); });
    }

    void helpFromModalDialog(bool alreadyOpen);

    nq::testing::ScopedTempDir dir_{"nqhelpwin"};
    std::wstring chm_;
};

// Help asked for from a modal dialog, with the help window opened there or already open from
// the program's main window: neither blocks the other, and a second help reuses the window.
void HelpWindow::helpFromModalDialog(bool alreadyOpen) {
    XInput input;
    ASSERT_TRUE(input.ok());
    auto* owner = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(1250, 100), wxSize(300, 200));
    owner->Show();
    if (alreadyOpen) {
        ASSERT_TRUE(nq::ui::showHelpContext(chm_, 1001));
        waitShown(nq::ui::helpWindowOf(chm_));
    }
    wxDialog dialog(owner, wxID_ANY, "modal", wxPoint(1250, 700), wxSize(300, 200));
    auto* button = new wxButton(&dialog, wxID_ANY, "press", wxPoint(20, 20), wxSize(160, 60));
    int clicks = 0, helpClicks = 0;
    button->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++clicks; });

    // Were the help window to block the dialog, only this would end it.
    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [](wxTimerEvent&) { nq::ui::closeHelpWindows(); });
    watchdog.StartOnce(8000);

    bool shown = false, openOnReturn = false, sameWindow = false;
    std::wstring firstTitle, secondTitle;
    dialog.CallAfter([&] {
        // Where the window manager put the dialog, away from where the help window goes.
        pumpUntil([button] {
            return button->IsShownOnScreen() && button->GetScreenPosition().x >= 1200;
        });
        shown = nq::ui::showHelpContext(chm_, 1002);
        openOnReturn = nq::ui::anyHelpWindowOpen();
        watchdog.Stop();
        wxTopLevelWindow* help = nq::ui::helpWindowOf(chm_);
        if (help) {
            waitShown(help);
            firstTitle = nq::ui::shownHelpTitle(chm_);
            input.click(button);
            pumpUntil([&] { return clicks > 0; }, std::chrono::seconds(2));
            // And the help window itself takes the reader's clicks.
            if (wxWindow* page = findPage(help)) {
                page->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent& e) {
                    ++helpClicks;
                    e.Skip();
                });
                input.click(page);
                pumpUntil([&] { return helpClicks > 0; }, std::chrono::seconds(2));
            }
            // Help again, from the dialog: the same window, in front, at the new topic.
            EXPECT_TRUE(nq::ui::showHelpContext(chm_, 1001));
            sameWindow = nq::ui::helpWindowOf(chm_) == help;
            secondTitle = nq::ui::shownHelpTitle(chm_);
        }
        dialog.EndModal(wxID_OK);
    });
    dialog.ShowModal();

    EXPECT_TRUE(shown);
    EXPECT_TRUE(openOnReturn);
    EXPECT_EQ(firstTitle, L"二番目のページ");
    EXPECT_EQ(clicks, 1) << "the dialog that asked for help took no click while help was open";
    EXPECT_EQ(helpClicks, 1) << "the help window took no click while the dialog ran";
    EXPECT_TRUE(sameWindow);
    EXPECT_EQ(secondTitle, L"最初のページ");
    // The program's end closes it.
    nq::ui::closeHelpWindows();
    EXPECT_TRUE(pumpUntil([] { return !nq::ui::anyHelpWindowOpen(); }));
    owner->Destroy();
}

TEST_F(HelpWindow, OpensFromAModalDialogWhichStaysUsable) {
    helpFromModalDialog(false);
}

TEST_F(HelpWindow, AnOpenHelpWindowStaysUsableWhileAModalDialogRuns) {
    helpFromModalDialog(true);
}

TEST_F(HelpWindow, ShowsNothingForABookThatIsMissingBrokenOrLacksTheTopic) {
    EXPECT_FALSE(nq::ui::showHelpContext(chm_, 4242));  // a topic the book does not map
    EXPECT_FALSE(nq::ui::showHelpContext(nq::codepage::utf8ToWide(dir_.file("None.chm")), 0));
    {
        wxFFileOutputStream broken(wxString::FromUTF8(dir_.file("Broken.htb")));
        broken.Write("not a zip", 9);
    }
    EXPECT_FALSE(nq::ui::showHelpContext(nq::codepage::utf8ToWide(dir_.file("Broken.chm")), 0));
    EXPECT_FALSE(nq::ui::anyHelpWindowOpen());

    // Id 0 is the default topic; the book moved away afterwards opens nothing more.
    ASSERT_TRUE(nq::ui::showHelpContext(chm_, 0));
    pumpUntil([&] { return !nq::ui::shownHelpTitle(chm_).empty(); });
    EXPECT_EQ(nq::ui::shownHelpTitle(chm_), L"最初のページ");
    std::filesystem::rename(dir_.file("Book.htb"), dir_.file("Moved.htb"));
    EXPECT_FALSE(nq::ui::showHelpContext(chm_, 1002));
    EXPECT_EQ(nq::ui::shownHelpTitle(chm_), L"最初のページ");

    // A window the user closed is gone; closing at the end leaves it alone.
    nq::ui::helpWindowOf(chm_)->Close(true);
    pumpUntil([] { return !nq::ui::anyHelpWindowOpen(); });
    EXPECT_FALSE(nq::ui::anyHelpWindowOpen());
    nq::ui::closeHelpWindows();
}

TEST_F(HelpWindow, F1IsTheHelpKeyOfTheWindowAndOfTheHighlightedMenuEntry) {
    XInput input;
    ASSERT_TRUE(input.ok());
    auto* frame = new wxFrame(nullptr, wxID_ANY, "keys", wxPoint(100, 100), wxSize(400, 300));
    auto* menu = new wxMenu;
    menu->Append(101, "Alpha");
    menu->Append(102, "Beta");
    menu->Append(103, "Gamma");
    auto* bar = new wxMenuBar;
    bar->Append(menu, "&File");
    frame->SetMenuBar(bar);
    auto* view = new wxPanel(frame);  // the window with the keyboard, as a program's view
    int windowKeys = 0, menuEntry = -1, closes = 0;
    nq::ui::bindHelpKey(
        frame, [&] { ++windowKeys; }, [&](int id) { menuEntry = id; });
    frame->Bind(wxEVT_MENU_CLOSE, [&](wxMenuEvent& e) {
        ++closes;
        e.Skip();
    });
    frame->Show();
    frame->Raise();
    ASSERT_TRUE(pumpUntil([frame] { return frame->IsActive(); }));
    view->SetFocus();

    input.tap(XInput::kF1);
    EXPECT_TRUE(pumpUntil([&] { return windowKeys == 1; }));
    input.tap(XInput::kF1, {XInput::kShift});  // Shift+F1 is the context help's, not this
    EXPECT_EQ(windowKeys, 1);

    // Open the menu from the keyboard, move to the second entry, ask for its help.
    input.tap('f', {XInput::kAlt});
    input.tap(XInput::kDown);  // the first entry is highlighted as the menu opens
    input.tap(XInput::kF1);
    EXPECT_TRUE(pumpUntil([&] { return menuEntry != -1; }));
    EXPECT_EQ(menuEntry, 102);
    EXPECT_GE(closes, 1) << "the menu stayed open";
    EXPECT_EQ(windowKeys, 1);
    frame->Destroy();
}

}  // namespace
