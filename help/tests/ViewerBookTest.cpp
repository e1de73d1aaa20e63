// The viewer's book: every topic its context help, F1 and dialogs' help buttons open.
#include <map>
#include <regex>
#include <vector>

#include "BookTest.h"
#include "app/CurvexStartup.h"
#include "dialogs/ViewDialogs.h"
#include "view/ViewCommands.h"

namespace {

const auto* const env = ::testing::AddGlobalTestEnvironment(new WxBase);

using namespace curvex;

// A menu text as a reader finds it in the book: without its mnemonic, dots and key.
std::wstring MenuEntry(const char* text) {
    std::string s = text;
    s = s.substr(0, s.find('\t'));
    s = std::regex_replace(s, std::regex("\\(&.\\)|\\.\\.\\.$|&"), "");
    return nq::codepage::utf8ToWide(s);
}

// What the context of a command or window is about, as the program shows it.
std::wstring PlaceOf(unsigned context) {
    if (context == 0x20000 + 128) return L"メイン ウィンドウ";
    if (context >= 0x10000 && context < 0x20000) {
        const int command = static_cast<int>(context - 0x10000);
        if (command == cmd::kRecentFile1) return L"最近使ったファイル";
        if (command >= cmd::kChannel1 && command < cmd::kChannel1 + 8) return L"ﾁｬﾝﾈﾙ";
        if (const ViewCommand* c = FindCommand(command); c && *c->text) return MenuEntry(c->text);
    }
    if (context >= 0x20000 && FindCommand(static_cast<int>(context - 0x20000)))  // the bars
        return MenuEntry(FindCommand(static_cast<int>(context - 0x20000))->text);
    return L"その他";
}

TEST(ViewerBook, EveryContextLandsOnThePageAboutItsCommandOrWindow) {
    const nq::ui::HelpBook book(BookBesidePrograms(L"CurvexAlt.chm"));
    ASSERT_EQ(HelpFilePath("/d"), "/d/CurvexAlt.chm");
    ASSERT_TRUE(book.ok()) << book.error();
    EXPECT_EQ(book.faults(), std::vector<std::string>{});

    // Every context the framework can ask for: commands, then windows.
    std::map<int, int> asked;  // topic -> contexts
    for (unsigned context = 0x10000; context < 0x30000; ++context) {
        const int topic = HelpTopicFor(context);
        if (asked[topic]++ && topic == 2000) continue;  // "anything else": checked once
        EXPECT_TRUE(LandsOnPageAbout(book, topic, PlaceOf(context))) << std::hex << context;
    }
    // The command the help menu asks with, for the book's start page.
    EXPECT_EQ(book.pageOf(HelpTopicFor(0x10000 + cmd::kHelpFinder)), book.pageOf(0));
    EXPECT_EQ(asked.size(), 28u);  // with the pen-width dialog's, the book's 29 topics
}

TEST(ViewerBook, EachDialogsHelpButtonLandsOnThePageAboutTheDialog) {
    const nq::ui::HelpBook book(BookBesidePrograms(L"CurvexAlt.chm"));
    ASSERT_TRUE(book.ok()) << book.error();
    const struct {
        int topic;
        std::wstring caption;
    } dialogs[] = {
        {curvex::help_topic::kGraphColours, L"グラフカラー変更"},
        {curvex::help_topic::kPenWidth, L"ペン幅設定"},
        {curvex::help_topic::kFullScale, L"縦軸フルスケール設定"},
        {curvex::help_topic::kOversea, L"国外で使用する場合"},
        {curvex::help_topic::kDeleteChannels, L"指定チャンネル削除"},
        {curvex::help_topic::kSort, L"Ch. データの並び替え"},
        {curvex::help_topic::kRecordConditions, L"記録条件の編集"},
        {curvex::help_topic::kCalcRange, L"Max.Min.Avg. 計算範囲設定"},
    };
    for (const auto& d : dialogs) EXPECT_TRUE(LandsOnPageAbout(book, d.topic, d.caption));
}

}  // namespace
