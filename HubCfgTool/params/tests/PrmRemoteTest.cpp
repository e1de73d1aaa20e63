// The remote-unit record: what its comparison sees, how it moves, how lists order it.
#include <gtest/gtest.h>

#include <algorithm>

#include "SerialNumber/SerialNumber.h"
#include "params/ByteSum.h"
#include "params/PrmRemote.h"

namespace {

using norvaq::serial::MakeSerial;

// Everything not passed in stays at the record's defaults, so two units built with the same
// arguments differ only where a test changes them.
PrmRemote Unit(const std::wstring& group, int number, std::uint32_t serial = 0) {
    PrmRemote u;
    u.groupName = group;
    u.unitNumber = number;
    u.serial = serial;
    return u;
}

TEST(PrmRemoteTest, ComparisonIgnoresWhatTheUserCannotChange) {
    PrmRemote a = Unit(L"G", 1, MakeSerial('\\', false, 1));
    a.name = L"N";
    a.channelTypes = {1, 2, 0, 0, 0, 0};
    PrmRemote b = a;
    // A group id, a version text, a raw byte and the second channel's type all differ from here
    // on, and the records must still compare equal.
    b.groupId = {7, 8};
    b.versionTexts[0] = L"Ver.01.02";
    b.rawBlock[10] = 0xFF;
    b.channelTypes[1] = 9;
    EXPECT_TRUE(a == b);
    b.repeaterNumber = 0x100;  // only the low byte counts
    EXPECT_TRUE(a == b);
    b.alarms[5].lowerLimit = 1;
    EXPECT_FALSE(a == b);
}

TEST(PrmRemoteTest, PulseUnitComparesChannelOneType) {
    struct Case {
        // With input type 165 the first channel's type (13 against 14) takes part in the
        // comparison; with 164 the same difference goes unnoticed. Both serial variants must agree
        // on this.
        int inputType;
        bool equal;
    } cases[] = {{165, false}, {164, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inputType);
        for (bool variant : {false, true}) {
            PrmRemote a = Unit(L"G", 1, MakeSerial('a', variant, 5));
            a.inputType = c.inputType;
            PrmRemote b = a;
            a.channelTypes[0] = 13;
            b.channelTypes[0] = 14;
            EXPECT_EQ(a == b, c.equal);
        }
    }
}

TEST(PrmRemoteTest, MoveTakesExpressionsAndBlockOnly) {
    PrmRemote a = Unit(L"G", 4, 0x1234);
    a.name = L"unit";
    a.scaleExprs[0].unit = L"kPa";
    PrmRemote b(std::move(a));
    // Reading the source after the move is intended: plain fields and names are copied and stay
    // readable, while the expressions and the raw block are handed over and leave empty vectors
    // behind.
    EXPECT_EQ(a.serial, 0x1234u);
    EXPECT_EQ(a.name, L"unit");
    EXPECT_EQ(a.groupName, L"G");
    EXPECT_TRUE(a.scaleExprs.empty());
    EXPECT_TRUE(a.rawBlock.empty());
    EXPECT_EQ(b.scaleExprs.size(), 2u);
    EXPECT_EQ(b.scaleExprs[0].unit, L"kPa");
    EXPECT_EQ(b.rawBlock.size(), 64u);
    // Move assignment has to follow the same split as the move constructor.
    PrmRemote c;
    c = std::move(b);
    EXPECT_EQ(c.name, L"unit");
    EXPECT_TRUE(b.rawBlock.empty());
    EXPECT_EQ(b.name, L"unit");
}

TEST(PrmRemoteTest, ListsOrderByGroupNameThenLowByte) {
    // 0x0103 has the low byte 3, so neither unit is less than the other and the ordering treats
    // them as the same unit.
    EXPECT_FALSE(RemoteUnitLess(Unit(L"G", 3), Unit(L"G", 0x0103)));
    EXPECT_FALSE(RemoteUnitLess(Unit(L"G", 0x0103), Unit(L"G", 3)));
    // As whole numbers 515 would come after 4, but only the low byte 3 is compared.
    EXPECT_TRUE(RemoteUnitLess(Unit(L"G", 0x0203), Unit(L"G", 4)));
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        // Compared exactly, so the function must return -1, 0 or 1 and not just a value of the
        // right sign.
        int want;
    } names[] = {
        {L"AB", L"ABC", -1},
        {L"ABC", L"AB", 1},
        {L"a", L"B", 1},
        {L"", L"A", -1},
        {L"X", L"X", 0},
        // Beyond the basic plane the order is that of the UTF-16 code units: a surrogate pair
        // orders below U+FF61.
        {L"\U0001F600", L"\uFF61", -1},
    };
    for (const auto& c : names) {
        SCOPED_TRACE(testing::Message() << c.want);
        EXPECT_EQ(CompareGroupNames(c.a, c.b), c.want);
    }
    // The list must already be in RemoteUnitLess order, as a binary search depends on it.
    std::vector<PrmRemote> list = {Unit(L"A", 1), Unit(L"A", 5), Unit(L"B", 2)};
    // 0x0305 counts as 5 and lands on the existing entry; 6 falls between the groups, and group C
    // lies past the end.
    EXPECT_EQ(LowerBoundRemoteUnit(list.begin(), list.end(), Unit(L"A", 0x0305)) - list.begin(), 1);
    EXPECT_EQ(LowerBoundRemoteUnit(list.begin(), list.end(), Unit(L"A", 6)) - list.begin(), 2);
    EXPECT_EQ(LowerBoundRemoteUnit(list.begin(), list.end(), Unit(L"C", 0)) - list.begin(), 3);
}

TEST(ByteSumTest, SumsUnsignedBytes) {
    const std::uint8_t bytes[] = {0x01, 0xFF, 0x80, 0x7F};
    EXPECT_EQ(ByteSum(bytes, bytes), 0u);
    // 1 + 255 + 128 + 127 = 511; bytes read as signed would give a smaller sum.
    EXPECT_EQ(ByteSum(bytes, bytes + 4), 0x01FFu);
    const std::vector<std::uint8_t> many(70000, 0xFF);
    EXPECT_EQ(ByteSum(many), 70000u * 255u);  // beyond 16 bits
}

}  // namespace
