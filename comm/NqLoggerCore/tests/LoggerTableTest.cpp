// The table decoders at the edges of their fields, the recording-table packer, and the names in
// fixed-width fields.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "NqLogger/NqLoggerTable.h"
#include "NqLoggerCore/NameField.h"
#include "nq/testing.h"

namespace nq::logger {
namespace {

using Bytes = std::vector<std::uint8_t>;

NqLoggerTable TableWith(std::initializer_list<std::pair<std::size_t, Bytes>> fields) {
    NqLoggerTable t{};
    for (const auto& [at, bytes] : fields) std::memcpy(t.bytes + at, bytes.data(), bytes.size());
    return t;
}

TEST(DecodeLoggerTable, ReadsEveryFieldFromItsOffset) {
    const NqLoggerTable t = TableWith({
        {0, {0x58, 0x02}},                     // interval 600 s
        {11, {0xC3}},                          // record mode bit with other bits beside it
        {12, {0x10, 0x0E, 0x00, 0x80}},        // 0x80000E10
        {16, {0x00}},                          // second interval 0: 30 s
        {17, {0xFF, 0xEE, 0xEE, 0x34, 0x12}},  // ch1: 255 min, lower not set, upper 0x1234
        {22, {0x00, 0x00, 0x00, 0xEE, 0xEE}},  // ch2: 30 s, lower 0, upper not set
        {27, {0x05, 0x60, 0xF0, 0xF8, 0x2A}},  // ch3: lower -4000 and upper 11000: both not set
        {32, {0x01, 0x5F, 0xF0, 0xF7, 0x2A}},  // ch4: -4001 and 10999: both set
        {37, {0xFF, 0xFF}},
        {39, {0x01, 0x00}},
        {41, {0x01, 0x03, 0x2A, 0x07}},
        {45, {0x34, 0x12, 0xC0, 0x00}},  // serial 0x00C01234 at an odd offset
        {50, {73, 85, 13, 208}},
        {56, {0xFE, 0xFF}},
        {58, {0x00, 0x01}},
        {62, {0x67, 0x04}},  // 1127
        {128, {'G', 'R', 'O', 'U', 'P', '1', 0, 0}},
        {136, {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}},
        {144, {0x34, 0xFF}},  // unit number low; channel 31, band 7
        {162, {0x02}},
        {165, {0x80}},
    });
    const LoggerTableFields f = DecodeLoggerTable(t);
    EXPECT_EQ(f.recordInterval, 600);
    EXPECT_TRUE(f.recordMode());
    EXPECT_EQ(f.recordModeMasked(), 0x80);
    EXPECT_EQ(f.integratedStartOffset, 0x80000E10u);
    EXPECT_EQ(f.secondIntervalSeconds(), 30u);

    EXPECT_EQ(f.codeChannels[0].judgementSeconds(), 255u * 60u);
    EXPECT_FALSE(f.codeChannels[0].lowerSet());
    EXPECT_TRUE(f.codeChannels[0].upperSet());
    EXPECT_EQ(f.codeChannels[0].upper, 0x1234);
    EXPECT_EQ(f.codeChannels[1].judgementSeconds(), 30u);
    EXPECT_TRUE(f.codeChannels[1].lowerSet());
    EXPECT_FALSE(f.codeChannels[1].upperSet());

    EXPECT_EQ(f.signedChannels[0].judgementMinutes, 5);
    EXPECT_EQ(f.signedChannels[0].lower, -4000);
    EXPECT_FALSE(f.signedChannels[0].lowerSet());
    EXPECT_FALSE(f.signedChannels[0].upperSet());
    EXPECT_EQ(f.signedChannels[1].lower, -4001);
    EXPECT_EQ(f.signedChannels[1].upper, 10999);
    EXPECT_TRUE(f.signedChannels[1].lowerSet());
    EXPECT_TRUE(f.signedChannels[1].upperSet());

    EXPECT_EQ(f.integratedIlluminanceUpper, 0xFFFF);
    EXPECT_EQ(f.integratedUvUpper, 1);
    EXPECT_EQ(f.unitSelection, 1);
    EXPECT_EQ(f.displaySelection, 3);
    EXPECT_EQ(f.displayedChannels(), 0x04);
    EXPECT_EQ(f.keyLock, 7);
    EXPECT_EQ(f.serial, 0x00C01234u);
    EXPECT_EQ(f.channelTypes, (std::array<std::uint8_t, 4>{73, 85, 13, 208}));
    EXPECT_EQ(f.dataNumber, 0xFFFE);
    EXPECT_EQ(f.recordedByteCount, 0x0100);
    EXPECT_EQ(f.modelCode, kModelCodeKvx832);
    EXPECT_EQ(std::string(f.groupName.data(), 8), std::string("GROUP1\0\0", 8));
    EXPECT_EQ(std::string(f.deviceName.data(), 8), "ABCDEFGH");
    EXPECT_EQ(f.unitNumber(), 0x0234);
    EXPECT_EQ(f.wirelessChannel, 31);
    EXPECT_EQ(f.band, 7);
    EXPECT_TRUE(f.flagSet());
}

TEST(DecodeLoggerTable, DisplaySelectionPicksTheMaskOrOneChannel) {
    const struct {
        std::uint8_t selection, mask, want;
    } cases[] = {{0, 0x3F, 0x3F}, {0, 0x00, 0x00}, {1, 0x3F, 0x01},
                 {6, 0x00, 0x20}, {7, 0x3F, 0x00}, {0xFF, 0x3F, 0x00}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.selection));
        const auto f = DecodeLoggerTable(TableWith({{42, {c.selection, c.mask}}}));
        EXPECT_EQ(f.displayedChannels(), c.want);
    }
}

TEST(DecodeLoggerTable, RecordModeIsBitSevenAlone) {
    for (std::uint8_t b : {0x00, 0x7F, 0x80, 0xFF}) {
        SCOPED_TRACE(static_cast<int>(b));
        const auto f = DecodeLoggerTable(TableWith({{11, {b}}}));
        EXPECT_EQ(f.recordMode(), b >= 0x80);
        EXPECT_EQ(f.recordModeMasked(), b & 0x80);
    }
}

TEST(PackRecordingTable, PutsEachArgumentInItsFieldWithLowerLimitsFirst) {
    // a2 .. a23; upper limits are given before lower ones.
    const std::array<int, 22> args = {
        0x10258,                     // a2 interval: cut to 0x0258
        0x6789ABCD,                  // a3 start time low
        0x00000001,                  // a4 start time high
        0x102,                       // a5 start byte: cut to 0x02
        0x80,                        // a6 record mode
        -2,                          // a7 u32: 0xFFFFFFFE
        0x11,                        // a8
        0x0F,                        // a9 second interval
        3,          0x1111, 0x2222,  // ch1 time, upper, lower
        4,          0x3333, 0x4444,  // ch2
        5,          11000,  -4000,   // ch3: not set
        6,          500,    -500,    // ch4
        0xABCD,     0,               // integrated illuminance, UV (off)
    };
    const NqLoggerRecTable rec = PackRecordingTable(args);
    const Bytes want = {
        0x58, 0x02,                    // 0 interval
        0xCD, 0xAB, 0x89, 0x67,        // 2 start low
        0x01, 0x00, 0x00, 0x00,        // 6 start high
        0x02,                          // 10 start byte
        0x80,                          // 11 record mode
        0xFE, 0xFF, 0xFF, 0xFF,        // 12 a7
        0x11,                          // 16 a8
        0x0F,                          // 17 second interval
        0x03, 0x22, 0x22, 0x11, 0x11,  // 18 ch1 time, lower, upper
        0x04, 0x44, 0x44, 0x33, 0x33,  // 23 ch2
        0x05, 0x60, 0xF0, 0xF8, 0x2A,  // 28 ch3
        0x06, 0x0C, 0xFE, 0xF4, 0x01,  // 33 ch4
        0xCD, 0xAB,                    // 38 integrated illuminance
        0x00, 0x00,                    // 40 integrated UV
    };
    ASSERT_EQ(want.size(), sizeof rec.bytes);
    EXPECT_EQ(Bytes(rec.bytes, rec.bytes + sizeof rec.bytes), want);
}

TEST(CopyNameField, KeepsWholeCharactersAndZeroFillsTheField) {
    nq::testing::ScopedEnv cp932("NQ_ANSI_CODEPAGE", "932");
    const struct {
        const char* name;
        Bytes source;
        Bytes want;
    } cases[] = {
        {"eight bytes: no terminator",
         {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'},
         {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}},
        {"ends at the first zero",
         {'A', 'B', 'C', 0, 'X', 'Y', 'Z', 'W'},
         {'A', 'B', 'C', 0, 0, 0, 0, 0}},
        {"double-byte character at the end fits",
         {'A', 'B', 'C', 'D', 'E', 'F', 0x82, 0xA0},
         {'A', 'B', 'C', 'D', 'E', 'F', 0x82, 0xA0}},
        {"lead byte as the eighth is dropped",
         {'A', 'B', 'C', 'D', 'E', 'F', 'G', 0x82},
         {'A', 'B', 'C', 'D', 'E', 'F', 'G', 0}},
        {"trail bytes are not taken for lead bytes",
         {0x82, 0x82, 0x82, 0x82, 0x82, 0x82, 0x82, 0x82},
         {0x82, 0x82, 0x82, 0x82, 0x82, 0x82, 0x82, 0x82}},
        {"half-width katakana is one byte",
         {0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8},
         {0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8}},
        {"lead byte without its second byte",
         {'A', 0x82, 0, 'X', 0, 0, 0, 0},
         {'A', 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes out(8, 0xEE);
        CopyNameField(c.source.data(), c.source.size(), out.data(), out.size());
        EXPECT_EQ(out, c.want);
    }
}

TEST(CopyNameField, ALongerSourceIsCutToTheField) {
    nq::testing::ScopedEnv cp932("NQ_ANSI_CODEPAGE", "932");
    const std::string group = "GROUP-NINE";
    Bytes out(8, 0xEE);
    CopyNameField(reinterpret_cast<const std::uint8_t*>(group.data()), group.size(), out.data(), 8);
    EXPECT_EQ(std::string(out.begin(), out.end()), "GROUP-NI");
    // In a single-byte code page 0x82 is a character of its own.
    nq::testing::ScopedEnv latin("NQ_ANSI_CODEPAGE", "1252");
    const Bytes source = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 0x82};
    CopyNameField(source.data(), source.size(), out.data(), 8);
    EXPECT_EQ(out, source);
}

}  // namespace
}  // namespace nq::logger
