// The settings blocks the simulated remote units hand the base unit: what the settings utility
// reads their channels and input modules from.
#include <gtest/gtest.h>

#include "nqsim/Kvx848Module.h"
#include "nqsim/WirelessRelay.h"

namespace {

// A serial of a model letter, with or without the variant flag.
constexpr std::uint32_t SerialOf(char letter, bool variant = false) {
    return (static_cast<std::uint32_t>(letter) << 17) | (variant ? 0x10000u : 0u) | 0x0042u;
}

TEST(RemoteUnitBlock, CarriesTheChannelTypesOfItsFamily) {
    const struct {
        std::uint32_t serial;
        std::uint8_t type1, type2;
    } cases[] = {
        {SerialOf('\\'), 13, 0},     {SerialOf(']'), 13, 0},
        {SerialOf('@'), 13, 0},      {SerialOf('A'), 13, 0},
        {SerialOf('^'), 13, 208},    {SerialOf('B'), 13, 208},
        {SerialOf('c'), 13, 208},    {SerialOf('c', true), 13, 208},
        {SerialOf('Q', true), 0, 0},  // no remote unit the suite knows
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.serial);
        const TFrameBytes b = nqsim::RemoteUnitBlock(c.serial);
        ASSERT_EQ(b.size(), nqsim::kRemoteBlockSize);
        EXPECT_EQ(b[0] | b[1] << 8, 600);
        EXPECT_EQ(b[36] | b[37] << 8 | b[38] << 16 | static_cast<std::uint32_t>(b[39]) << 24,
                  c.serial);
        EXPECT_EQ(b[42], c.type1);
        EXPECT_EQ(b[43], c.type2);
    }
}

// Every other letter and flag: the flag never changes the family, and no unit outside the one-
// and two-channel families (the loggers and the KVX-848 answer with blocks of their own) carries
// channel types here.
TEST(RemoteUnitBlock, OnlyTheOneAndTwoChannelFamiliesCarryChannelTypes) {
    const struct {
        char letter;
        std::uint8_t type1, type2;
    } cases[] = {{'\\', 13, 0},  {']', 13, 0},   {'@', 13, 0}, {'A', 13, 0}, {'^', 13, 208},
                 {'B', 13, 208}, {'c', 13, 208}, {0x00, 0, 0}, {')', 0, 0},  {'*', 0, 0},
                 {'+', 0, 0},    {',', 0, 0},    {'?', 0, 0},  {'C', 0, 0},  {'M', 0, 0},
                 {'Q', 0, 0},    {'[', 0, 0},    {'_', 0, 0},  {'`', 0, 0},  {'a', 0, 0},
                 {'b', 0, 0},    {'d', 0, 0},    {0x7F, 0, 0}};
    for (const auto& c : cases) {
        for (bool variant : {false, true}) {
            const std::uint32_t serial = SerialOf(c.letter, variant);
            SCOPED_TRACE(testing::Message() << std::hex << serial);
            const TFrameBytes b = nqsim::RemoteUnitBlock(serial);
            EXPECT_EQ(b[42], c.type1);
            EXPECT_EQ(b[43], c.type2);
        }
    }
}

TEST(Kvx848ModuleBlock, NamesTheModuleOrNoneByItsWord) {
    const struct {
        const char* word;
        int type;          // byte 62
        std::uint8_t ch1;  // byte 42
    } cases[] = {{"tc", 161, 13}, {"pt", 162, 13},   {"ma", 163, 146}, {"v", 164, 146},
                 {"p", 165, 78},  {"lx", 0xA4, 146}, {"none", 160, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        nqsim::Kvx848Module m{};
        ASSERT_TRUE(nqsim::Kvx848ModuleFromWord(c.word, m));
        const TFrameBytes b = nqsim::Kvx848ModuleBlock(0x00C30001, m);
        EXPECT_EQ(b[62], c.type);
        EXPECT_EQ(b[42], c.ch1);
    }
    nqsim::Kvx848Module m{};
    EXPECT_FALSE(nqsim::Kvx848ModuleFromWord("None", m));
    EXPECT_FALSE(nqsim::Kvx848ModuleFromWord("", m));
}

}  // namespace
