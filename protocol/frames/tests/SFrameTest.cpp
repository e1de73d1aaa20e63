/*
 * Pins down the layout of an S-frame: five header bytes ending in the data length (low byte
 * first), then the data, then a two-byte check whose byte order depends on its kind.
 */
#include "SFrame.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SFrameCrc16, IsXmodemOverTheCheckString) {
    const std::string digits = "123456789";
    EXPECT_EQ(SFrameCrc16(SFrameBytes(digits.begin(), digits.end())), 0x31C3);
    // Empty input leaves the starting value 0, which tells this CRC from variants that start at
    // 0xFFFF.
    EXPECT_EQ(SFrameCrc16({}), 0x0000);
}

TEST(BuildSFrame, LaysOutEitherCheckAndBuildsNothingItCannotLayOut) {
    struct Case {
        const char* what;
        int check;
        SFrameBytes data;
        SFrameBytes want;
    };
    // The byte sum includes the start byte: 0x01 + 0x62 + 0x04 = 0x67. An empty want means the
    // builder refused.
    const Case cases[] = {
        {"CRC, high byte first",
         kSFrameCrc,
         SFrameBytes(4, 0),
         {0x01, 0x62, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0xEF, 0x9C}},
        {"byte sum, low byte first",
         kSFrameByteSum,
         SFrameBytes(4, 0),
         {0x01, 0x62, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x67, 0x00}},
        {"no data: the check covers the header",
         kSFrameCrc,
         {},
         {0x01, 0x62, 0x00, 0x00, 0x00, 0x1E, 0xEB}},
        {"an unknown check", 2, SFrameBytes(4, 0), {}},
        {"more data than the length field holds",
         kSFrameCrc,
         SFrameBytes(kSFrameMaxData + 1, 0),
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(BuildSFrame(kSFrameStart, 0x62, 0, c.data, c.check), c.want);
    }
    EXPECT_EQ(BuildSFrame(kSFrameStart, 0x62, 0, SFrameBytes(kSFrameMaxData, 0), kSFrameCrc).size(),
              kSFrameMaxData + kSFrameOverhead);
}

}  // namespace
