// The remote-unit settings block: readers against literal blocks and logger tables, builders
// byte for byte for every model family, their flags against a previous record, and record ->
// block -> record round trips.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <vector>

#include "SerialNumber/SerialNumber.h"
#include "nq/bytes.h"
#include "params/PrmBase.h"
#include "params/PrmRemoteBlock.h"

namespace {

using norvaq::serial::MakeSerial;
using Bytes = std::vector<std::uint8_t>;

// Bytes at an offset of a 64-byte block (or a 192-byte table); every other byte is 0.
struct At {
    std::size_t offset;
    Bytes bytes;
};
// Lays the fields over a zeroed buffer in the order given; where two overlap, the later one wins.
// Nothing checks the range, so offset plus length must stay within size: 64 for Block, 192 for the
// logger tables.
Bytes Filled(std::size_t size, std::initializer_list<At> fields) {
    Bytes b(size, 0);
    for (const At& f : fields) std::copy(f.bytes.begin(), f.bytes.end(), b.begin() + f.offset);
    return b;
}
Bytes Block(std::initializer_list<At> fields) {
    return Filled(64, fields);
}

// 0x5F5E1000: 1600000000 seconds since 1970.
constexpr std::int64_t kNow = 1600000000;

// Takes plain ints and narrows them to the record's 16-bit fields, so an expectation can be
// written with a raw marker: 0xEEEE becomes -4370. Each flag follows the limit it belongs to.
ChannelAlarm Alarm(int judgement, int lower, bool lowerOn, int upper, bool upperOn) {
    ChannelAlarm a;
    a.judgementTime = static_cast<std::uint16_t>(judgement);
    a.lowerLimit = static_cast<std::int16_t>(lower);
    a.lowerEnabled = lowerOn;
    a.upperLimit = static_cast<std::int16_t>(upper);
    a.upperEnabled = upperOn;
    return a;
}

// Monitoring is on, because without it the builders do not let the limits apply and the limit
// bytes of most tests would show nothing. Repeater 0 means the unit is reached directly; another
// number is looked up in the PrmBase passed to the builder.
PrmRemote Unit(std::uint32_t serial, int repeater = 0) {
    PrmRemote u;
    u.serial = serial;
    u.groupName = L"1F";
    u.unitNumber = 1;
    u.repeaterNumber = repeater;
    u.alarmMonitoring = 1;
    return u;
}

// A base unit with repeaters 1 (reached directly) and 2 (reached over 1) in group "1F".
PrmBase BaseWithRoute() {
    PrmBase base;
    for (std::uint8_t n : {1, 2}) {
        PrmRepeater r;
        r.serial = 0x00A00000u + n;
        r.ident = {{1, 0}, L"1F", 3, 0};
        r.number = n;
        // Repeater 1 gets 0, straight from the base unit, and repeater 2 gets 1, by way of
        // repeater 1. A unit behind repeater 2 therefore has the three-byte route 0, 1, 2.
        r.route = n - 1;
        base.AddRepeater(r);
    }
    return base;
}

// ---------------------------------------------------------------------------------------------
// Readers

TEST(PrmRemoteFromUnitBlockTest, ReadsEveryFieldOfALiteralBlock) {
    // '^' unit 0x00BC0102; group ID 01020304 05060708; "Room1"; unit -2; channel 7; band 5.
    const Bytes block = Block({{0, {0x2C, 0x01}},
                               {11, {0x80}},
                               {16, {0x02}},
                               {18, {0x00}},
                               {19, {0x05, 0x60, 0xF0, 0xF4, 0x01}},
                               {24, {0x01, 0x64, 0x00, 0xF8, 0x2A}},
                               {36, {0x02, 0x01, 0xBC, 0x00}},
                               {42, {0x01, 0x02}},
                               {44, {0x04, 0x03, 0x02, 0x01, 0x08, 0x07, 0x06, 0x05}},
                               {52, {'R', 'o', 'o', 'm', '1', 0, 0, 0}},
                               {60, {0xFE, 0x07, 0x00, 0x0B}}});
    // Values set before the read show which fields the reader writes and which it leaves: of the
    // six channel types the first four are replaced and the last two keep their 9.
    PrmRemote u;
    u.groupName = L"kept";
    u.alarmMonitoring = 1;
    u.channelTypes = {9, 9, 9, 9, 9, 9};
    u.lx = 1;
    ASSERT_EQ(PrmRemoteFromUnitBlock(block, &u), 0);

    EXPECT_EQ(u.serial, 0x00BC0102u);
    // Each half of the ID is a little-endian word: the bytes 04 03 02 01 give 0x01020304.
    EXPECT_EQ(u.groupId, (GroupId{0x01020304, 0x05060708}));
    // Byte 60 is read as a signed number, so 0xFE is -2 and not 254.
    EXPECT_EQ(u.unitNumber, -2);
    EXPECT_EQ(u.name, L"Room1");
    EXPECT_EQ(u.channel, 7);
    // Byte 63 is 0x0B, which is 5 x 2 + 1: the band stands above the lowest bit, and that bit is
    // the option flag checked next.
    EXPECT_EQ(u.band, 5);
    EXPECT_EQ(u.optionFlag, 1);
    EXPECT_EQ(u.recordingInterval, 300);
    EXPECT_EQ(u.recordingMode, 0x80);
    EXPECT_EQ(u.minuteInterval, 30);  // a 0 byte stands for 30 s
    // Byte 19 gives 5 minutes, 300 s. The lower limit 60 F0 is 0xF060, or -4000, the marker for no
    // limit; F4 01 is 500 and applies. Channel 2 repeats the same five-byte layout from byte 24,
    // there with the upper marker F8 2A, 11000.
    EXPECT_EQ(u.alarms[0], Alarm(300, -4000, false, 500, true));
    EXPECT_EQ(u.alarms[1], Alarm(60, 100, true, 11000, false));
    EXPECT_EQ(u.channelTypes, (std::array<int, 6>{1, 2, 0, 0, 9, 9}));
    // Byte 16 holds 2 and the record gets 1, so the unit is not a plain copy of the byte.
    EXPECT_EQ(u.temperatureUnit, 1);
    EXPECT_EQ(u.inputType, 0);
    EXPECT_EQ(u.lx, 0);
    // Fields the block does not carry keep their values.
    EXPECT_EQ(u.groupName, L"kept");
    EXPECT_EQ(u.alarmMonitoring, 1);
}

TEST(PrmRemoteFromUnitBlockTest, LimitsThatAreMarkersOrEqualDoNotApply) {
    struct Case {
        std::uint8_t lower[2], upper[2];
        bool lowerOn, upperOn;
    } cases[] = {
        {{0x60, 0xF0}, {0xF8, 0x2A}, false, false},  // -4000 and 11000
        {{0x64, 0x00}, {0x64, 0x00}, false, false},  // equal
        {{0x60, 0xF0}, {0x60, 0xF0}, false, false}, {{0x60, 0xF0}, {0xF4, 0x01}, false, true},
        {{0x9C, 0xFF}, {0xF8, 0x2A}, true, false},  {{0x9C, 0xFF}, {0xC8, 0x00}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.lower[0]) << " " << int(c.upper[0]));
        // The rest of the block is zero, serial number included, and still reads with result 0.
        // Lower -100 (9C FF) and upper 200 both apply. A lower limit of -4000 or an upper one of
        // 11000 switches off its own side, while equal limits switch off both.
        const Bytes block = Block({{20, {c.lower[0], c.lower[1], c.upper[0], c.upper[1]}}});
        PrmRemote u;
        ASSERT_EQ(PrmRemoteFromUnitBlock(block, &u), 0);
        EXPECT_EQ(u.alarms[0].lowerEnabled, c.lowerOn);
        EXPECT_EQ(u.alarms[0].upperEnabled, c.upperOn);
    }
}

TEST(PrmRemoteFromUnitBlockTest, RefusesWrongSizesAndAMissingRecord) {
    PrmRemote u;
    u.name = L"kept";
    // The size must be exactly 64: one byte less and one byte more are refused alike. The size and
    // the missing record have different codes, and a refused read must leave the record as it was,
    // which the name checks at the end.
    EXPECT_EQ(PrmRemoteFromUnitBlock(Bytes(63, 1), &u), -1);
    EXPECT_EQ(PrmRemoteFromUnitBlock(Bytes(65, 1), &u), -1);
    EXPECT_EQ(PrmRemoteFromUnitBlock(Bytes(64, 1), nullptr), -2);
    EXPECT_EQ(PrmRemoteFromKVX848Block(Bytes(0), &u), -1);
    EXPECT_EQ(PrmRemoteFromKVX848Block(Bytes(64), nullptr), -2);
    EXPECT_EQ(u.name, L"kept");
}

TEST(PrmRemoteFromUnitBlockTest, BluetoothUnitNamesAreUtf8) {
    // 'A' is a Bluetooth model: "温度" in UTF-8 is six bytes.
    const Bytes block = Block(
        {{36, {0x00, 0x00, 0x82, 0x00}}, {52, {0xE6, 0xB8, 0xA9, 0xE5, 0xBA, 0xA6, 0x00, 0x00}}});
    PrmRemote u;
    ASSERT_EQ(PrmRemoteFromUnitBlock(block, &u), 0);
    // The model letter sits high in the serial number: 'A' is 0x41, and 0x41 << 17 is 0x00820000,
    // the little-endian word at byte 36. A variant flag, where set, is bit 16.
    EXPECT_EQ(u.serial, MakeSerial('A', false));
    // The name field has eight bytes; the two zero bytes after the six of text are not part of the
    // name.
    EXPECT_EQ(u.name, L"温度");
}

TEST(PrmRemoteFromKVX848BlockTest, ReadsShortFormsEnablesAndTheVoltageModule) {
    // 'a' unit 0x00C20005, voltage input (0xA4), channel type 144.
    const Bytes block = Block({{2, {0x00, 0x10, 0x5E, 0x5F}},
                               {16, {0x01}},
                               {18, {0x85, 0x02, 0x9C, 0xFF, 0x10, 0x27}},
                               {24, {0x01, 0x3C, 0x00}},
                               {29, {0x02}},
                               {36, {0x05, 0x00, 0xC2, 0x00}},
                               {41, {0xD3, 0x90}},
                               {62, {0xA4, 0x01}}});
    PrmRemote u;
    // A value the block cannot give, so the 1 expected below must come from the reader.
    u.temperatureUnit = 7;
    ASSERT_EQ(PrmRemoteFromKVX848Block(block, &u), 0);
    EXPECT_EQ(u.rawBlock, block);
    EXPECT_EQ(u.serial, 0x00C20005u);
    EXPECT_EQ(u.startTime, 1600000000u);
    EXPECT_EQ(u.minuteInterval, 5);             // bit 7: seconds
    EXPECT_EQ(u.alarms[0].judgementTime, 120);  // minutes, no 30-second rule
    // The lower limit -100 is no marker and is still off: this family takes its enables from byte
    // 29, bit 0 for the lower limit and bit 1 for the upper. The 0x02 there turns on the upper one
    // alone.
    EXPECT_EQ(u.alarms[0], Alarm(120, -100, false, 10000, true));
    EXPECT_EQ(u.temperatureUnit, 1);
    EXPECT_EQ(u.inputType, 164);
    EXPECT_EQ(u.optionFlag, 1);
    EXPECT_EQ(u.channelTypes[0], 144);
    EXPECT_EQ(u.preheat, 1);
    EXPECT_EQ(u.preheatTime, 60);
    // Byte 41 is 0xD3, in binary 1101 0011. That gives 3 in bits 6-7, pulse option 0 in bit 5,
    // measurement mode 1 in bit 4 and a measurement count of 3 in the low bits.
    EXPECT_EQ(u.rangeOption, 3);  // bits 6-7 as read
    EXPECT_EQ(u.measurementMode, 1);
    EXPECT_EQ(u.measurementCount, 3);
    EXPECT_EQ(u.pulseOption, 0);
    EXPECT_EQ(u.lx, 0);  // no variant flag: never an Lx
}

TEST(PrmRemoteFromKVX848BlockTest, ReadsThePulseModuleAndNoSecondsRuleForZero) {
    const Bytes block =
        Block({{18, {0x80, 0x00}}, {24, {0x03}}, {36, {0x05, 0x00, 0xC2, 0x00}}, {41, {0x20, 77}}});
    PrmRemote u;
    ASSERT_EQ(PrmRemoteFromKVX848Block(block, &u), 0);
    // 0x80 is the seconds form with a count of 0, and the judgement byte 0 is zero minutes. Both
    // stay 0 here, where PrmRemoteFromUnitBlock would turn a 0 byte into 30 s.
    EXPECT_EQ(u.minuteInterval, 0);
    EXPECT_EQ(u.alarms[0].judgementTime, 0);
    // Byte 24 holds the pulse display in this block. The voltage module keeps its preheat flag in
    // the same byte, so preheat must stay 0 when the byte is read this way.
    EXPECT_EQ(u.pulseDisplay, 3);
    EXPECT_EQ(u.pulseOption, 1);
    EXPECT_EQ(u.preheat, 0);
}

TEST(PrmRemoteFromKVX848BlockTest, AnotherModelKeepsTheBlockButIsRefused) {
    const Bytes block = Block({{36, {0x02, 0x01, 0xBC, 0x00}}, {52, {'X'}}});
    PrmRemote u;
    // The raw block and the serial number are stored before the model is checked, so after -3 the
    // caller can still see which unit answered. Reading stops there: the 'X' in the name field
    // does not reach the record.
    EXPECT_EQ(PrmRemoteFromKVX848Block(block, &u), -3);
    EXPECT_EQ(u.rawBlock, block);
    EXPECT_EQ(u.serial, 0x00BC0102u);
    EXPECT_EQ(u.name, L"");
}

TEST(IsLxBlockTest, NeedsTheBluetoothVoltageModuleAndValidLxBytes) {
    // 'a' with the variant flag 0x00C30006, input 0xA4, Lx 3/5/2.
    const Bytes lx = Block({{27, {0x53, 0x5A}}, {36, {0x06, 0x00, 0xC3, 0x00}}, {62, {0xA4}}});
    // Byte 27, 0x53, holds field 1 in its low half and field 2 in its high half. Byte 28, 0x5A,
    // holds field 3 in bits 0-2 and a set bit 3; its high half 0101 is the complement of the low
    // half 1010. IsLxBlock checks this pattern as well as the model and the input type.
    EXPECT_TRUE(IsLxBlock(lx));
    PrmRemote u;
    ASSERT_EQ(PrmRemoteFromKVX848Block(lx, &u), 0);
    EXPECT_EQ(u.lx, 1);
    EXPECT_EQ(u.lxField1, 3);
    EXPECT_EQ(u.lxField2, 5);
    EXPECT_EQ(u.lxField3, 2);

    struct Case {
        const char* what;
        std::function<void(Bytes&)> change;
    } cases[] = {
        {"no variant flag", [](Bytes& b) { b[38] = 0xC2; }},
        {"pulse module", [](Bytes& b) { b[62] = 0xA5; }},
        {"Lx field 1 zero", [](Bytes& b) { b[27] = 0x50; }},
        {"bit 3 of byte 28 clear", [](Bytes& b) { b[28] = 0xD2; }},
        {"wrong complement", [](Bytes& b) { b[28] = 0x4A; }},
        {"short block", [](Bytes& b) { b.pop_back(); }},
    };
    // Each case spoils one condition of the valid block. For bit 3 the byte 0xD2 keeps a correct
    // complement, 1101 over 0010, so the missing bit is what fails; 0x4A keeps the bit and has a
    // wrong high half instead.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = lx;
        c.change(b);
        EXPECT_FALSE(IsLxBlock(b));
    }
}

// A KVX-832 settings table with every field the reader takes.
Bytes Kvx832Table(std::uint8_t displaySelection = 0x03) {
    // Channels 1 to 4 take five bytes each from offset 17: judgement minutes, lower limit, upper
    // limit. Channels 5 and 6 have just an upper limit, at 37 and 39. The four records differ in
    // the reason a limit is off: an 0xEEEE marker, equal limits, -4000, and 11000.
    return Filled(192, {{0, {0x58, 0x02}},
                        {11, {0x80}},
                        {16, {0x00}},
                        {17, {0x01, 0x10, 0x00, 0xEE, 0xEE}},
                        {22, {0x02, 0x05, 0x00, 0x05, 0x00}},
                        {27, {0x03, 0x60, 0xF0, 0x2C, 0x01}},
                        {32, {0x00, 0xCE, 0xFF, 0xF8, 0x2A}},
                        {37, {0xE8, 0x03, 0x00, 0x00}},
                        {41, {0x01, displaySelection, 0x3F, 0x01}},
                        {45, {0x07, 0x00, 0xC0, 0x00}},
                        {50, {0x21, 0x22, 0x0D, 0x0E}},
                        {136, {'L', 'a', 'b', 0, 0, 0, 0, 0, 0x03, 0x45}},
                        {162, {0x04}},
                        {165, {0x01}}});
}

TEST(PrmRemoteFromLoggerTableTest, ReadsTheKVX832Table) {
    const Bytes t = Kvx832Table();
    PrmRemote u;
    // Set beforehand to tell a reset field from one that is left alone: the download option must
    // go back to 0, while the lower limit of channel 5 must keep its 7.
    u.downloadOption = 1;
    u.alarms[4].lowerLimit = 7;
    ASSERT_EQ(PrmRemoteFromKVX832Table(LoggerTableBytes(t.data(), 192), &u), 0);
    EXPECT_EQ(u.serial, MakeSerial('`', false, 7));
    // The number comes from two places: byte 144 gives the low byte 03 and byte 162 the high byte
    // 04.
    EXPECT_EQ(u.unitNumber, 0x0403);
    EXPECT_EQ(u.name, L"Lab");
    EXPECT_EQ(u.channel, 5);
    EXPECT_EQ(u.band, 2);
    EXPECT_EQ(u.temperatureUnit, 1);
    EXPECT_EQ(u.recordingMode, 0x80);
    EXPECT_EQ(u.recordingInterval, 600);
    // Byte 16 is 0, and this table follows the 30 s rule of the unit block. The judgement time of
    // channel 4, also a 0 byte, becomes 30 in the same way.
    EXPECT_EQ(u.minuteInterval, 30);
    EXPECT_EQ(u.alarms[0], Alarm(60, 0x10, true, 0xEEEE, false));
    EXPECT_EQ(u.alarms[1], Alarm(120, 5, false, 5, false));
    EXPECT_EQ(u.alarms[2], Alarm(180, -4000, false, 300, true));
    EXPECT_EQ(u.alarms[3], Alarm(30, -50, true, 11000, false));
    EXPECT_EQ(u.alarms[4].upperLimit, 1000);
    EXPECT_EQ(u.alarms[4].upperEnabled, 1);
    EXPECT_EQ(u.alarms[4].lowerLimit, 7);  // not carried
    EXPECT_EQ(u.alarms[5].upperEnabled, 0);
    EXPECT_EQ(u.optionFlag, 1);
    EXPECT_EQ(u.downloadOption, 0);
    EXPECT_EQ(u.displayChannels, 0x04);
    EXPECT_EQ(u.keyLock, 1);
    // The table gives four type bytes from offset 50. The values for channels 5 and 6, 329 and
    // 341, are larger than one byte can hold.
    EXPECT_EQ(u.channelTypes, (std::array<int, 6>{0x21, 0x22, 0x0D, 0x0E, 329, 341}));
}

TEST(PrmRemoteFromLoggerTableTest, KVX832DisplaySelection) {
    const std::pair<std::uint8_t, std::uint8_t> cases[] = {{0, 0x3F}, {1, 0x01}, {2, 0x02},
                                                           {6, 0x20}, {7, 0x00}, {0xFF, 0x00}};
    // The selection is a number and the record wants a bit mask: 0 shows all six channels (0x3F),
    // n from 1 to 6 gives 1 << (n - 1), so 6 is 0x20, and larger values show none.
    for (const auto& [selection, channels] : cases) {
        SCOPED_TRACE(int(selection));
        const Bytes t = Kvx832Table(selection);
        PrmRemote u;
        ASSERT_EQ(PrmRemoteFromKVX832Table(LoggerTableBytes(t.data(), 192), &u), 0);
        EXPECT_EQ(u.displayChannels, channels);
    }
}

TEST(PrmRemoteFromLoggerTableTest, ReadsTheKVX835TableWithItsMarkers) {
    const Bytes t = Filled(192, {{0, {0x78, 0x00}},
                                 {16, {0x02}},
                                 {17, {0x05, 0x00, 0xF0, 0xD0, 0x07}},
                                 {22, {0x00, 0xEE, 0xEE, 0x64, 0x00}},
                                 {27, {0x01, 0xC8, 0x00, 0xEE, 0xEE}},
                                 {37, {0x02}},
                                 {42, {0x01, 0x00, 0x01}},
                                 {45, {0x08, 0x00, 0xC4, 0x00}},
                                 {50, {0x8C, 0x01, 0x02, 0x55}}});
    PrmRemote u;
    // Neither preset value should be mistaken for one from the table: the fourth type byte, 0x55,
    // must not replace this 9, and the option flag on the next line must be cleared to 0.
    u.channelTypes[3] = 9;
    u.optionFlag = 1;
    ASSERT_EQ(PrmRemoteFromKVX835Table(LoggerTableBytes(t.data(), 192), &u), 0);
    EXPECT_EQ(u.serial, MakeSerial('b', false, 8));
    EXPECT_EQ(u.recordingInterval, 120);
    EXPECT_EQ(u.minuteInterval, 120);
    // This table uses 0xF000, -4096, as a lower marker besides the 0xEEEE of the next two
    // channels. A limit that is off still keeps its raw value in the record, so the expectations
    // name the markers.
    EXPECT_EQ(u.alarms[0], Alarm(300, static_cast<std::int16_t>(0xF000), false, 2000, true));
    EXPECT_EQ(u.alarms[1], Alarm(30, static_cast<std::int16_t>(0xEEEE), false, 100, true));
    EXPECT_EQ(u.alarms[2], Alarm(60, 200, true, static_cast<std::int16_t>(0xEEEE), false));
    EXPECT_EQ(u.optionFlag, 0);
    EXPECT_EQ(u.option835, 2);
    EXPECT_EQ(u.display835, 1);
    EXPECT_EQ(u.keyLock835, 1);
    EXPECT_EQ(u.channelTypes[0], 0x8C);
    EXPECT_EQ(u.channelTypes[2], 0x02);
    EXPECT_EQ(u.channelTypes[3], 9);  // the KVX-835 has three channels
    // A missing record is -1 for a logger table, where the 64-byte block readers use -2.
    EXPECT_EQ(PrmRemoteFromKVX835Table(LoggerTableBytes(t.data(), 192), nullptr), -1);
}

// ---------------------------------------------------------------------------------------------
// Builders, byte for byte

TEST(BuildSettingsBlockTest, BaseBlock) {
    // This block is for the base unit's own recording, so no route is involved and the delay is 10
    // s: byte 12 holds 0x0A, and the start time at byte 2 is kNow + 10, stored as 0A 10 5E 5F.
    PrmRemote r = Unit(MakeSerial('\\', false, 1));
    r.recordingInterval = 600;
    r.recordingMode = 0x80;
    r.temperatureUnit = 1;
    r.minuteInterval = 300;
    r.alarms[0] = Alarm(120, -100, true, 250, true);
    Bytes block;
    ASSERT_EQ(BuildBaseSettingsBlock(r, block, kNow), 0);
    EXPECT_EQ(block, Block({{0, {0x58, 0x02, 0x0A, 0x10, 0x5E, 0x5F, 0, 0, 0, 0, 0x01, 0x80}},
                            {12, {0x0A, 0x00, 0x00, 0x00, 0x01, 0x00, 0x05, 0x02}},
                            {20, {0x9C, 0xFF, 0xFA, 0x00}}}));

    r.alarmMonitoring = 0;  // limits apply only while the alarms are watched
    ASSERT_EQ(BuildBaseSettingsBlock(r, block, kNow), 0);
    // With monitoring off both enabled limits are written as the markers for no limit, -4000 (60
    // F0) and 11000 (F8 2A). PrmRemoteFromUnitBlock reads these back as limits that do not apply.
    EXPECT_EQ(Bytes(block.begin() + 20, block.begin() + 24), (Bytes{0x60, 0xF0, 0xF8, 0x2A}));
}

TEST(BuildSettingsBlockTest, LayoutAStartsAfterTheDirectRoute) {
    PrmRemote r = Unit(MakeSerial('\\', false, 1));
    r.recordingInterval = 60;
    r.minuteInterval = 300;
    // The lower limit is off, so its 10 is not written and the marker -4000 stands at byte 20
    // instead. The upper limit 20 follows as 14 00.
    r.alarms[0] = Alarm(60, 10, false, 20, true);
    r.alarms[1] = Alarm(60, 30, true, 40, true);  // not written for one channel
    Bytes block;
    ASSERT_EQ(BuildRemoteSettingsBlock(PrmBase(), r, nullptr, block, kNow), 0);
    // Route of one byte: 15 s.
    EXPECT_EQ(block, Block({{0, {0x3C, 0x00, 0x0F, 0x10, 0x5E, 0x5F, 0, 0, 0, 0, 0x01, 0x00}},
                            {12, {0x0F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x01}},
                            {20, {0x60, 0xF0, 0x14, 0x00}}}));
}

TEST(BuildSettingsBlockTest, LayoutBThroughTwoRepeaters) {
    // Reached over repeater 2, so the route has three bytes, two more than a direct one. Each
    // route byte adds 2 s to a fixed 13: 15 s for one, 17 for two, 19 for three.
    PrmRemote r = Unit(MakeSerial('^', false, 2), 2);
    r.recordingInterval = 600;
    r.minuteInterval = 30;
    r.alarms[0] = Alarm(300, -100, true, 11000, false);
    // Channel 2 has its record at byte 24 in this layout. Its upper limit 90 is off and is written
    // as 11000, so the value 90 is lost; the lower limit 50 goes out as 32 00.
    r.alarms[1] = Alarm(60, 50, true, 90, false);
    Bytes block;
    ASSERT_EQ(BuildRemoteSettingsBlock(BaseWithRoute(), r, nullptr, block, kNow), 0);
    // Route 0, 1, 2: 2 x 3 + 13 = 19 s. Minute interval 30 s: 0 minutes.
    EXPECT_EQ(block, Block({{0, {0x58, 0x02, 0x13, 0x10, 0x5E, 0x5F, 0, 0, 0, 0, 0x01, 0x00}},
                            {12, {0x13, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05}},
                            {20, {0x9C, 0xFF, 0xF8, 0x2A, 0x01, 0x32, 0x00, 0xF8, 0x2A}}}));
}

TEST(BuildSettingsBlockTest, KVX832) {
    PrmBase base;
    // The logger's temperature unit comes from the base unit's settings, not from the unit's
    // record: '1' here puts 1 into byte 16.
    base.uinf->params["UNITS"] = {'1'};
    PrmRemote r = Unit(MakeSerial('`', false, 2));
    r.recordingInterval = 600;
    r.minuteInterval = 999;  // the logger takes its minutes from the recording interval
    r.alarms[0] = Alarm(60, 0x10, true, 0x20, false);
    r.alarms[1] = Alarm(0, 1, false, 2, false);
    r.alarms[2] = Alarm(180, -50, true, 300, true);
    // A limit that is off has a different marker by channel: channels 1 and 2 write 0xEEEE on both
    // sides, while channels 3 and 4 write -4000 and 11000.
    r.alarms[3] = Alarm(60, 1, false, 2, false);
    r.alarms[4] = Alarm(0, 0, false, 1000, true);
    // Channels 5 and 6 write an upper limit alone, and 0 stands for off: the enabled 1000 goes out
    // as E8 03, and this 2000, not enabled, as 00 00.
    r.alarms[5] = Alarm(0, 0, false, 2000, false);
    r.displayChannels = 0x05;
    r.keyLock = 1;
    Bytes block;
    ASSERT_EQ(BuildRemoteSettingsBlock(base, r, nullptr, block, kNow), 0);
    EXPECT_EQ(block, Block({{0, {0x58, 0x02, 0x0F, 0x10, 0x5E, 0x5F, 0, 0, 0, 0, 0x01, 0x00}},
                            {12, {0x0F, 0x00, 0x00, 0x00, 0x01, 0x00, 0x0A}},
                            {19, {0x01, 0x10, 0x00, 0xEE, 0xEE}},
                            {24, {0x00, 0xEE, 0xEE, 0xEE, 0xEE}},
                            {29, {0x03, 0xCE, 0xFF, 0x2C, 0x01}},
                            {34, {0x01, 0x60, 0xF0, 0xF8, 0x2A}},
                            {39, {0xE8, 0x03, 0x00, 0x00, 0x00, 0x05, 0x01}}}));
}

TEST(BuildSettingsBlockTest, KVX835WithThePressureCorrection) {
    PrmRemote r = Unit(MakeSerial('b', false, 3));
    r.recordingInterval = 120;
    r.alarms[0] = Alarm(300, 400, true, 2000, true);
    // Both limits are off, so 1 and 2 are dropped for 0xEEEE. Unlike the KVX-832, the third
    // channel of this logger uses the same marker, as the upper limit of the next line shows.
    r.alarms[1] = Alarm(120, 1, false, 2, false);
    r.alarms[2] = Alarm(60, 200, true, 3, false);
    r.option835 = 1;
    r.display835 = 2;
    r.keyLock835 = 1;
    // Together with the option, display and key lock this fills the bytes from 39 on: option at
    // 39, display at 43, key lock at 45, offset at 46 and gain at 48. Byte 44 is 3 in this family,
    // whatever the display setting.
    r.atmosphericPressure = 1013;
    Bytes block;
    ASSERT_EQ(BuildRemoteSettingsBlock(PrmBase(), r, nullptr, block, kNow), 0);
    // 1013 hPa: offset 1, gain 10004 (0x2714). No "UNITS": Celsius.
    EXPECT_EQ(block, Block({{0, {0x78, 0x00, 0x0F, 0x10, 0x5E, 0x5F, 0, 0, 0, 0, 0x01, 0x00}},
                            {12, {0x0F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02}},
                            {19, {0x05, 0x90, 0x01, 0xD0, 0x07}},
                            {29, {0x02, 0xEE, 0xEE, 0xEE, 0xEE}},
                            {34, {0x01, 0xC8, 0x00, 0xEE, 0xEE}},
                            {39, {0x01}},
                            {43, {0x02, 0x03, 0x01, 0x01, 0x00, 0x14, 0x27}}}));
}

TEST(BuildSettingsBlockTest, KVX835PressureCorrection) {
    // Offset (bytes 46-47) and gain (48-49) truncated toward zero. Next to 388 hPa, and at
    // absurd pressures, the values leave 16 bits and keep their low 16 bits.
    struct Case {
        std::uint16_t hectopascal;
        Bytes bytes;
    } cases[] = {
        {1013, {0x01, 0x00, 0x14, 0x27}},   // 1, 10004
        {900, {0xC2, 0x02, 0xB4, 0x2F}},    // 706, 12212
        {1100, {0xE3, 0xFD, 0x4D, 0x22}},   // -541, 8781
        {0, {0xB2, 0x18, 0x1F, 0xC1}},      // 6322, -16097
        {388, {0x3D, 0x0F, 0xC1, 0x87}},    // 3901, -24999999
        {65535, {0x49, 0xDB, 0x5F, 0x00}},  // -402615, 95
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hectopascal);
        PrmRemote r = Unit(MakeSerial('b', false, 3));
        r.atmosphericPressure = c.hectopascal;
        Bytes block;
        // Calls the logger's builder directly, so the route and the choice by model letter play no
        // part in these cases.
        ASSERT_EQ(BuildKVX835Block(PrmBase(), r, nullptr, block, kNow), 0);
        // Low 16 bits of a large value: -402615 + 6 x 65536 is -9399, which is 0xDB49 and is
        // stored as 49 DB. The two bytes behind the gain are compared too and must stay 0.
        EXPECT_EQ(Bytes(block.begin() + 46, block.begin() + 52),
                  (Bytes{c.bytes[0], c.bytes[1], c.bytes[2], c.bytes[3], 0, 0}));
    }
}

// A voltage unit with the variant flag, as IsLxBlock demands. The byte test, the flag test and the
// round trip share this record, so a change to a value here also changes the bytes those tests
// expect.
PrmRemote Kvx848Lx() {
    PrmRemote r = Unit(MakeSerial('a', true, 4));
    r.inputType = 164;
    r.lx = 1;
    r.lxField1 = 3;
    r.lxField2 = 5;
    r.lxField3 = 2;
    r.preheat = 1;
    r.preheatTime = 30;
    r.rangeOption = 1;
    r.measurementMode = 1;
    r.measurementCount = 1;
    r.recordingInterval = 60;
    r.minuteInterval = 60;
    r.alarms[0] = Alarm(30, 100, true, 4000, false);
    r.optionFlag = 1;
    return r;
}

TEST(BuildSettingsBlockTest, KVX848VoltageLx) {
    // Working the bytes out: 60 | 0x80 is 0xBC and 30 | 0x80 is 0x9E. The upper limit 4000 goes
    // out as A0 0F although it is off, since the enable byte 29 holds 1 for the lower limit alone.
    // Byte 30 is 0x17, the changed bits 01, 02, 04 and 10, and byte 31 is its complement 0xE8.
    Bytes block;
    ASSERT_EQ(BuildRemoteSettingsBlock(PrmBase(), Kvx848Lx(), nullptr, block, kNow), 0);
    // Short forms: 60 s -> 0xBC, 30 s -> 0x9E; limits as they are; without a previous record
    // everything but the option counts as changed.
    EXPECT_EQ(block,
              Block({{0, {0x3C, 0x00, 0x0F, 0x10, 0x5E, 0x5F, 0, 0, 0, 0, 0x01, 0x00}},
                     {12, {0x0F, 0x00, 0x00, 0x00, 0x00, 0x00, 0xBC, 0x9E, 0x64, 0x00, 0xA0, 0x0F}},
                     {24, {0x01, 0x1E, 0x00, 0x53, 0x5A, 0x01, 0x17, 0xE8}},
                     {41, {0x51}},
                     {63, {0x01}}}));
}

TEST(BuildSettingsBlockTest, KVX848PulseAgainstAnIdenticalRecord) {
    PrmRemote r = Unit(MakeSerial('a', false, 5));
    r.inputType = 165;
    r.channelTypes[0] = 77;
    r.pulseOption = 1;
    r.pulseDisplay = 2;
    r.measurementCount = 5;
    r.minuteInterval = 600;
    r.alarms[0] = Alarm(127, 0, false, 0x10, true);
    // Monitoring off clears the enable byte 29 but leaves the limits as they are, so 10 00 still
    // stands at byte 22. The older layouts write markers in its place.
    r.alarmMonitoring = 0;
    r.temperatureUnit = 1;
    Bytes block;
    // The record is also its own predecessor, so nothing counts as changed: byte 30 is 0 and its
    // complement 0xFF. Called directly, this builder starts after 10 s; BuildRemoteSettingsBlock
    // is what brings in the route's 15 s.
    ASSERT_EQ(BuildKVX848Block(r, &r, block, kNow), 0);
    // The base block's start; 600 s -> 10 minutes; judgement 127 s -> 2 minutes.
    EXPECT_EQ(block,
              Block({{0, {0x00, 0x00, 0x0A, 0x10, 0x5E, 0x5F, 0, 0, 0, 0, 0x01, 0x00}},
                     {12, {0x0A, 0x00, 0x00, 0x00, 0x01, 0x00, 0x0A, 0x02, 0x00, 0x00, 0x10, 0x00}},
                     {24, {0x02}},
                     {29, {0x00, 0x00, 0xFF}},
                     {41, {0x25, 0x4D}}}));
}

TEST(BuildSettingsBlockTest, KVX848ShortFormThresholds) {
    struct Case {
        int minute, judgement;
        std::uint8_t minuteByte, judgementByte;
    } cases[] = {{127, 126, 0xFF, 0xFE},
                 {128, 127, 0x02, 0x02},
                 {0, 0, 0x80, 0x80},
                 {3600, 180, 0x3C, 0x03}};
    // The two thresholds differ by one: the minute interval keeps its seconds form up to 127, the
    // judgement time up to 126. Above that whole minutes are written, so 128 s and 127 s both
    // become 2. A time of 0 keeps the seconds form as 0x80.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minute);
        PrmRemote r = Unit(MakeSerial('a', false, 5));
        r.minuteInterval = c.minute;
        r.alarms[0].judgementTime = static_cast<std::uint16_t>(c.judgement);
        Bytes block;
        ASSERT_EQ(BuildKVX848Block(r, nullptr, block, kNow), 0);
        EXPECT_EQ(block[18], c.minuteByte);
        EXPECT_EQ(block[19], c.judgementByte);
    }
}

TEST(BuildSettingsBlockTest, MinuteIntervalInWholeMinutes) {
    // Seconds are cut to whole minutes, not rounded: 89 s becomes 1 and 30 s becomes 0. A 0 byte
    // reads back as 30 s, so an interval of 0 and one of 30 cannot be told apart in the block.
    const std::pair<int, std::uint8_t> cases[] = {{300, 5}, {30, 0}, {89, 1}, {0, 0}};
    for (const auto& [seconds, minutes] : cases) {
        SCOPED_TRACE(seconds);
        PrmRemote r = Unit(MakeSerial('\\', false, 1));
        r.minuteInterval = seconds;
        Bytes block;
        ASSERT_EQ(BuildRemoteSettingsBlock(PrmBase(), r, nullptr, block, kNow), 0);
        EXPECT_EQ(block[18], minutes);
    }
}

// ---------------------------------------------------------------------------------------------
// Flags against the previous record

TEST(SettingsBlockFlagsTest, UnchangedFlagsOfLayoutsAAndB) {
    // The comparison record for both layouts. In byte 17 a set bit means unchanged: bit 0 for the
    // recording settings, bit 1 for the alarms and bit 2 for the minute interval.
    PrmRemote old = Unit(MakeSerial('^', false, 2));
    old.recordingInterval = 600;
    old.minuteInterval = 300;
    old.channelTypes[0] = 1;
    old.alarms[0] = Alarm(60, 1, true, 2, true);
    old.alarms[1] = Alarm(60, 3, true, 4, true);
    struct Case {
        const char* what;
        std::function<void(PrmRemote&)> change;
        std::uint8_t layoutA, layoutB;
    } cases[] = {
        {"nothing", [](PrmRemote&) {}, 0x07, 0x07},
        {"interval", [](PrmRemote& r) { r.recordingInterval = 60; }, 0x06, 0x06},
        {"mode", [](PrmRemote& r) { r.recordingMode = 0x80; }, 0x06, 0x06},
        {"channel 1 type", [](PrmRemote& r) { r.channelTypes[0] = 2; }, 0x06, 0x06},
        {"Lx", [](PrmRemote& r) { r.lx = 1; }, 0x06, 0x06},
        {"monitoring", [](PrmRemote& r) { r.alarmMonitoring = 0; }, 0x05, 0x05},
        {"channel 1 limit", [](PrmRemote& r) { r.alarms[0].upperLimit = 9; }, 0x05, 0x05},
        {"channel 2 time", [](PrmRemote& r) { r.alarms[1].judgementTime = 120; }, 0x07, 0x05},
        {"minute interval", [](PrmRemote& r) { r.minuteInterval = 600; }, 0x03, 0x03},
        {"channel 3", [](PrmRemote& r) { r.alarms[2].upperLimit = 9; }, 0x07, 0x07},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrmRemote r = old;
        c.change(r);
        Bytes a, b;
        // Both builders get the same record directly. Layout A has one channel, so a new time on
        // channel 2 leaves its alarm bit set and clears that of layout B; a change on channel 3
        // matters to neither.
        ASSERT_EQ(BuildOneChannelBlock(PrmBase(), r, &old, a, kNow), 0);
        ASSERT_EQ(BuildTwoChannelBlock(PrmBase(), r, &old, b, kNow), 0);
        EXPECT_EQ(a[17], c.layoutA);
        EXPECT_EQ(b[17], c.layoutB);
        // Without a previous record nothing can count as unchanged, so no bit is set, even in the
        // case where nothing was changed.
        ASSERT_EQ(BuildTwoChannelBlock(PrmBase(), r, nullptr, b, kNow), 0);
        EXPECT_EQ(b[17], 0);
    }
}

TEST(SettingsBlockFlagsTest, UnchangedFlagsOfTheLoggers) {
    // Byte 17 again marks what is unchanged, but the loggers take their minutes from the recording
    // interval. A new interval therefore clears bits 0 and 2 together: 0x07 becomes 0x02 and 0x7F
    // becomes 0x7A.
    PrmRemote old832 = Unit(MakeSerial('`', false, 2));
    old832.recordingInterval = 600;
    PrmRemote old835 = Unit(MakeSerial('b', false, 3));
    old835.recordingInterval = 600;
    // The KVX-835 adds bits for display (0x08), key lock (0x10), option (0x20) and pressure
    // (0x40), giving 0x7F when nothing differs. The KVX-832 ignores these fields, and the KVX-835
    // ignores changes on channels 4 to 6.
    old835.atmosphericPressure = 1013;
    struct Case {
        const char* what;
        std::function<void(PrmRemote&)> change;
        std::uint8_t kvx832, kvx835;
    } cases[] = {
        {"nothing", [](PrmRemote&) {}, 0x07, 0x7F},
        {"interval", [](PrmRemote& r) { r.recordingInterval = 60; }, 0x02, 0x7A},
        {"mode", [](PrmRemote& r) { r.recordingMode = 0x80; }, 0x06, 0x7E},
        {"channel 4", [](PrmRemote& r) { r.alarms[3].lowerLimit = 1; }, 0x05, 0x7F},
        {"channel 6", [](PrmRemote& r) { r.alarms[5].upperLimit = 1; }, 0x05, 0x7F},
        {"channel 3", [](PrmRemote& r) { r.alarms[2].lowerEnabled = 1; }, 0x05, 0x7D},
        {"display 835", [](PrmRemote& r) { r.display835 = 1; }, 0x07, 0x77},
        {"key lock 835", [](PrmRemote& r) { r.keyLock835 = 1; }, 0x07, 0x6F},
        {"option 835", [](PrmRemote& r) { r.option835 = 1; }, 0x07, 0x5F},
        {"pressure", [](PrmRemote& r) { r.atmosphericPressure = 900; }, 0x07, 0x3F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrmRemote r832 = old832, r835 = old835;
        c.change(r832);
        c.change(r835);
        Bytes a, b;
        ASSERT_EQ(BuildKVX832Block(PrmBase(), r832, &old832, a, kNow), 0);
        ASSERT_EQ(BuildKVX835Block(PrmBase(), r835, &old835, b, kNow), 0);
        EXPECT_EQ(a[17], c.kvx832);
        EXPECT_EQ(b[17], c.kvx835);
    }
}

TEST(SettingsBlockFlagsTest, ChangedFlagsOfTheKVX848) {
    // Here the sense is reversed: a set bit in byte 30 means changed. Bit 0 covers recording and
    // measurement, bit 1 the alarms and the pulse display, bit 2 the minute interval, 0x10 the
    // temperature unit and 0x80 the option.
    struct Case {
        const char* what;
        int inputType;
        std::function<void(PrmRemote&)> change;
        // What counts depends on the module: preheat is ignored for a pulse unit, and a new
        // temperature unit sets bit 0 there as well, 0x11 in place of 0x10. The option bit
        // compares on against off, so going from 1 to 2 is no change.
        std::uint8_t changed;
    } cases[] = {
        {"nothing", 164, [](PrmRemote&) {}, 0x00},
        {"interval", 164, [](PrmRemote& r) { r.recordingInterval = 10; }, 0x01},
        {"measurement count", 164, [](PrmRemote& r) { r.measurementCount = 2; }, 0x01},
        {"preheat time", 164, [](PrmRemote& r) { r.preheatTime = 5; }, 0x01},
        {"preheat of a pulse unit", 165, [](PrmRemote& r) { r.preheat = 0; }, 0x00},
        {"pulse type", 165, [](PrmRemote& r) { r.channelTypes[0] = 78; }, 0x01},
        {"Lx field", 164, [](PrmRemote& r) { r.lxField3 = 1; }, 0x01},
        {"limit", 164, [](PrmRemote& r) { r.alarms[0].lowerLimit = 1; }, 0x02},
        {"pulse display", 164, [](PrmRemote& r) { r.pulseDisplay = 1; }, 0x02},
        {"minute interval", 164, [](PrmRemote& r) { r.minuteInterval = 120; }, 0x04},
        {"temperature unit", 164, [](PrmRemote& r) { r.temperatureUnit = 1; }, 0x10},
        {"temperature unit, pulse", 165, [](PrmRemote& r) { r.temperatureUnit = 1; }, 0x11},
        {"option on", 164, [](PrmRemote& r) { r.optionFlag = 0; }, 0x80},
        {"option 1 to 2", 164, [](PrmRemote& r) { r.optionFlag = 2; }, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrmRemote old = Kvx848Lx();
        old.inputType = c.inputType;
        old.channelTypes[0] = 77;
        // The field is set for the voltage module alone, so the pulse cases start from a record
        // without it.
        old.lx = c.inputType == 164;
        PrmRemote r = old;
        c.change(r);
        Bytes block;
        ASSERT_EQ(BuildKVX848Block(r, &old, block, kNow), 0);
        EXPECT_EQ(block[30], c.changed);
        // Byte 31 repeats byte 30 inverted, for example 0x11 with 0xEE. Whoever sets a new bit
        // must keep the pair in step.
        EXPECT_EQ(block[31], static_cast<std::uint8_t>(~c.changed));
    }
}

// ---------------------------------------------------------------------------------------------
// Dispatch and failures

TEST(BuildRemoteSettingsBlockTest, ModelLetterChoosesTheLayout) {
    struct Case {
        // Each code below picks a builder or gives -30 for a model without one, whether or not the
        // variant flag is set: 'Q' is refused both ways, 'a' and 'c' are accepted both ways.
        unsigned letter;
        bool variant;
        int result;
        std::uint8_t byte24;  // layout B: channel 2 judgement; 848: preheat; 835: 0
        std::uint8_t byte44;  // 832: display channels; 835: 3
    } cases[] = {
        {0x40, false, 0, 0, 0},  {'A', false, 0, 0, 0},   {'\\', false, 0, 0, 0},
        {']', false, 0, 0, 0},   {'B', false, 0, 2, 0},   {'^', false, 0, 2, 0},
        {'c', false, 0, 2, 0},   {'c', true, 0, 2, 0},    {0x60, false, 0, 2, 0x09},
        {'b', false, 0, 0, 3},   {'a', false, 0, 7, 0},   {'a', true, 0, 7, 0},
        {'Q', true, -30, 0, 0},  {'Q', false, -30, 0, 0}, {')', false, -30, 0, 0},
        {'M', false, -30, 0, 0}, {'C', false, -30, 0, 0}, {'d', false, -30, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.letter << (c.variant ? "+" : ""));
        PrmRemote r = Unit(MakeSerial(c.letter, c.variant, 1));
        // These values leave a different trace in each layout: 120 s of channel 2 gives 2 at byte
        // 24 in layout B and the KVX-832, preheat gives 7 there in the KVX-848, and the display
        // channels give 9 at byte 44 in the KVX-832.
        r.alarms[1].judgementTime = 120;
        r.inputType = 164;
        r.preheat = 7;
        r.displayChannels = 9;
        Bytes block;
        EXPECT_EQ(BuildRemoteSettingsBlock(PrmBase(), r, nullptr, block, kNow), c.result);
        // After a refusal the block has no defined content to check, so the byte tests are
        // skipped.
        if (c.result != 0) continue;
        ASSERT_EQ(block.size(), 64u);
        EXPECT_EQ(block[24], c.byte24);
        EXPECT_EQ(block[44], c.byte44);
        EXPECT_EQ(block[12], 15);  // every family starts after the route
    }
}

TEST(BuildRemoteSettingsBlockTest, UnbuildableRouteGivesTheFamilysCode) {
    const std::pair<unsigned, int> cases[] = {{'\\', -2}, {'^', -1}, {'c', -1},
                                              {0x60, 10}, {'b', 10}, {'a', -2}};
    for (const auto& [letter, code] : cases) {
        SCOPED_TRACE(letter);
        // The base has repeaters 1 and 2, so no route to 9 can be made. The builders report this
        // with different codes, negative for the sensor layouts and positive 10 for the two
        // loggers, so a caller must test for nonzero and not for a negative value.
        PrmRemote r = Unit(MakeSerial(letter, false, 1), 9);  // no repeater 9
        Bytes block;
        EXPECT_EQ(BuildRemoteSettingsBlock(BaseWithRoute(), r, nullptr, block, kNow), code);
    }
    std::int64_t start = 0;
    std::uint32_t delay = 0;
    EXPECT_FALSE(ComputeRecordingStart(BaseWithRoute(), Unit(0, 9), start, delay, kNow));
    // 0x101 has the low byte 1 and so uses repeater 1. Its route 0, 1 has two bytes, and 2 x 2 +
    // 13 is 17 s.
    ASSERT_TRUE(ComputeRecordingStart(BaseWithRoute(), Unit(0, 0x101), start, delay, kNow));
    EXPECT_EQ(delay, 17u);  // only the low byte names the repeater: route 0, 1
    EXPECT_EQ(start, kNow + 17);
}

// ---------------------------------------------------------------------------------------------
// Record -> block -> record

// The block as the unit gives it back: what was written plus its own identity bytes.
Bytes AsUnitKeepsIt(Bytes block, std::uint32_t serial, std::uint8_t inputType = 0) {
    // The builders leave bytes 36-39 and 62 at 0, because the unit itself owns them. The readers
    // need both: the serial number for the model letter and byte 62 for the input type. The block
    // is taken by value, so the caller's copy stays as built.
    nq::le::put32(block, 36, serial);
    block[62] = inputType;
    return block;
}

TEST(SettingsBlockRoundTripTest, LayoutBRecordComesBack) {
    PrmRemote r = Unit(MakeSerial('^', false, 2));
    r.recordingInterval = 600;
    r.recordingMode = 0x80;
    r.minuteInterval = 300;
    r.temperatureUnit = 1;
    r.alarms[0] = Alarm(120, -100, true, 350, true);
    // The upper limit is off and already holds the marker value 11000. Another value would be
    // replaced by the marker on the way out, and the whole-record comparison below would fail.
    r.alarms[1] = Alarm(60, 10, true, 11000, false);
    Bytes block;
    ASSERT_EQ(BuildRemoteSettingsBlock(PrmBase(), r, nullptr, block, kNow), 0);
    PrmRemote back;
    ASSERT_EQ(PrmRemoteFromUnitBlock(AsUnitKeepsIt(block, r.serial), &back), 0);
    EXPECT_EQ(back.serial, r.serial);
    EXPECT_EQ(back.recordingInterval, r.recordingInterval);
    EXPECT_EQ(back.recordingMode, r.recordingMode);
    EXPECT_EQ(back.minuteInterval, r.minuteInterval);
    EXPECT_EQ(back.temperatureUnit, r.temperatureUnit);
    EXPECT_EQ(back.alarms[0], r.alarms[0]);
    EXPECT_EQ(back.alarms[1], Alarm(60, 10, true, 11000, false));

    // Limits that do not apply come back as not applying.
    r.alarmMonitoring = 0;
    ASSERT_EQ(BuildRemoteSettingsBlock(PrmBase(), r, nullptr, block, kNow), 0);
    // The second read goes into the same record, which still has enabled limits from the first.
    // The reader must clear those flags itself, since the monitoring setting is not in the block.
    ASSERT_EQ(PrmRemoteFromUnitBlock(AsUnitKeepsIt(block, r.serial), &back), 0);
    EXPECT_FALSE(back.alarms[0].lowerEnabled || back.alarms[0].upperEnabled);
    EXPECT_FALSE(back.alarms[1].lowerEnabled || back.alarms[1].upperEnabled);
}

TEST(SettingsBlockRoundTripTest, KVX848RecordsComeBack) {
    PrmRemote pulse = Unit(MakeSerial('a', false, 5));
    pulse.inputType = 165;
    pulse.channelTypes[0] = 77;
    pulse.pulseOption = 1;
    pulse.pulseDisplay = 2;
    pulse.measurementCount = 5;
    pulse.minuteInterval = 600;
    // -5 is off and must still come back: this family stores limits unchanged next to its enable
    // bits. 90 s fits the seconds form and returns exactly, where whole minutes would make it 60.
    pulse.alarms[0] = Alarm(90, -5, false, 500, true);
    pulse.temperatureUnit = 1;
    for (const PrmRemote& r : {Kvx848Lx(), pulse}) {
        SCOPED_TRACE(r.inputType);
        Bytes block;
        ASSERT_EQ(BuildRemoteSettingsBlock(PrmBase(), r, nullptr, block, kNow), 0);
        PrmRemote back;
        back.channelTypes[0] = r.inputType == 164 ? 144 : 0;  // what the unit reports
        Bytes unit = AsUnitKeepsIt(block, r.serial, static_cast<std::uint8_t>(r.inputType));
        // The builder leaves byte 42 at 0 for the voltage module, so the type the unit reports is
        // put in by hand. For the pulse module the builder writes the type itself, 77 here.
        if (r.inputType == 164) unit[42] = 144;
        ASSERT_EQ(PrmRemoteFromKVX848Block(unit, &back), 0);
        // Reached directly through the general builder, so the start is 13 + 2 x 1 = 15 s after
        // kNow.
        EXPECT_EQ(back.startTime, static_cast<std::uint32_t>(kNow + 15));
        // The intervals are chosen to survive the one-byte form: 60 s is kept in seconds and 600 s
        // is exactly 10 minutes. A value such as 200 s would return as 180.
        EXPECT_EQ(back.minuteInterval, r.minuteInterval);
        EXPECT_EQ(back.alarms[0], r.alarms[0]);
        EXPECT_EQ(back.optionFlag, r.optionFlag);
        EXPECT_EQ(back.temperatureUnit, r.temperatureUnit);
        EXPECT_EQ(back.measurementMode, r.measurementMode);
        EXPECT_EQ(back.measurementCount, r.measurementCount);
        EXPECT_EQ(back.preheat, r.preheat);
        EXPECT_EQ(back.preheatTime, r.preheatTime);
        EXPECT_EQ(back.rangeOption, r.rangeOption);
        EXPECT_EQ(back.pulseDisplay, r.pulseDisplay);
        EXPECT_EQ(back.pulseOption, r.pulseOption);
        EXPECT_EQ(back.lx, r.lx);
        EXPECT_EQ(back.lxField1, r.lxField1);
        EXPECT_EQ(back.lxField2, r.lxField2);
        EXPECT_EQ(back.lxField3, r.lxField3);
        EXPECT_EQ(back.channelTypes[0], r.inputType == 164 ? 144 : 77);
    }
}

}  // namespace
