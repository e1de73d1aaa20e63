// Filling message texts that come from a string table or a resource library: the conversions
// the program's texts use, and texts that ask for more than they are given.
#include <gtest/gtest.h>

#include "helpers/TimeText.h"
#include "nq/testing.h"
#include "nq/textformat.h"

namespace {

TEST(TextFormat, TheConversionsOfTheProgramsTexts) {
    struct Case {
        std::wstring format;
        // Texts given as literals: an argument refers to its characters, which must outlive it.
        std::initializer_list<nq::text::Arg> args;
        std::wstring want;
    };
    const Case cases[] = {
        {L"データ一覧を更新しています(%d / %d)。",
         {1LL, 6LL},
         L"データ一覧を更新しています(1 / 6)。"},
        {L"%s(%d)", {L"通信エラー", -116LL}, L"通信エラー(-116)"},
        {L"%*d/%s", {5LL, 800LL, L"8000"}, L"  800/8000"},
        {L"%-4d|%04d", {7LL, -7LL}, L"7   |-007"},
        {L"100%%", {}, L"100%"},
        // A text from a resource library asks for more, or for other kinds, than it is given:
        // what it asks for and cannot have stands as written.
        {L"%s %s %s", {L"a"}, L"a %s %s"},
        {L"%n%p%x", {1LL}, L"%n%p%x"},
        {L"%d", {L"text"}, L"text"},
        {L"%*d", {L"w", 1LL}, L"%*d"},
        {L"trailing %", {1LL}, L"trailing %"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.format));
        EXPECT_EQ(nq::text::format(c.format, c.args), c.want);
    }
    // A width is layout: it never makes a huge text.
    EXPECT_EQ(nq::text::format(L"%999999999d", {1LL}).size(), 4096u);
}

class TimeTextTest : public ::testing::Test {
  protected:
    nq::testing::ScopedEnv tz_{"TZ", "Asia/Tokyo"};
    void SetUp() override { tzset(); }
    void TearDown() override { tzset(); }
};

TEST_F(TimeTextTest, RowTextsAndFileDatesInBothOrders) {
    const std::int64_t t = 1598459956;  // 2020-08-27 01:39:16 in Tokyo
    EXPECT_EQ(DataSetTimeText(t, true), L"2020/08/27 01:39'16");
    EXPECT_EQ(FileDateText(t, true), L"2020-08-27-013916");
    EXPECT_EQ(DataSetTimeText(t, false), L"Aug-27-2020 01:39'16");
    EXPECT_EQ(FileDateText(t, false), L"Aug-27-2020-013916");
    EXPECT_EQ(FormatLocalTime(0, L"%Y %q %%"), L"1970 %q %");
}

TEST(SystemLanguage, JapaneseByTheFirstLocaleVariableThatIsSet) {
    struct Case {
        const char* all;
        const char* messages;
        const char* lang;
        bool japanese;
    };
    const Case cases[] = {
        {nullptr, nullptr, "ja_JP.UTF-8", true}, {nullptr, nullptr, "en_US.UTF-8", false},
        {"C", nullptr, "ja_JP.UTF-8", false},    {nullptr, "ja", "C", true},
        {nullptr, nullptr, "jam", false},        {nullptr, nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.all ? c.all : "-") + " " + (c.messages ? c.messages : "-") +
                     " " + (c.lang ? c.lang : "-"));
        const auto opt = [](const char* v) {
            return v ? std::optional<std::string>(v) : std::nullopt;
        };
        nq::testing::ScopedEnv all("LC_ALL", opt(c.all)), messages("LC_MESSAGES", opt(c.messages)),
            lang("LANG", opt(c.lang));
        EXPECT_EQ(SystemLanguageIsJapanese(), c.japanese);
    }
}

}  // namespace
