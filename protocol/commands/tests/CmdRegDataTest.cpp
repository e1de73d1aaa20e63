// Reading and writing registration data in chunks, and the record-stream check.
#include <gtest/gtest.h>

#include <numeric>

#include "CmdSETF.h"
#include "ParamCmdRig.h"

namespace {

using paramtest::Answer;
using paramtest::Value;

constexpr int kSerial = 0x520012AB;

// Byte i is 7 * i + 1 modulo 256: byte 0 is 1, byte 1 is 8, and byte 37 is 4 because 260 wraps.
// Neighbouring bytes differ, so data shifted by one byte does not compare equal.
TFrameBytes Pattern(std::size_t n) {
    TFrameBytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return b;
}

// The caller keeps from + n within b; nothing here checks it.
TFrameBytes Slice(const TFrameBytes& b, std::size_t from, std::size_t n) {
    return TFrameBytes(b.begin() + from, b.begin() + from + n);
}

// The default status is the accepting one, which CmdJudgement turns into 20000: the major number
// times 10000 plus the minor.
cmdtest::Receipt DataAnswer(const TFrameBytes& data, const char* status = "0002/0000") {
    TFrameParams p;
    p["DATA"] = data;
    return Answer("RSETF", p, status);
}

// A record of `length` bytes with its tag and the bytes after it; a length below the head
// still gets the head's bytes.
TFrameBytes Record(std::size_t length, std::uint8_t tag, std::vector<std::uint8_t> counts = {}) {
    // The head takes three bytes, two of length and one tag. Record(2, 0xFB) therefore yields
    // three bytes that claim to be two, which the tests use as a malformed head.
    TFrameBytes r(std::max(length, 3 + counts.size()), 0);
    // Low byte first: a record of 128 bytes starts with 80 00.
    r[0] = static_cast<std::uint8_t>(length);
    r[1] = static_cast<std::uint8_t>(length >> 8);
    r[2] = tag;
    for (std::size_t i = 0; i < counts.size(); ++i) r[3 + i] = counts[i];
    return r;
}

TFrameBytes Join(std::initializer_list<TFrameBytes> parts) {
    TFrameBytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// One group with one repeater and two remote units, as a base unit holds it.
TFrameBytes SmallRegistration() {
    // The header's count announces one group, and the group's counts announce one repeater, then
    // two units. The records must follow in that order. Together they are 16 + 32 + 16 + 64 + 128
    // = 256 bytes, and the group record starts at byte 16.
    return Join({Record(16, 0xFB, {1}), Record(32, 0xFC, {1, 2}), Record(16, 0xFD),
                 Record(64, 0xFE), Record(128, 0xF8)});
}

// Each request carries the next piece of the block and the last one what remains: 5000 bytes go as
// 2048, 2048 and 904. A block that fits exactly gets no extra empty request, but an empty block
// still sends one request with SIZE 0.
TEST(CmdWSETFTest, ChunksFollowOneAnother) {
    struct Case {
        std::size_t length;
        int chunk;
        std::vector<std::pair<std::size_t, std::size_t>> want;  // SIZE, OFFSET
    } cases[] = {
        {5000, 2048, {{2048, 0}, {2048, 2048}, {904, 4096}}},
        {2048, 2048, {{2048, 0}}},
        {100, 2048, {{100, 0}}},
        {0, 2048, {{0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " bytes");
        paramtest::Rig rig;
        auto cmd = std::make_shared<CmdWSETF>(kSerial);
        cmd->chunkSize = c.chunk;
        cmd->block = Pattern(c.length);
        cmd->params["STRAY"] = {1};  // requests are built afresh
        rig.Run(cmd);
        EXPECT_EQ(cmd->phase, kCmdPhaseDone);
        const auto sent = paramtest::SentParams(rig.link);
        ASSERT_EQ(sent.size(), c.want.size());
        for (std::size_t i = 0; i < sent.size(); ++i) {
            const auto [size, offset] = c.want[i];
            // Exactly SIZE, OFFSET and DATA, so the stray parameter set above has not reached the
            // wire.
            EXPECT_EQ(sent[i].size(), 3u);
            EXPECT_EQ(Value(sent[i], "SIZE"), std::to_string(size));
            EXPECT_EQ(Value(sent[i], "OFFSET"), std::to_string(offset));
            EXPECT_EQ(sent[i].at("DATA"), Slice(cmd->block, offset, size));
        }
    }
}

TEST(CmdWSETFTest, RetryStartsAgainAtTheBeginning) {
    paramtest::Rig rig;
    auto cmd = std::make_shared<CmdWSETF>(kSerial);
    cmd->retries = 1;
    cmd->chunkSize = 10;
    cmd->block = Pattern(25);
    // The second chunk, at offset 10, is refused. The retry has to go back to offset 0 and resend
    // the chunk that was already accepted; carrying on at 10 would leave out the second "0"
    // expected below.
    rig.link.QueueReceipts({Answer("WSETF", {}), Answer("WSETF", {}, "0002/0001")});
    rig.Run(cmd);
    EXPECT_EQ(cmd->phase, kCmdPhaseDone);
    std::vector<std::string> offsets;
    for (const auto& p : paramtest::SentParams(rig.link)) offsets.push_back(Value(p, "OFFSET"));
    EXPECT_EQ(offsets, (std::vector<std::string>{"0", "10", "0", "10", "20"}));
}

TEST(CmdWSETFTest, ChunkSizeBelowOneIsRefused) {
    paramtest::Rig rig;
    auto cmd = std::make_shared<CmdWSETF>(kSerial);
    cmd->chunkSize = 0;
    cmd->block = Pattern(5);
    rig.Run(cmd);
    // The command stops before its first send. A size of 0 could never advance through the block.
    EXPECT_EQ(cmd->phase, 2);
    EXPECT_TRUE(rig.link.sent().empty());
}

// Without the stream check the read has a fixed end: two chunks of 4096 bytes, although the
// pattern holds 9000. The remaining 808 bytes are never asked for.
TEST(CmdRSETFTest, PlainReadGoesOnTo8192Bytes) {
    paramtest::Rig rig;
    const TFrameBytes block = Pattern(9000);
    rig.link.QueueReceipts(
        {DataAnswer(Slice(block, 0, 4096)), DataAnswer(Slice(block, 4096, 4096))});
    auto cmd = std::make_shared<CmdRSETF>(kSerial, 0);
    rig.Run(cmd);
    EXPECT_EQ(cmd->phase, kCmdPhaseDone);
    const auto sent = paramtest::SentParams(rig.link);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(Value(sent[0], "OFFSET"), "0");
    EXPECT_EQ(Value(sent[1], "OFFSET"), "4096");
    EXPECT_EQ(Value(sent[1], "SIZE"), "4096");
    EXPECT_EQ(cmd->GetData(), Slice(block, 0, 8192));
}

TEST(CmdRSETFTest, PlainReadEndsAtAnAnswerWithoutBytes) {
    paramtest::Rig rig;
    const TFrameBytes block = SmallRegistration();
    // The first answer brings 256 bytes, fewer than the chunk asked for, and still does not end
    // the read. Only the empty second answer does, which costs one request more.
    rig.link.QueueReceipts({DataAnswer(block), DataAnswer({})});
    auto cmd = std::make_shared<CmdRSETF>(kSerial, 0);
    rig.Run(cmd);
    EXPECT_EQ(cmd->phase, kCmdPhaseDone);
    EXPECT_EQ(rig.link.sent().size(), 2u);
    EXPECT_EQ(cmd->GetData(), block);
}

TEST(CmdRSETFTest, StreamCheckStopsAtTheLastRecord) {
    const TFrameBytes block = SmallRegistration();
    // Chunks of 40 bytes cut through records and need seven rounds, the last with 16 bytes. Chunks
    // of 16 need sixteen rounds, and the whole block needs one.
    for (std::size_t chunk : {std::size_t{40}, std::size_t{16}, block.size()}) {
        SCOPED_TRACE(chunk);
        paramtest::Rig rig;
        std::vector<cmdtest::Receipt> answers;
        for (std::size_t at = 0; at < block.size(); at += chunk)
            answers.push_back(DataAnswer(Slice(block, at, std::min(chunk, block.size() - at))));
        const std::size_t rounds = answers.size();
        rig.link.QueueReceipts(answers);
        auto cmd = std::make_shared<CmdRSETF>(kSerial, 0);
        cmd->chunkSize = static_cast<int>(chunk);
        cmd->useStreamCheck = true;
        rig.Run(cmd);
        EXPECT_EQ(cmd->phase, kCmdPhaseDone);
        EXPECT_EQ(CmdJudgement(*cmd), 20000);
        // No request follows the answer that completes the last record. The plain read would go on
        // until an empty answer or its fixed end.
        EXPECT_EQ(rig.link.sent().size(), rounds);
        EXPECT_EQ(cmd->GetData(), block);
        EXPECT_EQ(cmd->streamCheck.lastResult, SetfStreamCheck::kComplete);
    }
}

TEST(CmdRSETFTest, EmptyHeaderCompletesAtOnce) {
    paramtest::Rig rig;
    // A header that announces no groups is a whole registration by itself, so its 16 bytes end the
    // read.
    rig.link.QueueReceipts({DataAnswer(Record(16, 0xFB, {0}))});
    auto cmd = std::make_shared<CmdRSETF>(kSerial, 0);
    cmd->useStreamCheck = true;
    rig.Run(cmd);
    EXPECT_EQ(cmd->phase, kCmdPhaseDone);
    EXPECT_EQ(rig.link.sent().size(), 1u);
}

// A read that is no registration data must not look like a good one: its judgement fails and
// no DATA is left for the parameter set to take.
TEST(CmdRSETFTest, GarbledOrBrokenOffStreamFailsTheRead) {
    const TFrameBytes good = SmallRegistration();
    TFrameBytes zeroLength = good;
    zeroLength[16] = zeroLength[17] = 0;  // the group record's length
    struct Case {
        const char* what;
        std::vector<TFrameBytes> chunks;
        int wantMinor;
        // What arrived stays in block even when the read fails. In the unit tag case that is 16 +
        // 32 + 64 = 112 bytes, including the record whose tag was rejected.
        std::size_t wantBlock;
    } cases[] = {
        {"header tag", {Record(16, 0xFA, {1})}, CmdRSETF::kNotRegistrationData, 16},
        {"length 0", {zeroLength}, CmdRSETF::kNotRegistrationData, good.size()},
        {"unit tag",
         {Join({Record(16, 0xFB, {1}), Record(32, 0xFC, {0, 1}), Record(64, 0x11)})},
         CmdRSETF::kNotRegistrationData,
         112},
        {"broken off", {Slice(good, 0, 60), {}}, CmdRSETF::kBlockIncomplete, 60},
        {"nothing at all", {{}}, CmdRSETF::kBlockIncomplete, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        paramtest::Rig rig;
        for (const auto& chunk : c.chunks) rig.link.QueueReceipts({DataAnswer(chunk)});
        auto cmd = std::make_shared<CmdRSETF>(kSerial, 0);
        cmd->useStreamCheck = true;
        rig.Run(cmd);
        EXPECT_NE(cmd->phase, kCmdPhaseDone);
        EXPECT_EQ(cmd->statusMinor, c.wantMinor);
        EXPECT_NE(CmdJudgement(*cmd), 20000);
        // The read gives up at the answer that shows the fault. An empty answer before the stream
        // is complete counts as broken off, also when it is the very first.
        EXPECT_EQ(rig.link.sent().size(), c.chunks.size());
        EXPECT_EQ(cmd->block.size(), c.wantBlock);
        EXPECT_EQ(cmd->params.count("DATA"), 0u);
    }
}

TEST(CmdRSETFTest, CloneKeepsReadState) {
    CmdRSETF read(kSerial, 2);
    read.chunkSize = 2048;
    read.useStreamCheck = true;
    read.block = {1, 2, 3};
    // Feeding first gives the check some history, so the comparison of pending below is not
    // between two checks that have never been used.
    read.streamCheck.Feed(read.block.data(), read.block.size());
    auto copy = read.Clone();
    auto* r = dynamic_cast<CmdRSETF*>(copy.get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->chunkSize, 2048);
    EXPECT_TRUE(r->useStreamCheck);
    EXPECT_EQ(r->block, read.block);
    EXPECT_EQ(r->streamCheck.pending, read.streamCheck.pending);
    // The shared base has to clone to its own type as well, not to a plain command.
    EXPECT_NE(dynamic_cast<CmdSETF*>(CmdSETF("SETF", 0, 0).Clone().get()), nullptr);
}

TEST(SetfStreamCheckTest, ByteByByteEqualsAllAtOnce) {
    const TFrameBytes good = SmallRegistration();
    TFrameBytes shortHead = Record(2, 0xFB);  // length below the head
    // Both ways of feeding must agree on these. A group length of 4 is refused because the head
    // and the two counts already take five bytes. The repeater case announces one repeater, so the
    // unit tag 0xFE in its place is an error. The last case runs through five unit tags with
    // differing record lengths.
    struct Case {
        const char* what;
        TFrameBytes bytes;
        int want;
    } cases[] = {
        {"complete", good, SetfStreamCheck::kComplete},
        {"complete, trailing bytes", Join({good, {9, 9}}), SetfStreamCheck::kComplete},
        {"half", Slice(good, 0, 100), SetfStreamCheck::kNeedMore},
        {"head length 2", Join({shortHead, Pattern(20)}), SetfStreamCheck::kFormatError},
        {"group length 4", Join({Record(16, 0xFB, {1}), Record(4, 0xFC), Pattern(8)}),
         SetfStreamCheck::kFormatError},
        {"repeater tag", Join({Record(16, 0xFB, {1}), Record(32, 0xFC, {1}), Record(16, 0xFE)}),
         SetfStreamCheck::kFormatError},
        {"all unit tags",
         Join({Record(16, 0xFB, {1}), Record(32, 0xFC, {0, 5}), Record(10, 0xF7), Record(128, 0xF8),
               Record(64, 0xF9), Record(64, 0xFA), Record(64, 0xFE)}),
         SetfStreamCheck::kComplete},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetfStreamCheck whole;
        whole.Feed(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(whole.lastResult, c.want);
        SetfStreamCheck single;
        // Single bytes split each head and each record, so the check has to carry unfinished
        // pieces over from call to call.
        for (std::uint8_t b : c.bytes) single.Feed(&b, 1);
        EXPECT_EQ(single.lastResult, c.want);
        // Feeding nothing leaves the verdict alone and reports whether the stream is still
        // acceptable: false after a format error, true when complete and also when more bytes are
        // needed.
        EXPECT_EQ(whole.Feed(nullptr, 0), c.want != SetfStreamCheck::kFormatError);
    }
}

}  // namespace
