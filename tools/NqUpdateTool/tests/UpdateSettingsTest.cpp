// The settings dialog's logic: the proxy checks, what a save writes (and what it keeps), a
// write that fails part-way, the erase of the stored versions and the dialog's texts.
#include <gtest/gtest.h>

#include <set>

#include "about/AboutDlg.h"
#include "nq/registry.h"
#include "nq/testing.h"
#include "settings/UpdateSettings.h"
#include "text/LoadResText.h"

namespace {

// The path ends in the language that SetUp puts into values_. If the two differed, the tests would
// prepare and inspect keys that the code under test does not use.
const std::string kBase = "Software\\NORVAQ CORPORATION\\NqUpdateTool\\jpn\\";

// Gives each test a store of its own and the names of one product. The tests count on starting
// empty: the erase test expects no group to be there at first.
class UpdateSettingsTest : public ::testing::Test {
  protected:
    nq::testing::ScopedStore store_;
    UpdateControlValues values_;
    void SetUp() override {
        values_.language = L"jpn";
        values_.productKey = L"KVX844DC";
        values_.productName = L"KVX-844DC";
    }
    // Creates the key when it is missing, so a bare call such as Key("Firm") is enough to make a
    // group, and even a lookup through it leaves the key behind.
    nq::reg::Key Key(const std::string& rel) {
        return nq::reg::Key::create(nq::reg::Hive::CurrentUser, kBase + rel);
    }
};

TEST(ProxyInput, AddressAndPortAreCheckedOnlyWithTheProxyOn) {
    // A result of 0 accepts the input, 1024 refuses the address and 1025 the port. The port must
    // be a whole number from 1 to 65535; blanks around it are allowed, but "80a", a negative
    // number and one too long for an int are refused. With the proxy off even an empty address and
    // port 0 pass.
    const struct {
        bool proxy;
        const wchar_t* address;
        const wchar_t* port;
        unsigned want;
    } cases[] = {
        {true, L"proxy", L"8080", 0},  {true, L"proxy", L" 1 ", 0},
        {true, L"proxy", L"65535", 0}, {true, L"", L"8080", 1024},
        {true, L"proxy", L"0", 1025},  {true, L"proxy", L"70000", 1025},
        {true, L"proxy", L"", 1025},   {true, L"proxy", L"80a", 1025},
        {true, L"proxy", L"-1", 1025}, {true, L"proxy", L"99999999999", 1025},
        {false, L"", L"", 0},          {false, L"", L"0", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.proxy << " [" << c.address << "] [" << c.port << "]");
        EXPECT_EQ(ValidateProxyInput({false, c.proxy, c.address, c.port}), c.want);
    }
}

TEST_F(UpdateSettingsTest, ASaveWritesTheFormAndWithTheProxyOffKeepsFieldsThatWereNotEmptied) {
    StoreSettingsWriter writer(values_);
    // The later steps compare against what this save stored, so the test stops if it fails.
    ASSERT_EQ(SaveUpdateSettings({true, true, L"proxy.example", L"8080"}, writer), std::nullopt);
    UpdateSettingsForm form = LoadUpdateSettings(values_);
    EXPECT_TRUE(form.startup);
    EXPECT_TRUE(form.proxy);
    EXPECT_EQ(form.address, L"proxy.example");
    EXPECT_EQ(form.port, L"8080");

    // Off, with both fields still filled in: the stored address and port stay.
    ASSERT_EQ(SaveUpdateSettings({false, false, L"other", L"9090"}, writer), std::nullopt);
    form = LoadUpdateSettings(values_);
    EXPECT_FALSE(form.startup);
    EXPECT_FALSE(form.proxy);
    EXPECT_EQ(form.address, L"proxy.example");
    EXPECT_EQ(form.port, L"8080");
    // Read straight from the store, because a missing value also loads as "off". This shows that
    // the save really wrote a 0.
    EXPECT_EQ(Key("Apl\\KVX844DC").getDword("Startup"), 0u);

    // Off, with the fields emptied: they are cleared, and a port of 0 shows as an empty field.
    ASSERT_EQ(SaveUpdateSettings({false, false, L"", L""}, writer), std::nullopt);
    form = LoadUpdateSettings(values_);
    EXPECT_EQ(form.address, L"");
    EXPECT_EQ(form.port, L"");
    EXPECT_EQ(Key("Apl\\KVX844DC").getDword("ProxyPort"), 0u);
}

// A store that refuses writes of the names given.
class FailingWriter : public SettingsWriter {
  public:
    explicit FailingWriter(std::set<std::string> failing) : failing_(std::move(failing)) {}
    // The names whose writes succeeded, in order. It shows both how far a save got and that
    // nothing was written after the failure.
    std::vector<std::string> written;
    bool WriteDword(const char* name, std::uint32_t) override { return Write(name); }
    bool WriteString(const char* name, const std::wstring&) override { return Write(name); }

  private:
    // Both kinds of write end up here. A refused name is not recorded, and the values are ignored
    // because only the order matters to the test.
    bool Write(const char* name) {
        if (failing_.count(name)) return false;
        written.push_back(name);
        return true;
    }
    std::set<std::string> failing_;
};

TEST(SaveUpdateSettingsFailure, TheFirstFailedWriteStopsTheSaveWithItsMessage) {
    using Names = std::vector<std::string>;
    // The writes go Startup, Proxy, ProxyAddr, ProxyPort, and each has its own message from 1017
    // to 1020. "none" matches no name, so all four are written and no message comes back.
    const struct {
        const char* failing;
        bool proxy;
        std::optional<unsigned> message;
        Names written;
    } cases[] = {
        {"Startup", true, 1017u, {}},
        {"Proxy", true, 1018u, {"Startup"}},
        {"ProxyAddr", true, 1019u, {"Startup", "Proxy"}},
        {"ProxyPort", true, 1020u, {"Startup", "Proxy", "ProxyAddr"}},
        {"ProxyAddr", false, 1019u, {"Startup", "Proxy"}},  // the emptied address
        {"ProxyPort", false, 1020u, {"Startup", "Proxy", "ProxyAddr"}},
        {"none", false, std::nullopt, {"Startup", "Proxy", "ProxyAddr", "ProxyPort"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.failing << " " << c.proxy);
        FailingWriter writer({c.failing});
        // With the proxy off the fields are left empty on purpose: filled-in ones would be kept
        // and not written, and the failures of ProxyAddr and ProxyPort could not occur.
        const UpdateSettingsForm form{true, c.proxy, c.proxy ? L"p" : L"", c.proxy ? L"80" : L""};
        EXPECT_EQ(SaveUpdateSettings(form, writer), c.message);
        EXPECT_EQ(writer.written, c.written);
    }
}

TEST_F(UpdateSettingsTest, AStoreThatCannotBeWrittenFailsTheFirstWrite) {
    // Points the store at a path under /proc where no file can be created, which makes opening it
    // for writing fail.
    nq::testing::ScopedEnv gone("NQ_REGISTRY", "/proc/nq-no-store-here/registry.db");
    StoreSettingsWriter writer(values_);
    EXPECT_EQ(SaveUpdateSettings({true, true, L"p", L"80"}, writer), 1017u);
    // With no store to read, no group is found, so the erase reports nothing at all instead of an
    // error for each group.
    EXPECT_TRUE(EraseUpdateRecords(values_).empty());
}

TEST_F(UpdateSettingsTest, TheEraseDeletesTheProductsTreesOfBothGroupsWithTheSettings) {
    // Neither group there: nothing to say.
    EXPECT_TRUE(EraseUpdateRecords(values_).empty());

    Key("Apl\\KVX844DC").setDword("Startup", 1);
    Key("Apl\\KVX844DC\\App").setString("Version", "1.2.3");
    // Two more levels below the item make sure that the delete goes down the whole tree; a key
    // that still has subkeys would otherwise be left.
    Key("Apl\\KVX844DC\\App\\Deeper\\Still").setDword("x", 1);
    // A neighbouring product in the same group, which the erase must leave alone.
    Key("Apl\\Other\\App").setString("Version", "9.9.9");
    Key("Firm");  // the group is there, the product's tree is not
    const std::vector<EraseOutcome> outcomes = EraseUpdateRecords(values_);
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0].group, "Apl");
    EXPECT_EQ(outcomes[0].error, 0);
    EXPECT_EQ(outcomes[1].group, "Firm");
    // A group that exists without the product's tree is reported with error 2. That differs from a
    // missing group, which gives no outcome, as the first check showed.
    EXPECT_EQ(outcomes[1].error, 2);
    EXPECT_EQ(EraseMessage(outcomes[0]), LoadResText(1022));
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the text and leaves the rest open.
    EXPECT_EQ(EraseMessage(outcomes[1]).rfind(L"削除失敗(", 0), 0u);
    EXPECT_FALSE(nq::reg::Key::exists(nq::reg::Hive::CurrentUser, kBase + "Apl\\KVX844DC"));
    EXPECT_TRUE(nq::reg::Key::exists(nq::reg::Hive::CurrentUser, kBase + "Apl\\Other\\App"));
    // The startup setting lay in the erased tree, so it falls back to off.
    EXPECT_FALSE(LoadUpdateSettings(values_).startup);

    // An empty subkey name would mean the group key itself, and with it every product below. It is
    // answered with an error instead of success.
    EXPECT_EQ(DeleteRegistryTree(Key("Apl"), ""), 1010);
}

TEST_F(UpdateSettingsTest, TheDialogsTextsCarryTheProductName) {
    // In a control's caption a single ampersand marks the access key, so the check box text needs
    // it doubled. The about text is plain and keeps it single.
    values_.productName = L"A&B";
    EXPECT_EQ(StartupCheckText(values_),
              L"A&&B 起動時にソフトウェアの最新版情報をインターネットでチェックする。");
    const std::wstring about = AboutBoxText(values_);
    EXPECT_EQ(about.rfind(LoadResText(601) + L"\n" + LoadResText(602) + L"\n", 0), 0u);
    EXPECT_NE(about.find(L"\n\n" + LoadResText(605) + L"\n1. A&B 起動時に"), std::wstring::npos);
    // Compares the tail with text 607. If the whole text were shorter than that, the subtraction
    // would wrap round and substr would throw, which fails the test as well.
    EXPECT_EQ(about.substr(about.size() - LoadResText(607).size()), LoadResText(607));
}

}  // namespace
