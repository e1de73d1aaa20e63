// The version-information reply: which records are taken, which are logged and skipped, and
// that a malformed reply never leaves the parse anything but records and log lines.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "check/UpdateReply.h"
#include "nq/codepage.h"
#include "nq/textformat.h"

namespace {

// Builds one record in the reply's line format with CR LF endings; target and date are fixed. The
// links argument goes in as it stands, so a caller must pass both lines with their own line ends,
// or "#End" would run on from the last link and no longer stand on its own line.
std::string Record(const std::string& key, const std::string& language, const std::string& version,
                   const std::string& subject = "Subject",
                   const std::string& links = "ExpLink=http://e/x\r\nDLLink=http://e/d\r\n") {
    return "KeyName=" + key + "\r\nLanguage=" + language +
           "\r\n#Begin\r\nTarget=Apl\r\nVersion=" + version +
           "\r\nDate=2011/9/1\r\nSubject=" + subject + "\r\nExpln=Text\r\n" + links + "#End\r\n";
}

const std::string kMarker = "Norvaq Update Information\r\n";

// What one parse left behind. The records include those handed in beforehand, and a reset is noted
// as key and version in one string, such as "App 1.0.0".
struct Parsed {
    std::vector<UpdateRecord> records;
    std::vector<std::wstring> log;
    std::vector<std::wstring> resets;
};

// Runs the parser for item App in language jpn, which the tests here rely on: a record for another
// item or language is expected to be passed over. The records in "earlier" stand for what previous
// replies gave.
Parsed Parse(const std::string& reply, std::vector<UpdateRecord> earlier = {}) {
    Parsed p;
    // The earlier records have to be in the list before the parse, because duplicates are looked
    // for in the same list that new records are added to.
    p.records = std::move(earlier);
    UpdateLog log;
    ReplyContext c{L"App", L"jpn", &log, [&](const UpdateRecord& r) {
                       p.resets.push_back(r.keyName + L" " + r.version);
                   }};
    // An ASSERT macro returns without a value and would not compile in a function returning
    // Parsed. EXPECT notes the failure and lets the helper go on.
    EXPECT_EQ(ParseUpdateReply(reply, c, p.records), 0);
    p.log = log.Lines();
    return p;
}

// Joins subject and version, so one string such as "Japanese 1.2.4" tells which of several records
// with the same key was kept.
std::vector<std::wstring> Subjects(const Parsed& p) {
    std::vector<std::wstring> out;
    for (const UpdateRecord& r : p.records) out.push_back(r.subject + L" " + r.version);
    return out;
}

TEST(UpdateReply, AWholeRecordGivesEveryField) {
    const Parsed p =
        Parse(kMarker + Record("App", "jpn", "1.2.3", nq::codepage::wideToAnsi(L"新版")));
    // Stops here on a wrong count, since the next line would index an empty vector.
    ASSERT_EQ(p.records.size(), 1u);
    const UpdateRecord& r = p.records[0];
    EXPECT_EQ(r.keyName, L"App");
    EXPECT_EQ(r.target, L"Apl");
    EXPECT_EQ(r.version, L"1.2.3");
    EXPECT_EQ(r.date, L"2011/9/1");
    EXPECT_EQ(r.subject, L"新版");
    EXPECT_EQ(r.expln, L"Text");
    EXPECT_EQ(r.expLink, L"http://e/x");
    EXPECT_EQ(r.dlLink, L"http://e/d");
    EXPECT_TRUE(p.log.empty());
}

TEST(UpdateReply, RecordsTakenSkippedAndLogged) {
    // Written out by hand because Record ends its lines with CR LF. It also carries the other
    // target, Firm, and a version of two numbers.
    const std::string lf =
        "KeyName=App\nLanguage=jpn\n#Begin\nTarget=Firm\nVersion=2.0\n"
        "Date=2012/1/2\nSubject=LF\nExpln=E\nExpLink=\nDLLink=\n#End\n";
    // The bracket in a log line shows how far the parse had got: (App-jpn) once key and language
    // were both read, (App-) when the language did not follow, and (-) when the text ended right
    // after the key. Cases with a good record behind a bad one prove that the parse picks up
    // again; those expecting no subject have nothing usable left.
    const struct {
        const char* what;
        std::string reply;
        std::vector<std::wstring> subjects, log;
    } cases[] = {
        {"no marker: the server's error page",
         "<html>404 Not Found</html>" + Record("App", "jpn", "1.2.3"),
         {},
         {L"Data Format Error. Error 404?"}},
        {"an empty reply", "", {}, {L"Data Format Error. Error 404?"}},
        {"two languages: the control file's one with its own fields",
         kMarker + Record("App", "eng", "9.9.9", "English") +
             Record("App", "jpn", "1.2.4", "Japanese"),
         {L"Japanese 1.2.4"},
         {}},
        {"another item is skipped",
         kMarker + Record("Other", "jpn", "1.2.3") + Record("App", "jpn", "1.1.1"),
         {L"Subject 1.1.1"},
         {}},
        {"one empty line before Language is allowed",
         kMarker + "KeyName=App\r\n\r\nLanguage=jpn\r\n#Begin\r\nTarget=Apl\r\nVersion=1.0.1\r\n"
                   "Date=d\r\nSubject=S\r\nExpln=E\r\nExpLink=\r\nDLLink=\r\n#End\r\n",
         {L"S 1.0.1"},
         {}},
        {"two empty lines before Language are not",
         kMarker + "KeyName=App\r\n\r\n\r\nLanguage=jpn\r\n#Begin\r\n#End\r\n" +
             Record("App", "jpn", "3.0.0"),
         {L"Subject 3.0.0"},
         {L"Language Error!(App-)"}},
        {"empty links are accepted",
         kMarker + Record("App", "jpn", "1.2.3", "S", "ExpLink=\r\nDLLink=\r\n"),
         {L"S 1.2.3"},
         {}},
        {"an empty subject drops the record",
         kMarker + Record("App", "jpn", "1.2.3", "") + Record("App", "jpn", "1.2.5", "Next"),
         {L"Next 1.2.5"},
         {L"Subject= Data Error!(App-jpn)"}},
        {"a missing field drops the record",
         kMarker + "KeyName=App\r\nLanguage=jpn\r\n#Begin\r\nTarget=Apl\r\nDate=d\r\nSubject=S\r\n"
                   "Expln=E\r\nExpLink=\r\nDLLink=\r\n#End\r\n",
         {},
         {L"Version= Data Error!(App-jpn)"}},
        {"a field beyond #End drops the record",
         kMarker +
             "KeyName=App\r\nLanguage=jpn\r\n#Begin\r\nTarget=Apl\r\nVersion=1.2.3\r\nDate=d\r\n"
             "Subject=S\r\nExpln=E\r\nExpLink=\r\n#End\r\nDLLink=\r\n",
         {},
         {L"DLLink= Data Error!(App-jpn)"}},
        {"#End without #Begin is skipped and the parse goes on from it",
         kMarker + "KeyName=App\r\nLanguage=jpn\r\n#End\r\n" + Record("App", "jpn", "1.3"),
         {L"Subject 1.3"},
         {L"BeginEnd Error!(App-jpn)"}},
        {"a second #Begin before #End",
         kMarker + "KeyName=App\r\nLanguage=jpn\r\n#Begin\r\n#Begin\r\nTarget=Apl\r\n#End\r\n",
         {},
         {L"BeginEnd Error!(App-jpn)"}},
        {"no #End at all ends the parse",
         kMarker + "KeyName=App\r\nLanguage=jpn\r\n#Begin\r\nTarget=Apl\r\n",
         {},
         {L"BeginEnd Error!(App-jpn)"}},
        {"a second record of the same item is a duplicate",
         kMarker + Record("App", "jpn", "1.2.3", "A") + Record("App", "jpn", "1.2.4", "B"),
         {L"A 1.2.3"},
         {L"Duplicate Data Error!(App-jpn)"}},
        {"version 1.0.0 is never listed", kMarker + Record("App", "jpn", "1.0.0"), {}, {}},
        {"bare LF lines", kMarker + lf, {L"LF 2.0"}, {}},
        {"a NUL byte ends the text",
         kMarker + std::string(1, '\0') + Record("App", "jpn", "1.2.3"),
         {},
         {}},
        {"KeyName at the very end", kMarker + "KeyName=App", {}, {L"Language Error!(-)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Parsed p = Parse(c.reply);
        // Both lists are compared whole and in order, so an extra record or an unexpected log line
        // fails the case too.
        EXPECT_EQ(Subjects(p), c.subjects);
        EXPECT_EQ(p.log, c.log);
    }
}

TEST(UpdateReply, VersionOneZeroZeroResetsTheStoredVersionAndADuplicateAcrossRepliesIsDropped) {
    // Both records carry 1.0.0, but only the one for the requested item may trigger a reset. The
    // Other record must be skipped before its version has any effect.
    Parsed p = Parse(kMarker + Record("App", "jpn", "1.0.0") + Record("Other", "jpn", "1.0.0"));
    EXPECT_TRUE(p.records.empty());
    EXPECT_EQ(p.resets, std::vector<std::wstring>{L"App 1.0.0"});

    // Only the fields the check reads back are filled in. The key is what makes the new record a
    // duplicate.
    UpdateRecord earlier;
    earlier.keyName = L"App";
    earlier.subject = L"First";
    earlier.version = L"2.0.0";
    p = Parse(kMarker + Record("App", "jpn", "2.0.1"), {earlier});
    // The record already in the list wins even though the new one is higher, 2.0.1 against 2.0.0:
    // the first one found stays and versions are not compared here.
    EXPECT_EQ(Subjects(p), std::vector<std::wstring>{L"First 2.0.0"});
    EXPECT_EQ(p.log, std::vector<std::wstring>{L"Duplicate Data Error!(App-jpn)"});
}

TEST(UpdateReply, DamagedRepliesGiveRecordsAndLogLinesOnly) {
    // Cuts, flipped bytes and random bytes of a good reply: whatever comes out is a record of
    // the right item and language, or nothing.
    const std::string good =
        kMarker + Record("App", "eng", "1.2.3") + Record("App", "jpn", "1.2.4");
    // The fixed seed gives the same byte sequence on each run, so a failing round can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        std::string reply = good;
        // The good reply is 329 bytes long: rounds 0 to 328 cut it to every shorter length,
        // starting with the empty reply, and the remaining 1671 rounds damage bytes in a reply of
        // full length.
        if (round < static_cast<int>(good.size())) {
            reply.resize(round);
        } else {
            // The same position can be drawn twice and a byte can be replaced by itself, so a
            // round changes at most eight bytes. The reply is a full copy here, which keeps the
            // modulo from dividing by zero.
            for (int i = 0; i < 8; ++i)
                reply[random() % reply.size()] = static_cast<char>(random() % 256);
        }
        const Parsed p = Parse(reply);
        // One is the upper limit because a second record for App would be dropped as a duplicate.
        // Damage may well remove the jpn record, so none is accepted as well.
        ASSERT_LE(p.records.size(), 1u);
        for (const UpdateRecord& r : p.records) EXPECT_EQ(r.keyName, L"App");
    }
}

TEST(Version, ScanReadsAsTheCLibraryDoes) {
    // Scanning stops at the first place that does not fit; count tells how many numbers were read
    // and the others stay 0. "1..2" gives 1 because no digit follows the first dot. Blanks and a
    // sign before a number are taken, text after the third number is ignored, and a number too
    // large for int becomes 2147483647.
    const struct {
        std::wstring text;
        int count;
        std::array<int, 3> numbers;
    } cases[] = {
        {L"1.2.3", 3, {1, 2, 3}},        {L"1.2", 2, {1, 2, 0}},
        {L"10.0.12abc", 3, {10, 0, 12}}, {L" 1. 2.-3", 3, {1, 2, -3}},
        {L"abc", 0, {0, 0, 0}},          {L"", 0, {0, 0, 0}},
        {L"1..2", 1, {1, 0, 0}},         {L"99999999999.1.1", 3, {2147483647, 1, 1}},
        {L"1.2.3.4", 3, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(nq::codepage::wideToUtf8(c.text));
        const VersionText v = ScanVersion(c.text);
        EXPECT_EQ(v.count, c.count);
        EXPECT_EQ(v.numbers, c.numbers);
        // Two numbers are enough for a usable version: "1.2" is read, while "1..2" with its single
        // number gives no value.
        EXPECT_EQ(ReadVersion(c.text).has_value(), c.count >= 2);
    }
}

TEST(FormatText, PlaceholdersTakeTheirArgumentsAndNothingElse) {
    // Arguments are used up from left to right, one for each placeholder.
    EXPECT_EQ(nq::text::format(L"%s Data Error!(%s-%s)", {L"Subject=", L"App", L"jpn"}),
              L"Subject= Data Error!(App-jpn)");
    // The doubled percent sign comes out as one and takes no argument.
    EXPECT_EQ(nq::text::format(L"WinHttpOpen(%d) 100%%", {12}), L"WinHttpOpen(12) 100%");
    // A placeholder left without an argument stands as written, as one of another kind does.
    EXPECT_EQ(nq::text::format(L"%s %n %x %s %d", {L"a"}), L"a %n %x %s %d");
    // A percent sign as the last character has nothing after it to look at; it is copied and the
    // scan must not read beyond the end.
    EXPECT_EQ(nq::text::format(L"end %", {}), L"end %");
}

}  // namespace
