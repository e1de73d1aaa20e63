#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "nq/codepage.h"
#include "nq/pump.h"
#include "nq/testing.h"
#include "nq/ui/app.h"
#include "nq/ui/testing.h"
#include "nq/ui/dialogs.h"
#include "nq/ui/help.h"
#include "nq/ui/helpbook.h"

namespace {

const auto* const env = nq::ui::testing::addWxApplication("nqui_tests");

TEST(UiApp, WaitsDispatchWindowEventsOnTheWindowThreadOnly) {
    bool ran = false;
    wxTheApp->CallAfter([&] { ran = true; });
    std::thread([] { nq::pump::DispatchPending(); }).join();
    EXPECT_FALSE(ran);
    nq::pump::DispatchPending();
    EXPECT_TRUE(ran);
}

TEST(UiApp, ASecondStartRaisesTheFirstWindowAndEnds) {
    nq::testing::ScopedTempDir runtime("nqui");
    nq::testing::ScopedEnv env("XDG_RUNTIME_DIR", runtime.path());
    nq::ui::SingleInstance first, second;
    ASSERT_TRUE(first.claim("Test_InitInstance", "Test Manager"));
    // Before the first window exists a second start just ends.
    EXPECT_FALSE(second.claim("Test_InitInstance", "Test Manager"));

    auto* frame = new wxFrame(nullptr, wxID_ANY, "Test Manager");
    first.answerRaiseRequests(frame);
    ASSERT_FALSE(frame->IsShown());
    std::atomic<bool> ended{false};
    std::thread other([&] {
        nq::ui::SingleInstance third;
        ended = !third.claim("Test_InitInstance", "Test Manager");
    });
    // The request lands through CallAfter; dispatch as the program's loop would.
    for (int i = 0; i < 300 && !frame->IsShown(); ++i) {
        nq::pump::DispatchPending();
        wxMilliSleep(10);
    }
    other.join();
    EXPECT_TRUE(ended);
    EXPECT_TRUE(frame->IsShown());
    frame->Destroy();
}

TEST(UiDialogs, SaveRequestsBecomeWxFiltersAndNames) {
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
    EXPECT_EQ(nq::ui::withDefaultExtension(L"/d/a", L"lkx"), L"/d/a.lkx");
    EXPECT_EQ(nq::ui::withDefaultExtension(L"/d/a.txt", L"lkx"), L"/d/a.txt");
    EXPECT_EQ(nq::ui::withDefaultExtension(L"/d.x/a", L"lkx"), L"/d.x/a.lkx");
    EXPECT_EQ(nq::ui::withDefaultExtension(L"/d/.hidden", L"lkx"), L"/d/.hidden.lkx");
}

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
    put("toc.hhc", "<html><body><ul><li><object type=\"text/sitemap\">"
                   "<param name=\"Name\" value=\"A\"><param name=\"Local\" value=\"a.htm\">"
                   "<param name=\"ID\" value=\"1001\">"
                   "</object></ul></body></html>");
    put("a.htm", "<html><head><title>A</title></head><body>A</body></html>");
    zip.Close();
}

TEST(UiHelp, OpensMappedContextsAndIgnoresMissingBooksAndIds) {
    EXPECT_EQ(nq::ui::helpBookFor(L"C:\\prog\\Manual.CHM"), L"C:/prog/Manual.htb");
    EXPECT_EQ(nq::ui::helpBookFor(L"/p.d/help"), L"/p.d/help");
    nq::testing::ScopedTempDir dir("nqhelp");
    EXPECT_FALSE(nq::ui::showHelpContext(nq::codepage::utf8ToWide(dir.file("none.chm")), 1001));
    writeBook(dir.file("Manual.htb"));
    std::wstring chm = nq::codepage::utf8ToWide(dir.file("Manual.chm"));
    EXPECT_FALSE(nq::ui::showHelpContext(chm, 4242));
    EXPECT_TRUE(nq::ui::showHelpContext(chm, 1001));
}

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
        auto entry = [](const char* name, const char* page, const char* id) {
            return std::string("<li><object type=\"text/sitemap\"><param name=\"Name\" value=\"") +
                   name + "\"><param name=\"Local\" value=\"" + page + "\">" +
                   (id ? std::string("<param name=\"ID\" value=\"") + id + "\">" : "") +
                   "</object>";
        };
        put("Check.hhp",
            "[OPTIONS]\nContents file=Check.hhc\nTitle=Check\nDefault topic=start.html\n"
            "Charset=UTF-8\n\n[MAP]\n#define IDH_MAPONLY 3000\n");
        put("Check.hhc", "<ul>" + entry("Start", "start.html", nullptr) +
                             entry("Settings", "settings.html", "30740") +
                             entry("Hex", "hex.html", "0x2819") +
                             entry("Twice", "start.html", "30740") +
                             entry("Gone", "gone.html", "5") + "</ul>");
        const std::string head =
            "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">";
        put("start.html", head + "<title>はじめに</title></head><body>"
                                 "<a href=\"sub/more.html#top\">more</a>"
                                 "<a href=\"https://example.org/\">web</a></body></html>");
        put("settings.html", head + "<title>詳細設定</title></head><body><h2>ヘルプ &amp; 設定</h2>"
                                    "<img src=\"images/missing.png\"></body></html>");
        put("hex.html", head + "<title>Hex</title></head><body></body></html>");
        put("sub/more.html", head + "<title>More</title></head><body>"
                                    "<a href=\"../settings.html\">back</a></body></html>");
        put("lost.html", head + "</head><body>nothing leads here</body></html>");
        zip.Close();
    }
    nq::ui::HelpBook book(path);
    ASSERT_TRUE(book.ok()) << book.error();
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
    EXPECT_EQ(book.faults(), expected);
    EXPECT_FALSE(nq::ui::HelpBook(dir.file("none.htb")).ok());
}

}  // namespace
