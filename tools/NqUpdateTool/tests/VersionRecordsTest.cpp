// Stored versions, the result list's rows, dates and the two web links.
#include <gtest/gtest.h>

#include "nq/codepage.h"
#include "nq/registry.h"
#include "nq/testing.h"
#include "registry/UpdateRegistry.h"
#include "window/UpdateResults.h"

namespace {

// Derives the texts and both links from the key, so a row or an opened address can be traced back
// to its record. The two links differ by host, e for details and d for download.
UpdateRecord Rec(const std::wstring& key, const std::wstring& version,
                 const std::wstring& target = L"Apl") {
    UpdateRecord r;
    r.keyName = key;
    r.target = target;
    r.version = version;
    r.date = L"2011/9/1";
    r.subject = L"S " + key;
    r.expln = L"E " + key;
    r.expLink = L"http://e/" + key;
    r.dlLink = L"http://d/" + key;
    return r;
}

// Holds a store, a log and the version store under test. versions_ is built before SetUp fills
// values_, yet its log lines show the product key: it works on the fixture's objects, so values_
// and log_ must stay declared before it.
class VersionRecords : public ::testing::Test {
  protected:
    nq::testing::ScopedStore store_;
    nq::testing::ScopedEnv tz_{"TZ", "Asia/Tokyo"};
    UpdateControlValues values_;
    UpdateLog log_;
    VersionStore versions_{values_, log_};

    void SetUp() override {
        values_.language = L"jpn";
        values_.productKey = L"KVX844DC";
        // The C library may keep the time zone it read earlier, and localtime_r need not look at
        // TZ again. This call makes the new value count.
        tzset();
    }
    // Opens the key without creating it, so looking does not change what later checks find. No
    // value means that either the key or its Version is missing.
    std::optional<std::string> Stored(const std::wstring& key, const char* target = "Apl") {
        auto k =
            nq::reg::Key::open(nq::reg::Hive::CurrentUser,
                               std::string("Software\\NORVAQ CORPORATION\\NqUpdateTool\\jpn\\") +
                                   target + "\\KVX844DC\\" + nq::codepage::wideToUtf8(key));
        return k ? k->getString("Version") : std::nullopt;
    }
    // Writes the text unchecked and past the code under test, which is how unreadable stored
    // versions such as "abc" get in.
    void Store(const std::wstring& key, const std::string& text) {
        nq::reg::Key::create(nq::reg::Hive::CurrentUser,
                             "Software\\NORVAQ CORPORATION\\NqUpdateTool\\jpn\\Apl\\KVX844DC\\" +
                                 nq::codepage::wideToUtf8(key))
            .setString("Version", text);
    }
};

TEST_F(VersionRecords, ComparedWithTheStoredVersion) {
    // The result is 2 when nothing is stored, 1 for a newer version, 0 for the same or an older
    // one and -1 when either side cannot be read. Missing numbers count as 0 on the received side
    // only: 1.3 is read as 1.3.0 and beats 1.2.3, but a stored "1.2" is an error. When the
    // received version is bad, the log still quotes the stored one.
    const struct {
        std::optional<std::string> stored;
        std::wstring received;
        int want;
        std::wstring log;
    } cases[] = {
        {std::nullopt, L"1.2.3", 2, L"New Regist(KVX844DC\\jpn\\Apl)"},
        {"1.2.3", L"1.2.4", 1, L"New Version(KVX844DC\\jpn\\Apl)"},
        {"1.2.3", L"1.3", 1, L"New Version(KVX844DC\\jpn\\Apl)"},
        {"1.2.3", L"2.0.0", 1, L"New Version(KVX844DC\\jpn\\Apl)"},
        {"1.2.3", L"1.2.3", 0, L"No new Version(KVX844DC\\jpn\\Apl)"},
        {"1.2.3", L"1.2", 0, L"No new Version(KVX844DC\\jpn\\Apl)"},
        {"1.2.3", L"1.1.9", 0, L"No new Version(KVX844DC\\jpn\\Apl)"},
        {"abc", L"1.2.3", -1, L"Registory Version Error(abc)"},
        {"1.2", L"1.2.3", -1, L"Registory Version Error(1.2)"},
        {"1.2.3", L"x", -1, L"Receive Registory Version Error(1.2.3)"},
        {"1.2.3", L"7", -1, L"Receive Registory Version Error(1.2.3)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(nq::codepage::wideToUtf8(c.received));
        // Clears what the previous case stored; otherwise the case with nothing stored would
        // depend on its place in the table.
        nq::reg::Key::removeTree(nq::reg::Hive::CurrentUser, "Software\\NORVAQ CORPORATION");
        if (c.stored) Store(L"App", *c.stored);
        // The log is shared by all cases and exactly one line is expected from each.
        log_.Clear();
        EXPECT_EQ(versions_.CompareStoredVersion(Rec(L"App", c.received)), c.want);
        EXPECT_EQ(log_.Lines(), std::vector<std::wstring>{c.log});
    }
}

TEST_F(VersionRecords, ShownVersionsAreStoredWhenNewerOrWhenNothingValidIsStored) {
    versions_.StoreShownVersion(Rec(L"App", L"1.2"));
    // A version of two numbers is stored with three. Written back as "1.2" it would count as
    // unreadable in the next comparison.
    EXPECT_EQ(Stored(L"App"), "1.2.0");
    versions_.StoreShownVersion(Rec(L"App", L"1.1.9"));
    EXPECT_EQ(Stored(L"App"), "1.2.0");
    versions_.StoreShownVersion(Rec(L"App", L"1.2.1"));
    EXPECT_EQ(Stored(L"App"), "1.2.1");
    Store(L"App", "letters");
    // Lower than the 1.2.1 stored before, yet written: unreadable stored text holds nothing to
    // compare with, so any valid version replaces it.
    versions_.StoreShownVersion(Rec(L"App", L"0.1.0"));
    EXPECT_EQ(Stored(L"App"), "0.1.0");
    versions_.StoreShownVersion(Rec(L"App", L"not a version"));
    // A received version that cannot be read leaves the stored one untouched.
    EXPECT_EQ(Stored(L"App"), "0.1.0");
    // Firmware versions lie in their own group.
    versions_.StoreShownVersion(Rec(L"Fw", L"3.0.0", L"Firm"));
    EXPECT_EQ(Stored(L"Fw", "Firm"), "3.0.0");
    // A reset makes the next real version new again.
    versions_.ResetStoredVersion(Rec(L"App", L"1.0.0"));
    EXPECT_EQ(Stored(L"App"), "1.0.0");
    EXPECT_EQ(versions_.CompareStoredVersion(Rec(L"App", L"1.0.1")), 1);
    // The one line comes from the comparison just made. The stores and the reset above wrote
    // nothing to the log, not even for the unreadable version.
    EXPECT_TRUE(log_.Lines().size() == 1);
}

TEST_F(VersionRecords, WhatTheServerSaysNeverLeadsOutOfTheVersionsGroupOrOverflowsTheStore) {
    // The target comes from the reply and would become part of a key path. With its backslash it
    // would place the version one level deeper, under a second KVX844DC, so it must not be used as
    // a group.
    versions_.StoreShownVersion(Rec(L"App", L"2.0.0", L"Apl\\KVX844DC"));
    EXPECT_FALSE(nq::reg::Key::exists(
        nq::reg::Hive::CurrentUser,
        "Software\\NORVAQ CORPORATION\\NqUpdateTool\\jpn\\Apl\\KVX844DC\\KVX844DC"));
    // An empty target names no group either: the record counts as not new, although nothing is
    // stored for it.
    EXPECT_EQ(versions_.CompareStoredVersion(Rec(L"App", L"2.0.0", L"")), 0);
    EXPECT_EQ(log_.Lines().back(), L"No new Version(KVX844DC\\jpn\\)");

    // Three valid numbers, but 17 characters of text. It is refused and logged instead of being
    // cut short, since a shortened number would be a different version.
    versions_.StoreShownVersion(Rec(L"App", L"1234567.1234567.1"));
    EXPECT_EQ(Stored(L"App"), std::nullopt);
    EXPECT_EQ(log_.Lines().back(), L"Set Registory Version Error(1234567.1234567.1)");
}

TEST_F(VersionRecords, RowsMarkNewerRecordsAndKeepTheirRecordWhenOthersAreLeftOut) {
    // One record for each outcome: A is newer (1), B has unreadable stored text (-1), C is equal
    // (0) and D has nothing stored (2).
    Store(L"A", "1.0.5");
    Store(L"B", "junk");
    Store(L"C", "2.0.0");
    const std::vector<UpdateRecord> records = {Rec(L"A", L"1.0.6"), Rec(L"B", L"1.0.0"),
                                               Rec(L"C", L"2.0.0"), Rec(L"D", L"1.0.1")};
    auto compare = [&](const UpdateRecord& r) { return versions_.CompareStoredVersion(r); };
    // The first flag says whether this is a background check, the second whether dates are shown
    // as received. Only a comparison result of 1 marks a row as newer, and -1 leaves the record
    // out.
    ResultDisplay d = BuildUpdateResults(records, false, true, compare, log_);
    ASSERT_EQ(d.rows.size(), 3u);
    // The index points into the records passed in, not into the rows. After B is left out, row 1
    // belongs to record 2, so using the row number would pick the wrong links.
    EXPECT_EQ(d.rows[0].record, 0u);
    EXPECT_TRUE(d.rows[0].newer);
    EXPECT_EQ(d.rows[1].record, 2u);  // B is left out
    EXPECT_FALSE(d.rows[1].newer);
    EXPECT_EQ(d.rows[2].record, 3u);
    EXPECT_FALSE(d.rows[2].newer);  // first sight: listed, not announced
    EXPECT_EQ(d.rows[0].date, L"2011/9/1");
    EXPECT_EQ(d.explanationId, 1013u);
    EXPECT_EQ(d.next, ResultStep::Stay);

    // Building the list stores nothing, so A is still newer the second time. In the background one
    // newer row is enough to ask; without any the program ends.
    EXPECT_EQ(BuildUpdateResults(records, true, true, compare, log_).next, ResultStep::AskOpen);
    const std::vector<UpdateRecord> old = {Rec(L"C", L"2.0.0")};
    EXPECT_EQ(BuildUpdateResults(old, true, false, compare, log_).next, ResultStep::End);
    EXPECT_EQ(BuildUpdateResults(old, true, false, compare, log_).rows[0].date, L"Sep 01 2011");

    // The lists built above logged one line per comparison; they have to go before the exact check
    // below.
    log_.Clear();
    d = BuildUpdateResults({}, true, true, compare, log_);
    EXPECT_TRUE(d.rows.empty());
    EXPECT_EQ(d.explanationId, 1014u);
    EXPECT_EQ(d.next, ResultStep::End);
    EXPECT_EQ(log_.Lines(), std::vector<std::wstring>{L"No Update Information."});
    EXPECT_EQ(BuildUpdateResults({}, false, true, compare, log_).next, ResultStep::Stay);
}

TEST_F(VersionRecords, DatesOnASystemInAnotherLanguage) {
    // A date that does not read as year/month/day or has a part out of range is shown as received.
    // The day is checked only against 31, so February 30 passes and rolls over: February 2011 has
    // 28 days, which makes it March 2.
    const struct {
        std::wstring date, want;
    } cases[] = {
        {L"2011/9/1", L"Sep 01 2011"},   {L"2012/12/31", L"Dec 31 2012"},
        {L"2011/09/01", L"Sep 01 2011"}, {L"1899/1/1", L"1899/1/1"},
        {L"2011/13/1", L"2011/13/1"},    {L"2011/1/32", L"2011/1/32"},
        {L"2011-9-1", L"2011-9-1"},      {L"", L""},
        {L"2011/2/30", L"Mar 02 2011"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(nq::codepage::wideToUtf8(c.date));
        EXPECT_EQ(ShownDate(c.date, false), c.want);
        EXPECT_EQ(ShownDate(c.date, true), c.date);
    }
    {
        nq::testing::ScopedEnv all("LC_ALL", "ja_JP.UTF-8");
        EXPECT_TRUE(SystemLanguageIsJapanese());
    }
    // LC_ALL outranks LC_MESSAGES, and both outrank LANG. The two stronger ones have to be unset
    // for LANG to decide.
    nq::testing::ScopedEnv all("LC_ALL", std::nullopt);
    nq::testing::ScopedEnv messages("LC_MESSAGES", std::nullopt);
    nq::testing::ScopedEnv lang("LANG", "en_US.UTF-8");
    EXPECT_FALSE(SystemLanguageIsJapanese());
}

TEST(ResultLinks, ShownAndOpenedOnlyForWebAddresses) {
    UpdateRecord r = Rec(L"A", L"1.0.1");
    EXPECT_TRUE(LinksFor(r).details);
    EXPECT_TRUE(LinksFor(r).download);
    // With both links the same, only the details link is shown. Once the details link is cleared
    // below, the download link appears again.
    r.dlLink = r.expLink;
    EXPECT_TRUE(LinksFor(r).details);
    EXPECT_FALSE(LinksFor(r).download);
    r.expLink.clear();
    EXPECT_FALSE(LinksFor(r).details);
    EXPECT_TRUE(LinksFor(r).download);
    r.dlLink = L"file:///usr/bin/xterm";
    EXPECT_FALSE(LinksFor(r).download);

    // The second record now has no details link and a download address that is not a web address.
    // Its subject is still "S A" because it was made from the same key.
    const std::vector<UpdateRecord> records = {Rec(L"A", L"1.0.1"), r};
    // An empty list is noticed before the selection, hence 1006 even with row 0 selected. No
    // selection and an index past the end, such as 7 of 2, both give 1007.
    struct {
        LinkKind kind;
        std::vector<UpdateRecord> records;
        std::optional<std::size_t> selected;
        unsigned message;
        std::wstring subject, open;
    } cases[] = {
        {LinkKind::Details, {}, 0, 1006, L"", L""},
        {LinkKind::Download, records, std::nullopt, 1007, L"", L""},
        {LinkKind::Details, records, 0, 1003, L"S A", L"http://e/A"},
        {LinkKind::Download, records, 0, 1008, L"S A", L"http://d/A"},
        {LinkKind::Details, records, 1, 1005, L"", L""},
        {LinkKind::Download, records, 1, 1008, L"S A", L""},  // not a web address: nothing opens
        {LinkKind::Details, records, 7, 1007, L"", L""},
    };
    for (const auto& c : cases) {
        const LinkAction a = OnLinkClicked(c.kind, c.records, c.selected);
        EXPECT_EQ(a.messageId, c.message);
        EXPECT_EQ(a.subject, c.subject);
        EXPECT_EQ(a.open, c.open);
    }
    // The scheme is matched without regard to case but must start at the first character, so a
    // leading blank is enough to refuse the address.
    EXPECT_TRUE(IsWebAddress(L"HTTPS://x"));
    EXPECT_FALSE(IsWebAddress(L" http://x"));
    EXPECT_FALSE(IsWebAddress(L"javascript:alert(1)"));
}

}  // namespace
