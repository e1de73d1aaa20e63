// The command sets that return a remote unit or a repeater to its defaults: which units they
// accept and what each prepared command will send.
#include <gtest/gtest.h>

#include <string>

#include "SerialNumber/SerialNumber.h"
#include "params/UnitDefaultCmds.h"

namespace {

using norvaq::serial::MakeSerial;
using Bytes = std::vector<std::uint8_t>;

// Serves both as a base that is accepted and, in the last row of the acceptance table, as a remote
// that is refused with 20.
const std::uint32_t kCollector = MakeSerial(')', false, 0x1234);

// A key the command lacks comes back as a marker text, so it cannot be mistaken for a key that is
// present with an empty value.
std::string Text(const CmdBase& cmd, const std::string& key) {
    TFrameBytes v;
    if (cmd.GetParam(key, v) != 0) return "<absent>";
    return std::string(v.begin(), v.end());
}

// Builds the request frame and parses it back, so the checks see what goes out rather than the
// command's fields. That matters for BAND of the registration command, which can be found in the
// built frame but not in the parameters beforehand.
TFrameParams Sent(CmdBase& cmd) {
    TFrameBytes frame;
    EXPECT_EQ(cmd.BuildRequest(3, frame), 0);
    TFrameAnswer parsed;
    ParseTFrameResponse(frame, parsed);
    EXPECT_EQ(parsed.name, cmd.name);
    return parsed.params;
}

TEST(MakeCmdEIWRSDefaultsTest, AcceptsRelayingBaseUnitsAndUnitsOfLayoutsAAndB) {
    struct Case {
        std::uint32_t base, remote;
        // 0 accepts the pair, 10 refuses the base and 20 refuses the remote. The flag given to
        // MakeSerial counts as well as the letter: base 'Q' passes with false and gives 10 with
        // true, while remote 'c' passes with both.
        int result;
    } cases[] = {
        {kCollector, MakeSerial('\\', false, 1), 0},
        {MakeSerial('*', false), MakeSerial(0x40, false), 0},
        {MakeSerial('+', false), MakeSerial('A', false), 0},
        {MakeSerial('M', false), MakeSerial('B', false), 0},
        {MakeSerial('P', false), MakeSerial(']', false), 0},
        {MakeSerial('Q', false), MakeSerial('^', false), 0},
        {kCollector, MakeSerial('c', false), 0},
        {kCollector, MakeSerial('c', true), 0},
        {MakeSerial('Q', true), MakeSerial('\\', false), 10},
        {MakeSerial('L', false), MakeSerial('\\', false), 10},
        {MakeSerial('A', false), MakeSerial('\\', false), 10},
        {kCollector, MakeSerial('`', false), 20},
        {kCollector, MakeSerial('a', false), 20},
        {kCollector, MakeSerial('b', false), 20},
        {kCollector, MakeSerial('Q', true), 20},
        {kCollector, kCollector, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.base << " " << c.remote);
        std::shared_ptr<CmdEIREG> eireg;
        std::shared_ptr<CmdEISET> eiset;
        std::shared_ptr<CmdEIWRS> eiwrs;
        EXPECT_EQ(MakeCmdEIWRSDefaults(c.base, c.remote, eireg, eiset, eiwrs), c.result);
        // The pointers start out null for each row, so a refusal has to leave them null and an
        // accepted pair has to fill them.
        EXPECT_EQ(eireg != nullptr, c.result == 0);
        EXPECT_EQ(eiwrs != nullptr, c.result == 0);
    }
}

TEST(MakeCmdEIWRSDefaultsTest, PreparesRegistrationDefaultsBlockAndReset) {
    std::shared_ptr<CmdEIREG> eireg;
    std::shared_ptr<CmdEISET> eiset;
    std::shared_ptr<CmdEIWRS> eiwrs;
    ASSERT_EQ(MakeCmdEIWRSDefaults(kCollector, MakeSerial('\\', false, 1), eireg, eiset, eiwrs), 0);
    const int handle = static_cast<int>(kCollector);

    EXPECT_EQ(eireg->handle, handle);
    // The registration and the settings block carry the stop flag; the reset that comes last does
    // not.
    EXPECT_TRUE(eireg->stopOnFailure);
    EXPECT_EQ(eireg->retries, 0);
    const TFrameParams reg = Sent(*eireg);
    // Both texts fill eight bytes, the ID padded with '#' and the name with spaces.
    EXPECT_EQ(reg.at("ID"), (Bytes{0x47, 0x52, 0x4F, 0x55, 0x50, 0x23, 0x23, 0x23}));
    EXPECT_EQ(reg.at("NAME"), (Bytes{'S', 'r', '0', '0', '1', ' ', ' ', ' '}));
    EXPECT_EQ(reg.at("NUM"), (Bytes{'1'}));
    EXPECT_EQ(reg.at("CH"), (Bytes{'0'}));
    EXPECT_EQ(reg.at("BAND"), (Bytes{'0'}));
    // With the five keys checked above, the count rules out any extra parameter in the frame.
    EXPECT_EQ(reg.size(), 5u);

    EXPECT_EQ(eiset->handle, handle);
    EXPECT_TRUE(eiset->stopOnFailure);
    const TFrameParams set = Sent(*eiset);
    EXPECT_EQ(set.at("ACT"), (Bytes{'0'}));
    // Starting from 64 zeros makes the comparison cover the untouched bytes too: a stray value at
    // any other offset fails.
    Bytes defaults(64, 0);
    // The interval is stored low byte first: 0x58 + 0x02 * 256 = 88 + 512 = 600.
    defaults[0] = 0x58;  // 600 s
    defaults[1] = 0x02;
    defaults[10] = 0x02;
    defaults[12] = 0x0A;
    defaults[18] = 0x0A;
    defaults[19] = 0x05;
    EXPECT_EQ(set.at("DATA"), defaults);

    EXPECT_EQ(eiwrs->name, "EIWRS");
    EXPECT_EQ(eiwrs->handle, handle);
    EXPECT_EQ(eiwrs->retries, 0);
    EXPECT_FALSE(eiwrs->stopOnFailure);
    EXPECT_EQ(Text(*eiwrs, "MODE"), "0");
}

TEST(MakeCmdEIWRSDefaultsTest, MarketVariantAndModelShapeTheDefaults) {
    struct Case {
        // The top hexadecimal digit of the serial selects the market variant: 5 changes the band
        // and 3 the temperature unit, while the model letter decides the second channel's
        // judgement byte.
        std::uint32_t remote;
        const char* band;
        std::uint8_t tempUnit, channel2Judgement;
    } cases[] = {
        {MakeSerial('\\', false, 1), "0", 0, 0},
        {0x50000000u | MakeSerial('\\', false, 1), "1", 0, 0},  // band 1 market
        {0x30000000u | MakeSerial('B', false, 1), "0", 1, 0},   // Fahrenheit market
        {MakeSerial('^', false, 1), "0", 0, 5},
        {MakeSerial('c', false, 1), "0", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.remote);
        std::shared_ptr<CmdEIREG> eireg;
        std::shared_ptr<CmdEISET> eiset;
        std::shared_ptr<CmdEIWRS> eiwrs;
        ASSERT_EQ(MakeCmdEIWRSDefaults(kCollector, c.remote, eireg, eiset, eiwrs), 0);
        EXPECT_EQ(Text(*eireg, "BAND"), "<absent>");  // set on each request from the field
        const TFrameParams reg = Sent(*eireg);
        EXPECT_EQ(std::string(reg.at("BAND").begin(), reg.at("BAND").end()), c.band);
        const Bytes block = eiset->GetData();
        ASSERT_EQ(block.size(), 64u);
        EXPECT_EQ(block[16], c.tempUnit);
        EXPECT_EQ(block[24], c.channel2Judgement);
        // Ties the command's data to the standalone block function, which the relay test uses as
        // its expected value.
        EXPECT_EQ(block, DefaultsSettingsBlock(c.remote));
    }
}

TEST(MakeCmdWRUSTInitTest, ResetsIdNumberAndChannelAndTheBandOnlyWhenTheRepeaterHasOne) {
    // Makes a finished repeater read from a status text. The first four digits are the major part
    // and the text after the slash, from index 5, the minor part, so "0002/0001" gives 2 and 1.
    auto answered = [](const char* status, bool band) {
        auto cmd = std::make_shared<CmdRRUST>(7, 0);
        cmd->statusMajor = static_cast<std::uint16_t>(std::stoi(std::string(status, 4)));
        cmd->statusMinor = static_cast<std::uint16_t>(std::stoi(std::string(status + 5, 4)));
        // The answered band differs from the '0' expected in the reset, so passing the old band on
        // would show.
        if (band) cmd->answers["BAND"] = {'2'};
        return cmd;
    };
    struct Case {
        std::shared_ptr<CmdBase> earlier;
        // The band goes out only if the earlier read ended with 2/0 and its answer held BAND. A
        // failed read that still carries a band does not count, nor does having no read at all.
        const char* band;
    } cases[] = {
        {answered("0002/0000", true), "0"},
        {answered("0002/0000", false), "<absent>"},
        {answered("0002/0001", true), "<absent>"},
        {nullptr, "<absent>"},
    };
    for (const Case& c : cases) {
        std::shared_ptr<CmdWRUST> wrust;
        // The last row passes a null pointer here, and the command must still be made.
        ASSERT_EQ(MakeCmdWRUSTInit(7, c.earlier.get(), wrust), 0);
        ASSERT_NE(wrust, nullptr);
        EXPECT_EQ(wrust->handle, 7);
        const TFrameParams sent = Sent(*wrust);
        // The ID is cleared to eight zero bytes, whereas number and channel are reset to the digit
        // character '0'.
        EXPECT_EQ(sent.at("ID"), Bytes(8, 0));
        EXPECT_EQ(sent.at("NUM"), (Bytes{'0'}));
        EXPECT_EQ(sent.at("CH"), (Bytes{'0'}));
        EXPECT_EQ(Text(*wrust, "BAND"), c.band);
    }
}

}  // namespace
