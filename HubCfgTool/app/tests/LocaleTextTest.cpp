// String 1016 names the program's locale as the Windows run time knows it; here it decides the
// language of the system libraries' messages and nothing else.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/AppStartup.h"
#include "nq/log.h"
#include "nq/paths.h"
#include "nq/resources.h"
#include "nq/testing.h"

namespace {

using nq::testing::ScopedEnv;

TEST(LocaleText, JapaneseFromTheOwnTableEnglishFromALibraryNumbersStayC) {
    ScopedEnv language("LANGUAGE", std::nullopt);
    std::vector<std::string> lines;
    nq::log::setSink(
        [&](nq::log::Level, const char*, const std::string& m) { lines.push_back(m); });
    std::setlocale(LC_ALL, "C");

    EXPECT_EQ(ApplyLocaleFromText(), "ja");  // "Japanese"
    EXPECT_STREQ(std::getenv("LANGUAGE"), "ja");
    const std::string messages = std::setlocale(LC_MESSAGES, nullptr);
    if (messages == "ja_JP.UTF-8") {
        EXPECT_TRUE(lines.empty());
    } else {
        // Without that locale the log says so, and gettext still follows LANGUAGE.
        EXPECT_EQ(messages, "C.UTF-8");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("no ja_JP.UTF-8 locale installed"), std::string::npos) << lines[0];
    }
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");

    ASSERT_TRUE(
        nq::resources::loadResourceLibrary(nq::paths::programDir() + "/HubCfgToolTestRes.so"));
    EXPECT_EQ(ApplyLocaleFromText(), "en");  // "English_United States.1252"
    nq::resources::unloadResourceLibrary();
    EXPECT_STREQ(std::getenv("LANGUAGE"), "en");
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    nq::log::setSink(nullptr);
    std::setlocale(LC_ALL, "C");
}

}  // namespace
