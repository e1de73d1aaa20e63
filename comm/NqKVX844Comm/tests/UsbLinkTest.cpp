// The USB half of the link library against simulated base units on pseudo-terminals.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Nq844UsbSerialEx/Nq844UsbSerialEx.h"
#include "Nq844UsbSerialEx/UsbVendorId.h"
#include "NqKVX844Comm/NqKVX844Comm.h"
#include "TFrame.h"
#include "nq/fd.h"
#include "nq/serial.h"
#include "nq/testing.h"
#include "nq/usbports.h"
#include "nqsim/BaseUnit.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;
using nqsim::BaseUnit;
using nqsim::BaseUnitOptions;

// The units that tests build with this product id carry a set latch. The units added without a
// product id answer to scans for NQKVX844_PID_COLLECTOR.
constexpr std::uint16_t kLatched = NQKVX844_PID_BASE_UNIT;

// The links and the port table of the last scan live in the library, not in this fixture, so they
// outlast a test. The tests therefore close the links they open, and each uses serials that no
// other test here uses.
class UsbLink : public ::testing::Test {
  protected:
    // The units are held by pointer, so a returned reference stays valid when a later add makes
    // the vector grow.
    BaseUnit& add(BaseUnitOptions o) {
        units_.push_back(std::make_unique<BaseUnit>(o));
        return *units_.back();
    }
    // Returns the serials the library wrote and, through result, its raw return value, for tests
    // that need the count or the error code itself.
    static std::vector<std::uint32_t> scan(std::uint16_t pid, bool noLatch, int max = 8,
                                           int32_t* result = nullptr) {
        std::vector<std::uint32_t> s(static_cast<std::size_t>(max), 0xEEEEEEEE);
        int32_t r = NqKVX844_GetSerial(s.data(), max, pid, noLatch);
        if (result) *result = r;
        // The library returns the number of units found, which can exceed max: 3 found with room
        // for 2 keeps 2 entries. Zero or a negative result gives an empty list.
        s.resize(r > 0 ? std::min(r, max) : 0);
        return s;
    }
    // Opens the link to a unit of the collector's product id.
    static void openCollector(const BaseUnit& unit) {
        // The scan has to come first, because opening works only for a serial the last scan
        // listed. The comparison also demands that this unit is the only one of its product id
        // that answers.
        ASSERT_EQ(scan(NQKVX844_PID_COLLECTOR, true), std::vector<std::uint32_t>{unit.serial()});
        ASSERT_EQ(NqKVX844_OpenUSBComm(unit.serial()), NQKVX844_OK);
    }
    // Runs one command over an open link and returns what RecvComm returned: the length of the
    // reply, or an error code with reply left empty.
    static int32_t exchange(std::uint32_t h, const std::string& command, Bytes& reply,
                            int32_t max = 4096, int32_t timeout = 2) {
        const Bytes req = BuildTFrame({}, command);
        // Both buffer selections are cleared before the request goes out, so bytes left from an
        // earlier failed or cut reply cannot be taken for the start of this one.
        EXPECT_EQ(NqKVX844_ClearCommBuf(h, 1), NQKVX844_OK);
        EXPECT_EQ(NqKVX844_ClearCommBuf(h, 0), NQKVX844_OK);
        EXPECT_EQ(NqKVX844_SendComm(h, req.data(), static_cast<int32_t>(req.size())), NQKVX844_OK);
        // Sixteen guard bytes follow the space the library is told about. With max 4096 the buffer
        // has 4112 bytes, and bytes 4096 to 4111 must still be 0xEE after the call.
        reply.assign(static_cast<std::size_t>(max) + 16, 0xEE);
        int32_t n = NqKVX844_RecvComm(h, reply.data(), max, timeout);
        // Nothing is ever written past the caller's maximum.
        for (std::size_t i = static_cast<std::size_t>(max); i < reply.size(); ++i)
            EXPECT_EQ(reply[i], 0xEE) << i;
        reply.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        return n;
    }

    // Declared before the units so that it is built first and destroyed last: the units are gone
    // before the store that holds their port entries.
    nq::testing::ScopedStore store_;
    std::vector<std::unique_ptr<BaseUnit>> units_;
};

// The two readable latches differ in bit 3, and that bit decides: 0x0F has it set and the unit is
// usable, while 0xF7 has every other bit set and still counts as unpowered.
TEST_F(UsbLink, CountAndScanFollowTheLatch) {
    auto& on = add({.serial = 0x2A000001, .productId = kLatched, .latch = std::uint8_t{0x0F}});
    auto& off = add({.serial = 0x2A000002, .productId = kLatched, .latch = std::uint8_t{0xF7}});
    auto& unreadable = add({.serial = 0x2A000003, .productId = kLatched, .latch = std::nullopt});
    std::array<std::uint8_t, 256> status;
    // Filled with a non-zero value so that the zeros counted below must have been written by the
    // call.
    status.fill(0xEE);
    EXPECT_EQ(NqKVX844_GetConnectNum(status.data(), 256, kLatched, 0), 1);
    // The entry for COM port n is at index n - 1.
    EXPECT_EQ(status[on.comNumber() - 1], NQKVX844_PORT_USABLE);
    EXPECT_EQ(status[off.comNumber() - 1], NQKVX844_PORT_UNPOWERED);
    EXPECT_EQ(status[unreadable.comNumber() - 1], NQKVX844_PORT_NO_LATCH);
    int others = 0;
    // Three non-zero entries mean that the other 253 were overwritten with zero and that no port
    // without a unit is reported.
    for (int i = 0; i < 256; ++i) others += status[i] != 0 ? 1 : 0;
    EXPECT_EQ(others, 3);
    EXPECT_EQ(scan(kLatched, false), std::vector<std::uint32_t>{on.serial()});
    // Without the latch check every unit that answers counts.
    EXPECT_EQ(NqKVX844_GetConnectNum(status.data(), 256, kLatched, 1), 3);
    EXPECT_EQ(scan(kLatched, true).size(), 3u);
    // Another product id sees none of them.
    EXPECT_EQ(NqKVX844_GetConnectNum(status.data(), 256, NQKVX844_PID_BASE_PLUS, 1), 0);
    // Starts at -1, so the 0 checked below comes from the call: finding no unit is a count of
    // zero, not an error.
    int32_t r = -1;
    EXPECT_TRUE(scan(NQKVX844_PID_BASE_PLUS, true, 8, &r).empty());
    EXPECT_EQ(r, 0);
}

TEST_F(UsbLink, ScanSendsTheTwelveByteQueryAndFillsOnlyMaxEntries) {
    auto& a = add({.serial = 0x11111111});
    auto& b = add({.serial = 0x22222222});
    auto& c = add({.serial = 0x33333333});
    // The call is told of two entries only; the third shows whether it writes past them.
    std::uint32_t serials[3] = {0xEE, 0xEE, 0xEE};
    EXPECT_EQ(NqKVX844_GetSerial(serials, 2, NQKVX844_PID_COLLECTOR, 1), 3);
    // In port order, which is the order of registration here.
    EXPECT_EQ(serials[0], a.serial());
    EXPECT_EQ(serials[1], b.serial());
    EXPECT_EQ(serials[2], 0xEEu);
    // The frame is 'T', the size code '2', a two-byte length, the text and a two-byte sum, both
    // numbers low byte first. The text RUINF: has 6 bytes, and they add up to 0x01BE, sent as BE
    // 01.
    const Bytes query = {'T', '2', 0x06, 0x00, 'R', 'U', 'I', 'N', 'F', ':', 0xBE, 0x01};
    // The third unit was asked too, and just once, although its serial had no place in the array.
    ASSERT_EQ(c.requests().size(), 1u);
    EXPECT_EQ(c.requests()[0].frame, query);
    // Every unit is reachable, not only the ones that fit the caller's array.
    EXPECT_EQ(NqKVX844_OpenUSBComm(c.serial()), NQKVX844_OK);
    EXPECT_EQ(NqKVX844_CloseComm(c.serial()), NQKVX844_OK);
    EXPECT_EQ(NqKVX844_GetSerial(nullptr, 2, NQKVX844_PID_COLLECTOR, 1), 0);
}

// Each of the three rejected units differs from a good one in a single respect, so each rule of
// the scan is tested by itself.
TEST_F(UsbLink, ScanSkipsUnitsWhoseReplyDoesNotQualify) {
    auto& good = add({.serial = 0x0000AAAA});
    auto& busy = add({.serial = 0x0000BBBB});
    // The reply is well formed and carries the right serial; only its status is not the one that
    // reports a finished command.
    busy.setReply("RUINF", {.params = {{"STATUS", nqsim::Text("0002/0003")},
                                       {"SER", nqsim::Text("0000BBBB")}}});
    auto& bad = add({.serial = 0x0000CCCC});
    bad.setDefaultFault({.badChecksum = true});
    auto& wide = add({.serial = 0x0000DDDD});
    // Status and serial are in order here, so the size code '4' alone rules the reply out. The
    // limit belongs to the scan: on an open link, replies with this code are delivered.
    wide.setReply("RUINF", {.params = {{"STATUS", nqsim::Text(nqsim::kStatusDone)},
                                       {"SER", nqsim::Text("0000DDDD")}},
                            .sizeCode = '4'});
    EXPECT_EQ(scan(NQKVX844_PID_COLLECTOR, true), std::vector<std::uint32_t>{good.serial()});
    // A unit the scan passed over is not in the port table, so its serial cannot be opened.
    EXPECT_EQ(NqKVX844_OpenUSBComm(bad.serial()), NQKVX844_COMOPEN_ERR);
}

// Holds a port in another process, as another program would, until destroyed.
class HeldElsewhere {
  public:
    // Uses two pipes: over one the child reports whether it got the port, the other keeps it
    // waiting until the parent closes its end. The constructor returns only after the report, so
    // held() is final by then.
    explicit HeldElsewhere(const std::string& devicePath) {
        int ready[2], release[2];
        // On this early return pid_ is still -1, so the destructor has no child to wait for.
        if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
        pid_ = ::fork();
        // The child must close its own copy of release[1]. As long as a write end is open
        // anywhere, its read would not see the end of the pipe, and the destructor would wait for
        // it forever.
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            // The port lives in the child until _exit, which ends the process without running the
            // exit handlers it inherited from the test program.
            nq::serial::Port port;
            const bool ok = nq::serial::openDevice(devicePath, 38400, port).status ==
                            nq::serial::OpenStatus::Ok;
            char c = ok ? 'y' : 'n';
            (void)!::write(ready[1], &c, 1);
            (void)!::read(release[0], &c, 1);  // until the parent lets go
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_.reset(release[1]);
        char c = 0;
        // If the child dies before it reports, or fork failed, read returns 0 and held_ stays
        // false. This depends on the parent having closed its copy of ready[1] above, or the read
        // would block.
        held_ = ::read(ready[0], &c, 1) == 1 && c == 'y';
        ::close(ready[0]);
    }
    ~HeldElsewhere() {
        release_.reset();  // lets the child go, before it is waited for
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    bool held() const { return held_; }

  private:
    pid_t pid_ = -1;
    nq::UniqueFd release_;
    bool held_ = false;
};

// Counting and scanning treat a busy port differently: the count includes it without talking to
// the unit, while the scan needs a reply or the library's own open link to know the serial.
TEST_F(UsbLink, PortsInUseCountAndStaleEntriesDoNot) {
    auto& mine = add({.serial = 0x0000A001});
    auto& theirs = add({.serial = 0x0000A002});
    // An entry whose device is long gone stays in the store.
    nq::usbports::registerPort(nq::NqUsbVendorId(), NQKVX844_PID_COLLECTOR, "GONE", 200,
                               "/dev/pts/nq-unplugged");
    // Both ports are still free here, so both units answer, and the stale entry adds nothing.
    EXPECT_EQ(scan(NQKVX844_PID_COLLECTOR, true).size(), 2u);
    ASSERT_EQ(NqKVX844_OpenUSBComm(mine.serial()), NQKVX844_OK);
    HeldElsewhere other(theirs.devicePath());
    ASSERT_TRUE(other.held());

    std::array<std::uint8_t, 256> status{};
    EXPECT_EQ(NqKVX844_GetConnectNum(status.data(), 256, NQKVX844_PID_COLLECTOR, 1), 2);
    EXPECT_EQ(status[mine.comNumber() - 1], NQKVX844_PORT_USABLE);
    EXPECT_EQ(status[theirs.comNumber() - 1], NQKVX844_PORT_USABLE);
    EXPECT_EQ(status[199], NQKVX844_PORT_NONE);
    // Bytes past the caller's size stay as they were.
    std::array<std::uint8_t, 4> small;
    small.fill(0xEE);
    // Two entries are offered out of four, so indexes 2 and 3 have to keep their 0xEE.
    NqKVX844_GetConnectNum(small.data(), 2, NQKVX844_PID_COLLECTOR, 1);
    EXPECT_EQ(small[2], 0xEE);
    EXPECT_EQ(small[3], 0xEE);

    // The port this library holds is its own link's unit; the other program's is unknown.
    EXPECT_EQ(scan(NQKVX844_PID_COLLECTOR, true), std::vector<std::uint32_t>{mine.serial()});

    // Opening the open link again fails after the busy retries and leaves the link working.
    const auto start = Clock::now();
    EXPECT_EQ(NqKVX844_OpenUSBComm(mine.serial()), NQKVX844_COMOPEN_ERR);
    // The lower bound shows that the call paused between attempts and did not give up at the first
    // refusal.
    EXPECT_GE(Clock::now() - start, 110ms);
    Bytes reply;
    EXPECT_GT(exchange(mine.serial(), "RDTIM", reply), 0);
    EXPECT_EQ(NqKVX844_CloseComm(mine.serial()), NQKVX844_OK);
}

// One unit is switched on and one is off, so a working latch check gives 1, no check gives 2, and
// a latch that cannot be read gives 0.
TEST_F(UsbLink, RuntimeCases) {
    add({.serial = 0x0000B001, .productId = kLatched, .latch = std::uint8_t{0x08}});
    add({.serial = 0x0000B002, .productId = kLatched, .latch = std::uint8_t{0x00}});
    // The two expected results are kept apart because the calls differ when the runtime lacks the
    // function: GetConnectNum counts without the check, while GetSerial reports the missing
    // runtime.
    struct Case {
        const char* folder;
        int32_t count, serials;
    } cases[] = {
        {"none", NQKVX844_NO_RUNTIME, NQKVX844_NO_RUNTIME},
        {"no-function", 2, NQKVX844_NO_RUNTIME},  // counted unchecked
        {"only-second", 1, 1},
        {"first-fails", 1, 1},  // read again through the second library
        {"both-fail", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        nq::testing::ScopedEnv env("NQ_TEST_CP210X_DIR",
                                   std::string(NQ_CP210X_TEST_DIR) + "/" + c.folder);
        std::array<std::uint8_t, 256> status{};
        EXPECT_EQ(NqKVX844_GetConnectNum(status.data(), 256, kLatched, 0), c.count);
        // A count of 0 could also mean that no port was seen; the status shows that the port was
        // found and its latch was not readable.
        if (std::string(c.folder) == "both-fail") {
            EXPECT_EQ(status[units_[0]->comNumber() - 1], NQKVX844_PORT_NO_LATCH);
        }
        int32_t r = 0;
        scan(kLatched, false, 8, &r);
        EXPECT_EQ(r, c.serials);
        // No latch check, no runtime needed.
        EXPECT_EQ(NqKVX844_GetConnectNum(status.data(), 256, kLatched, 1), 2);
    }
}

TEST_F(UsbLink, SerialNotListedByTheLastScanCannotBeOpened) {
    auto& unit = add({.serial = 0x0000C001});
    // The unit is present and would answer, but no scan in this test has listed it yet.
    EXPECT_EQ(NqKVX844_OpenUSBComm(unit.serial()), NQKVX844_COMOPEN_ERR);
    openCollector(unit);
    EXPECT_EQ(NqKVX844_CloseComm(unit.serial()), NQKVX844_OK);
    // A scan that finds nothing empties the port table.
    EXPECT_TRUE(scan(NQKVX844_PID_BASE_PLUS, true).empty());
    EXPECT_EQ(NqKVX844_OpenUSBComm(unit.serial()), NQKVX844_COMOPEN_ERR);
}

TEST_F(UsbLink, RepliesOfEverySizeCodeArriveWhole) {
    auto& unit = add({.serial = 0x0000D001});
    openCollector(unit);
    const std::uint32_t h = unit.serial();
    for (std::uint8_t code : {'1', '2', '4', 'E'}) {
        SCOPED_TRACE(static_cast<char>(code));
        unit.setReply("RDTIM", {.params = {{"STATUS", nqsim::Text(nqsim::kStatusDone)},
                                           {"TIME", nqsim::Text("1700000000")}},
                                .sizeCode = code});
        Bytes reply;
        ASSERT_GT(exchange(h, "RDTIM", reply), 0);
        // Parsing the received bytes proves that the frame is complete, which a positive length
        // alone would not.
        TFrameAnswer answer;
        EXPECT_EQ(ParseTFrameResponse(reply, answer), TFRAME_OK);
        EXPECT_EQ(answer.params["TIME"], nqsim::Text("1700000000"));
    }
    // A wrong checksum is the command layer's business: the frame is delivered.
    unit.setReply("RDTIM", {.params = {{"STATUS", nqsim::Text(nqsim::kStatusDone)}}});
    unit.queueFault({.badChecksum = true});
    Bytes reply;
    ASSERT_GT(exchange(h, "RDTIM", reply), 0);
    TFrameAnswer answer;
    EXPECT_EQ(ParseTFrameResponse(reply, answer), TFRAME_SUM2_MISMATCH);
    // Trickled one byte every 5 ms.
    unit.queueFault({.perByte = 5ms});
    // The gaps between the bytes must not end the frame early; the receiver has to join many short
    // reads.
    ASSERT_GT(exchange(h, "RDTIM", reply), 0);
    EXPECT_EQ(ParseTFrameResponse(reply, answer), TFRAME_OK);
    EXPECT_EQ(NqKVX844_CloseComm(h), NQKVX844_OK);
}

TEST_F(UsbLink, ReceiveFailures) {
    auto& unit = add({.serial = 0x0000E001});
    openCollector(unit);
    const std::uint32_t h = unit.serial();
    unit.setReply("BIG", {.params = {{"STATUS", nqsim::Text(nqsim::kStatusDone)},
                                     {"DATA", Bytes(94 - 4 - 16 - 9, 'x')}}});
    Bytes reply;
    // The length is measured first, so the next two calls can test the exact limit: one byte too
    // few fails, and a buffer of exactly the reply's size is enough.
    const int32_t whole = exchange(h, "BIG", reply, 4096);
    ASSERT_GT(whole, 0);
    EXPECT_EQ(exchange(h, "BIG", reply, whole - 1), NQKVX844_RECVSIZE_ERR);
    // This also shows that the rest of the reply that did not fit was not left in the line to
    // spoil the next exchange.
    EXPECT_EQ(exchange(h, "BIG", reply, whole), whole);

    // The first byte is not 'T', so this cannot be the start of a frame.
    unit.queueFault({.reply = nqsim::Reply{.raw = Bytes{'X', 'T', '2'}}});
    EXPECT_EQ(exchange(h, "RDTIM", reply), NQKVX844_RECVDATA_ERR);
    // Here the first byte is right, but '3' is not one of the size codes that replies use.
    unit.queueFault({.reply = nqsim::Reply{.raw = Bytes{'T', '3', 0, 0}}});
    EXPECT_EQ(exchange(h, "RDTIM", reply), NQKVX844_RECVDATA_ERR);

    // Time-outs in whole seconds: a silent unit with 1 s ends after 1 to 2 s, and 0 means 2 s.
    for (int32_t timeout : {1, 0}) {
        SCOPED_TRACE(timeout);
        unit.queueFault({.silent = true});
        const auto start = Clock::now();
        EXPECT_EQ(exchange(h, "RDTIM", reply, 4096, timeout), NQKVX844_TIMEOUT_ERR);
        const auto took = Clock::now() - start;
        const auto t = std::chrono::seconds(timeout ? timeout : 2);
        EXPECT_GE(took, t);
        // Counting in whole seconds can add up to one second, and the other half second is slack
        // for a slow machine. A time-out of 1 must end before 2.5 s, and 0 before 3.5 s.
        EXPECT_LT(took, t + 1500ms);
    }
    // A line cut in the middle of the reply.
    unit.queueFault({.cutAfter = 7});
    // The bytes that did arrive are dropped with the failure: the result is a time-out, not a
    // short length.
    EXPECT_EQ(exchange(h, "RDTIM", reply, 4096, 1), NQKVX844_TIMEOUT_ERR);
    // ... and the link still works afterwards.
    EXPECT_GT(exchange(h, "RDTIM", reply), 0);

    EXPECT_EQ(NqKVX844_RecvComm(h, nullptr, 10, 1), NQKVX844_ARGUMENT_ERR);
    EXPECT_EQ(NqKVX844_CloseComm(h), NQKVX844_OK);
}

TEST_F(UsbLink, HandlesThatAreUnknownOrClosed) {
    std::uint8_t buf[16];
    const std::uint8_t req[] = {'T'};
    EXPECT_EQ(NqKVX844_ClearCommBuf(0x0BADBEEF, 1), NQKVX844_SERIALNUM_ERR);
    EXPECT_EQ(NqKVX844_SendComm(0x0BADBEEF, req, 1), NQKVX844_SERIALNUM_ERR);
    EXPECT_EQ(NqKVX844_RecvComm(0x0BADBEEF, buf, 16, 1), NQKVX844_SERIALNUM_ERR);
    EXPECT_EQ(NqKVX844_CloseComm(0x0BADBEEF), NQKVX844_SERIALNUM_ERR);

    auto& unit = add({.serial = 0x0000F001});
    openCollector(unit);
    const std::uint32_t h = unit.serial();
    EXPECT_EQ(NqKVX844_CloseComm(h), NQKVX844_OK);
    // A closed link keeps its entry in the port table, so clearing succeeds here, while the same
    // call with a serial that was never listed fails above. Sending, receiving and a second close
    // need an open link.
    EXPECT_EQ(NqKVX844_ClearCommBuf(h, 1), NQKVX844_OK);
    EXPECT_EQ(NqKVX844_SendComm(h, req, 1), NQKVX844_SERIALNUM_ERR);
    EXPECT_EQ(NqKVX844_RecvComm(h, buf, 16, 1), NQKVX844_SERIALNUM_ERR);
    EXPECT_EQ(NqKVX844_CloseComm(h), NQKVX844_SERIALNUM_ERR);
    // The entry can be opened again.
    ASSERT_EQ(NqKVX844_OpenUSBComm(h), NQKVX844_OK);
    Bytes reply;
    EXPECT_GT(exchange(h, "RDTIM", reply), 0);
    EXPECT_EQ(NqKVX844_CloseComm(h), NQKVX844_OK);
}

}  // namespace
