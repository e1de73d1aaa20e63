// The data-information read against scripted device libraries: the connection checks, the
// memo stamp, one record per data set whatever its model, a failed header, the list order, a
// close request between two headers, and the clock warning once per collector.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "list/DataInfo.h"
#include "nq/testing.h"
#include "tests/FakeCollector.h"
#include "tests/InfoRecorder.h"

namespace {

using kvxtest::Call;
using Bytes = std::vector<std::uint8_t>;

// key, 16-bit little-endian length, value.
std::string Param(const std::string& key, const std::string& value) {
    // The braces select the initializer-list constructor, so the 0 becomes a second character;
    // parentheses would make a run of zero bytes instead. "0002-0000" has 9 characters and gets
    // the length bytes 9, 0. One byte carries the size, so a value must stay below 256 characters.
    return key + std::string{static_cast<char>(value.size()), 0} + value;
}

Bytes ClockReply(const std::string& dtime, const std::string& diff) {
    const std::string frame = "T2xxRDTIM:" + Param("STATUS=", "0002-0000") +
                              Param("DTIME=", dtime) + Param("DIFF=", diff) + "ss";
    return Bytes(frame.begin(), frame.end());
}

constexpr std::int64_t kCollectorTime = 1704164645;  // 2024-01-02 03:04:05 UTC

// Members are built in the order they are declared, so the libraries and the log must stand before
// comm_, and comm_, flags_, profile_ and history_ before info_, which is built from them.
class DataInfoTest : public ::testing::Test {
  protected:
    nq::testing::ScopedStore store_;
    // With TZ at UTC, 20240102030405 is kCollectorTime whether it is converted as local time or as
    // UTC, so the results do not depend on the machine's zone.
    nq::testing::ScopedEnv tz_{"TZ", "UTC"};
    kvxtest::FakeCollector collector_;
    kvxtest::FakeLink link_;
    CommLog log_;
    StComm comm_{collector_, link_, log_};
    AppFlags flags_;
    nq::Profile profile_{L"NORVAQ CORPORATION", L"KVX-844DC Manager"};
    FileNameHistory history_;
    // The lambda given to info_ reads this at each call, so a test moves the PC clock by assigning
    // to it.
    std::int64_t now_ = kCollectorTime;
    CollectorDataInfo info_{
        comm_,
        flags_,
        profile_,
        history_,
        {[this] { return now_; }, [] { return GraphPrograms{.curvex = true}; }, true, L"/data"}};
    kvxtest::InfoRecorder view_;
    // Headers by data-set number, served into the receive record as the library would.
    std::map<int, Bytes> headers_;
    // Runs inside the library call, before the header is looked up, so a test can change state in
    // the middle of a read.
    std::function<void(int)> onHeader_;

    void SetUp() override {
        // The C library picks up the TZ set by tz_ only when told to; tz_ is already constructed
        // when SetUp runs.
        tzset();
        link_.connectNum = 1;
        link_.status = {0, 0, 1};  // COM3
        link_.serialCount = 1;
        link_.serial = 0x005412AB;
        link_.reply = ClockReply("20240102030405", "+0900");
        // The default script describes a working collector: the machine code goes into the record
        // low byte first (1144 is 0x0478, so 0x78, 0x04), and every other call succeeds unless a
        // header is absent from headers_.
        collector_.behaviour = [this](const Call& c) {
            if (c.name == "MachineCodeGet") {
                collector_.record[recv::kMachineCode] = 1144 & 0xFF;
                collector_.record[recv::kMachineCode + 1] = 1144 >> 8;
            }
            if (c.name == "DataListHeaderGet") {
                if (onHeader_) onHeader_(c.a);
                const auto it = headers_.find(c.a);
                // A number absent from headers_ fails with -102 and leaves the record as it was;
                // tests cause a failed header just by leaving one out.
                if (it == headers_.end()) {
                    collector_.err = -102;
                    return 0;
                }
                std::memcpy(collector_.record.data() + recv::kDataSetHeader, it->second.data(), 64);
            }
            return 1;
        };
    }
    void TearDown() override { tzset(); }

    // All bytes not set here are zero, which also ends the unit name: strlen leaves the terminator
    // out of the copy.
    static Bytes Header(std::uint16_t model, const char* unit) {
        Bytes h(64, 0);
        h[0] = static_cast<std::uint8_t>(model & 0xFF);
        h[1] = static_cast<std::uint8_t>(model >> 8);
        std::memcpy(&h[13], unit, std::strlen(unit));
        h[56] = 0x25;  // a collection time
        h[57] = 0x8F;
        h[58] = 0x94;
        h[59] = 0x65;
        return h;
    }
    void List(const std::vector<std::uint16_t>& models) {
        collector_.SetList(models, static_cast<std::uint16_t>(models.size()));
    }
    // The recorded calls are not cleared between reads, so the count covers the whole test up to
    // this point.
    int Count(const std::string& name) {
        int n = 0;
        for (const Call& c : collector_.Calls()) n += c.name == name;
        return n;
    }
};

TEST_F(DataInfoTest, NothingIsReadWithoutExactlyOneCollector) {
    struct Case {
        const char* name;
        int connected;
        int macResult;  // the library's result for the machine code
        int err;
        std::uint16_t machineCode;
        std::wstring message;
    };
    const Case cases[] = {
        {"none", 0, 1, 1, 1144, L"データコレクタを接続してください。"},
        {"two", 2, 1, 1, 1144, L"データコレクタが複数接続されています。"},
        {"port not opened", 1, 0, -109, 1144, L"通信ポートオープン失敗"},
        {"an error without text", 1, 0, -105, 1144, L"通信エラー(-105)"},
        {"another device", 1, 1, 1, 1127, L"データコレクタを接続してください。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        link_.connectNum = c.connected;
        // Replaces the script of SetUp. It holds c by reference, so it has to be assigned anew in
        // each round of the loop.
        collector_.behaviour = [&](const Call& call) {
            if (call.name != "MachineCodeGet") return 1;
            collector_.record[recv::kMachineCode] = static_cast<std::uint8_t>(c.machineCode & 0xFF);
            collector_.record[recv::kMachineCode + 1] =
                static_cast<std::uint8_t>(c.machineCode >> 8);
            collector_.err = c.err;
            return c.macResult;
        };
        kvxtest::InfoRecorder view;
        info_.GetDataInfo(view);
        ASSERT_EQ(view.messages.size(), 1u);
        // Model 1127 answers without error but is not the 1144 the manager expects, so it gets the
        // same text as no collector at all.
        EXPECT_EQ(view.messages[0].text, c.message);
        // Since counts add up over the loop, zero here means that none of the cases so far got
        // past the connection checks to the memo.
        EXPECT_EQ(Count("MemoCheck"), 0);
        EXPECT_EQ(flags_.communicating, 0);
        EXPECT_TRUE(view.rows.empty());
    }
}

TEST_F(DataInfoTest, EveryDataSetBecomesARecordAndTheMemoIsStamped) {
    List({161, 999, 165});
    headers_[1] = Header(161, "Office");
    headers_[2] = Header(999, "Other");
    headers_[3] = Header(165, "Meter");
    // Five seconds of difference is far below the ten-minute limit, so the clock step adds no
    // message.
    now_ = kCollectorTime + 5;
    info_.GetDataInfo(view_);

    EXPECT_TRUE(view_.messages.empty());
    // The memo holds the time of the read, little-endian, with a zero flag byte.
    const std::uint64_t t = static_cast<std::uint64_t>(now_);
    std::array<std::uint8_t, 9> stamp{};
    // Byte i takes bits 8*i and up: 1704164650 is 0x65937D2A, giving 2A 7D 93 65 and four zeros.
    // The ninth byte is not touched.
    for (int i = 0; i < 8; ++i) stamp[i] = static_cast<std::uint8_t>(t >> (8 * i));
    EXPECT_EQ(info_.MemoStamp(), stamp);
    const auto calls = collector_.Calls();
    const auto memo = std::find_if(calls.begin(), calls.end(),
                                   [](const Call& c) { return c.name == "MemoCheck"; });
    ASSERT_NE(memo, calls.end());
    EXPECT_EQ(memo->a, 0);
    EXPECT_EQ(memo->bytes, Bytes(stamp.begin(), stamp.begin() + 8));
    // Three data sets but two header sessions: the entry 999 is recognised as unknown from the
    // list itself and is not asked for.
    EXPECT_EQ(Count("DllInitFunc"), 1 + 1 + 1 + 2);  // machine code, memo, list, two headers
    EXPECT_EQ(collector_.Calls()[0], (Call{"ClearError"}));

    const auto& records = info_.Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].number, 1);
    EXPECT_EQ(records[0].unitName, L"Office");
    // A model the program does not know is a record with its number only.
    DataSetRow numberOnly;
    numberOnly.number = 2;
    EXPECT_EQ(records[1], numberOnly);
    EXPECT_EQ(records[2].model, 165);
    EXPECT_EQ(view_.created, 1);
    EXPECT_EQ(view_.rebuilt, 1);
    EXPECT_EQ(view_.destroyed, 1);
    EXPECT_EQ(view_.progress,
              (std::vector<std::wstring>{
                  L"データ一覧を更新しています(0 / 3)。", L"データ一覧を更新しています(1 / 3)。",
                  L"データ一覧を更新しています(2 / 3)。", L"データ一覧を更新しています(3 / 3)。"}));
    // Sort 0: the highest number first.
    EXPECT_EQ(view_.rows, (std::vector<std::pair<int, int>>{{0, 3}, {1, 2}, {2, 1}}));
    EXPECT_EQ(flags_.communicating, 0);
    // "+0900" is 9 * 60 = 540 minutes.
    EXPECT_EQ(info_.TimeZoneMinutes(), 540);
    EXPECT_EQ(info_.CollectorSerial(), 0x005412ABu);
    EXPECT_TRUE(info_.Graphs().curvex);

    info_.sort = 1;
    kvxtest::InfoRecorder again;
    info_.GetDataInfo(again);
    EXPECT_EQ(again.rows, (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}, {2, 3}}));
}

TEST_F(DataInfoTest, OneFailedHeaderEmptiesTheListAndSkipsTheClock) {
    List({161, 161, 161});
    // Number 2 is left out, so its header fails between two good ones; the third must still be
    // read.
    headers_[1] = Header(161, "A");
    headers_[3] = Header(161, "C");
    info_.GetDataInfo(view_);
    ASSERT_EQ(view_.Texts(), (std::vector<std::wstring>{L"通信エラー"}));
    EXPECT_TRUE(view_.rows.empty());
    ASSERT_EQ(info_.Records().size(), 3u);  // the read part stays
    EXPECT_EQ(info_.Records()[2].unitName, L"C");
    EXPECT_EQ(Count("DllEndFunc"), 1);
    // The serial number belongs to the clock check, so no GetSerial call means that step was not
    // begun.
    EXPECT_EQ(std::count(link_.calls.begin(), link_.calls.end(), "GetSerial"), 0);
}

TEST_F(DataInfoTest, ACloseRequestStopsTheReadBetweenTwoHeaders) {
    List({161, 161, 161});
    for (int i = 1; i <= 3; ++i) headers_[i] = Header(161, "A");
    onHeader_ = [this](int number) {
        // The request arrives while header 2 is being fetched. That call still completes, and the
        // flag is noticed before number 3, hence two header calls below.
        if (number == 2) flags_.closeRequested = 1;
    };
    info_.GetDataInfo(view_);
    EXPECT_EQ(flags_.operationStopped, 1);
    EXPECT_EQ(Count("DataListHeaderGet"), 2);
    EXPECT_EQ(Count("DllEndFunc"), 1);
    EXPECT_TRUE(view_.messages.empty());
    EXPECT_TRUE(view_.rows.empty());
    EXPECT_EQ(view_.destroyed, 1);
}

TEST_F(DataInfoTest, DataSetsBeyondTheCollectorsByteAreListedByTheirNumberOnly) {
    // The collector numbers data sets in one byte: 256 and 257 cannot be asked for.
    List(std::vector<std::uint16_t>(257, 161));
    for (int i = 1; i <= 255; ++i) headers_[i] = Header(161, "A");
    info_.GetDataInfo(view_);
    EXPECT_TRUE(view_.messages.empty());
    ASSERT_EQ(info_.Records().size(), 257u);
    EXPECT_EQ(info_.Records()[254].model, 161);
    // Indexes 255 and 256 are numbers 256 and 257. Cut to one byte they would become 0 and 1, and
    // 257 would fetch the first data set's header.
    for (std::size_t i : {255u, 256u}) {
        DataSetRow numberOnly;
        numberOnly.number = static_cast<int>(i + 1);
        EXPECT_EQ(info_.Records()[i], numberOnly);
    }
    EXPECT_EQ(Count("DataListHeaderGet"), 255);
}

TEST_F(DataInfoTest, AnEmptyCollectorSaysSo) {
    List({});
    info_.GetDataInfo(view_);
    ASSERT_EQ(view_.messages.size(), 1u);
    EXPECT_EQ(view_.messages[0].text, L"データコレクタにデータ情報がありません。");
    EXPECT_TRUE(view_.messages[0].information);
}

TEST_F(DataInfoTest, AClockTenMinutesOffIsReportedOncePerCollector) {
    List({});
    const std::wstring warning = L"パソコンとテータコレクタの時刻の差が 10 分以上あります。";
    // Each call is one complete read with a fresh view. The empty list adds its own message every
    // time, so the warning is searched for among the messages and not counted.
    const auto warned = [&](std::int64_t pcTime) {
        now_ = pcTime;
        kvxtest::InfoRecorder view;
        info_.GetDataInfo(view);
        return std::any_of(view.messages.begin(), view.messages.end(),
                           [&](const auto& m) { return m.text == warning && m.information; });
    };
    // 599 seconds is the last value under the limit; 600 below, in either direction, is the first
    // that warns.
    EXPECT_FALSE(warned(kCollectorTime + 599));
    // The first reading of this collector was the one above: it is checked now.
    EXPECT_FALSE(warned(kCollectorTime + 3600));

    link_.serial = 0x005412AC;  // another collector
    EXPECT_TRUE(warned(kCollectorTime + 600));
    EXPECT_FALSE(warned(kCollectorTime - 600));

    link_.serial = 0x005412AD;
    EXPECT_TRUE(warned(kCollectorTime - 600));

    // A clock that cannot be read changes nothing but the offset.
    link_.reply = {};
    EXPECT_FALSE(warned(kCollectorTime + 3600));
    EXPECT_EQ(info_.TimeZoneMinutes(), 0);
    EXPECT_EQ(info_.CollectorSerial(), 0x005412ADu);
}

TEST_F(DataInfoTest, WithoutTheTimeCheckTheCollectorIsStillMarkedChecked) {
    List({});
    profile_.writeInt(L"Settings", L"TimeCheck", 0);
    now_ = kCollectorTime + 3600;
    info_.GetDataInfo(view_);
    EXPECT_EQ(view_.messages.size(), 1u);  // only "no data sets"
    EXPECT_TRUE(info_.ClockChecked());
    profile_.writeInt(L"Settings", L"TimeCheck", 1);
    kvxtest::InfoRecorder again;
    info_.GetDataInfo(again);
    // The clock is still an hour off and the check is on again, but the first read already marked
    // this collector, so again only the empty-list message appears.
    EXPECT_EQ(again.messages.size(), 1u);
}

}  // namespace
