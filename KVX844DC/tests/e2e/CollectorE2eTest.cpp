// The collector worker through the real collector library, against the simulated KVX844DC
// collector: every command, a download compared byte for byte, a repeated block, a block that
// outlives its wait, cancel, delete, and the clock over the collector's T-frame side.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

#include "collector/CollectorLibrary.h"
#include "collector/Kvx83cCollector.h"
#include "collector/RecvRecord.h"
#include "collector/StComm.h"
#include "nq/testing.h"
#include "nqsim/CollectorDevice.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

class CollectorE2e : public ::testing::Test {
  protected:
    nq::testing::ScopedStore store_;
    std::unique_ptr<nqsim::CollectorDevice> collector_ =
        std::make_unique<nqsim::CollectorDevice>(nqsim::CollectorOptions{.deleteTime = 50ms});
    Kvx83cCollector library_;
    NqKVX844Link link_;
    CommLog log_;
    St_DownloadProgress progress_;
    std::function<void()> onPause_;
    std::unique_ptr<StComm> comm_ = std::make_unique<StComm>(
        library_, link_, log_, StComm::Options{{}, [this] {
                                                   if (onPause_) onPause_();
                                                   std::this_thread::sleep_for(10ms);
                                               }});
    std::uint16_t port_ = static_cast<std::uint16_t>(collector_->comNumber());

    // The download dialog reads the memo before it downloads; that read also names the port
    // for the download's own calls.
    void ReadMemo() {
        std::array<std::uint8_t, 9> memo{};
        ASSERT_EQ(comm_->St_GetMemoData(port_, memo), 0);
        collector_->clearRequests();
    }

    void TearDown() override {
        comm_->St_DllEndFunc();
        comm_.reset();
    }

    // The samples of a download, read through the copied record as the download's callers do.
    static Bytes Samples(const Bytes& record, int count) {
        const std::uint8_t* samples = recv::Address(record.data(), recv::kSamplesAddress);
        return samples ? Bytes(samples, samples + count) : Bytes();
    }
    std::vector<std::uint8_t> Blocks() const {
        std::vector<std::uint8_t> subs;
        for (const auto& r : collector_->requests())
            if (r.message.command == nqsim::kCollectorBlock) subs.push_back(r.message.sub);
        return subs;
    }
};

TEST_F(CollectorE2e, MachineCodeMemoListAndHeaders) {
    EXPECT_EQ(comm_->St_GetMacCode(port_), 1144);

    const std::array<std::uint8_t, 8> stamp = {0x65, 0x8F, 0x12, 0x34, 1, 2, 3, 4};
    EXPECT_EQ(comm_->St_SetMemoData(port_, stamp), 0);
    std::array<std::uint8_t, 9> memo{};
    memo.fill(0xFF);
    EXPECT_EQ(comm_->St_GetMemoData(port_, memo), 0);
    EXPECT_EQ(memo, (std::array<std::uint8_t, 9>{0x65, 0x8F, 0x12, 0x34, 1, 2, 3, 4, 0}));

    std::array<std::uint16_t, 512> models{};
    ASSERT_EQ(comm_->St_GetDataListNo(port_, models), 6);
    EXPECT_EQ(std::vector<std::uint16_t>(models.begin(), models.begin() + 6),
              (std::vector<std::uint16_t>{161, 175, 165, 1127, 1152, 1111}));

    const auto sets = collector_->state().dataSets;
    std::array<std::uint8_t, 64> header{};
    std::vector<std::uint8_t> raw(64);
    ASSERT_EQ(comm_->St_GetDataHeader(port_, 1, header, raw), 0);
    EXPECT_EQ(header[0] | header[1] << 8, 161);
    EXPECT_EQ(Bytes(raw.begin(), raw.end()),
              Bytes(sets[0].header.begin(), sets[0].header.begin() + 64));

    std::array<std::uint8_t, 192> table{}, block192{};
    std::array<std::uint8_t, 128> channels{}, block128{};
    ASSERT_EQ(comm_->St_GetDataHeader832(port_, 4, header, table, channels), 0);
    EXPECT_EQ(header[0] | header[1] << 8, 1127);
    EXPECT_EQ(Bytes(table.begin(), table.end()), Bytes(&sets[3].header[64], &sets[3].header[256]));

    ASSERT_EQ(comm_->St_GetDataHeader835(port_, 5, header, block192, block128), 0);
    EXPECT_EQ(header[recv::kHeaderBlockForm], 3);  // the 192-byte form
    EXPECT_EQ(Bytes(block192.begin(), block192.end()),
              Bytes(&sets[4].header[64], &sets[4].header[256]));

    std::array<std::uint8_t, 196> block196{};
    ASSERT_EQ(comm_->St_GetDataHeader32(port_, 6, header, block196), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(&block196[150 - 0]), "LUX-1");

    // A data set the collector does not have: the library's error code.
    EXPECT_EQ(comm_->St_GetDataHeader(port_, 9, header, raw), -113);
}

TEST_F(CollectorE2e, ADownloadComesWholeAndByteForByte) {
    ReadMemo();
    const auto sets = collector_->state().dataSets;
    Bytes record(recv::kSize);
    const int count = comm_->St_DownloadData(progress_, port_, 1, record);
    ASSERT_EQ(count, static_cast<int>(sets[0].data.size()));  // 2,880 bytes: 1024, 1024, 832
    EXPECT_EQ(progress_.blockCount, 3);
    EXPECT_EQ(progress_.blocksDone, 3);
    EXPECT_EQ(Samples(record, count), sets[0].data);
    EXPECT_EQ(Blocks(), (std::vector<std::uint8_t>{0x06, 0x06, 0x06}));
    EXPECT_EQ(record[recv::kDataSetHeader] | record[recv::kDataSetHeader + 1] << 8, 161);
}

TEST_F(CollectorE2e, ABadBlockIsAskedForAgain) {
    ReadMemo();
    collector_->queueFault({.forCommand = nqsim::kCollectorBlock, .sumDelta = 1});
    const auto sets = collector_->state().dataSets;
    Bytes record(recv::kSize);
    const int count = comm_->St_DownloadData(progress_, port_, 3, record);  // 1,026 bytes
    ASSERT_EQ(count, 1026);
    EXPECT_EQ(Samples(record, count), sets[2].data);
    EXPECT_EQ(Blocks(), (std::vector<std::uint8_t>{0x06, 0x15, 0x06}));
}

TEST_F(CollectorE2e, ABlockThatOutlivesItsWaitIsDroppedAndAskedForAgainAfterItEnds) {
    ReadMemo();
    // Later than the 3 s the worker waits for a block, within the library's own 5 s.
    collector_->queueFault({.forCommand = nqsim::kCollectorBlock, .delay = 4500ms});
    const auto sets = collector_->state().dataSets;
    Bytes record(recv::kSize);
    const int count = comm_->St_DownloadData(progress_, port_, 4, record);  // 2,048 bytes
    ASSERT_EQ(count, 2048);
    EXPECT_EQ(Samples(record, count), sets[3].data);
    // The late block counted for nothing: the same block again, then the next.
    EXPECT_EQ(Blocks(), (std::vector<std::uint8_t>{0x06, 0x15, 0x06}));
}

TEST_F(CollectorE2e, CancelAndRefusal) {
    ReadMemo();
    // The user cancels while the second of four blocks is on its way: that block still comes.
    onPause_ = [this] {
        if (progress_.blocksDone == 1) progress_.cancel = 1;
    };
    Bytes record(recv::kSize);
    EXPECT_EQ(comm_->St_DownloadData(progress_, port_, 2, record), kDownloadCancelled);
    EXPECT_EQ(progress_.blockCount, 4);
    EXPECT_EQ(progress_.blocksDone, 2);
    EXPECT_EQ(Blocks().size(), 2u);
    EXPECT_EQ(record, Bytes(recv::kSize));  // nothing of a half download is handed out
    comm_->St_DllEndFunc();

    onPause_ = nullptr;
    ReadMemo();
    collector_->setRefused(nqsim::kCollectorHeader);
    EXPECT_EQ(comm_->St_DownloadData(progress_, port_, 1, record), kDownloadRefused);
}

TEST_F(CollectorE2e, DeleteMovesTheLaterDataSetsUp) {
    ReadMemo();
    EXPECT_EQ(comm_->St_DeleteData(port_, 2), 0);
    std::array<std::uint16_t, 512> models{};
    ASSERT_EQ(comm_->St_GetDataListNo(port_, models), 5);
    EXPECT_EQ(models[1], 165);
}

TEST_F(CollectorE2e, TheClockOverTheCollectorsOwnPort) {
    nq::testing::ScopedEnv tz("TZ", "Asia/Tokyo");
    tzset();
    collector_->baseUnit().setReply("RDTIM", {.params = {{"STATUS", nqsim::Text("0002-0000")},
                                                         {"DTIME", nqsim::Text("20240102030405")},
                                                         {"DIFF", nqsim::Text("+0900")}}});
    EXPECT_EQ(comm_->St_IsConnect(), 1);
    EXPECT_EQ(comm_->St_GetConnectPortNum(), port_);
    std::uint32_t serial = 0;
    int minutes = 0;
    EXPECT_EQ(comm_->St_Get_DataCollector_BaseInfo(serial, minutes), 1704132245);
    EXPECT_EQ(serial, nqsim::kCollectorSerial);
    EXPECT_EQ(minutes, 540);
    // The collector library opens the same port afterwards: the link library let it go.
    EXPECT_EQ(comm_->St_GetMacCode(port_), 1144);
    tzset();
}

}  // namespace
