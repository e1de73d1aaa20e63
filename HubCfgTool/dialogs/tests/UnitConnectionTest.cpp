// The unit numbers each model occupies in a group.
#include <gtest/gtest.h>

#include "SerialNumber/SerialNumber.h"
#include "dialogs/UnitConnection.h"

namespace {

using norvaq::serial::MakeSerial;

// Two slots go to 0x60, 'a' and 'b', and one to the other letters listed, with the variant flag
// making no difference for 'a' or 'c'. Serial 0 and the base-unit letter ')' still give 1, never
// 0.
TEST(UnitConnection, RemoteUnitSlotCounts) {
    const struct {
        std::uint32_t serial;
        int want;
    } cases[] = {
        {MakeSerial(0x60, false), 2}, {MakeSerial('a', false), 2},
        {MakeSerial('a', true), 2},   {MakeSerial('b', false), 2},
        {MakeSerial('c', true), 1},   {MakeSerial('c', false), 1},
        {MakeSerial('Q', true), 1},   {MakeSerial('A', false), 1},
        {MakeSerial(')', false), 1},  {0, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(GetRemoteUnitSlotCount(c.serial), c.want) << c.serial;
}

}  // namespace
