// NqKVX835Com end to end against the simulated KVX-835: identification with its model code and
// raw names, the KVX-835's reply shapes, its three-channel download, the CO2 sensor's automatic
// calibration over Modbus and the air-pressure correction.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LoggerTestSupport.h"
#include "NqKVX835Com/NqKVX835Com.h"
#include "NqLogger/NqLoggerTable.h"
#include "nqsim/LoggerDevice.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using nq::logger::testing::ExpectPortFree;
using nq::logger::testing::SampleRecords;
using nqsim::LoggerDevice;
using nqsim::LoggerModel;
using nqsim::LoggerState;

constexpr std::uint32_t kSerial = 0x00C60835;

// Each test gets a fresh simulated logger, so settings, queued faults and logged requests do not
// carry over. Tests call identify() first when they need commands by serial number.
class NqKVX835ComTest : public ::testing::Test {
  protected:
    void SetUp() override {
        logger_ = std::make_unique<LoggerDevice>(
            nqsim::LoggerOptions{.serial = kSerial, .model = LoggerModel::Kvx835});
    }
    // Commands are refused for a serial that has not been identified, so this step comes first. It
    // then empties the request log, which lets a test take at(0) as the first request of its own.
    void identify() {
        std::uint32_t serial = 0;
        std::uint16_t model = 0;
        char group[8], name[8];
        ASSERT_EQ(NqKVX835Com_GetConctMachInfo(logger_->comNumber(), &serial, &model, group, name),
                  NQKVX835COM_OK);
        ASSERT_EQ(serial, kSerial);
        logger_->clearRequests();
    }
    // Returns copies in order of arrival. Callers use at(0), which throws when the command was
    // never sent, so a missing request fails the test instead of reading past the vector.
    std::vector<nqsim::LoggerRequest> requestsFor(std::uint8_t command) const {
        std::vector<nqsim::LoggerRequest> out;
        for (const auto& r : logger_->requests())
            if (r.message.command == command) out.push_back(r);
        return out;
    }

    // Declared before the logger, so it is set up first and destroyed last; the simulated device
    // lives entirely within it.
    nq::logger::testing::LoggerHostEnvironment env_;
    std::unique_ptr<LoggerDevice> logger_;
};

TEST_F(NqKVX835ComTest, FindsAndIdentifiesOnlyTheKvx835) {
    LoggerDevice kvx832({.serial = 0x00C01234});
    std::array<std::uint8_t, 256> flags{};
    // Two loggers are attached but only one is counted. COMn is reported in element n - 1, hence
    // the subtraction in the next checks.
    EXPECT_EQ(NqKVX835Com_IsConnect(flags.data(), 256), 1);
    EXPECT_EQ(flags[logger_->comNumber() - 1], 1);
    EXPECT_EQ(flags[kvx832.comNumber() - 1], 0);

    // The names are handed out as the table holds them, bytes after a zero and all.
    const Bytes group = {'C', 'O', '2', 0, 'J', 'U', 'N', 'K'};
    const Bytes device = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};
    // The two names lie side by side in the table, eight bytes each: the group from 128, the
    // device from 136.
    logger_->update([&](LoggerState& s) {
        std::copy(group.begin(), group.end(), s.table.begin() + 128);
        std::copy(device.begin(), device.end(), s.table.begin() + 136);
    });
    std::uint32_t serial = 0;
    std::uint16_t model = 0;
    char g[8], n[8];
    ASSERT_EQ(NqKVX835Com_GetConctMachInfo(logger_->comNumber(), &serial, &model, g, n),
              NQKVX835COM_OK);
    EXPECT_EQ(serial, kSerial);
    EXPECT_EQ(model, 1152);
    EXPECT_EQ(Bytes(g, g + 8), group);
    EXPECT_EQ(Bytes(n, n + 8), device);

    // A KVX-832 is another model: refused and not recorded.
    serial = 7;
    EXPECT_EQ(NqKVX835Com_GetConctMachInfo(kvx832.comNumber(), &serial, &model, g, n),
              NQKVX835COM_WRONG_MODEL);
    EXPECT_EQ(serial, 7u);
    // The refused logger's own serial is used here; had the failed identification recorded it, the
    // command would have gone through to the device.
    EXPECT_EQ(NqKVX835Com_RecStop(0x00C01234), NQKVX835COM_NOT_IDENTIFIED);
    ExpectPortFree(kvx832);
    ExpectPortFree(*logger_);
}

TEST_F(NqKVX835ComTest, WithoutItsRuntimeTheLatchCannotBeRead) {
    const std::string dir = NQ_CP210X_TEST_DIR;
    for (const char* folder : {"/none", "/no-function"}) {
        SCOPED_TRACE(folder);
        // Lives for one pass of the loop, so the variable is restored before the next folder is
        // set.
        nq::testing::ScopedEnv runtime("NQ_TEST_CP210X_DIR", dir + folder);
        std::uint32_t serial = 0;
        std::uint16_t model = 0;
        char g[8], n[8];
        EXPECT_EQ(NqKVX835Com_GetConctMachInfo(logger_->comNumber(), &serial, &model, g, n),
                  NQKVX835COM_NO_RUNTIME);
        ExpectPortFree(*logger_);
    }
    // The failure comes before the first request, so the logger never sees the attempt.
    EXPECT_TRUE(logger_->requests().empty());
}

TEST_F(NqKVX835ComTest, ReadsTheKvx835sRecords) {
    identify();
    logger_->update([](LoggerState& s) { s.recordedValues = 300; });
    // A copy taken after the update; the values read below are compared with it.
    const LoggerState s = logger_->state();

    // Filled with 9, which is not among the expected values, so an output left unwritten shows up.
    int radio[4] = {9, 9, 9, 9};
    ASSERT_EQ(NqKVX835Com_GetRadioCommSettings(kSerial, &radio[0], &radio[1], &radio[2], &radio[3]),
              NQKVX835COM_OK);
    EXPECT_EQ((std::array<int, 4>{radio[0], radio[1], radio[2], radio[3]}),
              (std::array<int, 4>{1, 0, 1, 1}));
    std::int16_t v[3];
    ASSERT_EQ(NqKVX835Com_GetCurrent(kSerial, &v[0], &v[1], &v[2]), NQKVX835COM_OK);
    EXPECT_EQ((std::array<std::int16_t, 3>{v[0], v[1], v[2]}),
              (std::array<std::int16_t, 3>{s.current[0], s.current[1], s.current[2]}));
    std::uint16_t records = 0, code = 0, version = 0;
    ASSERT_EQ(NqKVX835Com_GetRecNum(kSerial, &records), NQKVX835COM_OK);
    EXPECT_EQ(records, 100);  // 300 values over three channels
    ASSERT_EQ(NqKVX835Com_GetMacCode(kSerial, &code), NQKVX835COM_OK);
    EXPECT_EQ(code, 1152);
    ASSERT_EQ(NqKVX835Com_GetFirmVersion(kSerial, &version), NQKVX835COM_OK);
    EXPECT_EQ(version, 0x0102);
    std::uint32_t word = 0;
    ASSERT_EQ(NqKVX835Com_GetRfVersion(kSerial, &version, &word), NQKVX835COM_OK);
    EXPECT_EQ(version, 0x0203);
    EXPECT_EQ(word, 0x33333333u);
    std::int16_t battery[2];
    ASSERT_EQ(NqKVX835Com_GetBattery(kSerial, &battery[0], &battery[1]), NQKVX835COM_OK);
    EXPECT_EQ(battery[0], s.battery[0]);
    EXPECT_EQ(battery[1], s.battery[2]);  // the second value lies at data byte 4

    char names[3][16];
    ASSERT_EQ(NqKVX835Com_GetChName(kSerial, names[0], names[1], names[2]), NQKVX835COM_OK);
    // Names are compared over all 16 bytes, not as C strings, because a name of full length has no
    // terminator. Name i starts at byte 16 * i, so the third covers 32 to 47.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Bytes(names[i], names[i] + 16),
                  Bytes(s.channelNames.begin() + 16 * i, s.channelNames.begin() + 16 * (i + 1)));

    // Channel 1's sensor answers selector 2, channels 2 and 3's selector 1.
    std::uint32_t c0 = 0;
    std::int16_t c[4];
    ASSERT_EQ(NqKVX835Com_GetCalibrationCh1(kSerial, &c0, &c[0], &c[1]), NQKVX835COM_OK);
    // The simulator's arrays count from 0 and the selectors from 1, so selector 2 is
    // calibration[1]. The same shift holds for the histories below.
    EXPECT_EQ(c0, nq::le::get32(s.calibration[1], 0));
    // The 32-bit value takes bytes 0 to 3 and the 16-bit ones follow, so value i starts at 4 + 2 *
    // i: c[1] at 6, and c[3] below at 10.
    EXPECT_EQ(c[1], static_cast<std::int16_t>(nq::le::get16(s.calibration[1], 6)));
    ASSERT_EQ(NqKVX835Com_GetCalibrationCh2Ch3(kSerial, &c0, &c[0], &c[1], &c[2], &c[3]),
              NQKVX835COM_OK);
    EXPECT_EQ(c0, nq::le::get32(s.calibration[0], 0));
    EXPECT_EQ(c[3], static_cast<std::int16_t>(nq::le::get16(s.calibration[0], 10)));
    std::uint8_t history[80];
    ASSERT_EQ(NqKVX835Com_GetHistoryCh1(kSerial, history), NQKVX835COM_OK);
    EXPECT_EQ(Bytes(history, history + 80), Bytes(s.history[1].begin(), s.history[1].end()));
    ASSERT_EQ(NqKVX835Com_GetHistoryCh2Ch3(kSerial, history), NQKVX835COM_OK);
    EXPECT_EQ(Bytes(history, history + 80), Bytes(s.history[0].begin(), s.history[0].end()));

    std::uint8_t table[192];
    ASSERT_EQ(NqKVX835Com_GetRecTbl(kSerial, table), NQKVX835COM_OK);
    EXPECT_EQ(Bytes(table, table + 192), Bytes(s.table.begin(), s.table.end()));
    EXPECT_EQ(table[18] | (table[19] << 8), 0xF000);  // CO2 lower limit not set
    ExpectPortFree(*logger_);
}

TEST_F(NqKVX835ComTest, WritesTheKvx835sRecords) {
    identify();
    EXPECT_EQ(NqKVX835Com_SetDsp(kSerial, 3), NQKVX835COM_BAD_ARGUMENT);
    EXPECT_EQ(NqKVX835Com_SetDsp(0x1234, 3), NQKVX835COM_BAD_ARGUMENT);  // before the lookup
    EXPECT_TRUE(logger_->requests().empty());
    ASSERT_EQ(NqKVX835Com_SetDsp(kSerial, 2), NQKVX835COM_OK);
    EXPECT_EQ(requestsFor('8').at(0).message.data, (Bytes{2, 3}));

    ASSERT_EQ(NqKVX835Com_SetChName(kSerial, "CO2", "0123456789ABCDEF", "RH"), NQKVX835COM_OK);
    // The request carries four slots of 16 bytes for three names. Short names are padded with
    // zeros, a name of 16 characters fills its slot, and the fourth slot stays zero.
    Bytes names(64, 0);
    std::memcpy(names.data(), "CO2", 3);
    std::memcpy(names.data() + 16, "0123456789ABCDEF", 16);
    std::memcpy(names.data() + 32, "RH", 2);
    EXPECT_EQ(requestsFor('P').at(0).message.data, names);
    EXPECT_EQ(NqKVX835Com_SetChName(kSerial, "a", std::string(17, 'x').c_str(), "c"),
              NQKVX835COM_BAD_ARGUMENT);

    ASSERT_EQ(NqKVX835Com_SetCalibrationCh1(kSerial, 0x01020304, -2, 0x12345), NQKVX835COM_OK);
    // Numbers go out low byte first: -2 is 0xFFFE and so FE FF, and 0x12345 is cut to 0x2345 and
    // so 45 23. This sensor uses 8 of the 12 bytes; the last four are sent as zeros.
    const auto co2 = logger_->state().calibration[1];
    EXPECT_EQ(Bytes(co2.begin(), co2.end()),
              (Bytes{0x04, 0x03, 0x02, 0x01, 0xFE, 0xFF, 0x45, 0x23, 0, 0, 0, 0}));
    ASSERT_EQ(NqKVX835Com_SetCalibrationCh2Ch3(kSerial, 7, 1, 2, 3, 4), NQKVX835COM_OK);
    const auto th = logger_->state().calibration[0];
    // Four 16-bit values after the 32-bit one fill the 12 bytes exactly, so nothing is padded
    // here.
    EXPECT_EQ(Bytes(th.begin(), th.end()), (Bytes{7, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0}));

    std::uint8_t history[80];
    // Gives each of the 80 bytes a different value, so a shifted or repeated byte cannot pass for
    // the right one.
    for (int i = 0; i < 80; ++i) history[i] = static_cast<std::uint8_t>(i ^ 0x5A);
    ASSERT_EQ(NqKVX835Com_SetHistoryCh1(kSerial, history), NQKVX835COM_OK);
    // The last byte is checked because it proves that the whole length arrived.
    EXPECT_EQ(logger_->state().history[1][79], 79 ^ 0x5A);

    ASSERT_EQ(NqKVX835Com_SetRecTblRecStart(kSerial, 300, 0x65000000, 0, 0, 0x80, 1, 0, 2, 1,
                                            0x2FA0, 0x1190, 3, 0xEEEE, 0xEEEE, 4, 800, 200, 1),
              NQKVX835COM_OK);
    // Must repeat the call above argument for argument; a change to one list needs the same change
    // in the other.
    const std::array<int, 18> args = {300,    0x65000000, 0, 0,      0x80,   1, 0,   2,   1,
                                      0x2FA0, 0x1190,     3, 0xEEEE, 0xEEEE, 4, 800, 200, 1};
    // The expected bytes come from the packing function itself, so this checks that the export
    // hands over its arguments in order and that the result reaches the logger, not the layout.
    const NqLoggerRecTable want = nq::logger::PackRecordingTableKvx835(args);
    const auto s = logger_->state();
    ASSERT_TRUE(s.recordingTable);
    EXPECT_EQ(Bytes(s.recordingTable->begin(), s.recordingTable->end()),
              Bytes(want.bytes, want.bytes + 42));
    // The option byte is byte 38 of the packed recording table but byte 37 of the table that is
    // read back. The lower limit of channel 1 moves the same way, from 19 to 18.
    EXPECT_EQ(s.table[37], 1);  // the option byte
    ASSERT_EQ(NqKVX835Com_RecStop(kSerial), NQKVX835COM_OK);
    ExpectPortFree(*logger_);
}

TEST_F(NqKVX835ComTest, ASilentSensorIsJustAnotherStatus) {
    identify();
    logger_->update([](LoggerState& s) { s.externalSensorAnswers = false; });
    std::uint32_t c0 = 1;
    std::int16_t c[2] = {1, 1};
    // This build's code for a missing sensor is the same number as its bad-status code, so a
    // caller cannot tell the two cases apart by the result.
    EXPECT_EQ(NqKVX835Com_GetCalibrationCh1(kSerial, &c0, &c[0], &c[1]), NQKVX835COM_BAD_STATUS);
    EXPECT_EQ(c0, 1u);
}

TEST_F(NqKVX835ComTest, AutomaticCalibrationThroughTheSensorsModbus) {
    identify();
    // Only exactly 180 reads as on. 181 is its nearest neighbour, and 0xB400 is 180 (0x00B4) with
    // its bytes swapped, which would read as on if the register were taken low byte first.
    const struct {
        std::uint16_t reg;
        int want;
    } reads[] = {{180, 1}, {0, 0}, {181, 0}, {0xB400, 0}};
    for (const auto& r : reads) {
        SCOPED_TRACE(r.reg);
        logger_->update([&](LoggerState& s) { s.autoCalibration = r.reg; });
        int on = 9;
        ASSERT_EQ(NqKVX835Com_GetAutoCalibSetting(kSerial, &on), NQKVX835COM_OK);
        EXPECT_EQ(on, r.want);
    }
    // The register number and count travel high byte first and only the CRC low byte first, unlike
    // the logger's own records, which are low byte first throughout.
    EXPECT_EQ(requestsFor(0xA6).at(0).message.data,
              (Bytes{0xFE, 0x03, 0x00, 0x1F, 0x00, 0x01, 0xA1, 0xC3}));

    // The writes alternate between on and off, so each one has to change the register; a write
    // that did nothing would leave the previous value and fail.
    const struct {
        std::uint32_t on;
        std::uint16_t want;
    } writes[] = {{1, 180}, {2, 0}, {1, 180}, {0, 0}};
    for (const auto& w : writes) {
        SCOPED_TRACE(w.on);
        ASSERT_EQ(NqKVX835Com_SetAutoCalibSetting(kSerial, w.on), NQKVX835COM_OK);
        EXPECT_EQ(logger_->state().autoCalibration, w.want);
    }
    EXPECT_EQ(requestsFor(0xA6).back().message.data,
              (Bytes{0xFE, 0x06, 0x00, 0x1F, 0x00, 0x00, 0xAC, 0x03}));

    // A well-formed logger frame around a sensor answer whose CRC is wrong.
    logger_->queueFault({.forCommand = 0xA6, .modbusCrcDelta = 1});
    // Starts at 9, neither on nor off, so the check after the failed read shows that nothing was
    // written to it.
    int on = 9;
    EXPECT_EQ(NqKVX835Com_GetAutoCalibSetting(kSerial, &on), NQKVX835COM_BAD_MODBUS);
    EXPECT_EQ(on, 9);
    // A queued fault spoils one answer only, so it is queued again before each call that should
    // fail.
    logger_->queueFault({.forCommand = 0xA6, .modbusCrcDelta = 1});
    EXPECT_EQ(NqKVX835Com_SetAutoCalibSetting(kSerial, 1), NQKVX835COM_BAD_MODBUS);
    // The logger's own checks come first.
    logger_->queueFault({.forCommand = 0xA6, .sumDelta = 1});
    EXPECT_EQ(NqKVX835Com_GetAutoCalibSetting(kSerial, &on), NQKVX835COM_BAD_SUM);
    logger_->queueFault({.forCommand = 0xA6, .status = 0x15});
    EXPECT_EQ(NqKVX835Com_SetAutoCalibSetting(kSerial, 1), NQKVX835COM_REFUSED);
    EXPECT_EQ(NqKVX835Com_GetAutoCalibSetting(kSerial, nullptr), NQKVX835COM_BAD_ARGUMENT);
    ExpectPortFree(*logger_);
}

TEST_F(NqKVX835ComTest, AirPressureIsSetAndReadBackInHectopascals) {
    identify();
    int hPa = 0;
    ASSERT_EQ(NqKVX835Com_GetAirPressureSetting(kSerial, &hPa), NQKVX835COM_OK);
    EXPECT_EQ(hPa, 1013);
    // Sub-command 0 reads and 1 writes. The read still carries a block of 16 bytes, all zero.
    EXPECT_EQ(requestsFor('_').at(0).message.sub, 0);
    EXPECT_EQ(requestsFor('_').at(0).message.data, Bytes(16, 0));

    // 484 and 6264 are the two ends of the accepted range; the values come back exactly, without
    // rounding loss.
    for (int p : {900, 484, 6264, 1013}) {
        SCOPED_TRACE(p);
        ASSERT_EQ(NqKVX835Com_SetAirPressureSetting(kSerial, p), NQKVX835COM_OK);
        ASSERT_EQ(NqKVX835Com_GetAirPressureSetting(kSerial, &hPa), NQKVX835COM_OK);
        EXPECT_EQ(hPa, p);
    }
    // 900 hPa: offset 706 and factor 12212, the other twelve bytes zero.
    ASSERT_EQ(NqKVX835Com_SetAirPressureSetting(kSerial, 900), NQKVX835COM_OK);
    Bytes want(16, 0);
    // Both words go low byte first: 706 is 0x02C2 and gives C2 02, 12212 is 0x2FB4 and gives B4
    // 2F.
    want[0] = 706 & 0xFF;
    want[1] = 706 >> 8;
    want[2] = 12212 & 0xFF;
    want[3] = 12212 >> 8;
    EXPECT_EQ(requestsFor('_').back().message.sub, 1);
    EXPECT_EQ(requestsFor('_').back().message.data, want);

    // Without clearing the log, the requests of the accepted settings above would hide whether the
    // refused ones sent anything.
    logger_->clearRequests();
    EXPECT_EQ(NqKVX835Com_SetAirPressureSetting(kSerial, 483), NQKVX835COM_BAD_ARGUMENT);
    EXPECT_EQ(NqKVX835Com_SetAirPressureSetting(kSerial, 6265), NQKVX835COM_BAD_ARGUMENT);
    EXPECT_TRUE(logger_->requests().empty());
    ExpectPortFree(*logger_);
}

TEST_F(NqKVX835ComTest, AFullThreeChannelRecordingArrivesValueForValue) {
    identify();
    const auto records = SampleRecords(8000, 3);
    logger_->update([&](LoggerState& s) { s.recordedData = LoggerDevice::packRecords(records); });
    // One block garbled on the way: asked for again and taken.
    logger_->queueFault({.forCommand = 'A', .forBlock = 20, .sumDelta = 1});
    std::array<std::vector<std::int16_t>, 3> ch;
    // Prefilled so that a value the download never stored differs from the expected record.
    for (auto& c : ch) c.assign(8000, 0x5A5A);
    std::uint8_t header[192];
    // Both are shared between the watcher and the main thread, so they are atomic.
    std::atomic<bool> done{false};
    std::atomic<int> sawTotal{0};
    // The download blocks its caller until it ends, so progress can only be followed from a second
    // thread. Answers other than OK are ignored, because polls may fall before the download starts
    // or after it ends.
    std::thread watcher([&] {
        while (!done) {
            std::uint16_t total = 0, received = 0;
            if (NqKVX835Com_GetRcvStatus(kSerial, &total, &received) == NQKVX835COM_OK)
                sawTotal = total;
            std::this_thread::sleep_for(20ms);
        }
    });
    const int got =
        NqKVX835Com_GetRecData(kSerial, ch[0].data(), ch[1].data(), ch[2].data(), header, 8000);
    // Has to be set before join, or the watcher would loop forever. The join in turn comes before
    // the first ASSERT, because leaving the test with a running std::thread object would terminate
    // the program.
    done = true;
    watcher.join();
    ASSERT_EQ(got, 8000);
    for (std::size_t c = 0; c < 3; ++c) {
        SCOPED_TRACE(c + 1);
        // The sample is stored record by record but arrives channel by channel, so the expected
        // column is gathered from element c of each record.
        std::vector<std::int16_t> want;
        for (const auto& r : records) want.push_back(r[c]);
        EXPECT_EQ(ch[c], want);
    }
    // 8000 records of three 16-bit values make 48,000 bytes, which still fits the 16-bit field; as
    // 0xBB80 it is stored as 80 BB.
    EXPECT_EQ(header[58] | (header[59] << 8), 48000);
    EXPECT_EQ(sawTotal.load(), 47);
    // The most asked for: 8000 records of six bytes.
    EXPECT_EQ(requestsFor('@').at(0).message.data, (Bytes{0x80, 0xBB}));
    EXPECT_EQ(requestsFor('A').size(), 48u);  // 47 blocks and one again
    std::uint16_t total = 9, received = 9;
    // Progress exists only while a download runs, so even the finished one is no longer reported.
    EXPECT_EQ(NqKVX835Com_GetRcvStatus(kSerial, &total, &received), NQKVX835COM_NOT_RUNNING);
    // Cancelling for a serial without a download gives the no-memory code, not the not-identified
    // one that other commands return.
    EXPECT_EQ(NqKVX835Com_CancelDownload(0x1234), NQKVX835COM_NO_MEMORY);
    ExpectPortFree(*logger_);
}

TEST(NqKVX835ComCo2, CodesThroughTheExports) {
    EXPECT_EQ(NqKVX835Com_NormalizeCO2Data(-1), 0xF000);
    EXPECT_EQ(NqKVX835Com_ConvertCO2ToData(0xF000), -1);
    // The lower 12 bits reach only 4095, so 5000 is halved to 2500 and the 1 above them records
    // the halving. 400 fits as it is and stays unchanged.
    EXPECT_EQ(NqKVX835Com_NormalizeCO2Data(5000), (1 << 12) | 2500);
    EXPECT_EQ(NqKVX835Com_ConvertCO2ToData((1 << 12) | 2500), 5000);
    EXPECT_EQ(NqKVX835Com_NormalizeCO2Data(400), 400);
}

}  // namespace
