// The Bluetooth remote units' binary commands: their request frames byte for byte, the
// remote-unit initialisation's polling exchange and the device name's limit.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "ArgException.h"
#include "CmdKVX844B.h"

namespace {

using namespace norvaq::com::KVX844B;
using norvaq::com::ArgException;
using norvaq::com::ByteVector;
using norvaq::com::Icmd;
using norvaq::com::Scmd;

// Each expected frame is five head bytes, the data and two closing check bytes. Byte 1 is the
// command code, byte 2 the sub byte, and bytes 3 and 4 the data length with its low byte first.
// Whole frames are compared, so a moved field or a wrong check value fails here.
TEST(CmdKVX844BRequest, EachCommandBuildsItsFrameByteForByte) {
    struct Case {
        const char* what;
        std::function<std::unique_ptr<Scmd>()> make;
        ByteVector want;
    };
    const Case cases[] = {
        {"init, noise and vibration",
         [] {
             auto c = std::make_unique<CmdInitKVX848B>();
             // Only the mode is set. The second data byte, 0x01, comes from the flag, which a new
             // command starts with as true.
             c->mode = CmdInitKVX848B::NoiseVibration;
             return c;
         },
         {0x01, 0x28, 0x00, 0x04, 0x00, 0x02, 0x01, 0x00, 0x00, 0x52, 0x68}},
        {"init, unknown mode and no flag go as 0",
         [] {
             auto c = std::make_unique<CmdInitKVX848B>();
             // The cast forces in a number that no handled mode has. The first data byte must then
             // be 0x00, not 0x05: an unknown mode is replaced, not passed through.
             c->mode = static_cast<CmdInitKVX848B::Mode>(5);
             c->flag = false;
             return c;
         },
         {0x01, 0x28, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x88, 0x30}},
        {"device name",
         [] { return std::make_unique<CmdGetDeviceName>(); },
         {0x01, 0x62, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0xEF, 0x9C}},
        {"advertising info, flag in the sub byte",
         [] {
             auto c = std::make_unique<CmdGetAdvertisingInfo>();
             // The four data bytes stay zero; the flag shows only as 0x01 in byte 2.
             c->flag = true;
             return c;
         },
         {0x01, 0x9E, 0x01, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0B, 0xC7}},
        {"passcode, little-endian",
         [] {
             auto c = std::make_unique<CmdSetBlePasscode>();
             c->passcode = 0x12345678;
             return c;
         },
         {0x01, 0x75, 0x00, 0x04, 0x00, 0x78, 0x56, 0x34, 0x12, 0xC5, 0xCA}},
        {"Bluetooth off",
         [] {
             auto c = std::make_unique<CmdSetEnableBluetooth>();
             // Off travels as 0xFF and on as 0x00, so the byte must not be read as a plain
             // boolean.
             c->enable = false;
             return c;
         },
         {0x01, 0x23, 0x00, 0x04, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x15, 0x3C}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto cmd = c.make();
        EXPECT_EQ(cmd->buildRequest(Icmd::StateFirst), c.want);
    }
    // What each starts with.
    EXPECT_EQ(CmdInitKVX848B().mode, CmdInitKVX848B::Default);
    EXPECT_TRUE(CmdInitKVX848B().flag);
    EXPECT_TRUE(CmdSetEnableBluetooth().enable);
    EXPECT_EQ(CmdSetEnableBluetooth().buildRequest(Icmd::StateFirst)[5], 0x00);
    EXPECT_EQ(CmdGetAdvertisingInfo().buildRequest(Icmd::StateFirst)[2], 0x00);
}

TEST(CmdKVX844BRequest, OnlyThePasscodeWaitsLongerThanTheDefault) {
    EXPECT_EQ(CmdSetBlePasscode().timeoutMs(Icmd::StateFirst), 5000);
    EXPECT_EQ(CmdSetDeviceName().timeoutMs(Icmd::StateFirst), 300);
    EXPECT_EQ(CmdInitKVX848B().timeoutMs(Icmd::StateFirst), 300);
    EXPECT_EQ(CmdGetAdvertisingInfo().checkMode, Scmd::CheckCrc);
}

TEST(CmdInitRemoteUnit, PollsOnceWithItsSecondCode) {
    CmdInitRemoteUnit cmd;
    EXPECT_EQ(cmd.buildRequest(Icmd::StateFirst),
              (ByteVector{0x01, 0x50, 0x00, 0x02, 0x00, 0x00, 0x00, 0x25, 0x9D}));
    // The first state asks for a poll and the poll state does not ask for another, which limits
    // the exchange to one poll. The code changes from 0x50 to 0x5A between the two, so a caller
    // must pass the state it is really in.
    EXPECT_TRUE(cmd.needsPoll(Icmd::StateFirst));
    EXPECT_EQ(cmd.pollInterval(Icmd::StatePoll), 50);
    EXPECT_EQ(cmd.buildRequest(Icmd::StatePoll),
              (ByteVector{0x01, 0x5A, 0x00, 0x02, 0x00, 0x00, 0x00, 0xA3, 0x9F}));
    EXPECT_FALSE(cmd.needsPoll(Icmd::StatePoll));
    // Cancelling has no code of its own: 90 is the 0x5A of the poll request.
    EXPECT_EQ(cmd.buildRequest(Icmd::StateCancel)[1], 90);
    // The first state builds with its own code again.
    EXPECT_EQ(cmd.buildRequest(Icmd::StateFirst)[1], 80);
}

TEST(CmdSetDeviceName, FillsItsFieldAndRefusesALongerName) {
    struct Case {
        const char* what;
        std::string name;
        bool valid;
        ByteVector field;  // the 26 data bytes
    };
    // Works only for up to 26 bytes; a longer string would be copied past the end of the vector.
    auto padded = [](const std::string& s) {
        ByteVector f(26, 0);
        std::copy(s.begin(), s.end(), f.begin());
        return f;
    };
    const std::string full(26, 'N');
    // The NUL case passes its length of 6 so that the NUL stays inside the string. The name is 36
    // bytes long in all, yet valid, since only the two bytes before the NUL count.
    const Case cases[] = {
        {"short", "Unit-7", true, padded("Unit-7")},
        {"empty", "", true, ByteVector(26, 0)},
        {"exactly the field, no terminator", full, true, ByteVector(full.begin(), full.end())},
        {"UTF-8 counts bytes", "\xE5\xAD\x90\xE6\xA9\x9F", true,
         padded("\xE5\xAD\x90\xE6\xA9\x9F")},
        {"cut at its NUL", std::string("AB\0CDE", 6) + std::string(30, 'x'), true, padded("AB")},
        {"27 bytes", std::string(27, 'N'), false, ByteVector(full.begin(), full.end())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CmdSetDeviceName cmd;
        cmd.name = c.name;
        if (c.valid) {
            EXPECT_NO_THROW(cmd.validate());
        } else {
            // Caught by hand because the exception's type and field name are checked too;
            // ADD_FAILURE reports a name that was accepted.
            try {
                cmd.validate();
                ADD_FAILURE() << "accepted";
            } catch (const ArgException& e) {
                EXPECT_EQ(e.type(), ArgException::IllegalValue);
                EXPECT_EQ(e.name(), "setDeviceName.name");
            }
        }
        // Also built for the refused name: building does not validate, it cuts 27 bytes to the 26
        // that fit. A caller that wants the refusal has to call validate itself.
        const ByteVector frame = cmd.buildRequest(Icmd::StateFirst);
        // Five head bytes, 26 data bytes and two check bytes. It is an ASSERT because the lines
        // below index into the frame up to byte 31.
        ASSERT_EQ(frame.size(), 33u);
        EXPECT_EQ(frame[1], 97);
        EXPECT_EQ(frame[3], 26);
        EXPECT_EQ(ByteVector(frame.begin() + 5, frame.begin() + 31), c.field);
    }
}

}  // namespace
