// The remote-unit strategies against a simulated collector with a unit placed on it (or a USB
// logger beside it), through the real link and logger libraries and the command runner: what
// goes to the collector and the unit, what lands in the caller's parameter set and in the
// backup, and what the user is told.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "NqCryptFunc/NqCryptFunc.h"
#include "NqKVX844Comm/NqKVX844Comm.h"
#include "SerialNumber/SerialNumber.h"
#include "app/AppStartup.h"
#include "app/SettingsBackup.h"
#include "dialogs/ComRemote.h"
#include "dialogs/WaitForDataCollector.h"
#include "dialogs/tests/e2e/WaitsE2e.h"
#include "nq/bytes.h"
#include "nq/codepage.h"
#include "nqsim/BaseUnit.h"
#include "nqsim/LoggerDevice.h"
#include "nqsim/ParamUnit.h"
#include "nqsim/VerifiedRemote.h"
#include "nqsim/WaitsRemoteUnit.h"
#include "nqsim/WirelessRelay.h"
#include "params/PrmBaseRegInfo.h"

namespace {

using norvaq::serial::MakeSerial;
using Bytes = std::vector<std::uint8_t>;

const std::uint32_t kCollector = MakeSerial(')', false, 0x1234);
const std::uint32_t kUnit847 = MakeSerial('\\', false, 0x0007);
// Two different words with four different bytes each, so a swapped word or byte order shows up in
// the registration the relay records.
const GroupId kGroupId = {0x01020304, 0x05060708};

const Bytes& kFirmware = kPlacedFirmware;

// A record as the settings dialog hands it over: group "1F" on channel 3.
PrmRemote Record(std::uint32_t serial, const std::wstring& name, int number) {
    // The two limits are filled in but their enable flags are not set here; a test that wants an
    // alarm has to switch it on itself.
    PrmRemote r;
    r.serial = serial;
    r.groupId = kGroupId;
    r.groupName = L"1F";
    r.unitNumber = number;
    r.name = name;
    r.channel = 3;
    r.recordingInterval = 600;
    r.minuteInterval = 600;
    r.alarms[0].judgementTime = 30;
    r.alarms[0].upperLimit = 1250;
    r.alarms[0].lowerLimit = 1000;
    return r;
}

Bytes RegistrationOf(const PrmBase& p) {
    Bytes out;
    PrmBaseRegInfo codec;
    // EXPECT because the function returns a value, which rules out ASSERT. If the build fails, the
    // collector is set up with whatever out holds.
    EXPECT_EQ(codec.Build(p, &out), 0);
    return out;
}

// The collector with a wireless relay, on which a test can place a remote unit. The unit has to
// stay the first member, since params and relay are both constructed on it.
struct SimCollector {
    explicit SimCollector(Bytes registration)
        : unit({.serial = kCollector, .productId = NQKVX844_PID_COLLECTOR}),
          params(unit, {.groups = {{"UINF", Params({{"NAME", "COLL"}, {"FWV", "2.01"}})}},
                        .registration = std::move(registration)}),
          relay(unit) {}
    nqsim::BaseUnit unit;
    nqsim::ParamUnit params;
    nqsim::WirelessRelay relay;
};

// Folds neighbouring requests of the same name into one, so a command repeated in a row counts
// once when the order of commands is compared.
std::vector<std::string> Names(const nqsim::TFrameUnit& unit) {
    std::vector<std::string> names;
    for (const auto& r : unit.requests())
        if (names.empty() || names.back() != r.name) names.push_back(r.name);
    return names;
}

bool Sent(const nqsim::TFrameUnit& unit, const std::string& name) {
    for (const auto& r : unit.requests())
        if (r.name == name) return true;
    return false;
}

// Read in binary so that the text is compared byte for byte. A file that cannot be opened gives an
// empty string, not an error, and shows up in the comparison that follows.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ComRemoteE2e : public WaitsE2e {
  protected:
    // The members are constructed before this body runs, so XDG_DOCUMENTS_DIR already points to
    // docs_ when the cache is reset and the settings folder is looked up and created. Without the
    // reset, a folder remembered from an earlier test could be used.
    ComRemoteE2e() {
        ResetDataFolderCache();
        CreateFolderTree(nq::codepage::wideToUtf8(GetSettingsFolder()));
        strategy_.caption = L"子機登録 KVX-847";
        usb_.serial = static_cast<int>(kCollector);
    }
    // Drops the remembered folder, which lies in this test's temporary directory, so that the next
    // test does not find it in the cache.
    ~ComRemoteE2e() override { ResetDataFolderCache(); }

    // The collector's parameter set as the program holds it after its start.
    PrmBase ReadBase() {
        // Needs a SimCollector with kCollector to be connected already. The wait sends its own
        // RUINF, RSETF and other reads, which is why tests that look at the requests of a later
        // step clear them after this call.
        PrmBase base;
        EXPECT_EQ(WaitForDataCollector(nullptr, kCollector, &base), kCollector);
        return base;
    }
    std::string BackupPath() const {
        return nq::codepage::wideToUtf8(SettingsBackupPath(kCollector));
    }
    // The backup deciphered with the program's keys.
    std::string Deciphered() const {
        // Deciphered into docs_ and not into temp_, so that this file does not count when a test
        // checks that the temporary folder is empty.
        const std::string plain = docs_.file("backup.xml");
        EXPECT_EQ(NqCryptFunc_DeCode(BackupPath().c_str(), plain.c_str(), ScrambleKey1().c_str(),
                                     ScrambleKey2().c_str()),
                  NqCryptFunc_Ok);
        return ReadFile(plain);
    }
    std::vector<std::wstring> Texts() const {
        std::vector<std::wstring> texts;
        for (const auto& m : Shown()) texts.push_back(m.text);
        return texts;
    }

    // Each directory is declared before the variable that points to it. Destruction runs the other
    // way round: the environment is restored first and the directory goes afterwards.
    nq::testing::ScopedTempDir docs_{"comremote"};
    nq::testing::ScopedEnv docsEnv_{"XDG_DOCUMENTS_DIR", docs_.path()};
    // A temporary folder of the test's own, so that a file left behind by the backup can be
    // noticed by TempFolderEmpty.
    nq::testing::ScopedTempDir temp_{"comremote-tmp"};
    nq::testing::ScopedEnv tempEnv_{"TMPDIR", temp_.path()};
    bool TempFolderEmpty() const { return std::filesystem::is_empty(temp_.path()); }
    norvaq::com::UsbConnection usb_;
    norvaq::com::ConnectionInfo ci() const { return norvaq::com::ConnectionInfo(usb_); }
    ComRemote844DC strategy_;
};

TEST_F(ComRemoteE2e, ARegisteredKVX847IsWrittenReadBackStoredAndBackedUp) {
    // The collector starts with an empty registration, so the one unit found afterwards can only
    // come from this run.
    SimCollector sim(RegistrationOf(PrmBase()));
    sim.relay.placeRemote({.serial = kUnit847,
                           .block = PlacedUnitBlock(kUnit847, "OLD", 9),
                           .tunnelReply = kFirmware});
    PrmBase base = ReadBase();
    // Removes the requests of ReadBase, which would otherwise stand in front of those of the
    // registration in the list compared below.
    sim.unit.clearRequests();

    // An 8-byte name is the longest a unit takes.
    PrmRemote remote = Record(kUnit847, L"ABCDEFGH", 1);
    remote.alarmMonitoring = 1;
    remote.alarms[0].upperEnabled = 1;
    remote.alarms[0].lowerEnabled = 1;
    // RegisterPhaze returns 1 for a registration that went through and 0 for one that did not,
    // while ChangePhaze answers with a truth value.
    EXPECT_EQ(strategy_.RegisterPhaze(ci(), base, remote), 1);
    EXPECT_TRUE(Shown().empty());

    const auto registered = sim.relay.registrations();
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_EQ(registered[0].name, nqsim::Text("ABCDEFGH"));
    EXPECT_EQ(registered[0].num, 1);
    EXPECT_EQ(registered[0].ch, 3);
    // Each word of the group id goes out with its low byte first: 0x01020304 becomes 4, 3, 2, 1
    // and 0x05060708 becomes 8, 7, 6, 5.
    EXPECT_EQ(registered[0].id, (Bytes{4, 3, 2, 1, 8, 7, 6, 5}));
    // The unit holds the block built from the record: its interval and its first limits.
    const Bytes held = sim.relay.remote()->block;
    // Little-endian 16-bit fields: the recording interval at offset 0, the lower limit of the
    // first alarm at 20 and its upper limit at 22.
    EXPECT_EQ(nq::le::get16(held, 0), 600);
    EXPECT_EQ(nq::le::get16(held, 20), 1000);
    EXPECT_EQ(nq::le::get16(held, 22), 1250);

    // The collector holds the new registration, and the caller's set is its read-back.
    PrmBase collector;
    ASSERT_EQ(collector.LoadRegistration(sim.params.registration()), 0);
    ASSERT_EQ(collector.remoteUnits.size(), 1u);
    EXPECT_EQ(collector.remoteUnits[0].serial, kUnit847);
    ASSERT_EQ(base.remoteUnits.size(), 1u);
    EXPECT_EQ(base.remoteUnits[0].name, L"ABCDEFGH");
    const auto names = Names(sim.unit);
    // Only the end of the run is compared: the registration is written, read back, and then the
    // status is read. What was sent to the placed unit before that is checked through the relay.
    EXPECT_EQ(std::vector<std::string>(names.end() - 3, names.end()),
              (std::vector<std::string>{"WSETF", "RSETF", "EBSTS"}));

    // The backup deciphers to the XML of the stored set.
    std::string xml;
    std::int32_t last = 0;
    // Made from base as it stands after the read-back, so the backup must hold the same set the
    // caller now has, down to the last byte of the XML.
    ASSERT_EQ(base.SaveXmlToBuffer(L"UTF-8", xml, last), 0);
    EXPECT_EQ(Deciphered(), xml);
    EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(ComRemoteE2e, ARegistrationThatCannotGoAheadSendsNothingAndLeavesTheSetAlone) {
    // Each case stops at a different point: the wrong unit on the collector, a name one byte over
    // the limit of eight, and a refusal by the collector. The code in the last message joins both
    // halves of the status: 0005/0003 gives 5 * 10000 + 3 = 50003.
    const struct {
        const char* name;
        std::uint32_t placed;
        std::wstring unitName;
        const char* eiregStatus;  // nullptr: the relay's own answer
        std::wstring text;        // the one message shown
        bool eiregSent;
    } cases[] = {
        {"another unit placed", MakeSerial('\\', false, 0x0099), L"A", nullptr,
         L"親機に載せている子機が違います。", false},
        {"a name of nine bytes", kUnit847, L"ABCDEFGHI", nullptr,
         L"エラーが発生しました。 ( code = 120 )", false},
        {"EIREG refused", kUnit847, L"A", "0005/0003", L"通信エラー\n( EIREG = 50003 )", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new collector for each case, so that a reply set for one case does not reach the next.
        SimCollector sim(RegistrationOf(PrmBase()));
        sim.relay.placeRemote({.serial = c.placed,
                               .block = PlacedUnitBlock(c.placed, "X", 9),
                               .tunnelReply = kFirmware});
        if (c.eiregStatus)
            sim.unit.setReply("EIREG", {.params = Params({{"STATUS", c.eiregStatus}})});
        PrmBase base = ReadBase();
        // Replaced after ReadBase and for every case, so exactly one message is expected from the
        // registration itself.
        messages_ = std::make_shared<RecordingPresenter>();
        SetMessagePresenter(messages_);
        sim.unit.clearRequests();

        EXPECT_EQ(strategy_.RegisterPhaze(ci(), base, Record(kUnit847, c.unitName, 1)), 0);
        EXPECT_EQ(Texts(), std::vector<std::wstring>{c.text});
        // The first two cases must be caught before EIREG; only in the third does the command
        // reach the collector.
        EXPECT_EQ(Sent(sim.unit, "EIREG"), c.eiregSent);
        // A failed EIREG stops the run: the settings block is never sent.
        for (const auto& r : sim.unit.requests())
            if (r.name == "EISET") EXPECT_NE(r.params.at("ACT"), nqsim::Text("0"));
        // With no registration written, the caller's set stays empty and no backup file appears;
        // the three checks belong together.
        EXPECT_FALSE(Sent(sim.unit, "WSETF"));
        EXPECT_TRUE(base.remoteUnits.empty());
        EXPECT_FALSE(std::filesystem::exists(BackupPath()));
    }
}

TEST_F(ComRemoteE2e, AFailedBackupIsReportedButTheRegistrationStands) {
    SimCollector sim(RegistrationOf(PrmBase()));
    sim.relay.placeRemote(
        {.serial = kUnit847, .block = PlacedUnitBlock(kUnit847, "X", 9), .tunnelReply = kFirmware});
    PrmBase base = ReadBase();
    // Takes away the folder the fixture created, so the backup has nowhere to go. This comes after
    // ReadBase, and the collector and the unit are not affected by it.
    std::filesystem::remove_all(nq::codepage::wideToUtf8(GetSettingsFolder()));

    // Still 1: by the time the backup is made the collector holds the registration, so the failure
    // is only shown as a message.
    EXPECT_EQ(strategy_.RegisterPhaze(ci(), base, Record(kUnit847, L"A", 1)), 1);
    EXPECT_EQ(Texts(),
              std::vector<std::wstring>{L"設定ファイルの更新に失敗しました。\n( code = 30 )"});
    EXPECT_EQ(Shown()[0].caption, L"子機登録 KVX-847");
    ASSERT_EQ(base.remoteUnits.size(), 1u);
    // The failed backup must not leave its temporary file behind either.
    EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(ComRemoteE2e, ABluetoothUnitIsGivenItsSwitchPasscodeAndNameThroughTheCollector) {
    const std::uint32_t ble = MakeSerial(0x40, false, 0x0011);
    // The same registration twice, each time with a new collector and unit: once accepted and once
    // refused on its first Bluetooth command.
    for (bool refused : {false, true}) {
        SCOPED_TRACE(refused);
        SimCollector sim(RegistrationOf(PrmBase()));
        sim.relay.placeRemote({.serial = ble, .block = PlacedUnitBlock(ble, "BLE", 9)});
        // Answers on the same base unit as the relay and keeps the Bluetooth state. In the refused
        // run three entries are queued: two without a fault for the reads of the wait and a
        // refusing one for the command after them. If the wait sent another number of Bluetooth
        // commands, the refusal would hit the wrong one.
        nqsim::WaitsRemoteUnit unit(
            sim.unit, {.firmwareFrame = kPlacedFirmware, .bluetooth = nqsim::BluetoothUnitState{}});
        // The wait reads the name and the advertising; the registration's first command after
        // them is refused.
        if (refused)
            for (const nqsim::BluetoothFault& f : {nqsim::BluetoothFault{}, nqsim::BluetoothFault{},
                                                   nqsim::BluetoothFault{.refuse = true}})
                unit.queueBluetoothFault(f);
        PrmBase base = ReadBase();
        messages_ = std::make_shared<RecordingPresenter>();
        SetMessagePresenter(messages_);
        PrmRemote remote = Record(ble, L"ルーム", 1);
        remote.bluetoothEnable = 1;
        remote.bluetoothPasscode = 0x12345678;
        EXPECT_EQ(strategy_.RegisterPhaze(ci(), base, remote), refused ? 0 : 1);
        // A copy taken after the run, so the checks below look at the state the registration left
        // behind.
        const nqsim::BluetoothUnitState state = *unit.bluetoothState();
        if (refused) {
            ASSERT_EQ(Texts().size(), 1u);
            // The passcode is never part of a message.
            EXPECT_EQ(Texts()[0].find(L"12345678"), std::wstring::npos);
            EXPECT_TRUE(base.remoteUnits.empty());
            EXPECT_FALSE(Sent(sim.unit, "WSETF"));
            // The refusal came before the passcode was set, so the unit must not have the new one.
            EXPECT_NE(state.passcode, 0x12345678u);
        } else {
            EXPECT_TRUE(Shown().empty());
            EXPECT_EQ(state.passcode, 0x12345678u);
            // The unit gets the name in UTF-8: three characters of three bytes each, nine bytes in
            // all.
            EXPECT_EQ(state.deviceName, "\xE3\x83\xAB\xE3\x83\xBC\xE3\x83\xA0");  // ルーム
            EXPECT_TRUE(state.bluetoothEnabled);
            EXPECT_EQ(base.remoteUnits.size(), 1u);
        }
    }
}

// A collector that knows the unit, for the changes.
struct Registered {
    // The initialisers depend on each other: base is filled by the lambda, the collector's
    // registration is encoded from base, and the remote unit attaches to the collector's base
    // unit. Members are initialised in the order of their declaration, so that order has to stay.
    Registered()
        : base([] {
              PrmBase p;
              p.AddRemoteUnit(Record(kUnit847, L"ROOM", 1));
              return p;
          }()),
          sim(RegistrationOf(base)),
          remote(sim.unit, {.block = PlacedUnitBlock(kUnit847, "ROOM", 1)}) {}
    // Only the source of the registration. The tests work on a set of their own that ReadBase gets
    // from the collector.
    PrmBase base;
    SimCollector sim;
    nqsim::VerifiedRemote remote;
};

TEST_F(ComRemoteE2e, AChangedKVX847GoesOverTheRadioAndIsStored) {
    Registered r;
    PrmBase base = ReadBase();
    ASSERT_EQ(base.remoteUnits.size(), 1u);
    // A copy, not a reference: ChangePhaze replaces the contents of base with the read-back, and
    // the old settings are still needed to tell what changed.
    const PrmRemote old = base.remoteUnits[0];
    PrmRemote changed = old;
    changed.recordingInterval = 300;
    changed.minuteInterval = 300;
    changed.alarmMonitoring = 1;
    changed.alarms[0].upperEnabled = 1;
    r.sim.unit.clearRequests();

    EXPECT_TRUE(strategy_.ChangePhaze(ci(), base, changed, &old));
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(r.remote.writes(), 1);
    // The interval in the unit's block: 300 s.
    const Bytes held = r.remote.block();
    EXPECT_EQ(nq::le::get16(held, 0), 300);
    ASSERT_EQ(base.remoteUnits.size(), 1u);
    EXPECT_EQ(base.remoteUnits[0].recordingInterval, 300);
    EXPECT_EQ(base.remoteUnits[0].alarmMonitoring, 1);
    PrmBase collector;
    ASSERT_EQ(collector.LoadRegistration(r.sim.params.registration()), 0);
    // Read from the collector's stored registration, so the new interval is shown to have arrived
    // there and not only in base.
    EXPECT_EQ(collector.remoteUnits.at(0).recordingInterval, 300);

    // The same settings again (automatic download aside): nothing over the radio, the
    // registration is written all the same.
    r.sim.unit.clearRequests();
    // Starts from the record read back after the first change, so the only difference left is
    // autoDownload.
    PrmRemote same = base.remoteUnits[0];
    const PrmRemote before = same;
    same.autoDownload = 1;
    EXPECT_TRUE(strategy_.ChangePhaze(ci(), base, same, &before));
    EXPECT_FALSE(Sent(r.sim.unit, "EWSTW"));
    EXPECT_TRUE(Sent(r.sim.unit, "WSETF"));
    // Still 1 from the first change: the second one did not write to the unit.
    EXPECT_EQ(r.remote.writes(), 1);
}

TEST_F(ComRemoteE2e, AChangeThatFailsAtAnyStageIsReportedAndLeavesTheSetAlone) {
    // A refused answer, or a line that goes dead in the middle of an answer (the host waits for
    // the rest of the frame and gives up: 1028).
    const nqsim::Reply cut{.raw = TFrameBytes{'T', '2', 0x40}};
    // The later a stage fails, the more has already happened: a refused EWSTW keeps WSETF from
    // being sent, while with a cut RSETF the collector has accepted the registration and only its
    // read-back is missing. An empty text means that only the command's name is looked for in the
    // message.
    const struct {
        const char* name;
        const char* command;  // the command that fails
        nqsim::Reply reply;
        std::wstring text;
        bool wsetfSent;
    } cases[] = {
        {"EWSTW refused",
         "EWSTW",
         {.params = Params({{"STATUS", "0004/0002"}})},
         L"通信エラー\n( EWSTW = 40002 )",
         false},
        {"WSETF refused",
         "WSETF",
         {.params = Params({{"STATUS", "0002/0003"}})},
         L"通信エラー\n( WSETF = 20003 )",
         true},
        {"RSETF cut", "RSETF", cut, L"", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Registered r;
        PrmBase base = ReadBase();
        messages_ = std::make_shared<RecordingPresenter>();
        SetMessagePresenter(messages_);
        const PrmRemote old = base.remoteUnits.at(0);
        PrmRemote changed = old;
        changed.recordingInterval = 60;
        // Set after ReadBase, which sends RSETF itself and would fail in the last case if the
        // reply were already in place.
        r.sim.unit.setReply(c.command, c.reply);

        EXPECT_FALSE(strategy_.ChangePhaze(ci(), base, changed, &old));
        const auto texts = Texts();
        // Fatal, because front() on an empty list is undefined.
        ASSERT_FALSE(texts.empty());
        if (!c.text.empty()) EXPECT_EQ(texts.front(), c.text);
        EXPECT_NE(texts.front().find(nq::codepage::utf8ToWide(c.command)), std::wstring::npos);
        EXPECT_EQ(Sent(r.sim.unit, "WSETF"), c.wsetfSent);
        // 600 is the interval from Record. Even where WSETF was accepted, the caller's set keeps
        // it, because the set changes only after a successful read-back.
        EXPECT_EQ(base.remoteUnits.at(0).recordingInterval, 600);
        EXPECT_FALSE(std::filesystem::exists(BackupPath()));
    }
}

TEST_F(ComRemoteE2e, AFailedStatusReadIsShownButTheChangeIsStoredAndBackedUp) {
    Registered r;
    PrmBase base = ReadBase();
    // Copied before the change, to compare with after the failed EBSTS.
    const TFrameBytes battery = base.ebsts->params.at("BATT");
    const PrmRemote old = base.remoteUnits.at(0);
    PrmRemote changed = old;
    changed.recordingInterval = 60;
    // The status halves 0002 and 0007 give 2 * 10000 + 7 = 20007 in the message. ReadBase has
    // already run, so its own EBSTS was answered normally.
    r.sim.unit.setReply("EBSTS", {.params = Params({{"STATUS", "0002/0007"}})});
    // The status read does not decide the result: the registration was written and read back, so
    // the change counts as done and is backed up.
    EXPECT_TRUE(strategy_.ChangePhaze(ci(), base, changed, &old));
    EXPECT_EQ(Texts(), std::vector<std::wstring>{L"通信エラー\n( EBSTS = 20007 )"});
    EXPECT_EQ(base.remoteUnits.at(0).recordingInterval, 60);
    EXPECT_TRUE(std::filesystem::exists(BackupPath()));
    // The failed answer does not replace the status read before.
    EXPECT_EQ(base.ebsts->params.at("BATT"), battery);
}

TEST_F(ComRemoteE2e, ABandAboveSevenIsRefusedBeforeAnythingIsSent) {
    Registered r;
    PrmBase base = ReadBase();
    const PrmRemote old = base.remoteUnits.at(0);
    PrmRemote changed = old;
    // One above the highest band accepted, 7. The check runs on the host, so neither the unit nor
    // the collector sees a write.
    changed.band = 8;
    r.sim.unit.clearRequests();
    EXPECT_FALSE(strategy_.ChangePhaze(ci(), base, changed, &old));
    EXPECT_EQ(Texts(), std::vector<std::wstring>{L"エラーが発生しました。 ( code = 631 )"});
    EXPECT_FALSE(Sent(r.sim.unit, "EWSTW"));
    EXPECT_FALSE(Sent(r.sim.unit, "WSETF"));
}

// A KVX-848 with a thermocouple module, registered, lying on the collector.
const std::uint32_t kUnit848 = MakeSerial('a', false, 0x0048);

// A collector that knows this unit, with the unit lying on it, another one in its place, or none.
// lateReads is the number of read-backs that still show the old settings after a write: with 1,
// the second read is the first to show the change.
struct Registered848 {
    // placed 0: the unit lies on no base unit, it is reached over the radio.
    explicit Registered848(int lateReads, std::uint32_t placed = kUnit848)
        : base([] {
              PrmBase p;
              PrmRemote r = Record(kUnit848, L"TC", 0x0201);
              // The same 161 is passed to PlacedUnitBlock below, so the record and the block the
              // unit holds agree on the input type.
              r.inputType = 161;
              p.AddRemoteUnit(r);
              return p;
          }()),
          sim(RegistrationOf(base)) {
        if (placed != 0)
            sim.relay.placeRemote(
                {.serial = placed, .block = PlacedUnitBlock(placed, "TC", 1, 161)});
        // Created after the unit has been placed. As a plain member it would be constructed before
        // this body runs, so it is held by pointer.
        remote = std::make_unique<nqsim::VerifiedRemote>(
            sim.unit, nqsim::VerifiedRemoteOptions{.block = PlacedUnitBlock(kUnit848, "TC", 1, 161),
                                                   .lateReads = lateReads});
    }
    PrmBase base;
    SimCollector sim;
    std::unique_ptr<nqsim::VerifiedRemote> remote;
};

class ComRemote848E2e : public ComRemoteE2e {
  protected:
    // The range of the measurement changes (bits 1-2 of UNITS), which the unit takes over late.
    static PrmRemote RangeChanged(const PrmRemote& old) {
        PrmRemote changed = old;
        // 2 is binary 10, so bit 1 is set and bit 0 stays clear; byte 16 of the unit's block then
        // reads 2.
        changed.temperatureUnit = 2;
        return changed;
    }
    ComRemote844DCKVX848 kvx848_;
};

TEST_F(ComRemote848E2e, AUnitThatConfirmsLateIsChangedDirectlyOnTheCollector) {
    // One late read-back: the first read still shows the old range and the second shows the new
    // one, which makes the two reads expected below.
    Registered848 r(1);
    PrmBase base = ReadBase();
    const PrmRemote old = base.remoteUnits.at(0);
    const PrmRemote changed = RangeChanged(old);
    r.sim.unit.clearRequests();
    EXPECT_TRUE(kvx848_.ChangePhaze(ci(), base, changed, &old));
    EXPECT_TRUE(Shown().empty());
    // Written once, read back until the unit showed it.
    EXPECT_EQ(r.remote->writes(), 1);
    EXPECT_EQ(r.remote->reads(), 2);
    // The unit lies on the collector, so the change must not take the way over the radio.
    EXPECT_FALSE(Sent(r.sim.unit, "EWSTW"));
    EXPECT_EQ(r.remote->block()[16], 2);
    EXPECT_EQ(base.remoteUnits.at(0).temperatureUnit, 2);
    EXPECT_TRUE(std::filesystem::exists(BackupPath()));
}

TEST_F(ComRemote848E2e, AUnitThatNeverConfirmsIsStoredAsItShowsItselfAndTheChangeFails) {
    // The unit accepts the write but keeps showing its old settings, so the reading back has to
    // give up at some point.
    Registered848 r(nqsim::kNeverApplies);
    PrmBase base = ReadBase();
    const PrmRemote old = base.remoteUnits.at(0);
    EXPECT_FALSE(kvx848_.ChangePhaze(ci(), base, RangeChanged(old), &old));
    const auto texts = Texts();
    // However often the unit was read, the user gets one message.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], L"通信エラー\n( EISET = 2000 )");
    // The record is what the unit read back (its old range), and the collector has it too.
    EXPECT_EQ(base.remoteUnits.at(0).temperatureUnit, 0);
    // Unlike a refused command, a missing confirmation does not stop the run: the registration is
    // still written, with the settings the unit shows, although ChangePhaze reports failure.
    EXPECT_TRUE(Sent(r.sim.unit, "WSETF"));
}

TEST_F(ComRemote848E2e, AnotherUnitOnTheCollectorGetsNothing) {
    // The registered unit is 0x0048, but the one lying on the collector is 0x0999.
    Registered848 r(0, MakeSerial('a', false, 0x0999));
    PrmBase base = ReadBase();
    const PrmRemote old = base.remoteUnits.at(0);
    r.sim.unit.clearRequests();
    EXPECT_FALSE(kvx848_.ChangePhaze(ci(), base, RangeChanged(old), &old));
    EXPECT_EQ(Texts(), std::vector<std::wstring>{L"親機に載せている子機が違います。"});
    // The whole exchange: the serial of the placed unit is asked for, and the mismatch ends the
    // run before any settings are read or written.
    EXPECT_EQ(Names(r.sim.unit), std::vector<std::string>{"EISER"});
    EXPECT_EQ(r.remote->writes(), 0);
    EXPECT_EQ(base.remoteUnits.at(0).temperatureUnit, 0);
}

TEST_F(ComRemote848E2e, AUnitOffTheCollectorIsChangedOverTheRadioAndVerified) {
    // Placed 0 leaves the collector empty, and the unit again confirms one read late.
    Registered848 r(1, 0);
    PrmBase base = ReadBase();
    const PrmRemote old = base.remoteUnits.at(0);
    r.sim.unit.clearRequests();
    EXPECT_TRUE(kvx848_.ChangePhaze(ci(), base, RangeChanged(old), &old));
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(Sent(r.sim.unit, "EWSTW"));
    EXPECT_TRUE(Sent(r.sim.unit, "EWSTR"));  // read back until the unit showed the change
    // One read with the old range and one with the new, as with the unit lying on the collector,
    // but here by way of EWSTR.
    EXPECT_EQ(r.remote->reads(), 2);
    for (const auto& q : r.sim.unit.requests())
        if (q.name == "EISET") EXPECT_NE(q.params.at("ACT"), nqsim::Text("0"));
    EXPECT_EQ(base.remoteUnits.at(0).temperatureUnit, 2);

    // Nothing the unit holds changed: nothing goes to it, the registration is written.
    r.sim.unit.clearRequests();
    const PrmRemote now = base.remoteUnits.at(0);
    PrmRemote renamed = now;
    // The difference is the automatic download, which belongs to the registration and not to the
    // unit's settings, so WSETF is enough.
    renamed.autoDownload = 1;
    EXPECT_TRUE(kvx848_.ChangePhaze(ci(), base, renamed, &now));
    EXPECT_FALSE(Sent(r.sim.unit, "EWSTW"));
    EXPECT_TRUE(Sent(r.sim.unit, "WSETF"));
}

TEST_F(ComRemoteE2e, AKVX832IsSetUpOverItsCableAndThenRegistered) {
    // No unit is placed on the relay: this logger is reached over its own USB cable, beside the
    // collector.
    SimCollector sim(RegistrationOf(PrmBase()));
    nqsim::LoggerDevice logger;  // a KVX-832
    PrmBase base = ReadBase();
    // The serial comes from the simulated logger, so the record names the device that is
    // connected.
    PrmRemote remote = Record(logger.serial(), L"LUX", 0x0201);
    remote.displayChannels = 63;
    remote.keyLock = 11;
    remote.recordingInterval = 60;
    remote.alarmMonitoring = 1;
    remote.alarms[2].upperEnabled = 1;
    remote.alarms[2].upperLimit = 1300;
    ComRemote844DCKVX832 kvx832;
    kvx832.caption = L"子機登録 KVX-832";
    EXPECT_EQ(kvx832.RegisterPhaze(ci(), base, remote), 1);
    EXPECT_TRUE(Shown().empty());
    // A copy of the logger's state after the run; the checks below do not ask the device again.
    const nqsim::LoggerState state = logger.state();
    EXPECT_EQ(state.table[nqsim::LoggerTableLayout::kKeyLock], 11);
    EXPECT_EQ(state.table[nqsim::LoggerTableLayout::kDisplayMask], 63);
    // Fatal, because the table is dereferenced next and is missing if no recording was set up.
    ASSERT_TRUE(state.recordingTable);
    EXPECT_EQ(nq::le::get16(*state.recordingTable, 0), 60);
    EXPECT_TRUE(state.recording);
    ASSERT_EQ(base.remoteUnits.size(), 1u);
    EXPECT_EQ(base.remoteUnits[0].serial, logger.serial());
    // The logger got its settings over the cable, so no wireless registration is sent; the
    // collector only gets the new registration data.
    EXPECT_FALSE(Sent(sim.unit, "EIREG"));
    EXPECT_TRUE(Sent(sim.unit, "WSETF"));
}

TEST_F(ComRemoteE2e, AKVX835TakesANewCalibrationSettingOnlyAfterAPowerCycle) {
    SimCollector sim(RegistrationOf(PrmBase()));
    const std::uint32_t serial = MakeSerial('b', false, 0x0835);
    nqsim::LoggerDevice logger({.serial = serial, .model = nqsim::LoggerModel::Kvx835});
    // A new logger's sensor calibrates itself; the record says it should not.
    ASSERT_NE(logger.state().autoCalibration, 0);
    PrmBase base = ReadBase();
    PrmRemote remote = Record(serial, L"CO2", 0x0201);
    remote.autoCalibration = 0;
    remote.atmosphericPressure = 1013;
    remote.keyLock835 = 11;
    ComRemote844DCKVX835 kvx835;
    kvx835.caption = L"子機登録 KVX-835";
    EXPECT_EQ(kvx835.RegisterPhaze(ci(), base, remote), 1);
    // The order matters: first the adapter is pulled and the power switched off, then it is
    // connected and switched on again. The messages are the two halves of the power cycle, not
    // errors.
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{
                           L"機器本体からACアダプタを抜いてPOWERスイッチをOFFにして下さい。",
                           L"再度ACアダプタを接続し、POWERスイッチをONにして下さい。"}));
    EXPECT_EQ(logger.state().autoCalibration, 0);
    ASSERT_EQ(base.remoteUnits.size(), 1u);

    // A change of the calibration goes over the cable, with a second wait for the logger after
    // the power cycle; a change of anything else goes over the radio.
    messages_ = std::make_shared<RecordingPresenter>();
    SetMessagePresenter(messages_);
    const PrmRemote old = base.remoteUnits[0];
    PrmRemote changed = old;
    changed.autoCalibration = 1;
    // Changed together with the calibration to show that such a mixed change goes over the cable
    // as a whole: no EWSTW may be sent for the display.
    changed.display835 = 1;
    logger.clearRequests();
    sim.unit.clearRequests();
    EXPECT_TRUE(kvx835.ChangePhaze(ci(), base, changed, &old));
    EXPECT_EQ(Texts().size(), 2u) << nq::codepage::wideToUtf8(Texts().back());
    // Compared with 0 and not with the record's 1, since only on or off matters here; the value
    // stored in the set is checked below.
    EXPECT_NE(logger.state().autoCalibration, 0);
    EXPECT_FALSE(Sent(sim.unit, "EWSTW"));
    EXPECT_TRUE(Sent(sim.unit, "WSETF"));
    EXPECT_EQ(base.remoteUnits[0].autoCalibration, 1);
}

}  // namespace
