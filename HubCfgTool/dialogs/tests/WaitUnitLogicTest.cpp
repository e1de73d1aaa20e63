// The parts of the waits that need no device: the animation, which serials a base-unit watcher
// keeps and accepts, and the firmware text of a placed unit's answer.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "SerialNumber/SerialNumber.h"
#include "dialogs/WaitUnitAnimation.h"
#include "dialogs/WaitUnitBaseUnit.h"
#include "dialogs/WaitUnitKVX847.h"
#include "dialogs/WaitUnitWindow.h"

namespace {

using norvaq::serial::MakeSerial;

// Stands in for the wait window and keeps only the bitmaps drawn, in order. It owns a single
// control, whose id a test can change to play a window without the picture; the other calls do
// nothing, as these tests don't look at them.
class PictureWindow : public WaitUnitWindow {
  public:
    void SetCaption(const std::wstring&) override {}
    void SetMessage(const std::wstring&) override {}
    void EnableCancel(bool) override {}
    bool HasControl(int id) const override { return id == control; }
    void SetPicture(int controlId, int bitmapId) override {
        // Drawing on a control the window does not have fails the test here, even where the list
        // of bitmaps would match.
        EXPECT_EQ(controlId, control);
        shown.push_back(bitmapId);
    }
    void EndDialog(int) override {}
    void Post(std::function<void()>) override {}

    int control = kWaitPictureControl;
    std::vector<int> shown;
};

// One animation runs through all the rows, so their order matters and each list holds everything
// drawn so far. The interval of 3000 ticks counts from the last frame shown: after the frame at 5,
// tick 3004 is one short and 3005 draws 130.
TEST(WaitUnitAnimation, StepsThroughItsFramesOncePerInterval) {
    PictureWindow window;
    WaitUnit_Animation a;
    a.parent = &window;
    a.controlId = kWaitPictureControl;
    a.frames = {135, 130, 1213};
    // The first frame shows at once, whatever the tick; later ones once the interval passed.
    const struct {
        std::uint32_t tick;
        std::vector<int> shown;
    } steps[] = {
        {5, {135}},
        {1000, {135}},
        {3004, {135}},
        {3005, {135, 130}},
        {6005, {135, 130, 1213}},
        {9005, {135, 130, 1213, 135}},  // wraps
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.tick);
        a.NextFrame(s.tick);
        EXPECT_EQ(window.shown, s.shown);
    }
    // Across the wrap of the 32-bit tick.
    a.lastTick = 0xFFFFFF00u;
    // The unsigned difference is 0x200, or 512 ticks, so no frame is due although the new tick is
    // the smaller number.
    a.NextFrame(0x00000100u);
    EXPECT_EQ(window.shown.size(), 4u);
    // The sum wraps to 2744, yet exactly 3000 ticks have passed, so the frame after 135 is drawn.
    a.NextFrame(0xFFFFFF00u + 3000u);
    EXPECT_EQ(window.shown.back(), 130);
}

TEST(WaitUnitAnimation, ShowsNothingWithoutControlFramesOrWindowControl) {
    PictureWindow window;
    const struct {
        const char* name;
        int controlId;
        std::vector<int> frames;
        int windowControl;
    } cases[] = {
        {"no control (the plain layout)", -1, {135}, kWaitPictureControl},
        {"no frames", kWaitPictureControl, {}, kWaitPictureControl},
        {"the window lacks the control", kWaitPictureControl, {135}, 999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window.control = c.windowControl;
        // The window is shared by the cases, the animation is new in each.
        window.shown.clear();
        WaitUnit_Animation a;
        a.parent = &window;
        a.controlId = c.controlId;
        a.frames = c.frames;
        a.NextFrame(10000);
        EXPECT_TRUE(window.shown.empty());
        // The index stays at its starting -1, so a call that can't draw uses up no frame.
        EXPECT_EQ(a.index, -1);
    }
}

TEST(WaitUnitBaseUnit, KeepsOnlyExpectedSerialsOfBaseUnitModels) {
    const struct {
        std::uint32_t serial;
        std::uint32_t kept;
    } cases[] = {
        {MakeSerial(')', false, 1), MakeSerial(')', false, 1)},
        {MakeSerial('*', false, 1), MakeSerial('*', false, 1)},
        {MakeSerial('+', false, 1), MakeSerial('+', false, 1)},
        {MakeSerial('M', false, 1), MakeSerial('M', false, 1)},
        {MakeSerial('N', true, 1), MakeSerial('N', true, 1)},
        {MakeSerial('O', false, 1), MakeSerial('O', false, 1)},
        {MakeSerial('P', false, 1), MakeSerial('P', false, 1)},
        {MakeSerial('Q', false, 1), MakeSerial('Q', false, 1)},
        {MakeSerial('Q', true, 1), 0},  // a remote unit
        {MakeSerial('a', false, 1), 0},
        {MakeSerial('L', false, 1), 0},
        {MakeSerial('R', false, 1), 0},
        {0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.serial);
        WaitUnit_BaseUnit w;
        // Sets another serial first, so that a row expecting 0 shows a refused serial leaves
        // nothing of the earlier call behind.
        w.SetExpectedSerial(0x12345678);
        w.SetExpectedSerial(c.serial);
        EXPECT_EQ(w.ExpectedSerial(), c.kept);
    }
}

TEST(WaitUnitBaseUnit, AcceptsTheLettersItsFlagsEnable) {
    WaitUnit_BaseUnit w;  // all flags on but the one of 'Q'
    const std::map<std::uint32_t, bool> byDefault = {
        {MakeSerial('M', false), true},  {MakeSerial('+', false), true},
        {MakeSerial('O', false), true},  {MakeSerial('Q', false), false},
        {MakeSerial('N', false), true},  {MakeSerial('P', false), true},
        {MakeSerial(')', false), true},  {MakeSerial('*', false), true},
        {MakeSerial('a', false), false}, {MakeSerial('c', true), false},
    };
    for (const auto& [serial, want] : byDefault) EXPECT_EQ(w.Accepts(serial), want) << serial;

    // The flags change on the same watcher from here on, so each step builds on the ones before
    // it.
    w.acceptQ = 1;
    EXPECT_TRUE(w.Accepts(MakeSerial('Q', false)));
    EXPECT_FALSE(w.Accepts(MakeSerial('Q', true)));  // the variant is a remote unit
    // One flag governs both 'M' and '+'.
    w.acceptMPlus = 0;
    EXPECT_FALSE(w.Accepts(MakeSerial('M', false)));
    EXPECT_FALSE(w.Accepts(MakeSerial('+', false)));
    w.acceptCollector = 0;
    EXPECT_FALSE(w.Accepts(MakeSerial(')', false)));
}

// A finished command as the runner leaves it.
template <typename Cmd>
std::shared_ptr<Cmd> Finished(std::uint16_t major, std::uint16_t minor, TFrameBytes data) {
    auto cmd = std::make_shared<Cmd>(0x00520001);
    cmd->statusMajor = major;
    cmd->statusMinor = minor;
    // Only a zero minor status counts as done; any other leaves the command in phase 6, which the
    // failed rows below rely on.
    cmd->phase = minor == 0 ? kCmdPhaseDone : 6;
    // Empty data leaves the "DATA" key out altogether, so "no answer data" tests a missing entry,
    // not an empty one.
    if (!data.empty()) cmd->params["DATA"] = std::move(data);
    return cmd;
}

TEST(WaitUnitKVX847, FirmwareTextComesFromASoundAnswerFrame) {
    // 01 72 06 | length 2 | version 0x0123 little-endian | sum of the bytes before it
    const TFrameBytes sound = {0x01, 0x72, 0x06, 0x02, 0x00, 0x23, 0x01, 0x9F, 0x00};
    TFrameBytes badSum = sound;
    // The bytes before the sum add up to 0x9F, so this is one too many.
    badSum[7] = 0xA0;
    // The sum is right here (0x9D); the frame falls short only by carrying one version byte
    // instead of two.
    const TFrameBytes eight = {0x01, 0x72, 0x06, 0x01, 0x00, 0x23, 0x9D, 0x00};
    // These bytes add up to 0x1F3, stored as F3 01, so the high byte of the sum counts too. The
    // version bytes CD AB read as 0xABCD.
    const TFrameBytes other = {0x01, 0x72, 0x06, 0x02, 0x00, 0xCD, 0xAB, 0xF3, 0x01};
    const struct {
        const char* name;
        // The relay's command, looked at first; the inspection in the next field supplies the text
        // when the relay was refused, and only if it finished itself. In "inspection failed" the
        // frame is sound, but minor status 5 still leaves the text empty.
        std::shared_ptr<CmdEISOH> eisoh;
        std::shared_ptr<CmdKENSA> kensa;
        std::wstring want;
    } cases[] = {
        {"relayed", Finished<CmdEISOH>(5, 0, sound), nullptr, L"0123"},
        {"relay refused, inspection answered", Finished<CmdEISOH>(2, 1, {}),
         Finished<CmdKENSA>(2, 0, other), L"ABCD"},
        {"the relay's answer wins", Finished<CmdEISOH>(5, 0, sound),
         Finished<CmdKENSA>(2, 0, other), L"0123"},
        {"wrong sum", Finished<CmdEISOH>(5, 0, badSum), nullptr, L""},
        {"eight bytes", Finished<CmdEISOH>(5, 0, eight), nullptr, L""},
        {"no answer data", Finished<CmdEISOH>(5, 0, {}), nullptr, L""},
        {"inspection failed", Finished<CmdEISOH>(2, 1, {}), Finished<CmdKENSA>(2, 5, other), L""},
        {"nothing ran", nullptr, nullptr, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WaitUnit_KVX847 w;
        w.eisoh = c.eisoh;
        w.kensa = c.kensa;
        EXPECT_EQ(w.GetFirmwareVersionText(), c.want);
    }
}

}  // namespace
