// What each decision taken by the model letter answers for every letter a serial can carry, with
// and without the variant flag. The decisions differ on purpose (the factory gives the letter 'c'
// the two-channel dialog, the picture of the letter 0x40 is that of an unknown unit, 'c' with
// the flag is initialised over Bluetooth but without it through the base unit): this table
// holds each one's answer so that none drifts when the decisions share one model table.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <typeinfo>

#include "SerialNumber/SerialNumber.h"
#include "dialogs/ComRemote.h"
#include "dialogs/CreateRemoteUnitDialog.h"
#include "dialogs/DlgRemoteKVX848.h"
#include "dialogs/DlgRemoteUnits.h"
#include "dialogs/FuncBase.h"
#include "dialogs/FuncSerialize.h"
#include "dialogs/UnitConnection.h"
#include "dialogs/WaitUnitBaseUnit.h"
#include "pages/DlgRecStart844DC.h"
#include "pages/TCRoute.h"
#include "params/PrmBase.h"
#include "params/PrmRemoteBlock.h"
#include "params/RemoteBlockLayout.h"
#include "params/UnitDefaultCmds.h"

namespace {

using norvaq::serial::MakeSerial;

PrmRemote UnitOf(std::uint32_t serial) {
    PrmRemote u;
    u.serial = serial;
    u.groupName = L"1F";
    u.unitNumber = 1;
    u.alarmMonitoring = 1;
    u.alarms[1].judgementTime = 120;
    u.inputType = norvaq::serial::kInputVolt;
    u.preheat = 7;
    u.displayChannels = 9;
    return u;
}

// The dialog the factory makes and the command strategy it gives it.
std::string DialogOf(std::uint32_t serial) {
    const auto dialog = CreateRemoteUnitDialog(UnitOf(serial));
    if (!dialog) return "-";
    const std::type_info& d = typeid(*dialog);
    const std::type_info& c = typeid(*dialog->GetComRemote());
    std::string name = d == typeid(DlgRemoteKVX847)     ? "847"
                       : d == typeid(DlgRemoteKVX846)   ? "846"
                       : d == typeid(DlgRemoteKVX832)   ? "832"
                       : d == typeid(DlgRemoteKVX835)   ? "835"
                       : d == typeid(DlgRemoteKVX848VT) ? "848VT"
                                                        : "?";
    name += c == typeid(ComRemote844DC)         ? "/dc"
            : c == typeid(ComRemote844DCKVX832) ? "/832"
            : c == typeid(ComRemote844DCKVX835) ? "/835"
            : c == typeid(ComRemote844DCKVX848) ? "/848"
                                                : "/?";
    return name;
}

// The settings block the common strategy builds: '-' none, 'A' one channel, 'B' two channels
// (channel 2's judgement in byte 24), '8' the KVX-848's (its preheat in byte 24).
char StrategyBlockOf(std::uint32_t serial) {
    ComRemote844DC strategy;  // the base class's block, which this one keeps
    ComRemote::Bytes block;
    if (!strategy.BuildSettingsBlock(UnitOf(serial), nullptr, block)) return '-';
    return block.size() < 29 ? '?'
           : block[24] == 0  ? 'A'
           : block[24] == 2  ? 'B'
           : block[24] == 7  ? '8'
                             : '?';
}

// The block the settings utility writes: '-' refused, else the layout by its bytes 24 and 44.
char SettingsBlockOf(std::uint32_t serial) {
    SettingsBlock block;
    if (BuildRemoteSettingsBlock(PrmBase(), UnitOf(serial), nullptr, block, 1700000000) != 0)
        return '-';
    if (block[44] == 0x09) return '2';
    if (block[44] == 3) return '5';
    return block[24] == 0 ? 'A' : block[24] == 2 ? 'B' : block[24] == 7 ? '8' : '?';
}

char InitializeOf(std::uint32_t serial) {
    switch (InitializeRoadOf(serial)) {
        case InitializeRoad::Unsupported:
            return '-';
        case InitializeRoad::Bluetooth:
            return 'T';
        case InitializeRoad::ByBaseUnit:
            return 'B';
        case InitializeRoad::KVX832:
            return '2';
        case InitializeRoad::KVX835:
            return '5';
        case InitializeRoad::KVX848:
            return '8';
    }
    return '?';
}

char RecStopOf(std::uint32_t serial) {
    switch (RecStopRoadOf(serial)) {
        case RecStopRoad::Unsupported:
            return '-';
        case RecStopRoad::ByBaseUnit:
            return 'B';
        case RecStopRoad::KVX832:
            return '2';
        case RecStopRoad::KVX835:
            return '5';
    }
    return '?';
}

char ReadingOf(std::uint32_t serial) {
    switch (UnitReadingOf(serial)) {
        case UnitReading::Unsupported:
            return '-';
        case UnitReading::PlacedUnit:
            return 'P';
        case UnitReading::PlacedKVX848:
            return '8';
        case UnitReading::KVX832Cable:
            return '2';
        case UnitReading::KVX835Cable:
            return '5';
    }
    return '?';
}

// A base-unit wait whose every poll lists one unit of the serial.
struct PollOnce : WaitUnit_BaseUnit {
    std::uint32_t listed = 0;
    std::uint16_t firstPolled = 0;
    bool PollProduct(std::uint16_t productId, int, unsigned& serial) override {
        if (!firstPolled) firstPolled = productId;
        if (!Accepts(listed)) return false;
        serial = listed;
        return true;
    }
};

// Which acceptance flags take the serial, one letter per flag (M O Q N P C), '-' for none.
std::string AcceptedBy(std::uint32_t serial) {
    std::string by;
    const struct {
        int WaitUnit_BaseUnit::*flag;
        char name;
    } flags[] = {
        {&WaitUnit_BaseUnit::acceptMPlus, 'M'}, {&WaitUnit_BaseUnit::acceptO, 'O'},
        {&WaitUnit_BaseUnit::acceptQ, 'Q'},     {&WaitUnit_BaseUnit::acceptN, 'N'},
        {&WaitUnit_BaseUnit::acceptP, 'P'},     {&WaitUnit_BaseUnit::acceptCollector, 'C'}};
    for (const auto& f : flags) {
        WaitUnit_BaseUnit wait;
        for (const auto& g : flags) wait.*g.flag = 0;
        wait.*f.flag = 1;
        if (wait.Accepts(serial)) by += f.name;
    }
    return by.empty() ? "-" : by;
}

// With the serial expected: whether it is kept, the product id polled and whether it is found.
std::string ExpectedWait(std::uint32_t serial) {
    PollOnce wait;
    wait.acceptQ = 1;
    wait.listed = serial;
    wait.SetExpectedSerial(serial);
    if (wait.ExpectedSerial() == 0) return "-";
    unsigned found = 0;
    const bool ok = wait.FindUnit(found);
    char text[16];
    std::snprintf(text, sizeof text, "%04X%s", wait.firstPolled, ok ? "" : "!");
    return text;
}

// Without an expected serial, every flag on: the product id under which the unit is found.
unsigned AnyWait(std::uint32_t serial) {
    struct Listing : WaitUnit_BaseUnit {
        std::uint32_t listed = 0;
        std::uint16_t foundAt = 0;
        bool PollProduct(std::uint16_t productId, int, unsigned& found) override {
            if (!Accepts(listed)) return false;
            found = listed;
            foundAt = productId;
            return true;
        }
    } wait;
    wait.acceptQ = 1;
    wait.listed = serial;
    unsigned found = 0;
    return wait.FindUnit(found) ? wait.foundAt : 0;
}

// Whether the base unit relays the defaults to a remote unit.
bool RelaysDefaults(std::uint32_t baseSerial) {
    std::shared_ptr<CmdEIREG> eireg;
    std::shared_ptr<CmdEISET> eiset;
    std::shared_ptr<CmdEIWRS> eiwrs;
    return MakeCmdEIWRSDefaults(baseSerial, MakeSerial('\\', false, 1), eireg, eiset, eiwrs) !=
           kDefaultsBaseNotSupported;
}

// The defaults a remote unit is given through a base unit: '-' none, else how many channels'
// judgement times the defaults block sets.
char DefaultsOf(std::uint32_t serial) {
    std::shared_ptr<CmdEIREG> eireg;
    std::shared_ptr<CmdEISET> eiset;
    std::shared_ptr<CmdEIWRS> eiwrs;
    if (MakeCmdEIWRSDefaults(MakeSerial(')', false, 1), serial, eireg, eiset, eiwrs) ==
        kDefaultsRemoteNotSupported)
        return '-';
    return DefaultsSettingsBlock(serial)[remoteblock::kChannel2B] != 0 ? '2' : '1';
}

struct Row {
    unsigned letter;
    bool flag;
    const char* dialog;      // CreateRemoteUnitDialog: dialog/strategy
    char strategyBlock;      // ComRemote::BuildSettingsBlock
    char settingsBlock;      // BuildRemoteSettingsBlock
    char initialize;         // FuncInitializeRemoteUnit: T tunnelled, B base unit, 2 5 8 loggers
    char recStop;            // FuncRecStop
    char reading;            // WaitForRemoteUnit: P placed unit, 8 its KVX-848 form, 2 5 cable
    bool canSend;            // a registration file may carry the unit
    const char* acceptedBy;  // WaitUnit_BaseUnit::Accepts
    const char* expected;    // WaitUnit_BaseUnit expecting the serial: product polled, ! not found
    unsigned anyWait;        // WaitUnit_BaseUnit expecting none: product found under
    int capacity;            // RecordingCapacity
    unsigned basePicture;    // BaseUnitPictureKind
    unsigned remotePicture;  // RemoteUnitPictureKind
    bool relaysDefaults;     // MakeCmdEIWRSDefaults with the serial as the base unit
    char defaults;           // MakeCmdEIWRSDefaults with the serial as the remote unit
};

// clang-format off
const Row kRows[] = {
    {0x00, false, "-", '-', '-', '-', '-', '-', false, "-", "-", 0x0000, 0, 4, 0x0A, false, '-'},
    {0x00, true, "-", '-', '-', '-', '-', '-', false, "-", "-", 0x0000, 0, 4, 0x0A, false, '-'},
    {'(', false, "-", '-', '-', '-', '-', '-', false, "-", "-", 0x0000, 0, 4, 0x0A, false, '-'},
    {'(', true, "-", '-', '-', '-', '-', '-', false, "-", "-", 0x0000, 0, 4, 0x0A, false, '-'},
    {')', false, "-", '-', '-', '-', '-', '-', false, "C", "DC01", 0xDC01, 0, 5, 0x0A, true, '-'},
    {')', true, "-", '-', '-', '-', '-', '-', false, "C", "DC01", 0xDC01, 0, 5, 0x0A, true, '-'},
    {'*', false, "-", '-', '-', '-', '-', '-', false, "C", "DC01", 0xDC01, 0, 5, 0x0A, true, '-'},
    {'*', true, "-", '-', '-', '-', '-', '-', false, "C", "DC01", 0xDC01, 0, 5, 0x0A, true, '-'},
    {'+', false, "-", '-', '-', '-', '-', '-', false, "M", "0801", 0x0801, 0, 4, 0x0A, true, '-'},
    {'+', true, "-", '-', '-', '-', '-', '-', false, "M", "0801", 0x0801, 0, 4, 0x0A, true, '-'},
    {',', false, "-", '-', '-', '-', '-', '-', false, "-", "-", 0x0000, 0, 4, 0x0A, false, '-'},
    {',', true, "-", '-', '-', '-', '-', '-', false, "-", "-", 0x0000, 0, 4, 0x0A, false, '-'},
    {'?', false, "-", '-', '-', '-', '-', '-', false, "-", "-", 0x0000, 0, 4, 0x0A, false, '-'},
    {'?', true, "-", '-', '-', '-', '-', '-', false, "-", "-", 0x0000, 0, 4, 0x0A, false, '-'},
    {0x40, false, "847/dc", 'A', 'A', 'T', 'B', 'P', true, "-", "-", 0x0000, 16000, 4, 0x0A, false, '1'},
    {0x40, true, "847/dc", 'A', 'A', 'T', 'B', 'P', true, "-", "-", 0x0000, 16000, 4, 0x0A, false, '1'},
    {'A', false, "847/dc", 'A', 'A', 'T', 'B', 'P', true, "-", "-", 0x0000, 16000, 4, 0x0B, false, '1'},
    {'A', true, "847/dc", 'A', 'A', 'T', 'B', 'P', true, "-", "-", 0x0000, 16000, 4, 0x0B, false, '1'},
    {'B', false, "846/dc", 'B', 'B', 'T', 'B', 'P', true, "-", "-", 0x0000, 8000, 4, 0x0C, false, '1'},
    {'B', true, "846/dc", 'B', 'B', 'T', 'B', 'P', true, "-", "-", 0x0000, 8000, 4, 0x0C, false, '1'},
    {'C', false, "-", '-', '-', '-', '-', '-', false, "-", "-", 0x0000, 0, 4, 0x0A, false, '-'},
    {'C', true, "-", '-', '-', '-', '-', '-', false, "-", "-", 0x0000, 0, 4, 0x0A, false, '-'},
    {'L', false, "-", '-', '-', '-', '-', '-', false, "-", "-", 0x0000, 0, 4, 0x0A, false, '-'},
    {'L', true, "-", '-', '-', '-', '-', '-', false, "-", "-", 0x0000, 0, 4, 0x0A, false, '-'},
    {'M', false, "-", '-', '-', '-', '-', '-', false, "M", "0500", 0x0500, 0, 4, 0x0A, true, '-'},
    {'M', true, "-", '-', '-', '-', '-', '-', false, "M", "0500", 0x0500, 0, 4, 0x0A, true, '-'},
    {'N', false, "-", '-', '-', '-', '-', '-', false, "N", "0500", 0x0500, 0, 2, 0x0A, true, '-'},
    {'N', true, "-", '-', '-', '-', '-', '-', false, "N", "0500", 0x0500, 0, 2, 0x0A, true, '-'},
    {'O', false, "-", '-', '-', '-', '-', '-', false, "O", "0500", 0x0500, 0, 4, 0x0A, true, '-'},
    {'O', true, "-", '-', '-', '-', '-', '-', false, "O", "0500", 0x0500, 0, 4, 0x0A, true, '-'},
    {'P', false, "-", '-', '-', '-', '-', '-', false, "P", "0500", 0x0500, 0, 3, 0x0A, true, '-'},
    {'P', true, "-", '-', '-', '-', '-', '-', false, "P", "0500", 0x0500, 0, 3, 0x0A, true, '-'},
    {'Q', false, "-", '-', '-', '-', '-', '-', false, "Q", "0500", 0x0500, 0, 6, 0x0A, true, '-'},
    {'Q', true, "-", '-', '-', '-', '-', '-', false, "-", "-", 0x0000, 0, 4, 0x0A, false, '-'},
    {'R', false, "-", '-', '-', '-', '-', '-', false, "-", "-", 0x0000, 0, 4, 0x0A, false, '-'},
    {'R', true, "-", '-', '-', '-', '-', '-', false, "-", "-", 0x0000, 0, 4, 0x0A, false, '-'},
    {'[', false, "-", '-', '-', '-', '-', '-', false, "-", "-", 0x0000, 0, 4, 0x0A, false, '-'},
    {'[', true, "-", '-', '-', '-', '-', '-', false, "-", "-", 0x0000, 0, 4, 0x0A, false, '-'},
    {'\\', false, "847/dc", 'A', 'A', 'B', 'B', 'P', true, "-", "-", 0x0000, 16000, 4, 0x0A, false, '1'},
    {'\\', true, "847/dc", 'A', 'A', 'B', 'B', 'P', true, "-", "-", 0x0000, 16000, 4, 0x0A, false, '1'},
    {']', false, "847/dc", 'A', 'A', 'B', 'B', 'P', true, "-", "-", 0x0000, 16000, 4, 0x0B, false, '1'},
    {']', true, "847/dc", 'A', 'A', 'B', 'B', 'P', true, "-", "-", 0x0000, 16000, 4, 0x0B, false, '1'},
    {'^', false, "846/dc", 'B', 'B', 'B', 'B', 'P', true, "-", "-", 0x0000, 8000, 4, 0x0C, false, '2'},
    {'^', true, "846/dc", 'B', 'B', 'B', 'B', 'P', true, "-", "-", 0x0000, 8000, 4, 0x0C, false, '2'},
    {'_', false, "-", '-', '-', '-', '-', '-', false, "-", "-", 0x0000, 0, 4, 0x0A, false, '-'},
    {'_', true, "-", '-', '-', '-', '-', '-', false, "-", "-", 0x0000, 0, 4, 0x0A, false, '-'},
    {0x60, false, "832/832", '-', '2', '2', '2', '2', true, "-", "-", 0x0000, 8000, 4, 0x0D, false, '-'},
    {0x60, true, "832/832", '-', '2', '2', '2', '2', true, "-", "-", 0x0000, 8000, 4, 0x0D, false, '-'},
    {'a', false, "848VT/848", '8', '8', '8', 'B', '8', true, "-", "-", 0x0000, 16000, 4, 0x0E, false, '-'},
    {'a', true, "848VT/848", '8', '8', 'T', 'B', '8', true, "-", "-", 0x0000, 16000, 4, 0x0E, false, '-'},
    {'b', false, "835/835", '-', '5', '5', '5', '5', true, "-", "-", 0x0000, 8000, 4, 0x0F, false, '-'},
    {'b', true, "835/835", '-', '5', '5', '5', '5', true, "-", "-", 0x0000, 8000, 4, 0x0F, false, '-'},
    {'c', false, "846/dc", 'B', 'B', 'B', 'B', 'P', true, "-", "-", 0x0000, 8000, 4, 0x10, false, '1'},
    {'c', true, "846/dc", 'B', 'B', 'T', 'B', 'P', true, "-", "-", 0x0000, 8000, 4, 0x10, false, '1'},
    {'d', false, "-", '-', '-', '-', '-', '-', false, "-", "-", 0x0000, 0, 4, 0x0A, false, '-'},
    {'d', true, "-", '-', '-', '-', '-', '-', false, "-", "-", 0x0000, 0, 4, 0x0A, false, '-'},
    {0x7F, false, "-", '-', '-', '-', '-', '-', false, "-", "-", 0x0000, 0, 4, 0x0A, false, '-'},
    {0x7F, true, "-", '-', '-', '-', '-', '-', false, "-", "-", 0x0000, 0, 4, 0x0A, false, '-'},
};
// clang-format on

TEST(ModelLetterAnswers, EverySiteKeepsItsAnswer) {
    for (const Row& r : kRows) {
        const std::uint32_t s = MakeSerial(r.letter, r.flag, 0x0042);
        SCOPED_TRACE(norvaq::serial::SerialText(s));
        EXPECT_EQ(DialogOf(s), r.dialog);
        EXPECT_EQ(StrategyBlockOf(s), r.strategyBlock);
        EXPECT_EQ(SettingsBlockOf(s), r.settingsBlock);
        EXPECT_EQ(InitializeOf(s), r.initialize);
        EXPECT_EQ(RecStopOf(s), r.recStop);
        EXPECT_EQ(ReadingOf(s), r.reading);
        EXPECT_EQ(CanSendUnit(s), r.canSend);
        EXPECT_EQ(AcceptedBy(s), r.acceptedBy);
        EXPECT_EQ(ExpectedWait(s), r.expected);
        EXPECT_EQ(AnyWait(s), r.anyWait);
        EXPECT_EQ(RecordingCapacity(s), r.capacity);
        EXPECT_EQ(BaseUnitPictureKind(s), r.basePicture);
        EXPECT_EQ(RemoteUnitPictureKind(s), r.remotePicture);
        EXPECT_EQ(RelaysDefaults(s), r.relaysDefaults);
        EXPECT_EQ(DefaultsOf(s), r.defaults);
    }
}

// The bits around the letter never change an answer: bits 24 to 31 (the market variant) and
// the running number.
TEST(ModelLetterAnswers, OnlyTheLetterAndTheFlagDecide) {
    for (const Row& r : kRows) {
        const std::uint32_t s = MakeSerial(r.letter, r.flag, 0xFFFF) | 0x5F000000u;
        SCOPED_TRACE(norvaq::serial::SerialText(s));
        EXPECT_EQ(InitializeOf(s), r.initialize);
        EXPECT_EQ(RecStopOf(s), r.recStop);
        EXPECT_EQ(ReadingOf(s), r.reading);
        EXPECT_EQ(CanSendUnit(s), r.canSend);
        EXPECT_EQ(AcceptedBy(s), r.acceptedBy);
        EXPECT_EQ(RecordingCapacity(s), r.capacity);
        EXPECT_EQ(BaseUnitPictureKind(s), r.basePicture);
        EXPECT_EQ(RemoteUnitPictureKind(s), r.remotePicture);
    }
}

}  // namespace
