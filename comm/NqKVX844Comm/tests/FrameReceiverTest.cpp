// The frame receiver over a scripted transport and a clock that moves only with the receiver's
// own pauses, so that time-outs are checked without waiting for them.
#include "FrameReceiver.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "NqKVX844Comm/NqKVX844Comm.h"

namespace nqkvx844 {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Each read takes from the next chunk; an empty chunk is a read that finds nothing, a chunk
// {-1} ... is represented by failNext. Once the script is used up, reads find nothing.
struct Line {
    std::deque<Bytes> chunks;
    int reads = 0;
    int failures = 0;  // this many reads fail (-5) before the script starts
    std::size_t delivered = 0;

    std::int32_t read(std::uint8_t* out, std::int32_t n) {
        ++reads;
        if (failures > 0) {
            --failures;
            return -5;
        }
        if (chunks.empty()) return 0;
        Bytes& c = chunks.front();
        const std::size_t k = std::min<std::size_t>(c.size(), static_cast<std::size_t>(n));
        std::copy(c.begin(), c.begin() + static_cast<long>(k), out);
        c.erase(c.begin(), c.begin() + static_cast<long>(k));
        if (c.empty()) chunks.pop_front();
        delivered += k;
        return static_cast<std::int32_t>(k);
    }
};

struct FakeClock {
    std::int64_t ms = 500;  // half-way into a second, as a real start would be
    ReceiverClock clock() {
        return {[this](unsigned d) { ms += d; }, [this] { return ms / 1000; }};
    }
};

Received receive(Line& line, std::uint32_t capacity, std::int32_t timeout, FakeClock& clock) {
    return ReceiveFrame([&](std::uint8_t* b, std::int32_t n) { return line.read(b, n); }, capacity,
                        timeout, clock.clock());
}

Bytes frame(std::uint8_t code, std::size_t payload) {
    Bytes f{'T', code};
    const std::size_t lengthBytes = code == '1' ? 1 : code == '2' ? 2 : 4;
    const std::size_t sumBytes = code == '1' ? 1 : code == '2' ? 2 : code == '4' ? 4 : 0;
    for (std::size_t i = 0; i < lengthBytes; ++i)
        f.push_back(static_cast<std::uint8_t>(payload >> (8 * i)));
    for (std::size_t i = 0; i < payload + sumBytes; ++i)
        f.push_back(static_cast<std::uint8_t>('a' + i % 26));
    return f;
}

TEST(FrameReceiver, FrameLengthFollowsTheSizeCode) {
    struct Case {
        std::uint8_t code;
        std::size_t want;
    } cases[] = {{'1', 9}, {'2', 11}, {'4', 15}, {'E', 11}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<char>(c.code));
        const Bytes f = frame(c.code, 5);
        ASSERT_EQ(f.size(), c.want);
        Line line{{f}};
        FakeClock clock;
        const Received r = receive(line, 100, 2, clock);
        EXPECT_EQ(r.end, ReceiveEnd::Ok);
        EXPECT_EQ(r.bytes, f);
        // Plus the tail of what was sent after the frame stays on the line.
    }
}

TEST(FrameReceiver, HeaderIsReadOneBytePerReadAndTheRestInOneGo) {
    const Bytes f = frame('2', 40);
    Line line{{f}};
    FakeClock clock;
    const Received r = receive(line, 100, 2, clock);
    ASSERT_EQ(r.end, ReceiveEnd::Ok);
    EXPECT_EQ(line.reads, 5);  // four header bytes, then the rest
    // 1 ms before each read, 20 ms after each of the first three header bytes.
    EXPECT_EQ(clock.ms - 500, 5 * 1 + 3 * 20);
}

TEST(FrameReceiver, BadHeaderEndsAtTheOffendingByte) {
    {
        Line line{{Bytes{'X', 'T', '2'}}};
        FakeClock clock;
        EXPECT_EQ(receive(line, 100, 2, clock).end, ReceiveEnd::NotT);
        EXPECT_EQ(line.reads, 1);
    }
    {
        Line line{{Bytes{'T', 'Z', 0, 0}}};
        FakeClock clock;
        const Received r = receive(line, 100, 2, clock);
        EXPECT_EQ(r.end, ReceiveEnd::BadHeader);
        EXPECT_EQ(line.reads, 2);
        EXPECT_EQ(r.bytes, (Bytes{'T', 'Z'}));  // what the dump shows
        EXPECT_EQ(ResultOf(r.end), NQKVX844_RECVDATA_ERR);
    }
}

TEST(FrameReceiver, CapacityIsTheWholeFrameLength) {
    const Bytes f = frame('2', 94);  // 100 bytes
    ASSERT_EQ(f.size(), 100u);
    for (std::uint32_t capacity : {99u, 100u}) {
        SCOPED_TRACE(capacity);
        Line line{{f, Bytes{'n', 'e', 'x', 't'}}};
        FakeClock clock;
        const Received r = receive(line, capacity, 2, clock);
        EXPECT_EQ(r.end, capacity == 100 ? ReceiveEnd::Ok : ReceiveEnd::TooLong);
        // A refused frame is still taken off the line, and nothing of the next one.
        EXPECT_EQ(line.delivered, 100u);
        if (capacity == 99) {
            EXPECT_TRUE(r.bytes.empty());
        }
    }
}

TEST(FrameReceiver, LengthFieldFarBeyondTheCapacityEndsAtOnce) {
    Line line{{Bytes{'T', '4', 0xFF, 0xFF, 0xFF, 0x7F, 'x', 'y'}}};
    FakeClock clock;
    const Received r = receive(line, 1000, 2, clock);
    EXPECT_EQ(r.end, ReceiveEnd::TooLong);
    EXPECT_EQ(line.delivered, 6u);
    // A huge capacity does not make the receiver allocate what the field claims either: the
    // buffer grows only with bytes that came.
    Line big{{Bytes{'T', 'E', 0xF0, 0xFF, 0xFF, 0x7F, 'x', 'y'}}};
    FakeClock clock2;
    const Received r2 = receive(big, 0x7FFFFFFF, 1, clock2);
    EXPECT_EQ(r2.end, ReceiveEnd::DataTimeout);
    EXPECT_EQ(r2.bytes.size(), 8u);
}

TEST(FrameReceiver, TimeOutsCountWholeSeconds) {
    for (std::int32_t timeout : {1, 2}) {
        SCOPED_TRACE(timeout);
        for (std::int64_t start : {0, 999}) {
            Line line;  // silent
            FakeClock clock;
            clock.ms = start;
            const Received r = receive(line, 100, timeout, clock);
            EXPECT_EQ(r.end, ReceiveEnd::HeaderTimeout);
            const std::int64_t waited = clock.ms - start;
            EXPECT_GE(waited, timeout * 1000);
            EXPECT_LE(waited, (timeout + 1) * 1000 + 21);
            EXPECT_TRUE(r.bytes.empty());
        }
    }
}

TEST(FrameReceiver, RestThatStopsComingTimesOutWithWhatCame) {
    Bytes f = frame('2', 20);
    Bytes partial(f.begin(), f.begin() + 10);
    Line line{{partial}};
    line.failures = 3;  // failed reads are only rounds without data
    FakeClock clock;
    const Received r = receive(line, 100, 2, clock);
    EXPECT_EQ(r.end, ReceiveEnd::DataTimeout);
    EXPECT_EQ(r.bytes, partial);
    EXPECT_EQ(ResultOf(r.end), NQKVX844_TIMEOUT_ERR);
}

TEST(FrameReceiver, TrickledBytesMakeAWholeFrame) {
    const Bytes f = frame('1', 12);
    Line line;
    for (std::uint8_t b : f) {
        line.chunks.push_back({b});
        line.chunks.push_back({});  // and a read that finds nothing after each
    }
    FakeClock clock;
    const Received r = receive(line, 100, 2, clock);
    EXPECT_EQ(r.end, ReceiveEnd::Ok);
    EXPECT_EQ(r.bytes, f);
}

}  // namespace
}  // namespace nqkvx844
