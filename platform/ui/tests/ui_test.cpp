/*
 * Tests a wx-based UI library against a live application: event dispatch, the single-instance
 * claim, exceptions leaving window handlers, save-dialog strings and help books. Most tests run on
 * the window thread and drive events themselves, either with DispatchPending or by queuing work
 * that runs inside a modal loop. The exception test clicks real buttons while a hook and timer
 * record and answer each message box, then compares the boxes with the log. The help tests write
 * small zip books into temporary directories and close them before the library opens them.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "nq/codepage.h"
#include "nq/log.h"
#include "nq/pump.h"
#include "nq/testing.h"
#include "nq/ui/app.h"
#include "nq/ui/dialogs.h"
#include "nq/ui/help.h"
#include "nq/ui/helpbook.h"
#include "nq/ui/testing.h"

namespace {

// Initialised before main runs; the tests below use wxTheApp without creating an application
// themselves.
const auto* const env = nq::ui::testing::addWxApplication("nqui_tests");

// The queued call must survive a dispatch from a foreign thread and run on the next dispatch here.
// The join comes before the first check, so the plain bool is never read while the other thread is
// running.
TEST(UiApp, WaitsDispatchWindowEventsOnTheWindowThreadOnly) {
    bool ran = false;
    wxTheApp->CallAfter([&] { ran = true; });
    std::thread([] { nq::pump::DispatchPending(); }).join();
    EXPECT_FALSE(ran);
    nq::pump::DispatchPending();
    EXPECT_TRUE(ran);
}

// All three instances claim the same name. The first holds it throughout, so the second and third
// claims must both return false; only the third is made once a frame exists to be raised.
TEST(UiApp, ASecondStartRaisesTheFirstWindowAndEnds) {
    nq::testing::ScopedTempDir runtime("nqui");
    nq::testing::ScopedEnv env("XDG_RUNTIME_DIR", runtime.path());
    nq::ui::SingleInstance first, second;
    ASSERT_TRUE(first.claim("Test_InitInstance", "Test Manager"));
    // Before the first window exists a second start just ends.
    EXPECT_FALSE(second.claim("Test_InitInstance", "Test Manager"));

    auto* frame = new wxFrame(nullptr, wxID_ANY, "Test Manager");
    // From here a refused claim elsewhere has a window to raise. The frame starts hidden, so its
    // becoming visible is the sign that the request arrived.
    first.answerRaiseRequests(frame);
    ASSERT_FALSE(frame->IsShown());
    std::atomic<bool> ended{false};
    // The third claim runs on its own thread because this one has to keep dispatching for the
    // frame to be shown. The flag is atomic as it is written there and read here.
    std::thread other([&] {
        nq::ui::SingleInstance third;
        ended = !third.claim("Test_InitInstance", "Test Manager");
    });
    // The request lands through CallAfter; dispatch as the program's loop would.
    for (int i = 0; i < 300 && !frame->IsShown(); ++i) {
        // The loop gives up after 300 rounds of 10 ms, about three seconds, so a request that
        // never arrives fails the check below instead of hanging.
        nq::pump::DispatchPending();
        wxMilliSleep(10);
    }
    other.join();
    EXPECT_TRUE(ended);
    EXPECT_TRUE(frame->IsShown());
    frame->Destroy();
}

// The toolkit's own calls, reached at run time as the library reaches them.
template <typename F>
F gtk(const char* name) {
    // F must be the function's exact C signature, since nothing checks the cast. The lookup covers
    // the libraries already loaded into the process and gives null for a name none of them
    // exports.
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

// A click as the toolkit delivers one, through its signal and wx's handler call.
void Click(wxButton* button) {
    // The signal is emitted synchronously, so the bound handler has been entered and left by the
    // time this returns.
    gtk<void (*)(void*)>("gtk_button_clicked")(button->GetHandle());
}

// Every message box the program shows: what wx was asked to show, then, once the box is on the
// screen, what the toolkit's dialog shows; it is then answered with OK.
class BoxWatch : public wxModalDialogHook, public wxTimer {
  public:
    // Filled in two steps: Enter stores the first pair, Notify the second. If the box never gets
    // mapped, the second pair is read from the unmapped widget after the time limit.
    struct Box {
        wxString caption, message;  // as given to wx
        std::string title, text;    // as the dialog on the screen shows them (UTF-8)
    };
    std::vector<Box> boxes;

    // The hook sees dialogs open and close; the 20 ms timer does the reading and answering,
    // because the code that opened a modal box is blocked until it is answered.
    BoxWatch() {
        Register();
        Start(20);
    }

    // Runs before the dialog is shown. Only message boxes are recorded, so the test's own wxDialog
    // passes through without an entry.
    int Enter(wxDialog* dialog) override {
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
            current_ = box;
            entered_ = std::chrono::steady_clock::now();
            boxes.push_back({box->GetCaption(), box->GetMessage(), {}, {}});
        }
        return wxID_NONE;  // shown as ever
    }
    // Drops the pointer when a modal dialog ends, so that a later tick can't touch a box that no
    // longer exists.
    void Exit(wxDialog*) override { current_ = nullptr; }

    // Overriding Notify lets the timer work without an event handler. A tick does nothing while no
    // box is waiting or its widget has not been created.
    void Notify() override {
        void* widget = current_ ? current_->GetHandle() : nullptr;
        if (!widget) return;
        // A box that never comes on the screen is answered unread, so that the test ends.
        if (!gtk<int (*)(void*)>("gtk_widget_get_mapped")(widget) &&
            std::chrono::steady_clock::now() - entered_ < std::chrono::seconds(10))
            return;
        // Enter pushes the entry in the same step that sets current_, so the last entry belongs to
        // the box being read.
        Box& box = boxes.back();
        const char* title = gtk<const char* (*)(void*)>("gtk_window_get_title")(widget);
        box.title = title ? title : "";
        // The two properties are joined without a separator, because the test later compares the
        // result with the whole message given to wx.
        for (const char* property : {"text", "secondary-text"}) {
            char* text = nullptr;
            // g_object_get hands out a fresh copy of the string, which must be released with
            // g_free; g_free accepts null.
            gtk<void (*)(void*, const char*, ...)>("g_object_get")(widget, property, &text,
                                                                   nullptr);
            if (text) box.text += text;
            gtk<void (*)(void*)>("g_free")(text);
        }
        // Cleared before the response goes out, so that no later tick answers the same box twice.
        current_ = nullptr;
        gtk<void (*)(void*, int)>("gtk_dialog_response")(widget, -5 /* GTK_RESPONSE_OK */);
    }

  private:
    // The box still to be answered; null when there is none.
    wxMessageDialog* current_ = nullptr;
    // When the current box was entered; the ten-second limit counts from here.
    std::chrono::steady_clock::time_point entered_;
};

// Has no std::exception base and so no what(); the type name is all that can be reported.
struct NotAStdException {};

TEST(UiApp, AnExceptionOutOfAWindowHandlerIsLoggedAndShownAndTheWindowGoesOn) {
    // Each case gives the exception to throw, the type and text the box must show, and the log
    // text after the fixed prefix. The first logs its message followed by "(std::runtime_error)".
    const struct Case {
        std::function<void()> raise;
        std::string type, what, logged;
    } cases[] = {
        {[] { throw std::runtime_error("the data file could not be written"); },
         "std::runtime_error", "the data file could not be written",
         "the data file could not be written (std::runtime_error)"},
        {[] { throw std::out_of_range("ロガーの番号が範囲外です"); }, "std::out_of_range",
         "ロガーの番号が範囲外です", "ロガーの番号が範囲外です (std::out_of_range)"},
        {[] { throw NotAStdException{}; }, "(anonymous namespace)::NotAStdException", "",
         "((anonymous namespace)::NotAStdException)"},
    };
    std::vector<std::string> logged;
    // Keeps errors only, as "module: message", so other log levels don't disturb the count checked
    // later.
    nq::log::setSink([&](nq::log::Level level, const char* module, const std::string& message) {
        if (level == nq::log::Level::Error) logged.push_back(std::string(module) + ": " + message);
    });
    // The boxes carry the program's name, as its own boxes do.
    const wxString name = wxTheApp->GetAppDisplayName();
    wxTheApp->SetAppDisplayName(L"テスト管理");
    BoxWatch watch;
    wxDialog window(nullptr, wxID_ANY, "window");
    auto* act = new wxButton(&window, wxID_ANY, "act");
    auto* ok = new wxButton(&window, wxID_OK, "OK", wxPoint(0, 40));
    // Chooses the exception the handler throws. The handler reads it during the click, so the loop
    // can move on once Click returns.
    std::size_t next = 0;
    std::size_t acted = 0;
    act->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
        ++acted;
        cases[next].raise();
    });
    bool clicked = false;
    // Queued so that the clicks happen inside ShowModal's loop; the OK click then has a running
    // modal dialog to end.
    window.CallAfter([&] {
        for (next = 0; next < std::size(cases); ++next) Click(act);
        // The window still answers: its OK button ends it as ever.
        Click(ok);
        clicked = true;
    });
    EXPECT_EQ(window.ShowModal(), wxID_OK);
    // The sink refers to the local vector, so it is removed before that goes out of scope.
    nq::log::setSink(nullptr);
    wxTheApp->SetAppDisplayName(name);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(acted, std::size(cases));
    // These two stop the test on a mismatch, because the loop below indexes both vectors by case
    // number.
    ASSERT_EQ(logged.size(), std::size(cases));
    ASSERT_EQ(watch.boxes.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const BoxWatch::Box& box = watch.boxes[i];
        SCOPED_TRACE(c.type);
        EXPECT_EQ(logged[i], "app: exception in a window handler: " + c.logged);
        EXPECT_EQ(box.caption, L"テスト管理");
        EXPECT_EQ(box.title, "テスト管理");
        // What the user reads: that the action did not finish, what failed and the advice.
        EXPECT_NE(box.text.find("操作を中止しました"), std::string::npos) << box.text;
        EXPECT_NE(box.text.find(c.what), std::string::npos) << box.text;
        EXPECT_NE(box.text.find("(" + c.type + ")"), std::string::npos) << box.text;
        EXPECT_NE(box.text.find("保存"), std::string::npos) << box.text;
        EXPECT_EQ(nq::codepage::utf8ToWide(box.text), box.message.ToStdWstring());
    }
}

TEST(UiDialogs, SaveRequestsBecomeWxFiltersAndNames) {
    // A filter without a pattern takes it from the second field: "lkx file||" with "*.lkx" becomes
    // "lkx file|*.lkx". One that has a pattern only loses its closing "||". The second field is
    // offered as a file name only when it is not a pattern, as with out.csv.
    struct Case {
        nq::ui::SaveFileRequest r;
        std::wstring wildcard, name;
    } cases[] = {
        {{L"lkx", L"*.lkx", L"lkx file||", L""}, L"lkx file|*.lkx", L""},
        {{L"xm8", L"*.xm8", L"xm8 file||", L"/data"}, L"xm8 file|*.xm8", L""},
        {{L"csv", L"out.csv", L"CSV|*.csv||", L""}, L"CSV|*.csv", L"out.csv"},
        {{L"", L"", L"", L""}, L"*|*", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nq::ui::saveWildcard(c.r), c.wildcard);
        EXPECT_EQ(nq::ui::saveInitialName(c.r), c.name);
    }
    // Only a dot inside the last path component counts as an extension: the one in /d.x/a belongs
    // to a directory, and the leading one in .hidden starts the name. An existing .txt is kept.
    EXPECT_EQ(nq::ui::withDefaultExtension(L"/d/a", L"lkx"), L"/d/a.lkx");
    EXPECT_EQ(nq::ui::withDefaultExtension(L"/d/a.txt", L"lkx"), L"/d/a.txt");
    EXPECT_EQ(nq::ui::withDefaultExtension(L"/d.x/a", L"lkx"), L"/d.x/a.lkx");
    EXPECT_EQ(nq::ui::withDefaultExtension(L"/d/.hidden", L"lkx"), L"/d/.hidden.lkx");
}

// Writes a one-page book whose id 1001 appears both in the project file's map and in the contents
// entry.
void writeBook(const std::string& path) {
    wxFFileOutputStream file(path);
    wxZipOutputStream zip(file);
    auto put = [&](const char* name, const char* text) {
        zip.PutNextEntry(name);
        zip.Write(text, strlen(text));
    };
    put("book.hhp",
        "[OPTIONS]\nContents file=toc.hhc\nTitle=Book\nDefault topic=a.htm\n\n"
        "[MAP]\n#define IDH_A 1001\n\n[ALIAS]\nIDH_A=a.htm\n");
    put("toc.hhc",
        "<html><body><ul><li><object type=\"text/sitemap\">"
        "<param name=\"Name\" value=\"A\"><param name=\"Local\" value=\"a.htm\">"
        "<param name=\"ID\" value=\"1001\">"
        "</object></ul></body></html>");
    put("a.htm", "<html><head><title>A</title></head><body>A</body></html>");
    zip.Close();
}

TEST(UiHelp, OpensMappedContextsAndIgnoresMissingBooksAndIds) {
    // Backslashes become slashes and .CHM is matched whatever its case. A path whose last
    // component has no extension comes back unchanged, even with a dot in a directory name.
    EXPECT_EQ(nq::ui::helpBookFor(L"C:\\prog\\Manual.CHM"), L"C:/prog/Manual.htb");
    EXPECT_EQ(nq::ui::helpBookFor(L"/p.d/help"), L"/p.d/help");
    nq::testing::ScopedTempDir dir("nqhelp");
    EXPECT_FALSE(nq::ui::showHelpContext(nq::codepage::utf8ToWide(dir.file("none.chm")), 1001));
    writeBook(dir.file("Manual.htb"));
    // The caller names a .chm that does not exist; the library finds the .htb beside it.
    std::wstring chm = nq::codepage::utf8ToWide(dir.file("Manual.chm"));
    EXPECT_FALSE(nq::ui::showHelpContext(chm, 4242));
    EXPECT_TRUE(nq::ui::showHelpContext(chm, 1001));
}

// Builds a book with one example of each fault among sound entries, then checks the lookups and
// the exact fault list.
TEST(UiHelp, ABookCheckFindsUnmappedIdsUnreachedPagesAndDanglingLinks) {
    nq::testing::ScopedTempDir dir("nqhelpbook");
    const std::string path = dir.file("Check.htb");
    {
        wxFFileOutputStream file(path);
        wxZipOutputStream zip(file);
        auto put = [&](const char* name, const std::string& text) {
            zip.PutNextEntry(name);
            zip.Write(text.data(), text.size());
        };
        // A null id leaves the ID parameter out, giving a contents entry that maps no number.
        auto entry = [](const char* name, const char* page, const char* id) {
            return std::string("<li><object type=\"text/sitemap\"><param name=\"Name\" value=\"") +
                   name + "\"><param name=\"Local\" value=\"" + page + "\">" +
                   (id ? std::string("<param name=\"ID\" value=\"") + id + "\">" : "") +
                   "</object>";
        };
        put("Check.hhp",
            "[OPTIONS]\nContents file=Check.hhc\nTitle=Check\nDefault topic=start.html\n"
            "Charset=UTF-8\n\n[MAP]\n#define IDH_MAPONLY 3000\n");
        // "Twice" reuses 30740 for another page; the first mapping stands, so the id still leads
        // to settings.html. "Gone" names a page that is never written.
        put("Check.hhc",
            "<ul>" + entry("Start", "start.html", nullptr) +
                entry("Settings", "settings.html", "30740") + entry("Hex", "hex.html", "0x2819") +
                entry("Twice", "start.html", "30740") + entry("Gone", "gone.html", "5") + "</ul>");
        const std::string head =
            "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">";
        // sub/more.html is reached only through this link, so following links counts as reaching a
        // page. The #top fragment is not part of the page name, and the web link is not reported
        // as missing.
        put("start.html", head +
                              "<title>はじめに</title></head><body>"
                              "<a href=\"sub/more.html#top\">more</a>"
                              "<a href=\"https://example.org/\">web</a></body></html>");
        // The heading differs from the title, so pageIsAbout must look at headings too and decode
        // &amp; before comparing.
        put("settings.html", head +
                                 "<title>詳細設定</title></head><body><h2>ヘルプ &amp; 設定</h2>"
                                 "<img src=\"images/missing.png\"></body></html>");
        put("hex.html", head + "<title>Hex</title></head><body></body></html>");
        // Links resolve against the page's own directory: ../settings.html from sub/ is the
        // existing settings.html, so no fault is expected.
        put("sub/more.html", head +
                                 "<title>More</title></head><body>"
                                 "<a href=\"../settings.html\">back</a></body></html>");
        // Neither listed nor linked, and without a title, so it yields two faults.
        put("lost.html", head + "</head><body>nothing leads here</body></html>");
        zip.Close();
    }
    nq::ui::HelpBook book(path);
    ASSERT_TRUE(book.ok()) << book.error();
    // Id 0 stands for the project's default topic.
    EXPECT_EQ(book.pageOf(0), "start.html");
    EXPECT_EQ(book.pageOf(30740), "settings.html");
    EXPECT_EQ(book.pageOf(0x2819), "");  // a hex id maps nothing
    EXPECT_EQ(book.pageOf(3000), "");    // nor does [MAP] alone
    EXPECT_EQ(book.titleOf("settings.html"), L"詳細設定");
    EXPECT_TRUE(book.pageIsAbout("settings.html", L"ヘルプ & 設定"));
    EXPECT_FALSE(book.pageIsAbout("settings.html", L"プロパティ"));
    const std::vector<std::string> expected = {
        "the entry for hex.html has an id wx cannot read: 0x2819",
        "topic 30740 is mapped again by start.html",
        "contents entry for missing page gone.html",
        "settings.html links to missing images/missing.png",
        "lost.html is not reached from the contents",
        "lost.html has no title",
    };
    // Compares the whole list in order, so an extra fault or a changed sequence fails as well as a
    // missing one.
    EXPECT_EQ(book.faults(), expected);
    EXPECT_FALSE(nq::ui::HelpBook(dir.file("none.htb")).ok());
}

}  // namespace
