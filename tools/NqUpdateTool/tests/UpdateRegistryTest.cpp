// The updater's settings in the store: where they lie and how missing or odd values read.
#include <gtest/gtest.h>

#include "nq/registry.h"
#include "nq/testing.h"
#include "registry/UpdateRegistry.h"

namespace {

// Each test gets its own fixture and so its own store_. The language and product key set here are
// the two variable parts of the settings path.
class UpdateRegistry : public ::testing::Test {
  protected:
    nq::testing::ScopedStore store_;
    UpdateControlValues values_;
    void SetUp() override {
        values_.language = L"jpn";
        values_.productKey = L"KVX844DC";
    }
    // Spells the path out instead of calling SettingsKeyPath, so a wrong path there shows up as
    // values not found. create opens the key or makes it.
    nq::reg::Key Settings() {
        return nq::reg::Key::create(
            nq::reg::Hive::CurrentUser,
            "Software\\NORVAQ CORPORATION\\NqUpdateTool\\jpn\\Apl\\KVX844DC");
    }
};

TEST_F(UpdateRegistry, ProxySettingsReadAsStoredAndMissingOnesAsOffAndEmpty) {
    EXPECT_EQ(SettingsKeyPath(values_),
              "Software\\NORVAQ CORPORATION\\NqUpdateTool\\jpn\\Apl\\KVX844DC");
    ProxySettings p = ReadProxySettings(values_);
    EXPECT_FALSE(p.use);
    EXPECT_EQ(p.address, L"");
    EXPECT_EQ(p.port, 0u);
    EXPECT_TRUE(Settings().getDword("Proxy") == std::nullopt);  // the key was made, no value

    Settings().setDword("Proxy", 1);
    Settings().setString("ProxyAddr", "proxy.example");
    Settings().setDword("ProxyPort", 8080);
    p = ReadProxySettings(values_);
    EXPECT_TRUE(p.use);
    EXPECT_EQ(p.address, L"proxy.example");
    EXPECT_EQ(p.port, 8080u);

    // An address that does not fit the 512-byte read, and values of the wrong type.
    Settings().setString("ProxyAddr", std::string(300, 'a'));
    // Replaces the number stored above with text; the port must then read as 0, not as the digits'
    // value and not as the earlier 8080.
    Settings().setString("ProxyPort", "8080");
    p = ReadProxySettings(values_);
    EXPECT_EQ(p.address, L"");
    EXPECT_EQ(p.port, 0u);
}

TEST_F(UpdateRegistry, StartupReadsAsStoredAndAStoreThatCannotBeUsedIsSaidSo) {
    // An opened key without a value is no error: keyOpened is true and value is none, which keeps
    // a first run apart from a store that fails.
    EXPECT_TRUE(ReadStartupSetting(values_).keyOpened);
    EXPECT_EQ(ReadStartupSetting(values_).value, std::nullopt);
    ASSERT_TRUE(WriteStartupSetting(values_, 1));
    EXPECT_EQ(ReadStartupSetting(values_).value, 1u);
    EXPECT_EQ(Settings().getDword("Startup"), 1u);

    // Holds to the end of the test, so both the read and the write below meet a store that cannot
    // be opened.
    nq::testing::ScopedEnv gone("NQ_REGISTRY", "/proc/nq-no-store-here/registry.db");
    const StartupSetting startup = ReadStartupSetting(values_);
    EXPECT_FALSE(startup.keyOpened);
    EXPECT_NE(startup.error, 0);
    EXPECT_FALSE(WriteStartupSetting(values_, 0));
}

}  // namespace
