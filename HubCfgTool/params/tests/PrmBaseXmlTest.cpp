// The XML settings file: the document as written, round trips, and files that must not load.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "SerialNumber/SerialNumber.h"
#include "nq/base64.h"
#include "nq/codepage.h"
#include "nq/testing.h"
#include "params/PrmBase.h"
#include "params/PrmBaseRegInfo.h"

namespace {

using norvaq::serial::MakeSerial;

// Takes the literal's bytes as they are, with no character conversion, which lets Sample hold
// CP932 text and the failure tests hold control characters. A NUL inside the literal would end the
// value.
TFrameBytes T(const std::string& s) {
    return TFrameBytes(s.begin(), s.end());
}

// Saves to memory and checks the step code against want. hr starts at 1, so the 0 expected after a
// good save must have been set by the call. After an expected failure hr is not checked, and out
// is returned as the call left it.
std::string Save(const PrmBase& p, int want = 0) {
    std::string out;
    std::int32_t hr = 1;
    EXPECT_EQ(p.SaveXmlToBuffer(L"UTF-8", out, hr), want);
    if (want == 0) {
        EXPECT_EQ(hr, 0);
    }
    return out;
}

// Returns the step code for the caller to judge, but checks here that hr agrees with it: both 0 or
// both nonzero. Starting hr at 0 catches a failure that does not set it.
int Load(PrmBase& p, const std::string& doc) {
    std::int32_t hr = 0;
    const int r = p.LoadXmlFromBuffer(doc, hr);
    EXPECT_EQ(hr == 0, r == 0);
    return r;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

PrmRemote Unit(std::uint32_t serial, const std::wstring& group, int number) {
    PrmRemote u;
    u.serial = serial;
    u.groupId = {0xA1, 0xB2};
    u.groupName = group;
    u.channel = 4;
    u.band = 1;
    u.unitNumber = number;
    u.name = L"温度" + std::to_wstring(number);
    u.recordingInterval = 600;
    u.minuteInterval = 600;
    // Judgement times of the channels the unit's record carries: a time of 0 would come back
    // as the devices' 30 s.
    const unsigned letter = norvaq::serial::ModelLetter(serial);
    // Four judgement times for 0x60, three for 'b', two for the other letters used here. Filling
    // more would put times in the record that the saved form does not carry, and the round trip
    // would no longer compare equal.
    const int carried = letter == '`' ? 4 : letter == 'b' ? 3 : 2;
    for (int n = 0; n < carried; ++n) u.alarms[n].judgementTime = 60;
    u.alarms[0] = ChannelAlarm{1, 0, 300, 250, -50};
    return u;
}

// A set as a collector gives it: groups read, clock, status, two groups of units.
PrmBase Sample(std::uint32_t serial) {
    PrmBase p;
    p.uinf->params = {{"SER", T(norvaq::serial::SerialText(serial))},
                      {"NAME", T("\x8F\x57\x96\xF1")},  // 集約 in CP932
                      {"DESC", T("a < b & c")},
                      {"FWV", T("1.05")}};
    p.dtim->params = {{"ZONE", T("Tokyo")}, {"DIFF", T("+0900")}, {"BIAS", T("-540")}};
    p.ebsts->params = {{"BATT", T("4")}};
    // The outer spaces belong to the value; a reader that trimmed text would fail the round trip.
    p.wlan->params = {{"SSID", T("  spaced  ")}};
    p.netp->params = {{"IP", T("192.168.0.2")}};
    p.prxy->params = {{"HOST", T("proxy")}};
    p.encd->params = {{"KEY", T("")}};
    p.kvx844Prm->SetDownloadSaveDir(L"/home/u/データ");
    PrmRepeater rep;
    rep.serial = 0x00A00001;
    rep.ident = {{0xA1, 0xB2}, L"G1", 4, 1};
    rep.number = 1;
    p.AddRepeater(rep);
    p.AddRemoteUnit(Unit(MakeSerial('\\', false, 1), L"G1", 1));
    // Shift binds tighter than or, so 2 | 3 << 8 is 0x0302, a unit number that needs two bytes.
    // The next unit gets 0x0201.
    p.AddRemoteUnit(Unit(MakeSerial('`', false, 2), L"G1", 2 | 3 << 8));
    p.AddRemoteUnit(Unit(MakeSerial('b', false, 3), L"G2", 1 | 2 << 8));
    return p;
}

TEST(PrmBaseXmlTest, NewSetWritesTheEmptyRegistrationAndProgramSettings) {
    const std::string want =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<settings>\n"
        "  <SETF>\n"
        "    <DATA>EAD7AAAAAAAAAAAAAAAAAA==\r\n</DATA>\n"
        "  </SETF>\n"
        "  <KVX844Prm>\n"
        "    <DateTimeFormat></DateTimeFormat>\n"
        "    <DownloadDelimiter>0</DownloadDelimiter>\n"
        "    <DownloadFormat>0</DownloadFormat>\n"
        "    <DownloadSaveDir></DownloadSaveDir>\n"
        "    <DownloadSaveTextDir></DownloadSaveTextDir>\n"
        "    <MonitorInterval>600</MonitorInterval>\n"
        "    <MonitoringSaveDir></MonitoringSaveDir>\n"
        "    <SaveDownloadFile>0</SaveDownloadFile>\n"
        "    <SaveDownloadText>0</SaveDownloadText>\n"
        "    <SaveMonitoringFile>0</SaveMonitoringFile>\n"
        "    <SendDownloadFile>0</SendDownloadFile>\n"
        "    <SendMonitoringFile>0</SendMonitoringFile>\n"
        "  </KVX844Prm>\n"
        "</settings>\n";
    EXPECT_EQ(Save(PrmBase()), want);
}

std::vector<std::string> ElementsUnderRoot(const std::string& doc) {
    std::vector<std::string> out;
    std::istringstream in(doc);
    std::string line;
    // Relies on the writer's two-space indentation: deeper lines begin with four spaces and fail
    // the first test. In "  <UINF>" the '>' is at index 7, so 7 - 3 = 4 characters are kept.
    while (std::getline(in, line))
        if (line.rfind("  <", 0) == 0 && line.rfind("  </", 0) != 0 && line[3] != ' ')
            out.push_back(line.substr(3, line.find('>') - 3));
    return out;
}

TEST(PrmBaseXmlTest, LanGroupsOnlyForLanBaseUnits) {
    using V = std::vector<std::string>;
    // Sample fills the same groups whatever the serial number, so it is the model letter that
    // keeps NETP, PRXY and ENCD out of this document.
    EXPECT_EQ(ElementsUnderRoot(Save(Sample(MakeSerial(')', false, 1)))),
              (V{"UINF", "WLAN", "DTIM", "SETF", "KVX844Prm", "EBSTS"}));
    for (unsigned letter : {'N', 'P'})
        EXPECT_EQ(
            ElementsUnderRoot(Save(Sample(MakeSerial(letter, false, 1)))),
            (V{"UINF", "WLAN", "DTIM", "SETF", "KVX844Prm", "NETP", "EBSTS", "PRXY", "ENCD"}));
}

TEST(PrmBaseXmlTest, SaveAndLoadGiveTheSameSet) {
    for (unsigned letter : {')', 'N'}) {
        SCOPED_TRACE(letter);
        const PrmBase source = Sample(MakeSerial(letter, false, 0x77));
        const std::string doc = Save(source);
        PrmBase back;
        ASSERT_EQ(Load(back, doc), 0);
        EXPECT_EQ(back.uinf->params, source.uinf->params);
        EXPECT_EQ(back.dtim->params, source.dtim->params);
        EXPECT_EQ(back.ebsts->params, source.ebsts->params);
        EXPECT_EQ(back.wlan->params, source.wlan->params);
        EXPECT_EQ(back.kvx844Prm->params, source.kvx844Prm->params);
        if (letter == 'N') {
            EXPECT_EQ(back.encd->params, source.encd->params);
        }
        EXPECT_EQ(back.groups, source.groups);
        EXPECT_EQ(back.repeaters, source.repeaters);
        EXPECT_TRUE(back.remoteUnits == source.remoteUnits);
        EXPECT_EQ(back.signalTables, source.signalTables);
        // Writing the loaded set again must give the same bytes. For 'N' this also covers NETP and
        // PRXY, which are not compared above.
        EXPECT_EQ(Save(back), doc);
    }
}

TEST(PrmBaseXmlTest, FileOnDiskRoundTrip) {
    nq::testing::ScopedTempDir dir;
    const std::wstring path = nq::codepage::utf8ToWide(dir.file("設定.dat"));
    const PrmBase source = Sample(MakeSerial(')', false, 5));
    std::int32_t hr = 1;
    ASSERT_EQ(source.SaveXml(path, L"UTF-8", hr), 0);
    EXPECT_EQ(hr, 0);
    const std::string bytes = ReadFile(dir.file("設定.dat"));
    // The declaration is the very start of the file, with no byte order mark before it.
    EXPECT_EQ(bytes.rfind("<?xml", 0), 0u);
    PrmBase back;
    ASSERT_EQ(back.LoadXml(path, hr), 0);
    EXPECT_EQ(back.remoteUnits.size(), 3u);
    EXPECT_EQ(back.LoadXml(nq::codepage::utf8ToWide(dir.file("none")), hr), 20);
    EXPECT_NE(hr, 0);
    EXPECT_EQ(source.SaveXml(nq::codepage::utf8ToWide(dir.file("no/such/dir.dat")), L"UTF-8", hr),
              20);
}

// A save that fails leaves the file that was there.
TEST(PrmBaseXmlTest, FailedSaveKeepsTheOldFile) {
    nq::testing::ScopedTempDir dir;
    const std::string file = dir.file("s.dat");
    // The temporary stream is destroyed at the end of this statement, so the file is flushed and
    // closed before the save touches it.
    std::ofstream(file) << "old";
    PrmBase bad = Sample(MakeSerial(')', false, 5));
    // Sample alone saves without error; adding this 'Q' unit is what stops the save with 1730.
    bad.AddRemoteUnit(Unit(MakeSerial('Q', true, 9), L"G3", 1));
    std::int32_t hr = 0;
    EXPECT_EQ(bad.SaveXml(nq::codepage::utf8ToWide(file), L"UTF-8", hr), 1730);
    EXPECT_EQ(ReadFile(file), "old");
    EXPECT_NE(hr, 0);
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1);  // no temporary left behind
}

TEST(PrmBaseXmlTest, StepCodesOfElementsThatCannotBeWritten) {
    struct Case {
        const char* what;
        std::function<void(PrmBase&)> change;
        int want;
    } cases[] = {
        {"key that is no name", [](PrmBase& p) { p.uinf->params["1X"] = T("v"); }, 1050},
        {"second key",
         [](PrmBase& p) {
             // A is valid and B is not, which shows that the code also tells the key's position:
             // 1651 for a second key, against 1050 and 1950 where the first key of a group fails.
             p.dtim->params = {{"A", T("1")}, {"B", T("\x01")}};
         },
         1651},
        {"control character", [](PrmBase& p) { p.ebsts->params["BATT"] = T("\x02"); }, 1950},
        {"unknown encoding", nullptr, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PrmBase p;
        std::string out;
        std::int32_t hr = 0;
        // The last case has no change, and an empty std::function tests false: the set stays valid
        // and the encoding name is what fails.
        if (c.change) {
            c.change(p);
            EXPECT_EQ(p.SaveXmlToBuffer(L"UTF-8", out, hr), c.want);
        } else {
            EXPECT_EQ(p.SaveXmlToBuffer(L"NO-SUCH-ENCODING", out, hr), c.want);
        }
    }
}

TEST(PrmBaseXmlTest, ReadsGroupsWhereverTheyStand) {
    PrmBase p;
    // UINF stands deeper than the writer puts it and is still found. DEEP keeps its own text y,
    // while its child X becomes neither part of that value nor a key of the group.
    const std::string doc =
        "<?xml version=\"1.0\"?><settings><extra><UINF><NAME>n</NAME><DESC/>"
        "<DEEP><X>1</X>y</DEEP><FWV><![CDATA[2&3]]></FWV></UINF></extra>"
        "<GSMP><A>1</A></GSMP><EBSTS><BATT>5</BATT></EBSTS></settings>";
    ASSERT_EQ(Load(p, doc), 0);
    EXPECT_EQ(p.uinf->params.at("NAME"), T("n"));
    EXPECT_EQ(p.uinf->params.at("DESC"), T(""));
    EXPECT_EQ(p.uinf->params.at("DEEP"), T("y"));
    EXPECT_EQ(p.uinf->params.count("X"), 0u);
    EXPECT_EQ(p.uinf->params.at("FWV"), T("2&3"));
    EXPECT_EQ(p.gsmp, nullptr);  // read over, not applied
    EXPECT_EQ(p.ebsts->params.at("BATT"), T("5"));
}

TEST(PrmBaseXmlTest, SetfWithoutDataLeavesTheRegistration) {
    PrmBase p = Sample(MakeSerial(')', false, 1));
    ASSERT_EQ(Load(p, "<settings><SETF><OTHER>x</OTHER></SETF><SETF/></settings>"), 0);
    EXPECT_EQ(p.remoteUnits.size(), 3u);
    ASSERT_EQ(Load(p, "<settings><SETF><DATA></DATA></SETF></settings>"), 0);
    EXPECT_TRUE(p.remoteUnits.empty());  // an empty registration is one
}

// Files that cannot be read as a whole must not load: sending what they hold would replace the
// collector's registration with less.
TEST(PrmBaseXmlTest, BrokenFilesFailTheLoad) {
    const std::string good = Save(Sample(MakeSerial(')', false, 1)));
    const std::size_t data = good.find("<DATA>") + 6;
    std::string badBase64 = good;
    // '!' is not in the Base64 alphabet. Four characters replace four, so the XML stays
    // well-formed and the failure comes from decoding.
    badBase64.replace(data, 4, "!!!!");
    // 48 bytes encode to 64 characters of valid Base64, so this copy passes the XML and Base64
    // steps and fails on the registration inside, with the same code 80.
    std::vector<std::uint8_t> garbled(16 + 32, 0);
    garbled[0] = 16, garbled[2] = 0xFB, garbled[3] = 1, garbled[16] = 32, garbled[18] = 0x42;
    std::string garbledData = good;
    garbledData.replace(data, good.find("</DATA>") - data, nq::base64::encode(garbled));
    struct Case {
        const char* what;
        std::string doc;
        int want;
    } cases[] = {
        {"cut short", good.substr(0, good.size() / 2), 70},
        {"cut inside a group", good.substr(0, good.find("</UINF>")), 70},
        {"not well-formed", "<settings><UINF><SER>1</UINF></settings>", 70},
        {"not XML", "scrambled bytes \x01\x02", 70},
        {"empty", "", 70},
        {"Base64 broken", badBase64, 80},
        {"registration garbled", garbledData, 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh set for each case, so nothing carries over. Code 70 stands for XML that cannot
        // be read, 80 for a DATA element whose content cannot.
        PrmBase p;
        EXPECT_EQ(Load(p, c.doc), c.want);
    }
}

}  // namespace
