#include "nq/language.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "nq/testing.h"

using nq::testing::ScopedEnv;

namespace {

TEST(Language, CodeOfTheRunTimesLocaleNamesAndOfPosixOnes) {
    struct Case {
        const char* name;
        const char* code;
    } cases[] = {
        {"Japanese", "ja"},
        {"japanese", "ja"},
        {"Japanese_Japan.932", "ja"},
        {"jpn", "ja"},
        {"ja_JP.UTF-8", "ja"},
        {"ja", "ja"},
        {"English", "en"},
        {"English_United States.1252", "en"},
        {"eng", "en"},
        {"en_US.UTF-8", "en"},
        {"Chinese", "zh"},
        {"Korean", "ko"},
        {"German_Germany", "de"},
        {"", ""},
        {"C", ""},
        {"Klingon", ""},
        {"_Japan", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nq::language::codeOfLocaleName(c.name), c.code);
    }
    EXPECT_EQ(nq::language::posixLocaleOf("ja"), "ja_JP.UTF-8");
    EXPECT_EQ(nq::language::posixLocaleOf("xx"), "");
}

TEST(Language, OnlyTheMessageLanguageChanges) {
    ScopedEnv language("LANGUAGE", std::nullopt);
    ScopedEnv all("LC_ALL", std::nullopt);
    ScopedEnv lang("LANG", "de_DE.UTF-8");
    std::setlocale(LC_ALL, "C");
    const std::string taken = nq::language::setMessageLanguage("ja");
    // ja_JP.UTF-8 where that locale is installed; C.UTF-8 is built into the C library.
    EXPECT_TRUE(taken == "ja_JP.UTF-8" || taken == "C.UTF-8") << taken;
    EXPECT_EQ(std::setlocale(LC_MESSAGES, nullptr), taken);
    EXPECT_STREQ(std::getenv("LANGUAGE"), "ja");
    // Numbers, times and characters stay as the programs rely on, and what the programs read
    // from the environment to pick their own forms is as the user set it.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_STREQ(std::setlocale(LC_TIME, nullptr), "C");
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
    char number[16];
    std::snprintf(number, sizeof number, "%.1f", 22.5);
    EXPECT_STREQ(number, "22.5");
    EXPECT_EQ(std::getenv("LC_ALL"), nullptr);
    EXPECT_STREQ(std::getenv("LANG"), "de_DE.UTF-8");
    std::setlocale(LC_ALL, "C");
}

}  // namespace
