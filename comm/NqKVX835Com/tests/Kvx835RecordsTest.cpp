// The KVX-835's own records: the Modbus frames for its CO2 sensor against worked bytes, its
// recording table, and the air-pressure correction words.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "NqLogger/NqLoggerTable.h"
#include "NqLoggerCore/Kvx835Commands.h"
#include "NqLoggerCore/ModbusRtu.h"

namespace nq::logger {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ModbusCrc16, MatchesTheKnownVectors) {
    const std::string check = "123456789";
    EXPECT_EQ(modbus::Crc16(Bytes(check.begin(), check.end())), 0x4B37);
    EXPECT_EQ(modbus::Crc16(Bytes{}), 0xFFFF);
    // The sensor's answer to the calibration read with 180 in the register.
    EXPECT_TRUE(modbus::CrcOk(Bytes{0xFE, 0x03, 0x02, 0x00, 0xB4, 0xAC, 0x27}));
    EXPECT_FALSE(modbus::CrcOk(Bytes{0xFE, 0x03, 0x02, 0x00, 0xB4, 0x27, 0xAC}));  // byte order
    EXPECT_FALSE(modbus::CrcOk(Bytes{0xFE, 0x03}));
}

TEST(ModbusRequest, LaysOutAddressFunctionRegisterWordAndCrcLowByteFirst) {
    const auto read = modbus::Request(modbus::kReadHolding, 0x001F, 1);
    EXPECT_EQ(Bytes(read.begin(), read.end()),
              (Bytes{0xFE, 0x03, 0x00, 0x1F, 0x00, 0x01, 0xA1, 0xC3}));
    const auto on = modbus::Request(modbus::kWriteSingle, 0x001F, 180);
    EXPECT_EQ(Bytes(on.begin(), on.end()), (Bytes{0xFE, 0x06, 0x00, 0x1F, 0x00, 0xB4, 0xAC, 0x74}));
    const auto off = modbus::Request(modbus::kWriteSingle, 0x001F, 0);
    EXPECT_EQ(Bytes(off.begin(), off.end()),
              (Bytes{0xFE, 0x06, 0x00, 0x1F, 0x00, 0x00, 0xAC, 0x03}));
}

TEST(PackRecordingTableKvx835, ThreeChannelGroupsThenTheOptionByte) {
    std::array<int, 18> args{};
    for (std::size_t i = 0; i < args.size(); ++i) args[i] = 0x0100 + static_cast<int>(i);
    args[0] = 600;       // a2 interval
    args[3] = 2;         // a5 start byte
    args[8] = 5;         // a10 channel 1 time
    args[9] = 0x2FA0;    // a11 channel 1 upper limit (CO2 code)
    args[10] = 0x1190;   // a12 channel 1 lower limit
    args[17] = 0x1FF01;  // a19 option byte, cut to a byte
    const NqLoggerRecTable rec = PackRecordingTableKvx835(args);
    const Bytes b(rec.bytes, rec.bytes + 42);
    EXPECT_EQ(b[0] | (b[1] << 8), 600);
    EXPECT_EQ(b[10], 2);
    EXPECT_EQ(b[18], 5);
    EXPECT_EQ(b[19] | (b[20] << 8), 0x1190);  // lower first
    EXPECT_EQ(b[21] | (b[22] << 8), 0x2FA0);
    EXPECT_EQ(b[28], static_cast<std::uint8_t>(args[14]));  // a16 channel 3 time
    EXPECT_EQ(b[31] | (b[32] << 8), args[15]);              // a17 channel 3 upper limit
    EXPECT_EQ(Bytes(b.begin() + 33, b.begin() + 38), Bytes(5, 0));
    EXPECT_EQ(b[38], 0x01);
    EXPECT_EQ(Bytes(b.begin() + 39, b.end()), Bytes(3, 0));
}

TEST(AirPressure, WordsOfTheStandardAtmosphereAndTheRangeTheyFit) {
    const auto standard = AirPressureToWords(1013);
    ASSERT_TRUE(standard);
    EXPECT_EQ(standard->offset, 1);
    EXPECT_EQ(standard->factor, 10004);
    EXPECT_EQ(AirPressureFromOffset(1), 1013);
    EXPECT_EQ(AirPressureFromOffset(0), 1013);  // 1013.25

    const struct {
        int hPa;
        bool fits;
    } edges[] = {{483, false},  {484, true}, {6264, true},
                 {6265, false}, {0, false},  {-5000, false}};
    for (const auto& e : edges) {
        SCOPED_TRACE(e.hPa);
        EXPECT_EQ(AirPressureToWords(e.hPa).has_value(), e.fits);
    }
    // Every pressure that fits comes back from its offset word as it was set.
    for (int hPa = 484; hPa <= 6264; ++hPa) {
        const auto words = AirPressureToWords(hPa);
        ASSERT_TRUE(words) << hPa;
        ASSERT_EQ(AirPressureFromOffset(words->offset), hPa);
    }
}

}  // namespace
}  // namespace nq::logger
