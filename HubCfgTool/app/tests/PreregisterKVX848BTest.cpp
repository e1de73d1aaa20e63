// The pre-registration's mode change of a KVX848B over a scripted link: the three commands in
// order with the restart wait, and where each failure stops the task.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "ComTextConvert.h"
#include "FakeLink.h"
#include "PreregisterKVX848B.h"
#include "app/AppStuff.h"
#include "app/ExecResultText.h"

namespace {

using cmdtest::FakeLink;
using cmdtest::Receipt;
using cmdtest::Status;
using cmdtest::Text;
using norvaq::com::ByteVector;
using norvaq::com::ExecResult;
using norvaq::com::KVX844::Executor844;
using norvaq::com::KVX844B::CmdInitKVX848B;
using PreregisterKVX848B::ChangeModeTask;

// The tests speak to the link in terms of this one serial; the same value goes to the task.
constexpr unsigned kSerial = 0x2A000007;
// The fake link's log writes the handle as a signed decimal number, so 0x2A000007 appears as
// 704643079 and the first command is logged as "send 704643079 EISCL".
const std::string kH = std::to_string(static_cast<int>(kSerial));

// The unit's acceptance of the mode command, with its CRC.
const ByteVector kModeAccepted = {0x01, 0x28, 0x06, 0x00, 0x00, 0x00, 0x00};

// Wraps a unit's reply in a successful EISOH answer. The STATUS here speaks for the relay alone;
// what the unit itself decided lies in the inner bytes, so a refusal by the unit still travels
// under 0005/0000.
Receipt Tunnelled(const ByteVector& inner) {
    return {cmdtest::AnswerFrame("EISOH", {{"STATUS", Text("0005/0000")}, {"DATA", inner}}), 0};
}

// Holds the scripted link, the executor on it and a record of the waits. The executor is built on
// link_, so link_ has to stay declared before it: it is then constructed first and destroyed last.
// The executor's clock is fixed at 1000.
class ChangeModeTaskTest : public ::testing::Test {
  protected:
    ChangeModeTask Task(CmdInitKVX848B::Mode mode) {
        // The wait is handed in as a function, so the restart pause is recorded instead of slept.
        // The lambda captures the fixture, which means the task must not outlive the test body.
        return ChangeModeTask(executor_, kSerial, mode, [this](std::chrono::milliseconds d) {
            waits_.push_back(d);
            // The wait comes between the tunnel and the read-back.
            sendsBeforeWait_ = link_.sent().size();
        });
    }
    // Goes through the same thread runner as the e2e tests, where whatever the task throws comes
    // back as an ExecResult.
    ExecResult Run(ChangeModeTask& task) {
        return AppStuff::ExecuteInOtherThread([&] { task(); });
    }
    std::vector<std::string> Sends() const { return link_.callsStartingWith("send"); }

    FakeLink link_;
    Executor844 executor_{link_, [] { return std::uint64_t{1000}; }};
    std::vector<std::chrono::milliseconds> waits_;
    std::size_t sendsBeforeWait_ = 0;
};

TEST_F(ChangeModeTaskTest, ClearsSetsTheModeWaitsForTheRestartAndReadsTheBlockBack) {
    // A nonzero pattern, unlike the zero block sent with EISCL, so the block found at the end must
    // stem from the EISET answer.
    const TFrameBytes block(64, 0x5A);
    // Receipts are handed out in queue order, one for each send, so their order here has to match
    // the order of the commands.
    link_.QueueReceipts(
        {Status("EISCL", "0005/0000"),
         Tunnelled(kModeAccepted),
         {cmdtest::AnswerFrame("EISET", {{"STATUS", Text("0005/0000")}, {"DATA", block}}), 0}});
    ChangeModeTask task = Task(CmdInitKVX848B::NoiseVibration);
    const ExecResult r = Run(task);
    ASSERT_TRUE(r.isSuccess()) << r.message();

    EXPECT_EQ(Sends(), (std::vector<std::string>{"send " + kH + " EISCL", "send " + kH + " EISOH",
                                                 "send " + kH + " EISET"}));
    EXPECT_EQ(waits_, std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(7000)});
    // Two sends had been logged when the wait began, so EISCL and EISOH came before it and EISET
    // after it.
    EXPECT_EQ(sendsBeforeWait_, 2u);

    const auto sent = link_.sent();
    TFrameAnswer eiscl, eisoh, eiset;
    ParseTFrameResponse(sent.at(0), eiscl);
    ParseTFrameResponse(sent.at(1), eisoh);
    ParseTFrameResponse(sent.at(2), eiset);
    EXPECT_EQ(eiscl.params, (TFrameParams{{"ACT", Text("0")}, {"DATA", TFrameBytes(64, 0)}}));
    // Only DATA is compared for EISOH, while EISCL and EISET are compared with their whole
    // parameter sets, so an added parameter would fail those two.
    EXPECT_EQ(eisoh.params.at("DATA"),
              (ByteVector{0x01, 0x28, 0x00, 0x04, 0x00, 0x02, 0x01, 0x00, 0x00, 0x52, 0x68}));
    EXPECT_EQ(eiset.params, (TFrameParams{{"ACT", Text("1")}}));
    // What the dialog reads after the run.
    EXPECT_EQ(*task.eiset.answer.getBytes("DATA"), block);
    // The link stays open for the executor's owner to close.
    EXPECT_TRUE(link_.callsStartingWith("close").empty());
    EXPECT_TRUE(executor_.isOpen());
}

// Each case scripts one more step than the failure before it needs, then counts sends and waits to
// show where the task stopped. The text shows which command's failure was reported.
TEST_F(ChangeModeTaskTest, EachFailureStopsTheTaskWithItsOwnResult) {
    // Differs from kModeAccepted in the third byte.
    const ByteVector refused = {0x01, 0x28, 0x15, 0x00, 0x00, 0x00, 0x00};
    struct Case {
        const char* what;
        std::vector<int> openResults;
        std::vector<Receipt> answers;
        std::size_t sends;
        std::size_t waits;
        std::wstring text;
    };
    // The numbers in the texts are derived: STATUS 0005/0001 becomes 5 * 10000 + 1 = 50001, and
    // link codes -22 and -28 become 1022 and 1028. Cases with an empty openResults get past the
    // opening and reach the first send.
    const std::vector<Case> cases = {
        {"the base unit cannot be opened", {-22}, {}, 0, 0, L"USBオープンエラー(1022)"},
        {"EISCL refused",
         {},
         {Status("EISCL", "0005/0001")},
         1,
         0,
         L"通信エラー\n( EISCL = 50001 )"},
        {"EISCL not answered", {}, {cmdtest::Code(-28)}, 1, 0, L"受信タイムアウト(1028)"},
        {"the relay refused",
         {},
         {Status("EISCL", "0005/0000"), Status("EISOH", "0005/0001")},
         2,
         0,
         L"通信エラー\n( EISOH = 50001 )"},
        {"the unit refused the mode",
         {},
         {Status("EISCL", "0005/0000"), Tunnelled(refused)},
         2,
         0,
         L"失敗(201)"},
        {"the read-back refused",
         {},
         {Status("EISCL", "0005/0000"), Tunnelled(kModeAccepted), Status("EISET", "0005/0001")},
         3,
         1,
         L"通信エラー\n( EISET = 50001 )"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh link and executor for each case, instead of the fixture's, keep unused receipts
        // and logged sends of one case out of the next.
        FakeLink link;
        Executor844 executor(link, [] { return std::uint64_t{1000}; });
        link.QueueUsbOpen(c.openResults);
        link.QueueReceipts(c.answers);
        int waits = 0;
        ChangeModeTask task(executor, kSerial, CmdInitKVX848B::Pulse,
                            [&](std::chrono::milliseconds) { ++waits; });
        const ExecResult r = AppStuff::ExecuteInOtherThread([&] { task(); });
        // The kind is the same for all the cases, so the text is what tells them apart.
        EXPECT_EQ(r.kind(), ExecResult::Error);
        EXPECT_EQ(link.sent().size(), c.sends);
        // Only the refused read-back has a wait, because the pause follows an accepted mode
        // command.
        EXPECT_EQ(static_cast<std::size_t>(waits), c.waits);
        std::wstring text = norvaq::com::ExecResultText(r);
        EXPECT_EQ(text, c.text);
    }
}

}  // namespace
