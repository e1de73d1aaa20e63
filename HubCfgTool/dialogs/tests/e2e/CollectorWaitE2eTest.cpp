// The wait for the collector against simulated collectors on USB, through the real link
// library and command runner.
#include <memory>
#include <optional>
#include <vector>

#include "NqKVX844Comm/NqKVX844Comm.h"
#include "SerialNumber/SerialNumber.h"
#include "dialogs/WaitForDataCollector.h"
#include "dialogs/tests/e2e/WaitsE2e.h"
#include "nq/codepage.h"
#include "nqsim/BaseUnit.h"
#include "nqsim/ParamUnit.h"
#include "params/PrmBaseRegInfo.h"

namespace {

using norvaq::serial::MakeSerial;

// Compares below kOtherCollector (0x1234 against 0x2000, with the other arguments equal), which
// the test that expects the smallest serial relies on.
const std::uint32_t kCollector = MakeSerial(')', false, 0x1234);
const std::uint32_t kOtherCollector = MakeSerial(')', false, 0x2000);

// What the collector holds: one group with one repeater and one remote unit.
std::vector<std::uint8_t> Registration() {
    PrmBase p;
    PrmRepeater r;
    r.serial = MakeSerial('M', false, 7);
    r.ident = {{0x01020304, 0x05060708}, L"1F", 7, 2};
    r.number = 1;
    p.AddRepeater(r);
    PrmRemote u;
    u.serial = MakeSerial('\\', false, 1);
    // Taken from the repeater's ident so that both entries carry the same group id and the
    // registration holds one group, not two.
    u.groupId = r.ident.groupId;
    u.groupName = L"1F";
    u.channel = 7;
    u.band = 2;
    u.unitNumber = 2;
    u.name = L"倉庫";
    u.recordingInterval = 600;
    u.minuteInterval = 300;
    u.alarms[0].judgementTime = 60;
    u.alarms[1].judgementTime = 60;
    p.AddRemoteUnit(u);
    std::vector<std::uint8_t> out;
    PrmBaseRegInfo codec;
    // EXPECT, not ASSERT: a fatal assertion returns without a value and does not compile in a
    // function that returns one. After a failed build the test goes on with whatever is in out.
    EXPECT_EQ(codec.Build(p, &out), 0);
    return out;
}

// Puts one collector on the simulated USB for as long as the object lives. The unit is declared
// before params because params is constructed on it, and it is destroyed after it for the same
// reason.
struct SimCollector {
    explicit SimCollector(std::uint32_t serial,
                          std::vector<std::uint8_t> registration = Registration())
        : unit({.serial = serial, .productId = NQKVX844_PID_COLLECTOR}),
          params(unit, {.groups = {{"UINF", Params({{"NAME", "COLL"}, {"FWV", "2.01"}})}},
                        .registration = std::move(registration),
                        .battery = 4}) {}
    nqsim::BaseUnit unit;
    nqsim::ParamUnit params;
};

// Folds neighbouring requests of the same name into one, so the number of repeats does not matter:
// RSETF, RSETF, EBSTS gives RSETF, EBSTS. A name that comes back after another one is listed
// again.
std::vector<std::string> Names(const nqsim::TFrameUnit& unit) {
    std::vector<std::string> names;
    for (const auto& r : unit.requests())
        if (names.empty() || names.back() != r.name) names.push_back(r.name);
    return names;
}

class CollectorWaitE2e : public WaitsE2e {};

TEST_F(CollectorWaitE2e, ACollectorPluggedInIsReadWithoutShowingTheWait) {
    SimCollector collector(kCollector);
    PrmBase out;
    EXPECT_EQ(WaitForDataCollector(L"題", 0, &out), kCollector);
    EXPECT_EQ(host_->runs, 0);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(out.GetSerial(), kCollector);
    EXPECT_EQ(out.uinf->GetUnitName(), L"COLL");
    EXPECT_EQ(out.ebsts->params.at("BATT"), nqsim::Text("4"));
    ASSERT_EQ(out.remoteUnits.size(), 1u);
    EXPECT_EQ(out.remoteUnits[0].name, L"倉庫");
    ASSERT_EQ(out.repeaters.size(), 1u);
    EXPECT_EQ(out.repeaters[0].serial, MakeSerial('M', false, 7));
    // The scan's unit information, then the four reads.
    EXPECT_EQ(Names(collector.unit),
              (std::vector<std::string>{"RUINF", "RDTIM", "RSETF", "EBSTS"}));

    // Without a parameter set to fill nothing is read.
    collector.unit.clearRequests();
    // With a null set the wait still identifies the collector by RUINF and returns its serial, but
    // sends none of the reads that would fill a set.
    EXPECT_EQ(WaitForDataCollector(nullptr, kCollector, nullptr), kCollector);
    EXPECT_EQ(Names(collector.unit), std::vector<std::string>{"RUINF"});
}

TEST_F(CollectorWaitE2e, TheSmallestOfTwoOrTheExpectedOneIsTaken) {
    // Made before the collector with the smaller serial, so a wait that simply took the first one
    // connected would return the wrong serial.
    SimCollector other(kOtherCollector);
    SimCollector first(kCollector);
    EXPECT_EQ(WaitForDataCollector(nullptr, 0, nullptr), kCollector);
    EXPECT_EQ(WaitForDataCollector(nullptr, kOtherCollector, nullptr), kOtherCollector);

    // A collector that is not there: the wait goes on until the user cancels.
    CancelAt(3);
    PrmBase out;
    // A marker: if the cancelled wait cleared or replaced the caller's set, this name would be
    // gone.
    out.uinf->params["NAME"] = nqsim::Text("KEPT");
    // Neither of the two connected collectors may stand in for the expected serial, and the
    // cancelled wait returns 0.
    EXPECT_EQ(WaitForDataCollector(nullptr, MakeSerial(')', false, 0x3000), &out), 0u);
    EXPECT_EQ(host_->runs, 1);
    EXPECT_EQ(out.uinf->GetUnitName(), L"KEPT");
    EXPECT_EQ(host_->last.caption, L"KVX-844DC 設定ユーティリティ");
    EXPECT_EQ(host_->last.messages.back(), L"データコレクタ (KVX-844DC)をUSB接続して下さい。");
}

TEST_F(CollectorWaitE2e, ACollectorPluggedInDuringTheWaitIsFoundAndRead) {
    // Lives outside the callback, so the collector stays connected after the tick that creates it
    // and can be read by the wait.
    std::unique_ptr<SimCollector> collector;
    host_->onTick = [&](WaitUnit_Dlg&, int tick) {
        if (tick == 2) collector = std::make_unique<SimCollector>(kCollector);
    };
    PrmBase out;
    EXPECT_EQ(WaitForDataCollector(L"題", 0, &out), kCollector);
    EXPECT_EQ(host_->runs, 1);
    EXPECT_EQ(host_->last.result, kIdOk);
    EXPECT_EQ(out.remoteUnits.size(), 1u);
    // While it read, the window said so.
    EXPECT_EQ(host_->last.messages.back(), L"設定を読み込み中です。");
}

TEST_F(CollectorWaitE2e, AFailedReadIsReportedAtEveryPollUntilTheUserCancels) {
    const struct {
        const char* name;
        std::vector<std::uint8_t> registration;
        // Without a value the simulated collector answers RSETF itself, with the bytes given
        // above.
        std::optional<std::string> rsetfStatus;
    } cases[] = {
        {"refused", Registration(), "0002/0005"},
        // Bytes that are no registration data: the collector's lists must not turn empty.
        {"garbled", std::vector<std::uint8_t>(40, 0xEE), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimCollector collector(kCollector, c.registration);
        if (c.rsetfStatus)
            collector.unit.setReply("RSETF", {.params = Params({{"STATUS", *c.rsetfStatus}})});
        // A fresh presenter for each case, so the count that triggers the cancel starts at zero
        // and Shown() holds nothing from the case before.
        messages_ = std::make_shared<RecordingPresenter>();
        SetMessagePresenter(messages_);
        // The cancel depends on the messages and not on a tick number: only the third report
        // triggers it, so a failure reported once would not do. CancelRequested keeps OnCancel
        // from being called again on later ticks.
        host_->onTick = [&](WaitUnit_Dlg& dlg, int) {
            if (messages_->shown().size() >= 3 && !dlg.CancelRequested()) dlg.OnCancel();
        };
        PrmBase out;
        out.uinf->params["NAME"] = nqsim::Text("KEPT");
        EXPECT_EQ(WaitForDataCollector(L"題", 0, &out), 0u);
        EXPECT_EQ(out.uinf->GetUnitName(), L"KEPT");
        EXPECT_TRUE(out.remoteUnits.empty());
        const auto shown = Shown();
        ASSERT_GE(shown.size(), 3u);
        for (const auto& m : shown) {
            EXPECT_EQ(m.caption, L"題");
            EXPECT_NE(m.text.find(L"RSETF"), std::wstring::npos)
                << nq::codepage::wideToUtf8(m.text);
            EXPECT_EQ(m.thread, host_->windowThread);
        }
    }
}

}  // namespace
