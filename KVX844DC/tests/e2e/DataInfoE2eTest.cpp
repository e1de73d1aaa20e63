// Getting the data information through the real device libraries from the simulated collector
// with its six data sets of six models: every record as its builder makes it from the headers
// the collector sends, the memo stamp in the collector, one log line per collector call, a
// refused header, and the clock read over the collector's T-frame side.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "collector/Kvx83cCollector.h"
#include "helpers/TimeText.h"
#include "list/DataInfo.h"
#include "nq/testing.h"
#include "nqsim/CollectorDevice.h"
#include "tests/InfoRecorder.h"

namespace {

using H = nqsim::CollectorHeaderLayout;

// The members are built in the order they are declared, so the library, link and log exist before
// comm_, and comm_ before info_. TearDown ends the library and drops comm_ while the collector
// still exists.
class DataInfoE2e : public ::testing::Test {
  protected:
    nq::testing::ScopedStore store_;
    // The record texts and the collector's clock answer are local times, so the zone is fixed to
    // the one the answer's +0900 names. On a machine in another zone the two would not agree.
    nq::testing::ScopedEnv tz_{"TZ", "Asia/Tokyo"};
    std::unique_ptr<nqsim::CollectorDevice> collector_ = std::make_unique<nqsim::CollectorDevice>();
    Kvx83cCollector library_;
    NqKVX844Link link_;
    CommLog log_;
    std::unique_ptr<StComm> comm_ = std::make_unique<StComm>(library_, link_, log_);
    AppFlags flags_;
    nq::Profile profile_{L"NORVAQ CORPORATION", L"KVX-844DC Manager"};
    FileNameHistory history_;
    // The PC's clock in seconds, as info_ sees it. SetClock moves it together with the collector's
    // clock; a test that wants a difference sets it alone.
    std::int64_t now_ = 0;
    // The clock is handed over as a function that reads now_ at the moment of the call, so a test
    // can change the time after info_ has been built.
    CollectorDataInfo info_{
        *comm_,
        flags_,
        profile_,
        history_,
        {[this] { return now_; }, [] { return GraphPrograms{}; }, true, L"/data"}};
    kvxtest::InfoRecorder view_;

    void SetUp() override {
        // tz_ has changed TZ by now; the C library has to take it over before SetClock formats a
        // local time below.
        tzset();
        // The KVX-848 families carry the kind of a single analog channel in the second
        // channel-type byte and the HP's humidity channel in the first; the sample set writes
        // them in channel order.
        collector_->update([](nqsim::CollectorState& s) {
            // The records are still expected in channel order: 77 from the second byte of model
            // 165 comes out as its first channel type, and 208 from the first byte of model 175
            // comes out second, behind 13.
            for (nqsim::CollectorDataSet& d : s.dataSets) {
                if (d.modelCode() == 165) d.header[H::kChannelTypes + 1] = 77;
                if (d.modelCode() == 175) d.header[H::kChannelTypes] = 208;
            }
        });
        SetClock(1715000000);
    }
    void TearDown() override {
        comm_->St_DllEndFunc();
        comm_.reset();
        tzset();
    }

    // The collector's clock answer: its local time and the offset of Japan.
    void SetClock(std::int64_t t) {
        // Fourteen digits from year to second. They are plain ASCII, so copying the wide
        // characters one by one into a narrow string loses nothing.
        const std::wstring text = FormatLocalTime(t, L"%Y%m%d%H%M%S");
        collector_->baseUnit().setReply(
            "RDTIM", {.params = {{"STATUS", nqsim::Text("0002-0000")},
                                 {"DTIME", nqsim::Text(std::string(text.begin(), text.end()))},
                                 {"DIFF", nqsim::Text("+0900")}}});
        // Both clocks now show the same second, so a read reports no clock difference unless a
        // test moves one of them.
        now_ = t;
    }
    // Finds a record by model, so the checks do not depend on its place in the list. When the
    // model is missing the failure is noted without ending the test, and the caller gets an empty
    // row; that row is static because a reference to it leaves the function.
    const DataSetRow& Record(std::uint16_t model) {
        for (const DataSetRow& r : info_.Records())
            if (r.model == model) return r;
        static const DataSetRow none;
        ADD_FAILURE() << "no record of model " << model;
        return none;
    }
};

TEST_F(DataInfoE2e, EveryDataSetOfTheCollectorBecomesItsRecord) {
    // Switched on before the read, because the line count at the end takes in the read's first
    // call.
    log_.SetOn(true);
    info_.GetDataInfo(view_);
    EXPECT_TRUE(view_.messages.empty());
    // An assertion, since the loop below indexes Records() by the position of the data set.
    ASSERT_EQ(info_.Records().size(), 6u);
    // The view gets its rows from the highest number down, while Records() runs upwards from
    // number 1, as the loop below checks.
    EXPECT_EQ(view_.Numbers(), (std::vector<int>{6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(view_.progress.back(), L"データ一覧を更新しています(6 / 6)。");

    const std::vector<nqsim::CollectorDataSet> sets = collector_->state().dataSets;
    for (std::size_t i = 0; i < sets.size(); ++i) {
        SCOPED_TRACE(sets[i].modelCode());
        const DataSetRow& r = info_.Records()[i];
        const auto& h = sets[i].header;
        // Four header bytes, lowest first: 0x78 0x56 0x34 0x12 give 0x12345678.
        const auto u32 = [&](std::size_t at) {
            return static_cast<std::uint32_t>(h[at] | (h[at + 1] << 8) | (h[at + 2] << 16) |
                                              (h[at + 3] << 24));
        };
        EXPECT_EQ(r.number, static_cast<int>(i + 1));
        EXPECT_EQ(r.model, sets[i].modelCode());
        EXPECT_EQ(r.interval, h[H::kInterval] | (h[H::kInterval + 1] << 8));
        // The count is of 16-bit values over all channels together, not of records: 80 bytes from
        // a four-channel logger are 40 values, though just 10 records.
        EXPECT_EQ(r.sampleCount, static_cast<int>(sets[i].data.size() / 2));
        EXPECT_EQ(r.collectionTime, u32(H::kCollected));
        EXPECT_EQ(r.collectionText, DataSetTimeText(u32(H::kCollected), true));
        EXPECT_EQ(r.startText, DataSetTimeText(u32(H::kStart), true));
        EXPECT_EQ(r.lastText, DataSetTimeText(u32(H::kLast), true));
        EXPECT_EQ(r.downloadStatus, 0);
    }

    const DataSetRow& tc = Record(161);
    EXPECT_EQ(tc.groupName, L"1F-Lab");
    EXPECT_EQ(tc.unitName, L"Office");
    EXPECT_EQ(tc.channelTypes, (std::array<std::uint8_t, 4>{13, 0xFF, 0xFF, 0xFF}));
    // Upper limit first, then lower, in tenths with 1000 added: 30.0 becomes 300 + 1000 = 1300,
    // and 15.0 becomes 1150. The humidity limits below follow the same rule.
    EXPECT_EQ(tc.limits[0], (DataSetRow::Limit{1300, 1150}));  // 30 and 15 degrees
    EXPECT_EQ(tc.limitsFlag, 1);
    EXPECT_EQ(tc.channelCount, 1);
    // The folder is the one given to info_; model name, unit name and collection time make up the
    // file name. The ending depends on the family: lkx here, xmx, iur and thc further down.
    EXPECT_EQ(tc.savePath,
              L"/data/KVX-848-TC_Office_" + FileDateText(tc.collectionTime, true) + L".lkx");

    const DataSetRow& hp = Record(175);
    EXPECT_EQ(hp.channelTypes, (std::array<std::uint8_t, 4>{13, 208, 0xFF, 0xFF}));
    EXPECT_EQ(hp.limits[1], (DataSetRow::Limit{1800, 1200}));  // 80 and 20 %RH
    EXPECT_EQ(hp.channelCount, 2);

    const DataSetRow& pulse = Record(165);
    EXPECT_EQ(pulse.unitName, L"Meter-A");
    EXPECT_EQ(pulse.channelTypes[0], 77);
    EXPECT_EQ(pulse.alarmTargets, 1);
    EXPECT_EQ(pulse.pulseCount, 123456u);
    EXPECT_EQ(pulse.risingEdge, 0);
    EXPECT_EQ(pulse.channelUnits[0], L"m3");
    EXPECT_EQ(pulse.limits[0], (DataSetRow::Limit{5000, 0xEEEE}));
    EXPECT_TRUE(pulse.savePath.ends_with(L".xmx"));

    const DataSetRow& lux = Record(1127);
    EXPECT_EQ(lux.groupName, L"GROUP1");
    EXPECT_EQ(lux.unitName, L"KVX-832");
    EXPECT_EQ(lux.channelTypes, (std::array<std::uint8_t, 4>{73, 85, 13, 208}));
    // The third channel, temperature, carries the pair that stands for limits not set, as the CO2
    // logger's second channel does below.
    EXPECT_EQ(lux.limits[2], (DataSetRow::Limit{11000, 0xF060}));
    EXPECT_EQ(lux.channelCount, 4);
    EXPECT_EQ(lux.graphKind, 1);
    EXPECT_TRUE(lux.savePath.ends_with(L".iur"));

    const DataSetRow& co2 = Record(1152);
    EXPECT_EQ(co2.unitName, L"CO2-Room");
    // The fourth type is 0 here and not 0xFF as in the records above, and it is still not counted
    // as a channel.
    EXPECT_EQ(co2.channelTypes, (std::array<std::uint8_t, 4>{66, 13, 208, 0}));
    EXPECT_EQ(co2.limits[0], (DataSetRow::Limit{1500, 400}));      // ppm, kept as sent
    EXPECT_EQ(co2.limits[1], (DataSetRow::Limit{11000, 0xF060}));  // not set
    EXPECT_EQ(co2.channelCount, 3);
    EXPECT_EQ(co2.graphKind, 3);
    EXPECT_TRUE(co2.savePath.ends_with(L".thc"));

    const DataSetRow& ui = Record(1111);
    EXPECT_EQ(ui.groupName, L"");
    EXPECT_EQ(ui.unitName, L"LUX-1Window");
    EXPECT_EQ(ui.channelNames,
              (std::array<std::wstring, 4>{L"Illuminance", L"UV", L"Temperature", L"Humidity"}));
    EXPECT_EQ(ui.channelTypes, (std::array<std::uint8_t, 4>{73, 85, 13, 208}));
    EXPECT_EQ(ui.channelCount, 4);

    // The memo the collector holds is the stamp of this read.
    const auto memo = collector_->state().memo;
    // Both sides are copied into byte vectors, so length and content are compared whatever
    // container holds them.
    EXPECT_EQ(std::vector<std::uint8_t>(memo.begin(), memo.end()),
              std::vector<std::uint8_t>(info_.MemoStamp().begin(), info_.MemoStamp().end()));
    // +0900 from the clock answer: 9 * 60 minutes.
    EXPECT_EQ(info_.TimeZoneMinutes(), 540);
    EXPECT_EQ(info_.CollectorSerial(), collector_->serial());
    EXPECT_EQ(flags_.communicating, 0);

    // One line for every collector call: the checks, four worker commands each with its
    // function's line, six headers, the clock.
    const auto lines = log_.Lines();
    // 2 + 6 + 12 + 1 = 21 lines, indexes 0 to 20. After the two checks a command line stands on
    // the even index and its function's line on the odd one after it.
    ASSERT_EQ(lines.size(), 2u + 2 * 3 + 2 * 6 + 1);
    EXPECT_EQ(lines[0], L"St_IsConnect() rtn=1");
    EXPECT_EQ(lines[1], L"St_GetConnectPortNum() rtn=" + std::to_wstring(collector_->comNumber()));
    EXPECT_EQ(lines[3], L"St_GetMacCode() macCode or err=1144");
    EXPECT_EQ(lines[5], L"St_SetMemoData() rtn=0");
    EXPECT_EQ(lines[7], L"St_GetDataListNo() rtn=6");
    EXPECT_EQ(lines[9], L"St_GetDataHeader() rtn=0");
    EXPECT_EQ(lines[15], L"St_GetDataHeader832() rtn=0");
    EXPECT_EQ(lines[17], L"St_GetDataHeader835() rtn=0");
    EXPECT_EQ(lines[19], L"St_GetDataHeader32() rtn=0");
    EXPECT_TRUE(lines[20].starts_with(L"St_Get_DataCollector_BaseInfo() NqKVX844_SendComm=0"));
}

TEST_F(DataInfoE2e, ARefusedHeaderLeavesTheListEmpty) {
    collector_->queueFault({.forCommand = nqsim::kCollectorHeader, .status = 0x15});
    info_.GetDataInfo(view_);
    EXPECT_EQ(view_.Texts(), (std::vector<std::wstring>{L"通信エラー"}));
    EXPECT_TRUE(view_.rows.empty());
    // Six records exist although no row reached the view, so the size of Records() does not tell
    // whether the headers were read.
    EXPECT_EQ(info_.Records().size(), 6u);
    // The read ended before the clock was looked at, so the check is still open for a later read.
    EXPECT_FALSE(info_.ClockChecked());
}

TEST_F(DataInfoE2e, TheCollectorsClockTenMinutesOffIsReportedOnce) {
    const std::int64_t t = 1715000000;
    // SetUp left both clocks at t. Moving the PC's alone makes the difference exactly 600 seconds,
    // the smallest that counts as ten minutes or more.
    now_ = t + 600;
    info_.GetDataInfo(view_);
    EXPECT_EQ(
        view_.Texts(),
        (std::vector<std::wstring>{L"パソコンとテータコレクタの時刻の差が 10 分以上あります。"}));
    // A fresh recorder keeps the second read's messages apart. The clocks still differ by ten
    // minutes, so the silence comes from info_ remembering that it has checked.
    kvxtest::InfoRecorder again;
    info_.GetDataInfo(again);
    EXPECT_TRUE(again.messages.empty());
    EXPECT_TRUE(info_.ClockChecked());
}

}  // namespace
