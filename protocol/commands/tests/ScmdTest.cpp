// Binary frames for the Bluetooth remote units: building with byte sum or CRC, taking answers
// apart, and the stream receiver's frame search.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "ExecResult.h"
#include "NqChType/NqChType.h"
#include "Scmd.h"

namespace {

using norvaq::com::ByteVector;
using norvaq::com::ExecResult;
using norvaq::com::Icmd;
using norvaq::com::Scmd;

using Queue = std::deque<std::uint8_t>;

// The fault code of what f throws, with its message; -1 when it does not throw an ExecResult.
template <typename F>
int FaultOf(F&& f, std::string* message = nullptr) {
    // Only ExecResult is caught here; an exception of another type leaves the helper and fails the
    // calling test.
    try {
        f();
    } catch (const ExecResult& r) {
        EXPECT_EQ(r.kind(), ExecResult::Error);
        EXPECT_EQ(r.codes().size(), 1u);
        if (message) *message = r.message();
        // An empty code list gives 0, since front() on an empty container is undefined. The checks
        // above are EXPECT because ASSERT cannot be used in a function that returns a value.
        return r.codes().empty() ? 0 : r.codes().front();
    }
    return -1;
}

TEST(ScmdCrc, IsXmodemOverTheCheckString) {
    const std::string digits = "123456789";
    const ByteVector bytes(digits.begin(), digits.end());
    // The start value matters as much as the polynomial: the same polynomial started from 0xFFFF
    // would give 0x29B1 for these digits.
    EXPECT_EQ(Scmd::Crc16(bytes), 0x31C3);
    // With no bytes to work on, the start value itself comes out, which is zero.
    EXPECT_EQ(Scmd::Crc16({}), 0x0000);
}

TEST(ScmdBuildFrame, LaysOutHeaderDataAndCheckOfEitherMode) {
    struct Case {
        const char* what;
        std::uint8_t command, sub;
        ByteVector data;
        int mode;
        ByteVector want;
    };
    // A frame is start byte, command, sub byte, two length bytes with the low one first, the data
    // and two check bytes. The two modes store the check in opposite byte order: the sum 0x01 +
    // 0x62 + 0x04 = 0x67 is written 67 00, while the CRC 0xEF9C is written EF 9C.
    const Case cases[] = {
        {"CRC, high byte first",
         98,
         0,
         ByteVector(4, 0),
         Scmd::CheckCrc,
         {0x01, 0x62, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0xEF, 0x9C}},
        {"byte sum, low byte first",
         98,
         0,
         ByteVector(4, 0),
         Scmd::CheckByteSum,
         {0x01, 0x62, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x67, 0x00}},
        {"no data: the check covers the header",
         98,
         0,
         {},
         Scmd::CheckCrc,
         {0x01, 0x62, 0x00, 0x00, 0x00, 0x1E, 0xEB}},
        {"sub byte and data",
         158,
         1,
         ByteVector(4, 0),
         Scmd::CheckCrc,
         {0x01, 0x9E, 0x01, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0B, 0xC7}},
        {"byte sum wraps at 16 bits", 0xFF, 0xFF, ByteVector(300, 0xFF), Scmd::CheckByteSum, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ByteVector frame = Scmd::BuildFrame(0x01, c.command, c.sub, c.data, c.mode);
        // An empty want marks the long wrapping case, which is checked by its size, length bytes
        // and sum instead of byte by byte.
        if (!c.want.empty()) {
            EXPECT_EQ(frame, c.want);
            continue;
        }
        // 5 header bytes + 300 data bytes + 2 check bytes. It is an ASSERT because the indexes
        // below would run past a shorter frame.
        ASSERT_EQ(frame.size(), 307u);
        EXPECT_EQ(frame[3], 0x2C);  // 300 = 0x012C, low byte first
        EXPECT_EQ(frame[4], 0x01);
        // 0x01 + 0xFF + 0xFF + 0x2C + 0x01 + 300 * 0xFF = 0x12D00, modulo 65536 0x2D00
        EXPECT_EQ(frame[305], 0x00);
        EXPECT_EQ(frame[306], 0x2D);
    }
}

TEST(ScmdBuildFrame, RefusesAnUnknownModeAndOversizedData) {
    try {
        Scmd::BuildFrame(0x01, 98, 0, ByteVector(4, 0), 2);
        FAIL() << "mode 2 was built";
    } catch (const norvaq::detail::SeriousError& e) {
        // File, line and message are compared as exact values, so changing any of them in the
        // error that BuildFrame throws fails this test.
        EXPECT_EQ(e.file(), "norvaq\\com\\Scmd");
        EXPECT_EQ(e.line(), 66);
        EXPECT_EQ(e.message(), "illegal value.");
    }
    // 65535 is the largest length two bytes can hold. One more would be 0x10000, whose low 16 bits
    // are zero, so the frame would announce no data at all. The largest accepted frame is 65535 +
    // 7 = 65542 bytes.
    EXPECT_THROW(Scmd::BuildFrame(0x01, 98, 0, ByteVector(65536, 0), Scmd::CheckCrc),
                 norvaq::detail::SeriousError);
    EXPECT_EQ(Scmd::BuildFrame(0x01, 98, 0, ByteVector(65535, 0), Scmd::CheckCrc).size(), 65542u);
}

TEST(Scmd, StartsWithItsDefaultsAndBuildsItsRequest) {
    Scmd cmd(98, Scmd::CheckCrc);
    EXPECT_TRUE(cmd.validateOnBegin);
    EXPECT_EQ(cmd.timeoutMs(Icmd::StateFirst), 300);
    EXPECT_EQ(cmd.pollInterval(Icmd::StatePoll), 50);
    EXPECT_FALSE(cmd.needsPoll(Icmd::StateFirst));
    EXPECT_FALSE(cmd.hasCancel());
    EXPECT_FALSE(cmd.isOk());
    // 98 is 0x62. No data was set on the command, yet its request carries four zero bytes, the
    // same frame as the first BuildFrame case.
    const ByteVector want = {0x01, 0x62, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0xEF, 0x9C};
    EXPECT_EQ(cmd.buildRequest(Icmd::StateFirst), want);
    EXPECT_EQ(cmd.requestFrame, want);
}

TEST(ScmdParse, TakesTheDataOfAnAcceptedAnswerWithoutCheckingItsCheckBytes) {
    Scmd cmd(0x62, Scmd::CheckCrc);
    // Accepted, two data bytes, check bytes that are not the CRC (the relay checked the frame).
    const ByteVector answer = {0x01, 0x62, 0x06, 0x02, 0x00, 0xAA, 0xBB, 0x00, 0x00};
    cmd.parseFrame(Icmd::StateFirst, answer);
    EXPECT_EQ(cmd.answerFrame, answer);
    EXPECT_EQ(cmd.answerData, (ByteVector{0xAA, 0xBB}));
    EXPECT_TRUE(cmd.isOk());

    // Clearing empties the request frame along with the answer, so whoever still needs either must
    // read it first.
    cmd.clearAnswer();
    EXPECT_TRUE(cmd.answerData.empty());
    EXPECT_TRUE(cmd.requestFrame.empty());
    EXPECT_FALSE(cmd.isOk());
}

TEST(ScmdParse, NamesTheFaultOfARefusedOrShortAnswer) {
    struct Case {
        const char* what;
        ByteVector frame;
        int code;
        const char* step;
    };
    // The status byte at index 2 is judged before the length at indexes 3 and 4: a frame that ends
    // before the status gives 201, one that ends within the length gives 203. In the last case 5 +
    // 3 = 8 bytes are needed and only 7 are there.
    const Case cases[] = {
        {"refused",
         {0x01, 0x62, 0x15, 0x00, 0x00, 0x6F, 0x8B},
         201,
         "Scmd::DoVerifyParseFrameCmd2"},
        {"empty", {}, 201, "Scmd::DoVerifyParseFrameCmd2"},
        {"no status byte", {0x01, 0x62}, 201, "Scmd::DoVerifyParseFrameCmd2"},
        {"no length", {0x01, 0x62, 0x06}, 203, "Scmd::GetDataLength"},
        {"half a length", {0x01, 0x62, 0x06, 0x02}, 203, "Scmd::GetDataLength"},
        {"data shorter than its length",
         {0x01, 0x62, 0x06, 0x03, 0x00, 0xAA, 0xBB},
         203,
         "Scmd::GetDataLength"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scmd cmd(0x62, Scmd::CheckCrc);
        std::string step;
        EXPECT_EQ(FaultOf([&] { cmd.parseFrame(Icmd::StateFirst, c.frame); }, &step), c.code);
        EXPECT_EQ(step, c.step);
        // The raw frame is stored even when parsing throws, so it can still be inspected after a
        // fault, while answerData stays empty.
        EXPECT_EQ(cmd.answerFrame, c.frame);
        EXPECT_TRUE(cmd.answerData.empty());
    }
    // Exactly the announced data, and no check bytes: still taken.
    Scmd cmd(0x62, Scmd::CheckCrc);
    cmd.parseFrame(Icmd::StateFirst, {0x01, 0x62, 0x06, 0x01, 0x00, 0x7F});
    EXPECT_EQ(cmd.answerData, ByteVector{0x7F});
}

TEST(ScmdVerify, ChecksTheCrcOfAnAnswerToItsOwnRequest) {
    Scmd cmd(0x62, Scmd::CheckCrc);
    cmd.buildRequest(Icmd::StateFirst);
    const ByteVector good = {0x01, 0x62, 0x06, 0x02, 0x00, 0xAA, 0xBB, 0xA8, 0xD1};
    ByteVector badCrc = good;
    // Flips the lowest bit of the last check byte, 0xD1 to 0xD0, and leaves the rest of the frame
    // valid.
    badCrc.back() ^= 0x01;

    EXPECT_TRUE(cmd.verifyFrame(Icmd::StateFirst, good));
    // parseFrame takes the very frame that verifyFrame refuses, so a caller that wants the CRC
    // compared has to call verifyFrame itself.
    EXPECT_NO_THROW(cmd.parseFrame(Icmd::StateFirst, badCrc));
    EXPECT_EQ(FaultOf([&] { cmd.verifyFrame(Icmd::StateFirst, badCrc); }), 202);

    // A frame with another command or start byte gives false instead of throwing: it is not this
    // command's answer, which differs from its own answer arriving damaged (202).
    ByteVector otherCommand = good;
    otherCommand[1] = 0x63;
    EXPECT_FALSE(cmd.verifyFrame(Icmd::StateFirst, otherCommand));
    ByteVector otherStart = good;
    otherStart[0] = 0x02;
    EXPECT_FALSE(cmd.verifyFrame(Icmd::StateFirst, otherStart));
    EXPECT_FALSE(cmd.verifyFrame(Icmd::StateFirst, {}));

    // In byte-sum mode nothing is compared.
    Scmd summed(0x62, Scmd::CheckByteSum);
    summed.buildRequest(Icmd::StateFirst);
    EXPECT_TRUE(summed.verifyFrame(Icmd::StateFirst, badCrc));

    // Nothing requested yet: no answer is this command's.
    Scmd fresh(0x62, Scmd::CheckCrc);
    EXPECT_FALSE(fresh.verifyFrame(Icmd::StateFirst, good));
}

TEST(ScmdStream, SyncFrameStartDropsBytesUpToThisCommandsFrame) {
    struct Case {
        const char* what;
        Queue in;
        int want;
        Queue left;
    };
    // The result is the number of bytes left in the queue. In the first case 05 goes, then 01 63
    // because the command differs, and 01 62 stays. A lone 01 at the end is kept, since its
    // command byte may still arrive.
    const Case cases[] = {
        {"noise and another command's start", {0x05, 0x01, 0x63, 0x01, 0x62}, 2, {0x01, 0x62}},
        {"no start at all", {0x05, 0x05}, 0, {}},
        {"empty", {}, 0, {}},
        {"a lone start byte", {0x07, 0x01}, 1, {0x01}},
        {"frame with more bytes", {0x01, 0x62, 0x06, 0x00}, 4, {0x01, 0x62, 0x06, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scmd cmd(0x62, Scmd::CheckCrc);
        Queue q = c.in;
        EXPECT_EQ(cmd.syncFrameStart(q), c.want);
        EXPECT_EQ(q, c.left);
    }
}

TEST(ScmdStream, ExtractFrameTakesOneWholeFrame) {
    Scmd cmd(0x62, Scmd::CheckCrc);
    Queue q = {0x01, 0x62, 0x06, 0x02, 0x00, 0xAA, 0xBB, 0xA8, 0xD1, 0x01};
    ByteVector out;
    // The length bytes 02 00 make the frame 5 + 2 + 2 = 9 bytes; the tenth byte belongs to
    // whatever follows and stays queued.
    ASSERT_TRUE(cmd.extractFrame(q, out));
    EXPECT_EQ(out, (ByteVector{0x01, 0x62, 0x06, 0x02, 0x00, 0xAA, 0xBB, 0xA8, 0xD1}));
    EXPECT_EQ(q, Queue{0x01});

    struct Case {
        const char* what;
        Queue in;
    };
    // Seven bytes, a frame without data, are the least that can be taken. The second case has
    // seven and fails only by its start byte; the third needs nine and has eight.
    const Case waits[] = {
        {"six bytes", {0x01, 0x62, 0x06, 0x00, 0x00, 0x00}},
        {"not a start byte", {0x03, 0x62, 0x06, 0x00, 0x00, 0x00, 0x00}},
        {"data still coming", {0x01, 0x62, 0x06, 0x02, 0x00, 0xAA, 0xBB, 0xA8}},
    };
    for (const auto& c : waits) {
        SCOPED_TRACE(c.what);
        Queue w = c.in;
        ByteVector none;
        EXPECT_FALSE(cmd.extractFrame(w, none));
        // A refused attempt must not consume anything, or the bytes already received would be lost
        // when the rest arrives.
        EXPECT_EQ(w, c.in);
        EXPECT_TRUE(none.empty());
    }
    // 0x02 is accepted as a start byte here, although verifyFrame refuses it in an answer to a
    // request that began with 0x01.
    Queue second = {0x02, 0x62, 0x06, 0x00, 0x00, 0x11, 0x22};
    EXPECT_TRUE(cmd.extractFrame(second, out));
    // out still held the nine bytes of the first frame, so a size of seven shows that it is
    // replaced and not appended to.
    EXPECT_EQ(out.size(), 7u);
    EXPECT_TRUE(second.empty());
}

}  // namespace
