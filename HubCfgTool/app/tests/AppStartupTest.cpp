#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "app/AppStartup.h"
#include "app/BlePasscodes.h"
#include "nq/codepage.h"
#include "nq/paths.h"
#include "nq/registry.h"
#include "nq/resources.h"
#include "nq/testing.h"

namespace fs = std::filesystem;

namespace {

TEST(AppStartup, LimitsFromTheProgramsOwnTexts) {
    const AppLimits l = ReadAppLimits();
    EXPECT_EQ(l.maxGroups, 7);
    EXPECT_EQ(l.maxRepeaters, 105);
    EXPECT_EQ(l.maxRemoteUnits, 224);
    EXPECT_EQ(l.maxRepeatersPerGroup, 15);
    EXPECT_EQ(l.maxRemoteUnitsPerGroup, 32);
}

TEST(AppStartup, ALibraryTextThatIsNoNumberOrMissingGivesZero) {
    ASSERT_TRUE(
        nq::resources::loadResourceLibrary(nq::paths::programDir() + "/HubCfgToolTestRes.so"));
    const AppLimits l = ReadAppLimits();
    nq::resources::unloadResourceLibrary();
    EXPECT_EQ(l.maxGroups, 9);       // the library's own value
    EXPECT_EQ(l.maxRemoteUnits, 0);  // "x"
    EXPECT_EQ(l.maxRepeaters, 0);    // absent from the library
}

TEST(AppStartup, DirectoryPart) {
    const struct {
        const char* path;
        const char* want;
    } cases[] = {
        {"/opt/nq/HubCfgTool", "/opt/nq"},
        {"C:\\Program\\HubCfgTool.exe", "C:\\Program"},
        {"HubCfgTool", ""},
        {"/HubCfgTool", ""},
        {"", ""},
        {"a/b\\c", "a/b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetDirectoryPart(c.path), c.want);
    }
}

TEST(AppStartup, ResourceLibraryIsTheProgramsNameWithSo) {
    EXPECT_EQ(ResourceLibraryPathFor("/opt/nq/HubCfgTool"), "/opt/nq/HubCfgTool.so");
    EXPECT_EQ(ResourceLibraryPathFor("/opt/nq/HubCfgTool.exe"), "/opt/nq/HubCfgTool.so");
    EXPECT_EQ(ResourceLibraryPathFor("/opt/n.q/HubCfgTool"), "/opt/n.q/HubCfgTool.so");
}

TEST(AppStartup, ALibraryBesideTheProgramIsLoadedAndAMissingOneIsNot) {
    nq::testing::ScopedTempDir dir("hubres");
    EXPECT_FALSE(LoadAppResourceLibrary(dir.file("HubCfgTool")));
    fs::copy_file(nq::paths::programDir() + "/HubCfgToolTestRes.so", dir.file("HubCfgTool.so"));
    EXPECT_TRUE(LoadAppResourceLibrary(dir.file("HubCfgTool")));
    EXPECT_EQ(GetAppTitle(), L"試験ユーティリティ");
    nq::resources::unloadResourceLibrary();
    EXPECT_EQ(GetAppTitle(), L"KVX-844DC 設定ユーティリティ");
}

TEST(AppStartup, CreateFolderTreeMakesEveryMissingLevel) {
    nq::testing::ScopedTempDir dir("hubtree");
    const std::string deep = dir.file("a/b/c/");
    EXPECT_TRUE(CreateFolderTree(deep));
    EXPECT_TRUE(fs::is_directory(dir.file("a/b/c")));
    EXPECT_TRUE(CreateFolderTree(dir.file("a/b/c")));  // already there
    EXPECT_FALSE(CreateFolderTree(""));
    // A file in the way is no folder.
    {
        std::FILE* f = std::fopen(dir.file("file").c_str(), "w");
        std::fclose(f);
    }
    EXPECT_FALSE(CreateFolderTree(dir.file("file")));
    EXPECT_FALSE(CreateFolderTree(dir.file("file/sub")));
}

TEST(AppStartup, DataFolderUnderTheDocumentsFolderIsKept) {
    nq::testing::ScopedTempDir dir("hubdocs");
    ResetDataFolderCache();
    {
        nq::testing::ScopedEnv docs("XDG_DOCUMENTS_DIR", dir.file("docs"));
        EXPECT_EQ(GetDataFolder(), nq::codepage::utf8ToWide(dir.file("docs")) +
                                       L"/Norvaq Corp/KVX-844DC for Windows");
        EXPECT_TRUE(CreateFolderTree(nq::codepage::wideToUtf8(GetSettingsFolder())));
        EXPECT_TRUE(fs::is_directory(dir.file("docs/Norvaq Corp/KVX-844DC for Windows/Settings")));
    }
    {
        // Built once for the life of the process.
        nq::testing::ScopedEnv docs("XDG_DOCUMENTS_DIR", dir.file("elsewhere"));
        EXPECT_EQ(GetDataFolder(), nq::codepage::utf8ToWide(dir.file("docs")) +
                                       L"/Norvaq Corp/KVX-844DC for Windows");
    }
    ResetDataFolderCache();
}

}  // namespace

TEST(AppStartup, ScrambleKeysAreSettingsWithTheBuiltInValuesAsDefaults) {
    nq::testing::ScopedStore store;
    EXPECT_EQ(ScrambleKey1(), kDefaultScrambleKey1);
    EXPECT_EQ(ScrambleKey2(), kDefaultScrambleKey2);
    auto key = nq::reg::Key::create(nq::reg::Hive::LocalMachine, kScrambleKeysKey);
    key.setString("ScrambleKey1", "ABCDEFGHIJKLMNO");
    key.setString("ScrambleKey2", "too short");  // not 10 characters: the default stays
    EXPECT_EQ(ScrambleKey1(), "ABCDEFGHIJKLMNO");
    EXPECT_EQ(ScrambleKey2(), kDefaultScrambleKey2);
    key.setString("ScrambleKey2", "0123456789");
    EXPECT_EQ(ScrambleKey2(), "0123456789");
}

TEST(AppStartup, BluetoothPasscodesAreEightDigitSettingsReadDigitForDigit) {
    nq::testing::ScopedStore store;
    EXPECT_EQ(RegistrationBlePasscode(), 0u);
    EXPECT_EQ(RepeaterBlePasscode(), 0u);
    auto key = nq::reg::Key::create(nq::reg::Hive::LocalMachine, kScrambleKeysKey);
    key.setString(kRegistrationBlePasscodeValue, "00001234");
    key.setString(kRepeaterBlePasscodeValue, "1234");  // not eight digits: the default stays
    EXPECT_EQ(RegistrationBlePasscode(), 0x1234u);
    EXPECT_EQ(RepeaterBlePasscode(), 0u);
    std::uint32_t out = 7;
    for (const wchar_t* bad : {L"0000123a", L"123456789", L""})
        EXPECT_FALSE(ParseBlePasscode(bad, out));
    EXPECT_EQ(out, 7u);
    EXPECT_TRUE(ParseBlePasscode(L"98765432", out));
    EXPECT_EQ(out, 0x98765432u);
}
