// The collector library against the simulated KVX844DC collector on a pseudo-terminal: the
// collector manager's sequence (machine code, memo, list, headers, download, delete) and what
// the library does when the collector or the line misbehaves.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "KVX83C_01_DLL/KVX83C_01_DLL.h"
#include "nq/bytes.h"
#include "nq/serial.h"
#include "nq/testing.h"
#include "nqsim/CollectorDevice.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

// Downloads are fetched in blocks of this size, and the library's buffer is a whole number of
// them: a data set of 2,880 bytes takes three blocks and a buffer of 3,072.
constexpr int kBlock = 1024;

// Low byte first, as in the headers; the entries of the data set list are the other way round, so
// the tests put those together by hand. Two bytes must be readable at p.
std::uint16_t U16(const std::uint8_t* p) {
    return nq::le::get16({p, 2}, 0);
}

// Reaches places in the record by their offset from its start, where the tests use no field of
// their own. The offset is not checked against the record's size.
const std::uint8_t* Bytes_(const NqRecvAllData& r, std::size_t offset) {
    return reinterpret_cast<const std::uint8_t*>(&r) + offset;
}

// The library keeps its state for the whole process, while GoogleTest builds a new fixture, and so
// a new simulated collector, for each test. SetUp and TearDown therefore bracket every test with
// DllInitFunc and DllEndFunc. TearDown runs before the members are destroyed, so the library lets
// go of the port while the collector still exists.
class CollectorTest : public ::testing::Test {
  protected:
    void SetUp() override { DllInitFunc(collector_->comNumber(), 38400); }
    void TearDown() override { DllEndFunc(); }

    // The caller's copy of the record, as the collector manager keeps one after each step.
    static std::unique_ptr<NqRecvAllData> Copy() {
        // The copy is flat: the addresses in it still name the library's own buffers, so data
        // reached through a copy can be read only until DllEndFunc releases them.
        auto copy = std::make_unique<NqRecvAllData>();
        std::memcpy(copy.get(), GetRecvAllData(), sizeof *copy);
        return copy;
    }

    // Fetches every block of the prepared download as the collector manager does: the next
    // block, and after a failure the same block again, at most four tries each.
    bool FetchBlocks(int count) {
        // Rounds up: 2,880 bytes give 3,903 / 1,024 = 3 blocks. A count of 0 gives no blocks, and
        // the function returns true without sending anything.
        const int blocks = (count + kBlock - 1) / kBlock;
        for (int i = 0; i < blocks; ++i) {
            // Only the last block may be short: 2,880 % 1,024 = 832 bytes. With 4,096 the
            // remainder is 0 and the last block is a full one.
            const int length = (i == blocks - 1 && count % kBlock) ? count % kBlock : kBlock;
            bool done = false;
            // The last argument is 0 for a first request and 1 to have the same block sent again.
            // Without the 1 a retry would ask for the following block, since the collector keeps
            // its own cursor.
            for (int attempt = 0; attempt < 4 && !done; ++attempt)
                done = DataListGetOneCycle(length, i, attempt == 0 ? 0 : 1) == 1;
            if (!done) return false;
        }
        return true;
    }

    // Whether the library has left the port free (it closed it).
    bool PortFree() {
        // Finds out by opening the port itself, which fails while the library holds it. The probe
        // is a local, so the port is free again for the library's next command.
        nq::serial::Port port;
        return nq::serial::open(collector_->comNumber(), 38400, port).status ==
               nq::serial::OpenStatus::Ok;
    }

    // Declared before the collector, so it is set up first and outlives it.
    nq::testing::ScopedStore store_;
    std::unique_ptr<nqsim::CollectorDevice> collector_ =
        std::make_unique<nqsim::CollectorDevice>(nqsim::CollectorOptions{.deleteTime = 50ms});
};

TEST_F(CollectorTest, MachineCodeAfterOneWakeUpByteWithTheRequestOfElevenBytes) {
    ASSERT_EQ(MachineCodeGet(), 1);
    EXPECT_EQ(GetLastErrState(), KVX_ERR_NONE);
    const NqRecvAllData* r = GetRecvAllData();
    // 1144 is 0x0478, held low byte first: 0x78, then 0x04.
    EXPECT_EQ(r->machineCode[1] * 256 + r->machineCode[0], 1144);
    EXPECT_EQ(r->machineCodeByte2, 0x12);
    EXPECT_EQ(r->machineCodeByte3, 0x01);
    // The first 0x00 is the wake-up byte; the other eleven are the request. Its last two bytes are
    // the sum of those before it, low byte first: 0x01 + 0x25 + 0x04 = 0x2A.
    EXPECT_EQ(collector_->lineBytes(),
              (Bytes{0x00, 0x01, 0x25, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2A, 0x00}));
    EXPECT_TRUE(PortFree());
}

TEST_F(CollectorTest, HeaderReadWithoutCloseKeepsThePortForTheNextCommandWithoutWakeUp) {
    // The 0 leaves the port open after the reply. MachineCodeGet then uses the open port, hence
    // two requests but one wake-up, and closes it when done.
    ASSERT_EQ(DataListHeaderGet(1, 0), 1);
    EXPECT_FALSE(PortFree());
    ASSERT_EQ(MachineCodeGet(), 1);
    EXPECT_EQ(collector_->wakeUps(), 1u);
    ASSERT_EQ(collector_->requests().size(), 2u);
    // The sum counts the start byte and the data set number too: 0x01 + 0x20 + 0x01 + 0x02 = 0x24.
    EXPECT_EQ(collector_->requests()[0].frame,
              (Bytes{0x01, 0x20, 0x01, 0x02, 0x00, 0x00, 0x00, 0x24, 0x00}));
    EXPECT_TRUE(PortFree());
}

TEST_F(CollectorTest, ListNamesEveryDataSetThroughALowAddress) {
    ASSERT_EQ(DataNameListCheck(), 1);
    const auto copy = Copy();
    ASSERT_EQ(copy->dataSetCount, 6);
    ASSERT_NE(copy->dataSetList, 0u);
    // The record holds the list's address as a number, with 0 for none; it has to be turned into a
    // pointer before use.
    const std::uint8_t* list = NqRecvAllDataPointer(copy->dataSetList);
    const std::uint16_t want[] = {161, 175, 165, 1127, 1152, 1111};
    // Each entry is two bytes, high byte first: 1127 is 0x0467 and stands as 0x04, 0x67.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(list[2 * i] * 256 + list[2 * i + 1], want[i]) << i;
    EXPECT_TRUE(PortFree());
}

TEST_F(CollectorTest, HeaderOfEachModel) {
    const auto sets = collector_->state().dataSets;
    for (std::size_t i = 0; i < sets.size(); ++i) {
        const Bytes& h = sets[i].header;
        SCOPED_TRACE(sets[i].modelCode());
        // Each pass begins a new sequence. Model 1152 comes right after 1127 in the collector, and
        // its pass expects the 1127 block to be all zero again.
        DllInitFunc(collector_->comNumber(), 38400);
        // Data sets are numbered from 1, the vector from 0.
        ASSERT_EQ(DataListHeaderGet(static_cast<std::uint8_t>(i + 1), 1), 1);
        const auto r = Copy();
        EXPECT_EQ(Bytes(r->rawHeader, r->rawHeader + h.size()), h);
        const std::uint8_t* common = r->dataSetHeader;
        EXPECT_EQ(U16(common + NQRECV_HDR_MODEL_CODE), sets[i].modelCode());
        EXPECT_EQ(U16(common + NQRECV_HDR_INTERVAL), U16(&h[4]));
        EXPECT_EQ(std::memcmp(common + NQRECV_HDR_UNIT_NAME, &h[14], 8), 0);
        EXPECT_EQ(std::memcmp(common + NQRECV_HDR_COLLECTED, &h[54], 4), 0);
        EXPECT_EQ(U16(common + NQRECV_HDR_BYTE_COUNT), sets[i].data.size());
        switch (sets[i].modelCode()) {
            case 1127:  // the KVX-832's logger table, unchanged
                EXPECT_EQ(Bytes(r->header1127, r->header1127 + 192), Bytes(&h[64], &h[256]));
                // The block starts at byte 64 of the raw header, so this is the model code at raw
                // byte 126.
                EXPECT_EQ(U16(&r->header1127[62]), 1127);
                break;
            case 1111:  // names spread into the 196-byte block
                EXPECT_STREQ(reinterpret_cast<const char*>(&r->header1111[68]), "Illuminance");
                EXPECT_STREQ(reinterpret_cast<const char*>(&r->header1111[150]), "LUX-1");
                EXPECT_EQ(r->header1111[53], 73);
                break;
            case 1152:  // no block of its own: the table stays in the raw header at record 128
                EXPECT_EQ(U16(Bytes_(*r, 128 + 62)), 1152);
                break;
            case 165:  // the scale text at record 256
                EXPECT_STREQ(reinterpret_cast<const char*>(Bytes_(*r, 256)), "0.5\n0\n1\nm3\n");
                break;
            default:
                // The two type bytes as they came (channel 2's first): channel 1 is a
                // temperature.
                EXPECT_EQ(common[NQRECV_HDR_CHANNEL_TYPES], h[30]);
                EXPECT_EQ(common[NQRECV_HDR_CHANNEL_TYPES + 1], 13);
                break;
        }
        // A block that belongs to another model has to read as zeros, so that nothing left from an
        // earlier header can pass for this one's.
        if (sets[i].modelCode() != 1127) {
            EXPECT_EQ(Bytes(r->header1127, r->header1127 + 192), Bytes(192, 0));
        }
        if (sets[i].modelCode() != 1111) {
            EXPECT_EQ(Bytes(r->header1111, r->header1111 + 196), Bytes(196, 0));
        }
    }
}

TEST_F(CollectorTest, FullDownloadMatchesTheSimulatorByteForByte) {
    const auto sets = collector_->state().dataSets;
    for (std::size_t i = 0; i < sets.size(); ++i) {
        SCOPED_TRACE(sets[i].modelCode());
        const Bytes& want = sets[i].data;
        int count = 0;
        // Asks for the header of the data set, takes the byte count from it and prepares the
        // buffer; the blocks follow separately.
        ASSERT_EQ(InitDataGet(&count, static_cast<std::uint8_t>(i + 1)), 1);
        ASSERT_EQ(count, static_cast<int>(want.size()));
        ASSERT_TRUE(FetchBlocks(count));
        const auto r = Copy();  // read through the caller's copy
        EXPECT_EQ(r->downloadByteCount, want.size());
        const std::uint8_t* data = NqRecvAllDataPointer(r->downloadBuffer);
        ASSERT_NE(data, nullptr);
        // Below 2^31 an address fits 32 bits and reads the same whether the number is taken as
        // signed or unsigned.
        EXPECT_LT(reinterpret_cast<std::uintptr_t>(data), std::uintptr_t{1} << 31);
        EXPECT_EQ(Bytes(data, data + count), want);
        // The buffer runs to the end of the last block: for 2,880 bytes to 3,072, and the 192
        // bytes after the data must be zero.
        const std::size_t padded = (want.size() + kBlock - 1) / kBlock * kBlock;
        EXPECT_EQ(Bytes(data + count, data + padded), Bytes(padded - want.size(), 0));
        // Only the first block of a download comes after a wake-up byte.
        EXPECT_EQ(collector_->wakeUps(), 2 * (i + 1));
        // Closes the port that the block download left open; otherwise the next pass would start
        // without a wake-up and the count above would be short. The next InitDataGet follows
        // without a DllInitFunc, so the port number has to survive this call.
        DllEndFunc();
    }
}

TEST_F(CollectorTest, RepeatedBlockIsAskedForAndStoredAgain) {
    int count = 0;
    ASSERT_EQ(InitDataGet(&count, 2), 1);  // 4,096 bytes: four blocks
    ASSERT_EQ(DataListGetOneCycle(kBlock, 0, 0), 1);
    ASSERT_EQ(DataListGetOneCycle(kBlock, 0, 1), 1);
    ASSERT_EQ(DataListGetOneCycle(kBlock, 1, 0), 1);
    ASSERT_EQ(DataListGetOneCycle(kBlock, 2, 0), 1);
    ASSERT_EQ(DataListGetOneCycle(kBlock, 3, 0), 1);
    const auto reqs = collector_->requests();
    // One request from InitDataGet and five for blocks. Index 2 is the repeat of block 0, which
    // carries 0x15 (NAK), and index 3 is block 1, which carries 0x06 (ACK) and moves on.
    ASSERT_EQ(reqs.size(), 6u);
    EXPECT_EQ(reqs[2].message.sub, 0x15);
    EXPECT_EQ(reqs[3].message.sub, 0x06);
    const std::uint8_t* data = NqRecvAllDataPointer(GetRecvAllData()->downloadBuffer);
    EXPECT_EQ(Bytes(data, data + count), collector_->state().dataSets[1].data);
}

TEST_F(CollectorTest, RefusedHeadLeavesCountAndBuffersAlone) {
    int count = 0;
    ASSERT_EQ(InitDataGet(&count, 1), 1);
    ASSERT_TRUE(FetchBlocks(count));
    const auto before = Copy();
    const std::uint8_t* first = NqRecvAllDataPointer(before->downloadBuffer);

    collector_->setRefused(nqsim::kCollectorHeader);
    // A value no data set's size gives, so that any write to it would show.
    int second = 77;
    EXPECT_EQ(InitDataGet(&second, 2), 0);
    EXPECT_EQ(GetLastErrState(), KVX_ERR_REFUSED);
    EXPECT_EQ(second, 77);
    // Nothing allocated for it and nothing released: the first data set still reads whole.
    EXPECT_EQ(GetRecvAllData()->downloadBuffer, before->downloadBuffer);
    EXPECT_EQ(Bytes(first, first + count), collector_->state().dataSets[0].data);
    // Blocks of the refused download go nowhere, and not onto the line either.
    const std::size_t sent = collector_->requests().size();
    // The first data set's buffer is still there, but a block of the refused one must not land in
    // it. The call fails before sending, with the same state as a reply that was not acknowledged.
    EXPECT_EQ(DataListGetOneCycle(kBlock, 0, 0), 0);
    EXPECT_EQ(GetLastErrState(), KVX_ERR_NOT_ACKNOWLEDGED);
    EXPECT_EQ(collector_->requests().size(), sent);
    EXPECT_TRUE(PortFree());
}

TEST_F(CollectorTest, SilentCollectorTimesOutAfterTheClassBudget) {
    collector_->setDefaultFault(
        {.forCommand = nqsim::kCollectorMachineCodeCommand, .silent = true});
    // A steady clock, so a change of the system time cannot alter the measured span.
    const auto begin = Clock::now();
    EXPECT_EQ(MachineCodeGet(), 0);
    const auto took = Clock::now() - begin;
    EXPECT_EQ(GetLastErrState(), KVX_ERR_TIMEOUT);
    // Class 2: 15 empty rounds of 100 ms, after the 40 ms of the wake-up.
    EXPECT_GE(took, 1500ms);
    EXPECT_LT(took, 3500ms);
    EXPECT_TRUE(PortFree());
}

TEST_F(CollectorTest, CutLineMidDownloadReportsItsErrorAndStoresNothingOfTheBlock) {
    int count = 0;
    ASSERT_EQ(InitDataGet(&count, 2), 1);
    ASSERT_EQ(DataListGetOneCycle(kBlock, 0, 0), 1);
    // The reply stops after 500 bytes, less than half the block. A queued fault serves for one
    // reply, so the repeat further down arrives whole.
    collector_->queueFault({.forCommand = nqsim::kCollectorBlock, .cutAfter = 500});
    EXPECT_EQ(DataListGetOneCycle(kBlock, 1, 0), 0);
    EXPECT_EQ(GetLastErrState(), KVX_ERR_TIMEOUT);
    const std::uint8_t* data = NqRecvAllDataPointer(GetRecvAllData()->downloadBuffer);
    // Not even the part that did arrive is stored: the place of block 1, bytes 1,024 to 2,047,
    // still holds the zeros the buffer began with.
    EXPECT_EQ(Bytes(data + kBlock, data + 2 * kBlock), Bytes(kBlock, 0));

    // The collector manager asks for the same block again and goes on.
    ASSERT_EQ(DataListGetOneCycle(kBlock, 1, 1), 1);
    ASSERT_EQ(DataListGetOneCycle(kBlock, 2, 0), 1);
    ASSERT_EQ(DataListGetOneCycle(kBlock, 3, 0), 1);
    EXPECT_EQ(Bytes(data, data + count), collector_->state().dataSets[1].data);
}

TEST_F(CollectorTest, BlockWithABadSumIsNotStored) {
    int count = 0;
    ASSERT_EQ(InitDataGet(&count, 1), 1);
    // Only the sum is off by one. The block has to be checked before it is copied to the download
    // buffer, which therefore still reads as zeros below.
    collector_->queueFault({.forCommand = nqsim::kCollectorBlock, .sumDelta = 1});
    EXPECT_EQ(DataListGetOneCycle(kBlock, 0, 0), 0);
    EXPECT_EQ(GetLastErrState(), KVX_ERR_SUM);
    const std::uint8_t* data = NqRecvAllDataPointer(GetRecvAllData()->downloadBuffer);
    EXPECT_EQ(Bytes(data, data + kBlock), Bytes(kBlock, 0));
    ASSERT_EQ(DataListGetOneCycle(kBlock, 0, 1), 1);
    EXPECT_EQ(data[0], collector_->state().dataSets[0].data[0]);
}

TEST_F(CollectorTest, BlocksOutsideTheDownloadBufferAreRefusedBeforeSending) {
    int count = 0;
    ASSERT_EQ(InitDataGet(&count, 1), 1);  // 2,880 bytes: a buffer of 3,072
    const std::size_t sent = collector_->requests().size();
    struct Case {
        int length, index;
    };
    // Index 3 would end at 4,096. Block 2 starts at 2,048, so 1,024 bytes fit exactly up to 3,072
    // and 1,025 are one too many. A negative length or index would point before the buffer, and
    // 5,000 bytes overrun it even from the start.
    for (const Case& c :
         {Case{kBlock, 3}, Case{1025, 2}, Case{-1, 0}, Case{0, -1}, Case{5000, 0}}) {
        SCOPED_TRACE(testing::Message() << c.length << " at " << c.index);
        EXPECT_EQ(DataListGetOneCycle(c.length, c.index, 0), 0);
        EXPECT_EQ(GetLastErrState(), KVX_ERR_NOT_ACKNOWLEDGED);
    }
    EXPECT_EQ(collector_->requests().size(), sent);
    // The collector's cursor has not moved: the first block asked for is its first.
    ASSERT_EQ(DataListGetOneCycle(kBlock, 0, 0), 1);
    const std::uint8_t* data = NqRecvAllDataPointer(GetRecvAllData()->downloadBuffer);
    const Bytes want = collector_->state().dataSets[0].data;
    EXPECT_EQ(Bytes(data, data + kBlock), Bytes(want.begin(), want.begin() + kBlock));
}

TEST_F(CollectorTest, DeleteAndMemoRoundTrip) {
    const std::uint8_t stamp[256] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE};
    // With 0 the memo is written from the given bytes; with 1 it is read into the record and no
    // source is needed.
    ASSERT_EQ(MemoCheck(0, stamp), 1);
    DllInitFunc(collector_->comNumber(), 38400);
    ASSERT_EQ(MemoCheck(1, nullptr), 1);
    EXPECT_EQ(Bytes(GetRecvAllData()->memo, GetRecvAllData()->memo + 9),
              (Bytes{0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE, 0x00}));
    ASSERT_EQ(collector_->requests().size(), 2u);
    // Seven bytes frame the data: start, command, sub, two of length and two of sum. Only the
    // first 8 bytes of the 256 handed in go out.
    EXPECT_EQ(collector_->requests()[0].frame.size(), 7u + 8u);

    ASSERT_EQ(ReqCommand(0xFFFF), 1);
    ASSERT_EQ(DataDelete(2, 0), 1);
    EXPECT_TRUE(PortFree());
    DllInitFunc(collector_->comNumber(), 38400);
    ASSERT_EQ(DataNameListCheck(), 1);
    const NqRecvAllData* r = GetRecvAllData();
    ASSERT_EQ(r->dataSetCount, 5);
    const std::uint8_t* list = NqRecvAllDataPointer(r->dataSetList);
    // The second entry was 175 before the delete. The later ones have moved up, so data set
    // numbers read from an older list no longer hold.
    EXPECT_EQ(list[2] * 256 + list[3], 165);
}

TEST_F(CollectorTest, DeleteFailsWhenTheCompletionIsWrong) {
    // A delete is answered twice, first with the acceptance and then with the completion. Queued
    // faults are used in order, one for each reply, so this empty one lets the acceptance through
    // and the next falls on the completion.
    collector_->queueFault({.forCommand = nqsim::kCollectorDelete});  // the acceptance as it is
    collector_->queueFault({.forCommand = nqsim::kCollectorDelete, .status = 0x15});
    EXPECT_EQ(DataDelete(1, 0), 0);
    EXPECT_EQ(GetLastErrState(), KVX_ERR_NOT_ACKNOWLEDGED);
    collector_->setRefused(nqsim::kCollectorDelete);
    // A refusal is 7 bytes where the acceptance has 11: the reply never completes.
    EXPECT_EQ(DataDelete(1, 0), 0);
    EXPECT_EQ(GetLastErrState(), KVX_ERR_TIMEOUT);
}

TEST_F(CollectorTest, DllInitFuncTwiceInOneProcessReleasesItsOwnPort) {
    ASSERT_EQ(DataListHeaderGet(1, 0), 1);  // leaves the port open
    DllInitFunc(collector_->comNumber(), 38400);
    EXPECT_EQ(MachineCodeGet(), 1);
    EXPECT_EQ(GetLastErrState(), KVX_ERR_NONE);
    // One for the header and one for the machine code: DllInitFunc closed the port, so the next
    // command had to open it and wake the collector again.
    EXPECT_EQ(collector_->wakeUps(), 2u);

    int count = 0;
    ASSERT_EQ(InitDataGet(&count, 1), 1);
    ASSERT_EQ(DataListGetOneCycle(kBlock, 0, 0), 1);  // the block download leaves it open too
    DllInitFunc(collector_->comNumber(), 38400);
    EXPECT_EQ(DataNameListCheck(), 1);
}

TEST_F(CollectorTest, BuffersStayUntilDllEndFuncWhichReleasesThemAll) {
    int count = 0;
    ASSERT_EQ(InitDataGet(&count, 1), 1);
    ASSERT_TRUE(FetchBlocks(count));
    const auto first = Copy();
    // A new sequence forgets the buffer; the caller's copy still reads it.
    DllInitFunc(collector_->comNumber(), 38400);
    EXPECT_EQ(GetRecvAllData()->downloadBuffer, 0u);
    ASSERT_EQ(DataNameListCheck(), 1);
    const std::uint8_t* data = NqRecvAllDataPointer(first->downloadBuffer);
    EXPECT_EQ(Bytes(data, data + count), collector_->state().dataSets[0].data);
    // From here on the data pointer and the addresses in the caller's copy are dead. TearDown
    // calls DllEndFunc once more, so a second call with nothing left to release has to be
    // harmless.
    DllEndFunc();
    EXPECT_EQ(GetRecvAllData()->dataSetList, 0u);
    EXPECT_EQ(GetRecvAllData()->dataSetCount, 6);  // only the addresses are cleared
}

TEST_F(CollectorTest, PortPrimitivesWorkOnTheLibrarysOwnPortOnly) {
    const int com = collector_->comNumber();
    EXPECT_EQ(BaudRateSet(1), 1);  // 9,600
    // The return value is the code handed in, for 1 as for 4, so it does not tell whether the code
    // was taken. The 9,600 read back from the opened port does.
    EXPECT_EQ(BaudRateSet(4), 4);  // no such code: the rate stays
    KVXHandle h = KVXOpenComm(com, 8192, 8192);
    ASSERT_GE(h, 3);
    KVXLineSettings s{};
    ASSERT_EQ(KVXGetStatus(h, &s), 1);
    EXPECT_EQ(s.baudRate, 9600u);
    EXPECT_EQ(s.byteSize, 8);
    EXPECT_EQ(s.parity, 0);
    EXPECT_EQ(s.stopBits, 0);
    s.baudRate = 38400;
    ASSERT_EQ(KVXSetStatus(h, &s), 1);
    ASSERT_EQ(KVXGetStatus(h, &s), 1);
    EXPECT_EQ(s.baudRate, 38400u);
    // A parity setting the library does not take: the call fails as a whole.
    s.parity = 2;
    EXPECT_EQ(KVXSetStatus(h, &s), 0);

    // A second open of the same port gives up the first rather than finding its lock.
    h = KVXOpenComm(com, 8192, 8192);
    ASSERT_GE(h, 3);
    EXPECT_EQ(Wr_Send_BreakCommand(), 1);
    // The machine code request built by hand, since KVXWriteComm sends the bytes as they are and
    // adds neither frame nor sum.
    const std::uint8_t request[] = {0x01, 0x25, 0x00, 0x04, 0x00, 0, 0, 0, 0, 0x2A, 0x00};
    ASSERT_EQ(KVXWriteComm(h, request, sizeof request), 11);
    std::vector<std::uint8_t> reply(11);
    int have = 0;
    // A read may bring only part of the reply, or nothing yet, which is 0 and no error. Each pass
    // asks just for what is missing, so the buffer cannot overrun, and the deadline ends the loop
    // if the reply stays short.
    for (const auto end = Clock::now() + 3s; have < 11 && Clock::now() < end;) {
        const int n = KVXReadComm(h, reply.data() + have, 11 - have);
        ASSERT_GE(n, 0);
        have += n;
    }
    ASSERT_EQ(have, 11);
    // The low byte of 1144 (0x0478), the first data byte after the five that lead the reply.
    EXPECT_EQ(reply[5], 0x78);
    EXPECT_EQ(collector_->breaks(), 1u);
    EXPECT_EQ(KVXFlushComm(h, 1), 1);

    // Any handle but the one the library opened is turned away, so these calls cannot close, read
    // or write another part of the process's file. Write and read return the error code itself,
    // while close returns 0 and leaves it to GetLastErrState.
    KVXHandle other = h + 1;
    EXPECT_EQ(KVXCloseComm(&other), 0);
    EXPECT_EQ(GetLastErrState(), KVX_ERR_CLOSE);
    EXPECT_EQ(KVXWriteComm(other, request, 1), KVX_ERR_WRITE);
    EXPECT_EQ(KVXReadComm(other, reply.data(), 1), KVX_ERR_READ);
    EXPECT_EQ(GetLastErrState(), KVX_ERR_READ);
    // The close takes the handle by address and overwrites it, so the caller is not left with a
    // stale number; h keeps the old value.
    KVXHandle mine = h;
    EXPECT_EQ(KVXCloseComm(&mine), 1);
    EXPECT_EQ(mine, KVX_HANDLE_CLOSED);
    EXPECT_EQ(CloseComm(), 0);
    EXPECT_EQ(Wr_Send_BreakCommand(), 0);
    EXPECT_TRUE(PortFree());
}

TEST_F(CollectorTest, PortThatCannotBeOpenedGivesItsErrorState) {
    nq::serial::Port held;
    // Held by the test itself, so the library finds the port present but in use. A port number
    // that does not exist gives the same error state below.
    ASSERT_EQ(nq::serial::open(collector_->comNumber(), 38400, held).status,
              nq::serial::OpenStatus::Ok);
    EXPECT_EQ(MachineCodeGet(), 0);
    EXPECT_EQ(GetLastErrState(), KVX_ERR_OPEN);
    EXPECT_EQ(KVXOpenComm(collector_->comNumber(), 0, 0), KVX_HANDLE_CLOSED);
    held.close();
    DllInitFunc(250, 38400);  // no such port
    EXPECT_EQ(DataNameListCheck(), 0);
    EXPECT_EQ(GetLastErrState(), KVX_ERR_OPEN);
}

struct ReplyFaultCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores only, as GoogleTest demands.
    const char* what;
    // Picks the library call to make; the fault itself is queued without naming a command.
    std::uint8_t command;
    nqsim::CollectorFault fault;
    std::int32_t want;
};

// Adds a parameter to the same fixture, so each case gets its own collector and the same start and
// end of the library.
class ReplyFaultTest : public CollectorTest,
                       public ::testing::WithParamInterface<ReplyFaultCase> {};

TEST_P(ReplyFaultTest, GivesItsErrorStateAndTheNextCommandStillWorks) {
    const ReplyFaultCase& c = GetParam();
    collector_->queueFault(c.fault);
    // The list is answered in two stages and the machine code in one. Any command other than the
    // list's ends up as MachineCodeGet, so a case for a third command needs a branch here.
    const int ok = c.command == nqsim::kCollectorList ? DataNameListCheck() : MachineCodeGet();
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(GetLastErrState(), c.want);
    EXPECT_TRUE(PortFree());
    // The rest of a refused reply does not spoil the next one.
    EXPECT_EQ(MachineCodeGet(), 1);
    EXPECT_EQ(GetLastErrState(), KVX_ERR_NONE);
}

// The same status reads differently by kind of reply: 0x15 is KVX_ERR_NOT_ACKNOWLEDGED in a single
// stage and KVX_ERR_REFUSED in the first of two. A status such as 0x09 is a bad reply instead. The
// sum is tried one too high and one too low.
INSTANTIATE_TEST_SUITE_P(
    Collector, ReplyFaultTest,
    ::testing::Values(
        ReplyFaultCase{
            "StartByte02", nqsim::kCollectorMachineCodeCommand, {.start = 0x02}, KVX_ERR_BAD_REPLY},
        ReplyFaultCase{"SingleStageNak",
                       nqsim::kCollectorMachineCodeCommand,
                       {.status = 0x15},
                       KVX_ERR_NOT_ACKNOWLEDGED},
        ReplyFaultCase{
            "SingleStageSum", nqsim::kCollectorMachineCodeCommand, {.sumDelta = 1}, KVX_ERR_SUM},
        ReplyFaultCase{"TwoStageNak", nqsim::kCollectorList, {.status = 0x15}, KVX_ERR_REFUSED},
        ReplyFaultCase{
            "TwoStageOtherStatus", nqsim::kCollectorList, {.status = 0x09}, KVX_ERR_BAD_REPLY},
        ReplyFaultCase{"TwoStageSum", nqsim::kCollectorList, {.sumDelta = -1}, KVX_ERR_SUM},
        // A length past the reply buffer: refused, nothing read into the buffer.
        ReplyFaultCase{
            "TwoStageTooLong", nqsim::kCollectorList, {.lengthField = 0xFFFF}, KVX_ERR_BAD_REPLY}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
