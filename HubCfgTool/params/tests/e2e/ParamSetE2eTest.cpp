// A collector's whole parameter set read from the simulated collector through the runner and
// the real link library, written back, and the clock read and set.
#include <gtest/gtest.h>
#include <time.h>

#include <memory>
#include <vector>

#include "CmdRunner.h"
#include "SerialNumber/SerialNumber.h"
#include "TextHelpers.h"
#include "nq/testing.h"
#include "nqsim/BaseUnit.h"
#include "nqsim/ParamUnit.h"
#include "params/PrmBase.h"
#include "params/PrmBaseRegInfo.h"

namespace {

using norvaq::serial::MakeSerial;

constexpr std::uint16_t kCollectorPid = 0xDC01;
const std::uint32_t kCollector = MakeSerial(')', false, 0x1234);

// Turns readable pairs into frame parameters. If a key is given twice, the later value wins.
TFrameParams P(std::initializer_list<std::pair<const std::string, std::string>> kv) {
    TFrameParams p;
    for (const auto& [k, v] : kv) p[k] = nqsim::Text(v);
    return p;
}

PrmRemote Unit(std::uint32_t serial, const std::wstring& group, int number, int repeater = 0) {
    PrmRemote u;
    u.serial = serial;
    // Each unit gets the same group id, so the groups "1F" and "2F" differ in their names alone.
    u.groupId = {0x01020304, 0x05060708};
    u.groupName = group;
    u.channel = 7;
    u.band = 2;
    u.unitNumber = number;
    u.repeaterNumber = repeater;
    // The number can carry a second value in its upper byte, which the name leaves out: 2 | 3 << 8
    // is 770, and the unit is called U2.
    u.name = L"U" + std::to_wstring(number & 0xFF);
    u.recordingInterval = 300;
    u.minuteInterval = 300;
    // Judgement times of the channels each record carries (a 0 would come back as 30 s).
    const unsigned letter = norvaq::serial::ModelLetter(serial);
    // Four channels for '`', three for 'b', one for 'a' and two for the rest. Setting a channel
    // the record does not carry would be lost in the block and break the comparison with the
    // source.
    const int carried = letter == '`' ? 4 : letter == 'b' ? 3 : letter == 'a' ? 1 : 2;
    for (int n = 0; n < carried; ++n) u.alarms[n].judgementTime = 60;
    return u;
}

// What the collector holds: two groups, a repeater chain, units of every record layout.
PrmBase Registered() {
    PrmBase p;
    p.uinf->params["SER"] = nqsim::Text(norvaq::serial::SerialText(kCollector));
    for (std::uint8_t n : {1, 2}) {
        PrmRepeater r;
        r.serial = 0x00A00000u + n;
        // Id, name, channel and band repeat what Unit() gives the "1F" units, so repeaters and
        // units share one group. Changing one side alone would add a group.
        r.ident = {{0x01020304, 0x05060708}, L"1F", 7, 2};
        r.number = n;
        r.route = n - 1;  // 2 is reached over 1
        p.AddRepeater(r);
    }
    p.AddRemoteUnit(Unit(MakeSerial('\\', false, 1), L"1F", 1, 2));
    p.AddRemoteUnit(Unit(MakeSerial('`', false, 2), L"1F", 2 | 3 << 8));
    p.AddRemoteUnit(Unit(MakeSerial('b', false, 3), L"2F", 1 | 2 << 8));
    PrmRemote k848 = Unit(MakeSerial('a', false, 4), L"2F", 3);
    k848.inputType = 164;
    k848.scaleExprs.clear();
    ParseScaleExprList("2\n0\n5\nV\n", k848.scaleExprs, 0);
    // Fixes the list at two entries whatever the parser produced, so the record read back is
    // compared with a list of known length.
    k848.scaleExprs.resize(2);
    // This has to stay the last unit added: the garbled-read test cuts the block from its end and
    // counts on finding this record there.
    p.AddRemoteUnit(k848);
    return p;
}

std::vector<std::uint8_t> Bytes(const PrmBase& p) {
    std::vector<std::uint8_t> out;
    PrmBaseRegInfo codec;
    EXPECT_EQ(codec.Build(p, &out), 0);
    return out;
}

// Runs the commands as one list and returns when the runner is idle. The assertion ends just this
// helper, so a test goes on after a failed start and has to check the commands' outcome itself.
void RunList(const std::vector<std::shared_ptr<CmdBase>>& cmds) {
    // The runner is a local object, so busy has to clear before it goes out of scope.
    CmdThreadParam run;
    for (const auto& c : cmds) run.AddCommand(c);
    ASSERT_TRUE(run.Start());
    while (run.busy) PumpMessagesFor(10);
}

// Counts what the collector received since the log was last cleared, repeated requests included.
std::size_t Requests(const nqsim::TFrameUnit& unit, const std::string& name) {
    std::size_t n = 0;
    for (const auto& r : unit.requests()) n += r.name == name;
    return n;
}

class ParamSetE2e : public ::testing::Test {
  protected:
    void SetUp() override {
        // The TZ variable is already set by the tz_ member at this point; tzset makes the C
        // library take it over.
        tzset();
        std::vector<std::uint32_t> serials;
        ASSERT_EQ(GetConnectedSerials(kCollectorPid, serials), 1);
        // Drops anything the device search logged, so later counts cover the test's own requests.
        unit_.clearRequests();
    }
    void TearDown() override { tzset(); }

    // What the program does when the collector answers: the four reads, then each stored.
    struct Read {
        std::shared_ptr<CmdRUINF> uinf;
        std::shared_ptr<CmdRDTIM> dtim;
        std::shared_ptr<CmdRSETF> setf;
        std::shared_ptr<CmdEBSTS> ebsts;
    };
    // Runs the reads without storing them; a test passes each one to SetCommand itself and can
    // check the judgement first.
    Read ReadSettings() {
        Read r{std::make_shared<CmdRUINF>(kCollector, 2), std::make_shared<CmdRDTIM>(kCollector, 2),
               std::make_shared<CmdRSETF>(kCollector, 2),
               std::make_shared<CmdEBSTS>(kCollector, 2)};
        r.setf->chunkSize = 100;  // several chunks
        r.setf->useStreamCheck = true;
        RunList({r.uinf, r.dtim, r.setf, r.ebsts});
        return r;
    }

    nq::testing::ScopedStore store_;
    nq::testing::ScopedEnv tz_{"TZ", std::string("UTC")};
    nqsim::BaseUnit unit_{{.serial = kCollector, .productId = kCollectorPid}};
    // Must be declared after unit_, which it is built on: members are constructed in this order
    // and destroyed in reverse. The clock offset and battery level given here are what the read
    // tests expect back.
    nqsim::ParamUnit params_{unit_,
                             {.groups = {{"UINF", P({{"NAME", "COLL"}, {"FWV", "2.01"}})},
                                         {"WLAN", P({{"SSID", "site"}})},
                                         {"SUCP", P({{"X", "1"}})}},
                              .registration = Bytes(Registered()),
                              .clockOffset = 100,
                              .battery = 4}};
};

TEST_F(ParamSetE2e, ReadsTheWholeSetAndWritesItBackUnchanged) {
    const PrmBase source = Registered();
    Read r = ReadSettings();
    auto wlan = std::make_shared<CmdRWLAN>(kCollector, 0);
    auto sucp = std::make_shared<CmdRSUCP>(kCollector, 0);
    RunList({wlan, sucp});
    for (const std::shared_ptr<CmdBase>& c :
         std::vector<std::shared_ptr<CmdBase>>{r.uinf, r.dtim, r.setf, r.ebsts, wlan, sucp}) {
        SCOPED_TRACE(c->name);
        EXPECT_EQ(c->phase, kCmdPhaseDone);
        EXPECT_EQ(CmdJudgement(*c), 20000);
    }
    // More than three requests show that the registration really came in pieces and was put
    // together again.
    EXPECT_GT(Requests(unit_, "RSETF"), 3u);

    PrmBase set;
    for (const std::shared_ptr<CmdBase>& c :
         std::vector<std::shared_ptr<CmdBase>>{r.uinf, r.dtim, r.setf, r.ebsts, wlan, sucp})
        EXPECT_EQ(set.SetCommand(c), PrmBase::kStored) << c->name;
    EXPECT_EQ(set.GetSerial(), kCollector);
    EXPECT_EQ(set.uinf->GetUnitName(), L"COLL");
    EXPECT_EQ(set.GetTimeZoneText(), L"(GMT+09:00) Tokyo");
    // The margin allows for the seconds that may pass between the collector's answer and the
    // comparison.
    EXPECT_NEAR(r.dtim->clockOffset, 100, 3);
    EXPECT_EQ(set.ebsts->params.at("BATT"), nqsim::Text("4"));
    EXPECT_EQ(set.wlan->params.at("SSID"), nqsim::Text("site"));
    EXPECT_EQ(set.groups, source.groups);
    EXPECT_EQ(set.repeaters, source.repeaters);
    EXPECT_TRUE(set.remoteUnits == source.remoteUnits);

    // Written back in chunks, the collector holds the same bytes.
    unit_.clearRequests();
    auto write = std::make_shared<CmdWSETF>(kCollector);
    write->chunkSize = 128;
    write->block = Bytes(set);
    // Decoding and encoding again must give identical bytes before anything is sent, so a later
    // mismatch points to the transfer.
    ASSERT_EQ(write->block, Bytes(source));
    // Empties the collector first. Otherwise the final comparison would pass on the old
    // registration even if nothing had been written.
    params_.setRegistration({});
    RunList({write});
    EXPECT_EQ(CmdJudgement(*write), 20000);
    const auto writes = params_.writes();
    // Rounds up to whole chunks: 300 bytes would give (300 + 127) / 128 = 3 writes, at offsets 0,
    // 128 and 256.
    EXPECT_EQ(writes.size(), (write->block.size() + 127) / 128);
    for (std::size_t i = 0; i < writes.size(); ++i) {
        EXPECT_TRUE(writes[i].accepted);
        // Consecutive offsets show that no chunk was skipped, repeated or sent out of order.
        EXPECT_EQ(writes[i].offset, i * 128);
    }
    EXPECT_EQ(params_.registration(), write->block);
}

TEST_F(ParamSetE2e, ClockAnswersBusyBeforeTheTime) {
    params_.queueBusy(3);
    auto read = std::make_shared<CmdRDTIM>(kCollector, 0);
    RunList({read});
    EXPECT_EQ(CmdJudgement(*read), 20000);
    // Three busy answers and the one that brings the time make four requests.
    EXPECT_EQ(Requests(unit_, "RDTIM"), 4u);
    EXPECT_NEAR(read->clockOffset, 100, 3);

    auto write = std::make_shared<CmdWDTIM>(kCollector);
    // The key is present without a value, yet the collector receives a full time below: the
    // command fills it in from the clock.
    write->params["DTIME"] = {};
    ASSERT_EQ(write->SetDiff(L"+0900"), 0);
    // Has to agree with the difference text above: nine hours are 9 * 3600 = 32400 seconds. The
    // text reaches the collector as it is, and the offset shifts the time.
    write->zoneOffset = 32400;
    const std::int64_t before = std::time(nullptr) + 32400;
    params_.queueBusy(1);
    RunList({write});
    EXPECT_EQ(CmdJudgement(*write), 20000);
    const std::string written = params_.writtenTime();
    // Four digits for the year and two each for month, day, hour, minute and second.
    ASSERT_EQ(written.size(), 14u);
    tm c{};
    ASSERT_NE(strptime(written.c_str(), "%Y%m%d%H%M%S", &c), nullptr);
    // timegm takes the written local time as if it were UTC, so the result already contains the
    // zone offset, just as the expected value does.
    EXPECT_NEAR(static_cast<double>(timegm(&c)), static_cast<double>(before), 3);
    EXPECT_EQ(params_.writtenDiff(), "+0900");
}

// A read that went wrong must not become an empty registration that the next write sends:
// it is not judged a success, it is not stored, and the set keeps what it held.
TEST_F(ParamSetE2e, GarbledReadDoesNotLeadToAWrite) {
    PrmBase set;
    Read first = ReadSettings();
    ASSERT_EQ(set.SetCommand(first.setf), PrmBase::kStored);
    // A copy, so it still shows the first read's units if a later store changes the set.
    const auto held = set.remoteUnits;
    ASSERT_EQ(held.size(), 4u);

    std::vector<std::uint8_t> wrongTag = Bytes(Registered());
    wrongTag[16 + 2] = 0x00;  // the first group record's tag
    // The last record (the KVX-848's, 128 bytes) says 20 and the block ends there: the record
    // structure holds, the record does not.
    std::vector<std::uint8_t> shortRecord = Bytes(Registered());
    shortRecord.resize(shortRecord.size() - 108);
    // Cutting 108 of the 128 bytes leaves 20, so the record now starts 20 bytes before the end.
    // Writing 20 there makes its stated length match what is left.
    shortRecord[shortRecord.size() - 20] = 20;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        // The two cases are stopped at different points: the wrong tag already fails the
        // judgement, so SetCommand is not called, while the short record is judged good and has to
        // be refused by SetCommand.
        bool judgedGood;
    } cases[] = {{"group tag", wrongTag, false}, {"short record", shortRecord, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        params_.setRegistration(c.bytes);
        unit_.clearRequests();
        auto read = std::make_shared<CmdRSETF>(kCollector, 0);
        read->useStreamCheck = true;
        RunList({read});
        EXPECT_EQ(CmdJudgement(*read) == 20000, c.judgedGood);
        // The program writes registration data only from a set whose read it could store.
        const bool stored =
            CmdJudgement(*read) == 20000 && set.SetCommand(read) == PrmBase::kStored;
        EXPECT_FALSE(stored);
        // Reached only when the expectation above has failed; the write then shows up in the
        // request count as well.
        if (stored) {
            auto write = std::make_shared<CmdWSETF>(kCollector);
            write->block = Bytes(set);
            RunList({write});
        }
        EXPECT_EQ(Requests(unit_, "WSETF"), 0u);
        EXPECT_TRUE(set.remoteUnits == held);
        // Compares the pointers: a refused read must not take the place of the stored command.
        EXPECT_EQ(set.setf, first.setf);
    }
}

}  // namespace
