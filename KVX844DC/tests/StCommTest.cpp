// The collector worker against a scripted collector library: what each command calls and
// reads, time-outs, late workers, the download's blocks, retries and cancel, and the USB link
// functions.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>
#include <thread>

#include "collector/StComm.h"
#include "tests/FakeCollector.h"

namespace {

using kvxtest::Call;
using kvxtest::FakeCollector;
using kvxtest::FakeLink;
using kvxtest::Gate;

// Low byte first, the order in which the worker reads numbers from the record: 1144 is 0x0478 and
// is stored as 0x78, 0x04. The record must reach at least to at + 1.
void Put16(std::vector<std::uint8_t>& record, std::size_t at, std::uint16_t v) {
    record[at] = static_cast<std::uint8_t>(v);
    record[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// Writes a rising pattern that wraps at 256, so a test that checks the last byte of a block proves
// both its position and its length. With first 0x20, byte 515 is 547 modulo 256, or 0x23.
void Fill(std::vector<std::uint8_t>& record, std::size_t at, std::size_t n, std::uint8_t first) {
    for (std::size_t i = 0; i < n; ++i) record[at + i] = static_cast<std::uint8_t>(first + i);
}

// Calls without the ClearError each worker starts with.
std::vector<Call> Commands(FakeCollector& fake) {
    std::vector<Call> out;
    for (const Call& c : fake.Calls())
        if (c.name != "ClearError") out.push_back(c);
    return out;
}

class StCommTest : public ::testing::Test {
  protected:
    // These three must stay declared before comm_: members are destroyed in reverse order, and the
    // StComm destructor joins a worker that may still be using them.
    FakeCollector fake_;
    FakeLink link_;
    CommLog log_;
    // Real time, short pauses: commands that answer at once never come near their time-out.
    std::unique_ptr<StComm> comm_ = std::make_unique<StComm>(
        fake_, link_, log_,
        StComm::Options{{}, [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }});

    void SetUp() override { log_.SetOn(true); }
};

TEST_F(StCommTest, TheReadCommandsInitialiseTheLibraryAndReadTheirFields) {
    Put16(fake_.record, recv::kMachineCode, 1144);
    EXPECT_EQ(comm_->St_GetMacCode(7), 1144);

    // Nine bytes are read back from the memo, while the write further down sends eight.
    Fill(fake_.record, recv::kMemo, 9, 0xA0);
    std::array<std::uint8_t, 9> memo{};
    EXPECT_EQ(comm_->St_GetMemoData(7, memo), 0);
    EXPECT_EQ(memo,
              (std::array<std::uint8_t, 9>{0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8}));

    const std::array<std::uint8_t, 8> stamp = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(comm_->St_SetMemoData(7, stamp), 0);

    EXPECT_EQ(comm_->St_DeleteData(7, 3), 0);

    // The second argument of MemoCheck tells reading, 1, from writing, 0. Each command but the
    // delete opens the port with its own DllInitFunc.
    const std::vector<Call> want =
        {
            {"DllInitFunc", 7, 38400}, {"MachineCodeGet"},        {"DllInitFunc", 7, 38400},
            {"MemoCheck", 1},          {"DllInitFunc", 7, 38400}, {"MemoCheck", 0},
            {"DataDelete", 3, 0},  // no DllInitFunc before a delete
        };
    const auto calls = Commands(fake_);
    EXPECT_EQ(calls, want);
    // Comparing whole calls does not cover the bytes sent, since the expected list names none;
    // call 5, the MemoCheck that writes, is checked for them here.
    EXPECT_EQ(calls[5].bytes, std::vector<std::uint8_t>(stamp.begin(), stamp.end()));

    // Two lines for each command: the worker's start with its arguments, then the result. The
    // delete passes its data-set number as a1.
    const std::vector<std::wstring> lines = {
        L"St_Comm_Thread() port=7 command=1 a1=0 a2=0 a3=0", L"St_GetMacCode() macCode or err=1144",
        L"St_Comm_Thread() port=7 command=2 a1=0 a2=0 a3=0", L"St_GetMemoData() rtn=0",
        L"St_Comm_Thread() port=7 command=3 a1=0 a2=0 a3=0", L"St_SetMemoData() rtn=0",
        L"St_Comm_Thread() port=7 command=8 a1=3 a2=0 a3=0", L"St_DeleteData() rtn=0",
    };
    EXPECT_EQ(log_.Lines(), lines);
}

TEST_F(StCommTest, TheDataSetListTakesBigEndianCodesAndKnownCodesAsTheyStand) {
    // 85 as the collector sends it reads 0x5500; a value that already reads 85 stays.
    fake_.SetList({0x5500, 0x0055, 0x5C00, 0x0104, 0x6F04, 0x0155}, 6);
    std::array<std::uint16_t, 512> models{};
    ASSERT_EQ(comm_->St_GetDataListNo(2, models), 6);
    // Swapping the bytes gives 0x5500 as 0x0055, or 85, 0x0104 as 0x0401, or 1025, and 0x0155 as
    // 0x5501, or 21761. The second entry is already a known model and must not be swapped into
    // 0x5500.
    EXPECT_EQ(std::vector<std::uint16_t>(models.begin(), models.begin() + 6),
              (std::vector<std::uint16_t>{85, 85, 92, 1025, 1135, 21761}));
}

TEST_F(StCommTest, AListOfUpTo65535DataSetsNeverOverrunsTheCallersList) {
    std::vector<std::uint16_t> entries(65535, 0x5C00);
    fake_.SetList(entries, 65535);
    // Four marker values follow the 512 places that the call is given, so a write past the end
    // shows up.
    std::vector<std::uint16_t> models(512 + 4, 0xBEEF);
    // The result is the number of entries stored, not the 65535 the collector reported, so a
    // caller can loop up to it without leaving its list.
    EXPECT_EQ(comm_->St_GetDataListNo(2, std::span<std::uint16_t>(models).first(512)), 512);
    EXPECT_EQ(models[511], 92);
    EXPECT_EQ(models[512], 0xBEEF);
    EXPECT_EQ(log_.Lines().back(), L"St_GetDataListNo() rtn=512");
}

TEST_F(StCommTest, HeaderVariantsCopyTheirModelsBlocks) {
    // Each area's pattern starts at another value, so a block copied from the wrong place does not
    // match.
    Fill(fake_.record, recv::kDataSetHeader, 64, 0x10);
    Fill(fake_.record, recv::kRawHeader, 516, 0x20);
    Fill(fake_.record, recv::kHeader1111, 196, 0x30);
    Fill(fake_.record, recv::kLoggerTable, 192, 0x40);
    std::array<std::uint8_t, 64> header{};
    const auto Header = [&](std::size_t i) { return fake_.record[recv::kDataSetHeader + i]; };

    // Only the record's 516 bytes may be copied; byte 516 of the caller's buffer must keep its
    // 0xEE.
    std::vector<std::uint8_t> raw(600, 0xEE);  // bigger than the record's raw header area
    EXPECT_EQ(comm_->St_GetDataHeader(4, 9, header, raw), 0);
    EXPECT_EQ(header[0], 0x10);
    EXPECT_EQ(raw[515], static_cast<std::uint8_t>(0x20 + 515));
    EXPECT_EQ(raw[516], 0xEE);

    // One byte of the header says how the shared channel area is laid out. Form 2 fills the 832's
    // block and also the 835's 128-byte block, form 1 only the latter, and forms 0 and 3 fill the
    // 192-byte block.
    struct Case {
        std::uint8_t form;
        bool channels832;  // the 832's channel block as well
        bool block128;     // the 835's 128-byte block, else its 192-byte block
    } cases[] = {{0, false, false}, {1, false, true}, {2, true, true}, {3, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        fake_.record[recv::kDataSetHeader + recv::kHeaderBlockForm] = c.form;
        // The start value changes with the form, so data left from an earlier round cannot pass
        // for this round's.
        Fill(fake_.record, recv::kChannelBlock, 192, static_cast<std::uint8_t>(0x50 + c.form));
        // Zeroed anew each round, so a 0 below means that the block was not copied. The expected
        // bytes are never 0 themselves: form 0 ends its 192 bytes with 80 + 191 = 271, or 15 after
        // the wrap.
        std::array<std::uint8_t, 192> table{}, block192{};
        std::array<std::uint8_t, 128> channels{}, block128{};
        EXPECT_EQ(comm_->St_GetDataHeader832(4, 9, header, table, channels), 0);
        EXPECT_EQ(header[recv::kHeaderBlockForm], c.form);
        EXPECT_EQ(table[191], static_cast<std::uint8_t>(0x40 + 191));
        EXPECT_EQ(channels[0], c.channels832 ? 0x50 + c.form : 0);
        EXPECT_EQ(comm_->St_GetDataHeader835(4, 9, header, block192, block128), 0);
        EXPECT_EQ(block128[127], c.block128 ? static_cast<std::uint8_t>(0x50 + c.form + 127) : 0);
        EXPECT_EQ(block192[191], c.block128 ? 0 : static_cast<std::uint8_t>(0x50 + c.form + 191));
    }
    std::array<std::uint8_t, 196> block196{};
    EXPECT_EQ(comm_->St_GetDataHeader32(4, 9, header, block196), 0);
    EXPECT_EQ(block196[195], static_cast<std::uint8_t>(0x30 + 195));
    EXPECT_EQ(header[63], Header(63));
    EXPECT_EQ(Commands(fake_).back(), (Call{"DataListHeaderGet", 9, 1}));
}

TEST_F(StCommTest, ALibraryFailureGivesItsErrorCodeAndLeavesTheOutputs) {
    // A return of 0 means failure, and the reason is then taken from the library's error value.
    // Each St_ function hands on that code, here -110.
    fake_.behaviour = [&](const Call&) {
        fake_.err = -110;
        return 0;
    };
    std::array<std::uint8_t, 64> header{};
    // The filler must survive: a failed read copies nothing, so callers keep what they had.
    header.fill(0x77);
    std::vector<std::uint8_t> raw(64, 0x77);
    EXPECT_EQ(comm_->St_GetDataHeader(1, 1, header, raw), -110);
    EXPECT_EQ(header[0], 0x77);
    EXPECT_EQ(raw[0], 0x77);
    EXPECT_EQ(comm_->St_GetMacCode(1), -110);
    std::array<std::uint16_t, 4> models{};
    EXPECT_EQ(comm_->St_GetDataListNo(1, models), -110);
    EXPECT_EQ(comm_->St_DeleteData(1, 1), -110);
}

TEST_F(StCommTest, NumbersBeyondTheCollectorsByteAreNeverSent) {
    std::array<std::uint8_t, 64> header{};
    std::vector<std::uint8_t> raw(64);
    St_DownloadProgress progress;
    std::vector<std::uint8_t> record(16);
    // Cut down to a byte, 256 would become 0 and 1000 would become 232, so a delete could hit
    // another data set. The refusal has to come before any command goes out.
    for (int number : {0, 256, 1000}) {
        EXPECT_EQ(comm_->St_GetDataHeader(1, number, header, raw), kDataSetNumberRefused);
        EXPECT_EQ(comm_->St_DeleteData(1, number), kDataSetNumberRefused);
        EXPECT_EQ(comm_->St_DownloadData(progress, 1, number, record), kDataSetNumberRefused);
    }
    EXPECT_TRUE(Commands(fake_).empty());
}

TEST(StCommTimeout, AWaitEndsWhenMoreThanItsLimitHasPassed) {
    using Run = std::function<int(StComm&)>;
    struct Case {
        const char* what;
        int limit;
        Run run;
    } cases[] = {
        {"machine code", 10, [](StComm& c) { return c.St_GetMacCode(1); }},
        {"memo", 10,
         [](StComm& c) {
             std::array<std::uint8_t, 9> m{};
             return c.St_GetMemoData(1, m);
         }},
        {"delete", 45, [](StComm& c) { return c.St_DeleteData(1, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeCollector fake;
        FakeLink link;
        CommLog log;
        // Holds the worker inside the library call. It is declared before comm, so it still exists
        // while the destructor waits for that worker.
        Gate gate;
        fake.behaviour = [&](const Call&) {
            gate.Wait();
            return 1;
        };
        // One second a round: the wait gives up in the round after its limit.
        std::int64_t now = 1000;
        int pauses = 0;
        // The first function is the clock and the second the pause between two looks at the
        // worker. Only the pause moves the clock, so the test takes no real seconds.
        StComm comm(fake, link, log,
                    {[&] { return now; },
                     [&] {
                         ++pauses;
                         ++now;
                     }});
        EXPECT_EQ(c.run(comm), -1);
        // The wait ends only when more than the limit has passed: with a limit of 10, the tenth
        // pause makes it exactly 10 and the wait goes on, and the eleventh ends it. The delete's
        // 45 gives 46 pauses in the same way.
        EXPECT_EQ(pauses, c.limit + 1);
        gate.Open();  // the abandoned worker ends; the destructor joins it
    }
}

TEST(StCommLateWorker, ALateWorkerNeitherOverlapsTheNextCommandNorAnswersIt) {
    FakeCollector fake;
    FakeLink link;
    CommLog log;
    log.SetOn(true);
    Gate gate;
    Put16(fake.record, recv::kMachineCode, 1144);
    Fill(fake.record, recv::kMemo, 9, 1);
    // Only the machine-code call hangs. Its error and return value are set after the gate opens,
    // when the caller has long had its -1, so they could spoil the next command if its result were
    // shared.
    fake.behaviour = [&](const Call& c) {
        if (c.name == "MachineCodeGet") {
            gate.Wait();
            fake.err = -111;
            return 0;  // what the late worker would report
        }
        return 1;
    };
    // Time passes a second a round while the collector hangs, and stands still once it
    // answers, so that answers are never late for want of a thread switch.
    std::int64_t now = 0;
    int pauses = 0;
    // The pause counter starts at 1 on its first use, so -1 keeps the gate shut until a test sets
    // a real round.
    int opensAt = -1;
    StComm comm(fake, link, log,
                {[&] { return now; },
                 [&] {
                     if (!gate.IsOpen()) ++now;
                     if (++pauses == opensAt) gate.Open();
                 }});
    EXPECT_EQ(comm.St_GetMacCode(3), -1);  // times out: its worker keeps running

    // The next command waits for the late worker (30 more seconds on this clock), then gets
    // its own full time-out: it succeeds with its own result.
    opensAt = pauses + 30;
    std::array<std::uint8_t, 9> memo{};
    // The 30 seconds spent waiting exceed the memo command's own limit of 10, so success shows
    // that its time starts only after the late worker has ended. The late -111 does not appear as
    // its result either.
    EXPECT_EQ(comm.St_GetMemoData(3, memo), 0);
    EXPECT_EQ(memo[0], 1);
    EXPECT_GE(pauses, opensAt);
    // The fake's highest number of calls in progress together: 1 means that the two workers never
    // met inside the library.
    EXPECT_EQ(fake.MostAtOnce(), 1);

    const auto calls = Commands(fake);
    // Init and read for the machine code, then init and read for the memo.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[1].name, "MachineCodeGet");
    EXPECT_EQ(calls[2].name, "DllInitFunc");  // only after the machine-code call returned
    const auto lines = log.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), L"St_GetMacCode() macCode or err=-1"),
              lines.end());
}

TEST(StCommLateWorker, WindowThreadCallsWaitForALateWorker) {
    FakeCollector fake;
    FakeLink link;
    CommLog log;
    Gate gate;
    // Here the delete is the call that hangs; it goes out without a DllInitFunc, so it is the only
    // command before DllEndFunc.
    fake.behaviour = [&](const Call& c) {
        if (c.name == "DataDelete") gate.Wait();
        return 1;
    };
    std::int64_t now = 0;
    int pauses = 0, opensAt = -1;
    StComm comm(fake, link, log,
                {[&] { return now; },
                 [&] {
                     if (!gate.IsOpen()) ++now;
                     if (++pauses == opensAt) gate.Open();
                 }});
    EXPECT_EQ(comm.St_DeleteData(1, 2), -1);
    opensAt = pauses + 5;
    // Closing the library while the delete is still inside it would overlap two calls, so this one
    // holds back until the gate opens five pauses later.
    comm.St_DllEndFunc();
    EXPECT_GE(pauses, opensAt);
    const auto calls = Commands(fake);
    EXPECT_EQ(calls.back().name, "DllEndFunc");
    EXPECT_EQ(fake.MostAtOnce(), 1);
    // St_ calls of the USB link wait as well: the collector's port is the same.
    EXPECT_EQ(comm.St_IsConnect(), 0);
}

class StCommDownload : public StCommTest {
  protected:
    St_DownloadProgress progress_;
    // As large as the whole receive record, because a successful download copies all of it. The
    // parentheses matter: braces would make a list of one element instead of kSize zeros.
    std::vector<std::uint8_t> destination_ = std::vector<std::uint8_t>(recv::kSize);

    std::vector<Call> Blocks() {
        std::vector<Call> out;
        for (const Call& c : Commands(fake_))
            if (c.name == "DataListGetOneCycle") out.push_back(c);
        return out;
    }
};

TEST_F(StCommDownload, DataSetsAreFetchedInBlocksOf1024) {
    // The arguments of a block call are its number of data, its index and a flag for asking again.
    // 1025 therefore takes a full block 0 and a block 1 with a single datum, while 1024 must not
    // add an empty second block.
    struct Case {
        int count;
        std::vector<Call> blocks;
    } cases[] = {
        {0, {}},
        {1, {{"DataListGetOneCycle", 1, 0, 0}}},
        {1024, {{"DataListGetOneCycle", 1024, 0, 0}}},
        {1025, {{"DataListGetOneCycle", 1024, 0, 0}, {"DataListGetOneCycle", 1, 1, 0}}},
        {2048, {{"DataListGetOneCycle", 1024, 0, 0}, {"DataListGetOneCycle", 1024, 1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // A new collector for each case keeps the recorded calls apart, whereas progress_ is
        // reused, so each download has to reset its counts itself.
        FakeCollector fake;
        fake.initCount = c.count;
        Fill(fake.record, 0, 16, 0x61);
        StComm comm(fake, link_, log_, StComm::Options{{}, [] {}});
        std::fill(destination_.begin(), destination_.end(), 0);
        EXPECT_EQ(comm.St_DownloadData(progress_, 5, 4, destination_), c.count);
        std::vector<Call> blocks;
        for (const Call& call : fake.Calls())
            if (call.name == "DataListGetOneCycle") blocks.push_back(call);
        EXPECT_EQ(blocks, c.blocks);
        // Looks at the unfiltered calls: the preparation comes first of all, with no DllInitFunc
        // or ClearError before it.
        EXPECT_EQ(fake.Calls().front(), (Call{"InitDataGet", 4, 0}));
        EXPECT_EQ(progress_.blockCount, static_cast<int>(c.blocks.size()));
        EXPECT_EQ(progress_.blocksDone, progress_.blockCount);
        // The whole record is handed over, also for a count of 0, where no block was fetched.
        EXPECT_EQ(destination_, fake.record);
    }
}

TEST_F(StCommDownload, ABlockIsAskedForAgainUpToFourTimesInARow) {
    fake_.initCount = 2048;
    int failures = 3;
    fake_.behaviour = [&](const Call& c) {
        // The counter goes down only for block 0, since the earlier conditions are tested first.
        // Attempts one to three fail and the fourth succeeds.
        if (c.name == "DataListGetOneCycle" && c.b == 0 && failures-- > 0) return 0;
        return 1;
    };
    EXPECT_EQ(comm_->St_DownloadData(progress_, 5, 1, destination_), 2048);
    // The flag is 1 for each repeated request and returns to 0 for the next block, so the
    // collector can tell a repeat from a new request.
    const std::vector<Call> want = {{"DataListGetOneCycle", 1024, 0, 0},
                                    {"DataListGetOneCycle", 1024, 0, 1},
                                    {"DataListGetOneCycle", 1024, 0, 1},
                                    {"DataListGetOneCycle", 1024, 0, 1},
                                    {"DataListGetOneCycle", 1024, 1, 0}};
    EXPECT_EQ(Blocks(), want);
}

TEST_F(StCommDownload, AFourthFailureInARowEndsTheDownload) {
    // 3000 data make blocks of 1024, 1024 and 952. Block 0 succeeds, block 1 is tried four times
    // and block 2 is never asked for, which gives the five calls below.
    fake_.initCount = 3000;
    fake_.behaviour = [&](const Call& c) {
        return c.name == "DataListGetOneCycle" && c.b == 1 ? 0 : 1;
    };
    EXPECT_EQ(comm_->St_DownloadData(progress_, 5, 1, destination_), kDownloadBlockFailed);
    EXPECT_EQ(Blocks().size(), 1u + 4u);
    EXPECT_EQ(progress_.blocksDone, 1);
    EXPECT_EQ(destination_, std::vector<std::uint8_t>(recv::kSize));  // nothing presented
    EXPECT_EQ(log_.Lines().back(), L"St_DownloadData() rtn=-200");
}

TEST_F(StCommDownload, CancelEndsTheDownloadAfterTheBlocksAttempt) {
    // Five blocks would be due, the last with 904 data. The cancel arrives while the third is
    // being fetched: that block still completes and counts, and the fourth is not asked for.
    fake_.initCount = 5000;
    fake_.behaviour = [&](const Call& c) {
        if (c.name == "DataListGetOneCycle" && c.b == 2) progress_.cancel = 1;
        return 1;
    };
    progress_.cancel = 1;  // a cancel left from before is cleared at the start
    EXPECT_EQ(comm_->St_DownloadData(progress_, 5, 1, destination_), kDownloadCancelled);
    EXPECT_EQ(Blocks().size(), 3u);
    EXPECT_EQ(progress_.blocksDone, 3);
}

TEST_F(StCommDownload, OnlyAPreparedDownloadReportsItsSize) {
    // A failed preparation is never an empty success that would overwrite an earlier download.
    struct Case {
        // A positive error such as 1 becomes -1; handed on as it is, it would read as a download
        // of size 1. The NAK code -113 is returned but leaves no log line.
        int err;
        int want;
        bool logged;
    } cases[] = {{-109, -109, true}, {-102, -102, true}, {-113, -113, false}, {1, -1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        FakeCollector fake;
        CommLog log;
        log.SetOn(true);
        fake.behaviour = [&](const Call& call) {
            if (call.name != "InitDataGet") return 1;
            fake.err = c.err;
            return 0;
        };
        StComm comm(fake, link_, log, StComm::Options{{}, [] {}});
        EXPECT_EQ(comm.St_DownloadData(progress_, 5, 1, destination_), c.want);
        // The failed preparation is the only call, so no block is requested after it.
        EXPECT_EQ(fake.Calls().size(), 1u);
        EXPECT_EQ(log.Lines().size(), c.logged ? 1u : 0u);
    }
    // An empty data set is a success of size 0.
    fake_.initCount = 0;
    EXPECT_EQ(comm_->St_DownloadData(progress_, 5, 1, destination_), 0);
}

TEST(StCommDownloadLate, ABlockThatOutlivesItsWaitIsAskedForAgainOnlyAfterItEnds) {
    FakeCollector fake;
    FakeLink link;
    CommLog log;
    Gate gate;
    fake.initCount = 1024;
    int attempts = 0;
    fake.behaviour = [&](const Call& c) {
        if (c.name != "DataListGetOneCycle") return 1;
        // The first attempt hangs until the gate opens and then reports success, though its wait
        // has already been given up.
        if (++attempts == 1) {
            gate.Wait();
            return 1;  // late: its success must not count
        }
        return 1;
    };
    std::int64_t now = 0;
    // The gate opens at the tenth pause, with the clock at 10 seconds; the block's wait has to run
    // out before that for this test to reach the late answer.
    int pauses = 0, opensAt = 10;
    St_DownloadProgress progress;
    std::vector<std::uint8_t> destination(recv::kSize);
    StComm comm(fake, link, log,
                {[&] { return now; },
                 [&] {
                     if (!gate.IsOpen()) ++now;
                     if (++pauses == opensAt) gate.Open();
                 }});
    EXPECT_EQ(comm.St_DownloadData(progress, 1, 1, destination), 1024);
    std::vector<Call> blocks;
    for (const Call& c : fake.Calls())
        if (c.name == "DataListGetOneCycle") blocks.push_back(c);
    // The flag 1 on the second request shows that the late success was dropped and the block
    // fetched again.
    EXPECT_EQ(blocks, (std::vector<Call>{{"DataListGetOneCycle", 1024, 0, 0},
                                         {"DataListGetOneCycle", 1024, 0, 1}}));
    EXPECT_EQ(fake.MostAtOnce(), 1);
}

TEST_F(StCommTest, TheCollectorsPortFromTheConnectionCount) {
    // The port is the index of the set status byte plus one: index 4 gives 5 and 255 gives 256.
    // One connection with no byte set gives 1, none or an error count gives -1, and two
    // connections give -2 even though a byte is set.
    struct Case {
        int count;
        int statusAt;  // -1: no status byte set
        int port;
    } cases[] = {{0, -1, -1}, {-31, -1, -1}, {1, 4, 5}, {1, 255, 256}, {1, -1, 1}, {2, 0, -2}};
    for (const Case& c : cases) {
        link_.connectNum = c.count;
        link_.status.assign(256, 0);
        if (c.statusAt >= 0) link_.status[c.statusAt] = 1;
        EXPECT_EQ(comm_->St_GetConnectPortNum(), c.port) << c.count << " " << c.statusAt;
        // The count itself is passed on unchanged, error values such as -31 included.
        EXPECT_EQ(comm_->St_IsConnect(), c.count);
    }
}

TEST_F(StCommTest, TheClockReadOpensSendsReceivesAndCloses) {
    std::uint32_t serial = 0;
    // A value no step here produces, so the check further down shows that a failed read leaves the
    // minutes alone.
    int minutes = 99;
    link_.serialCount = 0;
    EXPECT_EQ(comm_->St_Get_DataCollector_BaseInfo(serial, minutes), -1);
    EXPECT_EQ(log_.Lines().back(), L"St_Get_DataCollector_BaseInfo() NqKVX844_GetSerial=0");

    link_.calls.clear();
    link_.serialCount = 1;
    link_.serial = 0x2A0012AB;
    link_.openResult = -22;
    EXPECT_EQ(comm_->St_Get_DataCollector_BaseInfo(serial, minutes), -1);
    // The serial number is already stored although the call failed at opening, so callers must go
    // by the result and not by the serial. CloseComm follows the failed open as well.
    EXPECT_EQ(serial, 0x2A0012ABu);
    EXPECT_EQ(link_.calls, (std::vector<std::string>{"GetSerial", "ClearCommBuf1", "ClearCommBuf0",
                                                     "OpenUSBComm", "CloseComm"}));
    EXPECT_EQ(log_.Lines().back(), L"St_Get_DataCollector_BaseInfo() NqKVX844_OpenUSBComm=-22");

    link_.calls.clear();
    link_.openResult = 0;
    // The explicit length of 40 is needed because the text holds zero bytes, at which a plain
    // literal would end. It is split after the first \x00 since a hex escape would otherwise
    // swallow the digits that follow. Each value has its length before it, low byte first: 9 for
    // "0002-0000" and 5 for "+0900".
    const std::string reply(
        "T2..RDTIM:STATUS=\x09\x00"
        "0002-0000DIFF=\x05\x00+0900",
        40);
    link_.reply.assign(reply.begin(), reply.end());
    // Sending and receiving both worked, so this result, -3, tells an unusable reply from the -1
    // of a link failure. The port is closed in this case too.
    EXPECT_EQ(comm_->St_Get_DataCollector_BaseInfo(serial, minutes), -3);
    EXPECT_EQ(link_.calls,
              (std::vector<std::string>{"GetSerial", "ClearCommBuf1", "ClearCommBuf0",
                                        "OpenUSBComm", "SendComm", "RecvComm0", "CloseComm"}));
    EXPECT_EQ(log_.Lines().back(), L"St_Get_DataCollector_BaseInfo() NqKVX844_SendComm=0 rSize=" +
                                       std::to_wstring(reply.size()));
    EXPECT_EQ(minutes, 99);

    link_.sendResult = -25;  // nothing received after a failed send
    EXPECT_EQ(comm_->St_Get_DataCollector_BaseInfo(serial, minutes), -1);
}

TEST(StErrorText, CollectorCodesAndTheirTexts) {
    // Result 0 or 1 comes with a text, 1 only for the code that reports no recorded data. For an
    // unknown code the result is -1 and the caller's text stays as it was; -112 shows that this
    // also holds between known codes.
    struct Case {
        int code;
        int result;
        const wchar_t* text;
    } cases[] = {
        {-1, 0, L"通信タイムアウト"},
        {-102, 0, L"データ読み込み失敗"},
        {-109, 0, L"通信ポートオープン失敗"},
        {-110, 0, L"チェックサムエラー"},
        {-111, 0, L"エラーコード応答"},
        {-113, 0, L"NAK応答"},
        {-116, 1, L"記録データがありません"},
        {-200, -1, L"unchanged"},
        {-112, -1, L"unchanged"},
    };
    for (const Case& c : cases) {
        std::wstring text = L"unchanged";
        EXPECT_EQ(St_GetErrorText(c.code, text), c.result) << c.code;
        EXPECT_EQ(text, c.text) << c.code;
    }
}

}  // namespace
