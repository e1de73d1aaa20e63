// The remote-unit list's rows: which columns a unit fills and with which channel type its
// limits are written.
#include <gtest/gtest.h>

#include "NqChType/NqChType.h"
#include "SerialNumber/SerialNumber.h"
#include "nq/testing.h"
#include "pages/RemoteUnitRows.h"

namespace {

using norvaq::serial::MakeSerial;

// Expected limit texts come from the production formatter, so these tests check which channel type
// a limit is written with, not the digits themselves. The cast keeps the bit pattern of a negative
// raw value.
std::wstring Formatted(int type, std::int16_t raw) {
    std::wstring out;
    norvaq::detail::GetNqChType(type)->FormatRaw(static_cast<std::uint16_t>(raw), true, out);
    return out;
}

PrmRemote Unit(std::uint32_t serial) {
    PrmRemote u;
    u.serial = serial;
    u.groupName = L"1F";
    u.name = L"ROOM";
    u.unitNumber = 5;
    u.channel = 12;
    u.recordingInterval = 600;
    return u;
}

TEST(RemoteUnitRows, IdentityColumnsAndIntervals) {
    PrmRemote u = Unit(MakeSerial(0x60, false, 0x0009));
    // The low byte is the first number and the high byte the second, so 0x0605 reads "5, 6".
    u.unitNumber = 0x0605;  // a unit on two numbers
    const auto t = RemoteUnitRowTexts(u);
    EXPECT_EQ(t[0], L"KVX-832");
    EXPECT_EQ(t[1], L"00C00009");
    EXPECT_EQ(t[2], L"1F");
    EXPECT_EQ(t[3], L"5, 6");
    EXPECT_EQ(t[4], L"ROOM");
    EXPECT_EQ(t[5], L"12");
    EXPECT_EQ(t[6], L"10 min.");
    for (std::size_t i = 7; i < t.size(); ++i) EXPECT_TRUE(t[i].empty()) << i;
    // Being a multiple of 60 is not enough for minutes: 120 becomes "2 min.", but 7200 stays in
    // seconds although it is 120 minutes. 90 is no whole minute and stays in seconds too.
    for (auto [seconds, text] :
         {std::pair{90, L"90 sec."}, std::pair{120, L"2 min."}, std::pair{7200, L"7200 sec."}}) {
        u.recordingInterval = static_cast<std::uint16_t>(seconds);
        EXPECT_EQ(RemoteUnitRowTexts(u)[6], text);
    }
    const auto headings = RemoteUnitColumnHeadings();
    // Channels 1 to 4 take two columns each from column 7, so channel 4's lower limit is at 7 + 3
    // * 2 + 1 = 14. Channels 5 and 6 have an upper limit only, at 15 and 16.
    EXPECT_EQ(headings[0], L"機種");
    EXPECT_EQ(headings[7], L"Ch.1 上限値 ");
    EXPECT_EQ(headings[14], L"Ch.4 下限値 ");
    EXPECT_EQ(headings[16], L"Ch.6 上限値 ");
}

TEST(RemoteUnitRows, LimitsShowWhileAlarmsAreOnWithTheirChannelsType) {
    const struct {
        const char* name;
        std::uint32_t serial;
        int ch1Type;
        int temperatureUnit;
        std::uint8_t lx;
        int shownType;  // the type channel 1's limits are written with
    } cases[] = {
        {"Celsius", MakeSerial('\\', false, 1), 13, 0, 0, 13},
        {"Fahrenheit", MakeSerial('\\', false, 1), 13, 1, 0, 14},
        {"humidity keeps its type", MakeSerial('^', false, 1), 208, 1, 0, 208},
        {"the KVX848B-Lx", MakeSerial('a', true, 1), 146, 0, 1, 154},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrmRemote u = Unit(c.serial);
        u.channelTypes = {c.ch1Type, 208, 0, 0, 329, 341};
        u.temperatureUnit = c.temperatureUnit;
        u.lx = c.lx;
        // The order is upper limit on, lower limit on, a value not shown in the row, upper limit,
        // lower limit. Channel 2 below has only its lower limit on.
        u.alarms[0] = {1, 1, 30, 1250, 1000};
        u.alarms[1] = {0, 1, 30, 1800, 1200};
        u.alarms[4] = {1, 0, 30, 500, 0};
        EXPECT_TRUE(RemoteUnitRowTexts(u)[7].empty());  // alarms off: no limits at all
        u.alarmMonitoring = 1;
        const auto t = RemoteUnitRowTexts(u);
        EXPECT_EQ(t[7], Formatted(c.shownType, 1250));
        EXPECT_EQ(t[8], Formatted(c.shownType, 1000));
        EXPECT_TRUE(t[9].empty());  // channel 2's upper limit is off
        EXPECT_EQ(t[10], Formatted(208, 1200));
        EXPECT_EQ(t[15], Formatted(329, 500));  // channel 5 keeps its own type
        // Channel 6 has a type but no alarm set, so a type alone fills no cell.
        EXPECT_TRUE(t[16].empty());
    }
}

}  // namespace
