// The small helpers every library leans on: descriptor owner, little-endian fields, waiting
// with a deadline, printf into a string.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <limits>
#include <string>
#include <thread>

#include "nq/bytes.h"
#include "nq/fd.h"
#include "nq/strformat.h"
#include "nq/wait.h"

namespace {

// F_GETFD only reads the descriptor's flags and fails on a closed one, so asking changes nothing.
bool isOpen(int fd) {
    return ::fcntl(fd, F_GETFD) != -1;
}

TEST(UniqueFd, ClosesOnceWhateverPathItsDescriptorTakes) {
    int raw = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(raw, 0);
    {
        nq::UniqueFd a(raw);
        nq::UniqueFd b(std::move(a));
        // The object that was moved from must be empty; if it still held the number, both
        // destructors would close it.
        EXPECT_FALSE(a);
        EXPECT_EQ(b.get(), raw);
        nq::UniqueFd c;
        c = std::move(b);
        c = std::move(c);  // a self-move keeps the descriptor
        EXPECT_TRUE(isOpen(raw));
        c.reset(raw);  // taking what it holds must not close it
        EXPECT_TRUE(isOpen(raw));
    }
    // The descriptor went from a through b to c, and only c's destructor closed it at the end of
    // the block.
    EXPECT_FALSE(isOpen(raw));

    int kept = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    {
        nq::UniqueFd d(kept);
        // release hands the number back and gives up ownership, so the block's end leaves it open
        // and the test closes it itself.
        EXPECT_EQ(d.release(), kept);
    }
    EXPECT_TRUE(isOpen(kept));
    ::close(kept);
}

TEST(LittleEndian, FieldsRoundTripAtTheirOffsetsWithoutTouchingTheirNeighbours) {
    std::array<std::uint8_t, 20> b{};
    // The filler makes a write outside a field visible. The fields start at 1, 3, 7 and 15, so the
    // wider ones are not aligned either.
    b.fill(0xEE);
    nq::le::put16(b, 1, 0xBEEF);
    nq::le::put32(b, 3, 0x80000001u);
    nq::le::put64(b, 7, 0x0102030405060708ull);
    nq::le::put8(b, 15, 0x7F);
    // The lowest byte comes first: 0xBEEF at offset 1 is stored as EF BE. Byte 0 and the last four
    // keep the filler.
    const std::array<std::uint8_t, 20> expect{0xEE, 0xEF, 0xBE, 0x01, 0x00, 0x00, 0x80,
                                              0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02,
                                              0x01, 0x7F, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(b, expect);
    EXPECT_EQ(nq::le::get16(b, 1), 0xBEEF);
    // The same bits read as signed: 0xBEEF is 48879, and 48879 - 65536 = -16657.
    EXPECT_EQ(nq::le::getI16(b, 1), -16657);
    EXPECT_EQ(nq::le::get32(b, 3), 0x80000001u);
    EXPECT_EQ(nq::le::getI32(b, 3), -2147483647);
    EXPECT_EQ(nq::le::get64(b, 7), 0x0102030405060708ull);
    EXPECT_EQ(nq::le::get8(b, 15), 0x7F);

    // The append functions grow the vector by the width of the field: 2 + 4 + 8 = 14 bytes.
    std::vector<std::uint8_t> out;
    nq::le::append16(out, 0x1234);
    nq::le::append32(out, 0xA1B2C3D4);
    nq::le::append64(out, 0xFFFFFFFFFFFFFFFEull);  // what -2 stores as
    EXPECT_EQ(out, (std::vector<std::uint8_t>{0x34, 0x12, 0xD4, 0xC3, 0xB2, 0xA1, 0xFE, 0xFF, 0xFF,
                                              0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

// A double keeps every bit through its bytes: sign, infinity, the smallest subnormal, and a NaN's
// payload, which a conversion through an integer value would lose.
TEST(LittleEndian, DoublesKeepEveryBitInTheirStoredOrder) {
    std::array<std::uint8_t, 10> b{};
    b.fill(0xEE);
    nq::le::putDouble(b, 1, 1.0);
    // 1.0 has the bits 0x3FF0000000000000, so in little-endian order F0 3F are the last two of its
    // eight bytes.
    EXPECT_EQ(b, (std::array<std::uint8_t, 10>{0xEE, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0xEE}));
    const std::uint64_t nanBits = 0x7FF8000000000123ull;
    double nan;
    // Copying the bytes gives a NaN with exactly these bits, where a cast would convert the
    // integer's value.
    std::memcpy(&nan, &nanBits, sizeof nan);
    for (double v : {-0.0, -1234.5678, 5e-324, std::numeric_limits<double>::infinity(), nan}) {
        nq::le::putDouble(b, 1, v);
        const double back = nq::le::getDouble(b, 1);
        // Compared as bytes because == would fail for the NaN, which equals nothing, and would
        // take -0.0 for 0.0.
        EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0) << v;
        EXPECT_EQ(b[0], 0xEE);
        EXPECT_EQ(b[9], 0xEE);
    }
}

TEST(WaitUntil, SeesAYesFromAnotherThreadAndGivesUpAtTheDeadline) {
    std::atomic<bool> flag = false;
    std::thread t([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        flag = true;
    });
    // Ten seconds is only the upper bound for a slow machine; the flag is set after about 30 ms.
    EXPECT_TRUE(nq::waitUntil([&] { return flag.load(); }, std::chrono::seconds(10)));
    t.join();

    int asks = 0;
    const auto start = std::chrono::steady_clock::now();
    // The count goes up from zero, so the condition stays false and the wait has to run to its
    // deadline.
    EXPECT_FALSE(nq::waitUntil([&] { return ++asks < 0; }, std::chrono::milliseconds(50)));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    EXPECT_GE(asks, 2);  // asked along the way and once more at the deadline
}

TEST(PrintfText, FillsTextsOfAnyLength) {
    EXPECT_EQ(nq::text::printfText("%s=%d", "port", 7), "port=7");
    EXPECT_EQ(nq::text::printfText("%s", ""), "");
    // With 5000 characters plus the brackets, the text is far longer than a small fixed buffer
    // would hold.
    const std::string longText(5000, 'x');
    EXPECT_EQ(nq::text::printfText("[%s]", longText.c_str()), "[" + longText + "]");
}

}  // namespace
