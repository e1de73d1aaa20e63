// NqLK32UICom end to end against the simulated LK-32Ui: identification of any model with the
// 32-character name in two halves and the linked CP210x runtime, the name commands, its battery
// and key lock, its download and its value codes.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "LoggerTestSupport.h"
#include "NqLK32UICom/NqLK32UICom.h"
#include "nqsim/LoggerDevice.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using nq::logger::testing::ExpectPortFree;
using nq::logger::testing::SampleRecords;
using nqsim::LoggerDevice;
using nqsim::LoggerModel;
using nqsim::LoggerState;
using L = nqsim::LoggerTableLayout;

constexpr std::uint32_t kSerial = 0x00C03232;

// Each test gets a fresh simulated logger. The environment is declared before it and so outlives
// it.
class NqLK32UIComTest : public ::testing::Test {
  protected:
    void SetUp() override {
        logger_ = std::make_unique<LoggerDevice>(
            nqsim::LoggerOptions{.serial = kSerial, .model = LoggerModel::Lk32Ui});
    }
    // Returns the result code without judging it, so it also serves calls that should fail. The
    // serial is compared only on success, because a failed call does not write it.
    int identify(char* name, std::uint16_t* model = nullptr) {
        std::uint32_t serial = 0;
        std::uint16_t code = 0;
        const int rc = NqLk32UiCom_GetConctMachInfo(logger_->comNumber(), &serial,
                                                    model ? model : &code, name);
        if (rc == NQLK32UICOM_OK) {
            EXPECT_EQ(serial, kSerial);
        }
        return rc;
    }
    // For tests of the commands that need an identified logger. It drops the requests made by the
    // identification, so a test's own requests start at index 0.
    void identify() {
        char name[32];
        ASSERT_EQ(identify(name), NQLK32UICOM_OK);
        logger_->clearRequests();
    }
    // Puts raw bytes into the logger's table, past any check a name command would make. Both
    // fields are zeroed first, so a short half is followed by zeros; neither argument may be
    // longer than 16 bytes.
    void setHalves(const Bytes& first, const Bytes& second) {
        logger_->update([&](LoggerState& s) {
            std::fill_n(s.table.begin() + L::kNameFirstHalf, 16, 0);
            std::fill_n(s.table.begin() + L::kNameSecondHalf, 16, 0);
            std::copy(first.begin(), first.end(), s.table.begin() + L::kNameFirstHalf);
            std::copy(second.begin(), second.end(), s.table.begin() + L::kNameSecondHalf);
        });
    }
    static Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

    nq::logger::testing::LoggerHostEnvironment env_;
    std::unique_ptr<LoggerDevice> logger_;
};

TEST_F(NqLK32UIComTest, FindsOnlyTheLk32UiAndTakesAnyModelCode) {
    // This logger is of another model and shares the bus, so its port must stay 0 in the flags
    // while the LK-32Ui's port is 1.
    LoggerDevice kvx832({.serial = 0x00C01234});
    std::array<std::uint8_t, 256> flags{};
    EXPECT_EQ(NqLk32UiCom_IsConnect(flags.data(), 256), 1);
    EXPECT_EQ(flags[logger_->comNumber() - 1], 1);
    EXPECT_EQ(flags[kvx832.comNumber() - 1], 0);

    for (std::uint16_t code : {1111, 1127, 0, 0xFFFF}) {
        SCOPED_TRACE(code);
        logger_->update([&](LoggerState& s) {
            // The table keeps the code low byte first: 1111 is 0x0457, stored as 57 04.
            s.table[L::kModelCode] = static_cast<std::uint8_t>(code);
            s.table[L::kModelCode + 1] = static_cast<std::uint8_t>(code >> 8);
        });
        char name[32];
        // Starts with a value that is not among the codes tried, so a match proves the call wrote
        // it.
        std::uint16_t model = 1;
        EXPECT_EQ(identify(name, &model), NQLK32UICOM_OK);
        EXPECT_EQ(model, code);
    }
    ExpectPortFree(*logger_);
}

TEST_F(NqLK32UIComTest, TheNameFieldJoinsTheTwoHalves) {
    const std::string sixteen = "0123456789ABCDEF";
    // The first two byte strings are what the logger stores, and want is the whole 32-byte field
    // the caller should get.
    const struct {
        const char* name;
        Bytes first, second;
        Bytes want;
    } cases[] = {
        {"twenty characters", Text(sixteen), Text("GHIJ"),
         [&] {
             // The 20 characters run on without a gap because the first half is full; 12 zeros
             // fill the rest.
             Bytes w = Text(sixteen + "GHIJ");
             w.resize(32, 0);
             return w;
         }()},
        {"thirty-two characters, no terminator", Text(sixteen), Text("ghijklmnopqrstuv"),
         Text(sixteen + "ghijklmnopqrstuv")},
        {"bytes after a half's zero are cleared", Text(std::string("LK\0XY", 5)),
         Text(std::string("\0Z", 2)),
         [] {
             // The zero ends each half by itself: XY after LK is dropped, and the second half,
             // which starts with a zero, comes out empty although a Z follows.
             Bytes w(32, 0);
             w[0] = 'L';
             w[1] = 'K';
             return w;
         }()},
        {"a double-byte character cut by its half is dropped",
         [&] {
             // Fifteen characters leave one byte in the half, too little for a character of two
             // bytes.
             Bytes b = Text(sixteen.substr(0, 15));
             b.push_back(0x82);  // lead byte; its second byte would be the next half's
             return b;
         }(),
         Bytes{0xA0, 'x'},
         [&] {
             // Byte 15 becomes zero instead of the lone lead byte, and the second half still
             // starts at byte 16. The two halves are cleaned separately and never joined across
             // the border.
             Bytes w = Text(sixteen.substr(0, 15));
             w.resize(16, 0);
             w.push_back(0xA0);  // a single-byte katakana in CP932
             w.push_back('x');
             w.resize(32, 0);
             return w;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setHalves(c.first, c.second);
        char name[32];
        // With this filling, the comparison of all 32 bytes also proves that the zeros were
        // written by the call.
        std::memset(name, 0xEE, sizeof name);
        ASSERT_EQ(identify(name), NQLK32UICOM_OK);
        EXPECT_EQ(Bytes(name, name + 32), c.want);
    }
}

TEST_F(NqLK32UIComTest, TheLinkedRuntimeReadsTheLatch) {
    // The runtime is linked: a folder without any runtime library changes nothing.
    nq::testing::ScopedEnv noRuntime("NQ_TEST_CP210X_DIR", "/nonexistent");
    const struct {
        const char* name;
        // Bit 3 decides: 0x08 has only that bit set and passes, 0xF7 has all the others and counts
        // as off. No value stands for a latch that cannot be read.
        std::optional<std::uint8_t> latch;
        int want;
    } cases[] = {
        {"switched on", 0x08, NQLK32UICOM_OK},
        {"switched off", 0xF7, NQLK32UICOM_SWITCHED_OFF},
        {"latch not readable", std::nullopt, NQLK32UICOM_LATCH_FAILED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoggerDevice logger({.serial = 0x00C03233, .model = LoggerModel::Lk32Ui, .latch = c.latch});
        std::uint32_t serial = 0;
        std::uint16_t model = 0;
        char name[32];
        EXPECT_EQ(NqLk32UiCom_GetConctMachInfo(logger.comNumber(), &serial, &model, name), c.want);
        // The latch is checked before anything is sent, so a logger that is off or cannot be
        // checked sees no request at all.
        EXPECT_EQ(logger.requests().empty(), c.want != NQLK32UICOM_OK);
        ExpectPortFree(logger);
    }
}

TEST_F(NqLK32UIComTest, TheNameIsWrittenAndReadInTwoHalves) {
    identify();
    const std::string twenty = "0123456789ABCDEFGHIJ";
    ASSERT_EQ(NqLk32UiCom_SetMacName(kSerial, twenty.c_str()), NQLK32UICOM_OK);
    auto requests = logger_->requests();
    // One call to set the name makes two requests, one for each half, even when the second half is
    // empty.
    ASSERT_EQ(requests.size(), 2u);
    Bytes first = Text(twenty.substr(0, 16)), second = Text(twenty.substr(16));
    // Each message has 18 data bytes: up to 16 characters, then zeros. Here the first carries 16
    // characters and 2 zeros, the second GHIJ and 14 zeros.
    first.resize(18, 0);
    second.resize(18, 0);
    // The first half travels under sub-command 1 and the second under 0, the reverse of what one
    // might expect.
    EXPECT_EQ(requests[0].message.sub, 1);
    EXPECT_EQ(requests[0].message.data, first);
    EXPECT_EQ(requests[1].message.sub, 0);
    EXPECT_EQ(requests[1].message.data, second);

    char name[32];
    std::memset(name, 0xEE, sizeof name);
    ASSERT_EQ(NqLk32UiCom_GetMacName(kSerial, name), NQLK32UICOM_OK);
    Bytes want = Text(twenty);
    want.resize(32, 0);
    EXPECT_EQ(Bytes(name, name + 32), want);

    // Sixteen characters: the second half goes as zeros.
    logger_->clearRequests();
    ASSERT_EQ(NqLk32UiCom_SetMacName(kSerial, "0123456789ABCDEF"), NQLK32UICOM_OK);
    // Without this message the GHIJ of the previous name would stay behind the new one.
    EXPECT_EQ(logger_->requests().at(1).message.data, Bytes(18, 0));
    // Thirty-two: no terminator in the field.
    const std::string full = "0123456789ABCDEFghijklmnopqrstuv";
    ASSERT_EQ(NqLk32UiCom_SetMacName(kSerial, full.c_str()), NQLK32UICOM_OK);
    ASSERT_EQ(NqLk32UiCom_GetMacName(kSerial, name), NQLK32UICOM_OK);
    EXPECT_EQ(std::string(name, 32), full);

    logger_->clearRequests();
    EXPECT_EQ(NqLk32UiCom_SetMacName(kSerial, std::string(33, 'x').c_str()),
              NQLK32UICOM_BAD_ARGUMENT);
    // An empty name is refused like one of 33 characters; the allowed length is 1 to 32.
    EXPECT_EQ(NqLk32UiCom_SetMacName(kSerial, ""), NQLK32UICOM_BAD_ARGUMENT);
    EXPECT_EQ(NqLk32UiCom_SetMacName(0x1234, ""), NQLK32UICOM_BAD_ARGUMENT);  // before the lookup
    EXPECT_EQ(NqLk32UiCom_GetMacName(kSerial, nullptr), NQLK32UICOM_BAD_ARGUMENT);
    // None of the refused calls reached the logger.
    EXPECT_TRUE(logger_->requests().empty());

    // A half that fails leaves the caller's field alone.
    logger_->queueFault({.forCommand = 'a', .forSub = 0, .sumDelta = 1});
    std::memset(name, 0xEE, sizeof name);
    EXPECT_EQ(NqLk32UiCom_GetMacName(kSerial, name), NQLK32UICOM_BAD_SUM);
    // Both halves must have arrived in good order before the caller's field is written, so one bad
    // sum leaves all 32 bytes at 0xEE.
    EXPECT_EQ(Bytes(name, name + 32), Bytes(32, 0xEE));
    ExpectPortFree(*logger_);
}

TEST_F(NqLK32UIComTest, BatteryLockAndSensorStatus) {
    identify();
    const LoggerState s = logger_->state();
    std::int16_t b[2];
    ASSERT_EQ(NqLk32UiCom_GetBattery(kSerial, &b[0], &b[1]), NQLK32UICOM_OK);
    EXPECT_EQ(b[0], s.battery[0]);
    EXPECT_EQ(b[1], s.battery[1]);

    EXPECT_EQ(NqLk32UiCom_SwitchLock(kSerial, 2), NQLK32UICOM_BAD_ARGUMENT);
    // The serial is unknown as well, but the argument error wins because arguments are checked
    // before the logger is looked up.
    EXPECT_EQ(NqLk32UiCom_SwitchLock(0x1234, 2), NQLK32UICOM_BAD_ARGUMENT);
    EXPECT_EQ(logger_->requests().size(), 1u);  // the battery's only
    ASSERT_EQ(NqLk32UiCom_SwitchLock(kSerial, 1), NQLK32UICOM_OK);
    EXPECT_EQ(logger_->state().table[L::kKeyLock], 1);

    // The logger itself still replies; only its external sensor is silent, which has a result code
    // of its own.
    logger_->update([](LoggerState& st) { st.externalSensorAnswers = false; });
    std::uint32_t c0 = 0;
    std::int16_t c[4];
    EXPECT_EQ(NqLk32UiCom_GetCalibrationIU(kSerial, &c0, &c[0], &c[1], &c[2], &c[3]),
              NQLK32UICOM_NO_SENSOR);
    ExpectPortFree(*logger_);
}

// Downloads 3000 records and compares each channel in full, so a lost, doubled or shifted block
// would show.
TEST_F(NqLK32UIComTest, ARecordingArrivesValueForValue) {
    identify();
    const auto records = SampleRecords(3000, 4);
    logger_->update([&](LoggerState& s) { s.recordedData = LoggerDevice::packRecords(records); });
    std::array<std::vector<std::int16_t>, 4> ch;
    for (auto& c : ch) c.assign(3000, 0);
    std::uint8_t header[192];
    // On success the result is the number of records, not 0.
    ASSERT_EQ(NqLk32UiCom_GetRecData(kSerial, ch[0].data(), ch[1].data(), ch[2].data(),
                                     ch[3].data(), header, 3000),
              3000);
    for (std::size_t c = 0; c < 4; ++c) {
        SCOPED_TRACE(c + 1);
        // The samples are stored by record and the download delivers them by channel, so the
        // expected column is collected from the rows.
        std::vector<std::int16_t> want;
        for (const auto& r : records) want.push_back(r[c]);
        EXPECT_EQ(ch[c], want);
    }
    std::uint16_t total = 9, received = 9;
    EXPECT_EQ(NqLk32UiCom_GetRcvStatus(kSerial, &total, &received), NQLK32UICOM_NOT_RUNNING);
    // Cancelling with no download running is no error, unlike asking for its status.
    EXPECT_EQ(NqLk32UiCom_CancelDownload(kSerial), NQLK32UICOM_OK);
    ExpectPortFree(*logger_);
}

TEST(NqLK32UIComCodecs, TheValueCodesAreTheKvx832s) {
    // The code counts hundredths: 12.345 gives 1234, which is 0x04D2. The UV total below counts
    // thousandths, so 0.5 gives 500, or 0x01F4.
    EXPECT_EQ(NqLk32UiCom_NormalizeIllumiData(12.345), 0x04D2);
    EXPECT_EQ(NqLk32UiCom_NormalizeIntegUvData(0.5), 0x01F4);
    char text[16], shortText[5];
    // The added 1e-9 is part of the expected result. The comparison allows 4 units in the last
    // place, about 6e-11 at this size, so a plain 123400 would fail.
    EXPECT_DOUBLE_EQ(NqLk32UiCom_ConvertIllumiToData(0xCBC6, text, shortText), 123400 + 1e-9);
    EXPECT_STREQ(text, "123400");
    // The short text fills all five bytes and has no terminator, so its length is given
    // explicitly.
    EXPECT_EQ(std::string(shortText, 5), "123.4");
}

}  // namespace
