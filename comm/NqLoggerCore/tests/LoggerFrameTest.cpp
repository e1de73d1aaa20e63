// The logger frame: byte sums and request frames against worked bytes, and every check of a reply.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NqLogger/NqLoggerFrame.h"
#include "NqLoggerCore/LoggerError.h"
#include "NqLoggerCore/LoggerLink.h"

namespace nq::logger {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(LoggerByteSum, AddsBytesModulo65536) {
    EXPECT_EQ(LoggerByteSum(Bytes{}), 0);
    // The five bytes before the sum in the first frame case below. The start byte is counted too:
    // 0x01 + 0x55 = 0x56.
    EXPECT_EQ(LoggerByteSum(Bytes{0x01, 0x55, 0x00, 0x00, 0x00}), 0x56);
    // 300 bytes of 0xFF: 76500 wraps to 0x2AD4, so a sum kept in 8 bits or without wrapping fails.
    EXPECT_EQ(LoggerByteSum(Bytes(300, 0xFF)), 0x2AD4);
}

// The wanted sums are written out, not computed with LoggerByteSum, so a fault in that function
// cannot hide here. In the last case 0x01 + 0x60 + 0x03 + 3 * 0xFF = 0x361, stored low byte first
// as 0x61, 0x03.
TEST(BuildLoggerFrame, LaysOutStartCommandSubLengthDataAndSum) {
    const struct {
        const char* name;
        std::uint8_t command, sub;
        Bytes data;
        // An explicit flag, because data() of an empty vector need not be null, and null is what
        // asks for zero-filled data.
        bool nullData;
        std::uint16_t length;
        Bytes want;
    } cases[] = {
        {"table part 0", 'U', 0, {}, true, 0, {0x01, 0x55, 0x00, 0x00, 0x00, 0x56, 0x00}},
        {"table part 1 with its zero byte",
         'U',
         1,
         {0x00},
         false,
         1,
         {0x01, 0x55, 0x01, 0x01, 0x00, 0x00, 0x58, 0x00}},
        {"null data sends zeros",
         ' ',
         0,
         {},
         true,
         2,
         {0x01, 0x20, 0x00, 0x02, 0x00, 0x00, 0x00, 0x23, 0x00}},
        {"sum carries into the high byte",
         '`',
         0,
         {0xFF, 0xFF, 0xFF},
         false,
         3,
         {0x01, 0x60, 0x00, 0x03, 0x00, 0xFF, 0xFF, 0xFF, 0x61, 0x03}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            BuildLoggerFrame(c.command, c.sub, c.nullData ? nullptr : c.data.data(), c.length),
            c.want);
    }
}

// Apart from the two sum cases and the replies too short to hold a sum, each rejected reply
// carries a correct sum, so its result comes from the check it names. The refusal has 7 bytes
// where 71 were expected and still gives kRefused: status is judged before length.
TEST(CheckLoggerReply, ChecksStartCommandStatusLengthAndSumInThatOrder) {
    const struct {
        const char* name;
        Bytes reply;         // what arrived
        std::size_t buffer;  // the reply buffer: the command's reply length
        std::uint8_t command;
        int want;
        // Since 0 means "as want", a case where only the KVX-835 is to return 0 cannot be written
        // here.
        int wantKvx835 = 0;  // the KVX-835 build reports 0x35 as -10; 0: as want
    } cases[] = {
        {"accepted", {0x01, 0x32, 0x06, 0x00, 0x00, 0x39, 0x00}, 7, '2', kOk},
        {"nothing arrived", {}, 7, '2', kNoReply},
        {"wrong start byte", {0x02, 0x32, 0x06, 0x00, 0x00, 0x3A, 0x00}, 7, '2', kNoReply},
        {"another command", {0x01, 0x33, 0x06, 0x00, 0x00, 0x3A, 0x00}, 7, '2', kOtherCommand},
        {"refused where 71 bytes were expected",
         {0x01, 0x55, 0x15, 0x00, 0x00, 0x6B, 0x00},
         71,
         'U',
         kRefused},
        {"recording", {0x01, 0x3D, 0x09, 0x00, 0x00, 0x47, 0x00}, 7, '=', kRecording},
        {"sensor silent", {0x01, 0x5C, 0x35, 0x00, 0x00, 0x92, 0x00}, 19, '\\', -14, -10},
        {"unknown status", {0x01, 0x32, 0x00, 0x00, 0x00, 0x33, 0x00}, 7, '2', kBadStatus},
        {"download block passes any status byte",
         {0x01, 0x41, 0x33, 0x00, 0x00, 0x75, 0x00},
         7,
         'A',
         kOk},
        {"length field 2 but no data",
         {0x01, 0x21, 0x06, 0x02, 0x00, 0x2A, 0x00},
         9,
         '!',
         kLengthMismatch},
        {"three bytes only", {0x01, 0x32, 0x06}, 7, '2', kLengthMismatch},
        {"sum one off", {0x01, 0x32, 0x06, 0x00, 0x00, 0x3A, 0x00}, 7, '2', kBadSum},
        {"sum high byte wrong", {0x01, 0x32, 0x06, 0x00, 0x00, 0x39, 0x01}, 7, '2', kBadSum},
        {"data and sum", {0x01, 0x21, 0x06, 0x02, 0x00, 0x01, 0x00, 0x2B, 0x00}, 9, '!', kOk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The buffer has the full expected length, with zeros after what arrived, so only the
        // count tells the check where the reply ends.
        Bytes buffer(std::max(c.buffer, c.reply.size()), 0);
        std::copy(c.reply.begin(), c.reply.end(), buffer.begin());
        const int count = static_cast<int>(c.reply.size());
        EXPECT_EQ(CheckLoggerReply(buffer, count, c.command, kKvx832Variant), c.want);
        // Of these replies, only the one with status 0x35 gives this build a different result.
        EXPECT_EQ(CheckLoggerReply(buffer, count, c.command, kKvx835Variant),
                  c.wantKvx835 ? c.wantKvx835 : c.want);
        EXPECT_EQ(CheckLoggerReply(buffer, count, c.command, kLk32UiVariant), c.want);
    }
}

TEST(CheckLoggerReply, AFrameCutShortOfItsLengthFieldIsALengthMismatch) {
    // A table part announces 64 data bytes; only 70 of its 71 bytes arrived.
    Bytes reply = BuildLoggerFrame('U', kStatusAccepted, nullptr, 64);
    Bytes buffer(71, 0);
    std::copy(reply.begin(), reply.end() - 1, buffer.begin());
    // The sum is 0x01 + 0x55 + 0x06 + 0x40 = 0x9C, so the missing last byte, its high half, is
    // zero. The zeroed buffer therefore already holds the complete valid frame, and the count of
    // 70 alone must cause the rejection.
    EXPECT_EQ(CheckLoggerReply(buffer, 70, 'U', kKvx832Variant), kLengthMismatch);
    std::copy(reply.begin(), reply.end(), buffer.begin());
    // The same buffer contents pass once the count is 71.
    EXPECT_EQ(CheckLoggerReply(buffer, 71, 'U', kKvx832Variant), kOk);
}

}  // namespace
}  // namespace nq::logger
