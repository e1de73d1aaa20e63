// The transport over simulated ports: pseudo-terminals registered in a store of the test's own.
#include "Nq844UsbSerialEx/Nq844UsbSerialEx.h"

#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "nq/pump.h"
#include "nq/registry.h"
#include "nq/testing.h"
#include "nq/usbports.h"
#include "nq/wait.h"
#include "nqsim/PtyDevice.h"

namespace {

using Clock = std::chrono::steady_clock;
using Map = std::array<std::uint8_t, NQ_SERIAL_PORT_MAP_SIZE>;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t kVid = 0x1a2b;
constexpr std::uint16_t kPid = 0xdc01;

const char* const kUsbKey = "SYSTEM\\CurrentControlSet\\Enum\\USB";

void addInstance(const std::string& idKey, const std::string& instance,
                 std::optional<std::string> portName) {
    auto key = nq::reg::Key::create(nq::reg::Hive::LocalMachine,
                                    std::string(kUsbKey) + "\\" + idKey + "\\" + instance);
    if (portName) key.createSubkey("Device Parameters").setString("PortName", *portName);
}

std::vector<int> portsIn(const Map& map) {
    std::vector<int> ports;
    for (int n = 1; n <= NQ_SERIAL_PORT_MAP_SIZE; ++n)
        if (map[n - 1]) ports.push_back(n);
    return ports;
}

class CheckPort : public ::testing::Test {
  protected:
    void SetUp() override {
        addInstance("Vid_1A2B&Pid_DC01", "A", "COM3");
        addInstance("Vid_1A2B&Pid_DC01", "B", "COM256");
        addInstance("Vid_1A2B&Pid_DC01", "C", "COM0");
        addInstance("Vid_1A2B&Pid_DC01", "D", "COM257");
        addInstance("Vid_1A2B&Pid_DC01", "E", "LPT1");
        addInstance("Vid_1A2B&Pid_DC01", "F", std::nullopt);  // no Device Parameters
        auto numeric = nq::reg::Key::create(
            nq::reg::Hive::LocalMachine,
            std::string(kUsbKey) + "\\Vid_1A2B&Pid_DC01\\G\\Device Parameters");
        numeric.setDword("PortName", 7);  // not text: skipped
        addInstance("Vid_1a2b&Pid_0500", "H", "COM12");
    }

    int32_t check(const void* text, Map& map) {
        map.fill(0xEE);
        return Nq844UsbSerialEx_CheckPort(text, map.data());
    }

    nq::testing::ScopedStore store_;
};

TEST_F(CheckPort, IdTextInAnyCaseNarrowOrWideGivesTheRegisteredPorts) {
    const char* narrow[] = {"1a2b-DC01", "1A2B-dc01", "1a2b-dc01"};
    for (const char* text : narrow) {
        SCOPED_TRACE(text);
        Map map;
        ASSERT_EQ(check(text, map), NQ844USB_OK);
        EXPECT_EQ(portsIn(map), (std::vector<int>{3, 256}));
    }
    Map map;
    ASSERT_EQ(check(L"1A2B-Dc01", map), NQ844USB_OK);
    EXPECT_EQ(portsIn(map), (std::vector<int>{3, 256}));
    ASSERT_EQ(check(L"1a2b-0500", map), NQ844USB_OK);
    EXPECT_EQ(portsIn(map), (std::vector<int>{12}));
}

TEST_F(CheckPort, MalformedOrUnknownIdTextLeavesAZeroMap) {
    // A key named like an id with a "\" in it must not be reachable through the id text.
    addInstance("Vid_ab\\c&Pid_dc01", "X", "COM5");
    struct Case {
        const void* text;
        int32_t want;
    } cases[] = {
        {"1a2b_dc01", NQ844USB_BAD_ID_TEXT},  {"1a2-dc01", NQ844USB_BAD_ID_TEXT},
        {"1a2b3-dc01", NQ844USB_BAD_ID_TEXT}, {"1a2b-dc011", NQ844USB_BAD_ID_TEXT},
        {"", NQ844USB_BAD_ID_TEXT},           {L"1a2b_dc01", NQ844USB_BAD_ID_TEXT},
        {"1a2b-0999", NQ844USB_NO_ENTRY},     {"ab\\c-dc01", NQ844USB_NO_ENTRY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        Map map;
        EXPECT_EQ(check(c.text, map), c.want);
        EXPECT_EQ(portsIn(map), std::vector<int>{});
    }
}

// A pseudo-terminal device registered as COMn; `script` answers what the host writes.
class Device {
  public:
    using Script = std::function<void(nqsim::PtyDevice&, const Bytes&)>;
    explicit Device(int comNumber = 0, Script script = {}) : script_(std::move(script)) {
        device_ = std::make_unique<nqsim::PtyDevice>(
            nqsim::PortOptions{.vendorId = kVid,
                               .productId = kPid,
                               .instance = "T" + std::to_string(comNumber),
                               .comNumber = comNumber});
        device_->start([this](std::span<const std::uint8_t> chunk) {
            Bytes bytes(chunk.begin(), chunk.end());
            {
                std::lock_guard lock(mutex_);
                received_.insert(received_.end(), bytes.begin(), bytes.end());
            }
            changed_.notify_all();
            if (script_) script_(*device_, bytes);
        });
    }
    ~Device() { unplug(); }
    int com() const { return com_ ? com_ : device_->comNumber(); }
    void unplug() {
        if (device_) com_ = device_->comNumber();
        device_.reset();
    }
    // The bytes the host wrote, once at least `count` have arrived (or after two seconds).
    Bytes received(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(2), [&] { return received_.size() >= count; });
        return received_;
    }

  private:
    Script script_;
    std::mutex mutex_;
    std::condition_variable changed_;
    Bytes received_;
    int com_ = 0;
    std::unique_ptr<nqsim::PtyDevice> device_;
};

class Port : public ::testing::Test {
  protected:
    Nq844PortHandle open(int com, int32_t* result = nullptr) {
        Nq844PortHandle h = 12345;
        int32_t r = Nq844UsbSerialEx_OpenComm(com, 16384, 16384, 38400, &h);
        if (result) *result = r;
        return h;
    }

    nq::testing::ScopedStore store_;
};

TEST_F(Port, OpensByComNumberExclusivelyInThisAndAnotherProcess) {
    Device nine(9), ten(10);  // "COM9" and "\\.\COM10" on the original: both by number here
    int32_t r = 0;
    Nq844PortHandle h9 = open(9, &r);
    ASSERT_EQ(r, NQ844USB_OK);
    EXPECT_GE(h9, 3);
    Nq844PortHandle h10 = open(10, &r);
    ASSERT_EQ(r, NQ844USB_OK);

    EXPECT_EQ(open(9, &r), NQ844USB_INVALID_HANDLE);
    EXPECT_EQ(r, NQ844USB_BUSY);

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Nq844PortHandle h;
        ::_exit(Nq844UsbSerialEx_OpenComm(10, 16384, 16384, 38400, &h) == NQ844USB_BUSY ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    EXPECT_NE(Nq844UsbSerialEx_CloseComm(h9), 0);
    EXPECT_NE(Nq844UsbSerialEx_CloseComm(h10), 0);
    Nq844PortHandle again = open(9, &r);
    EXPECT_EQ(r, NQ844USB_OK);
    Nq844UsbSerialEx_CloseComm(again);
}

TEST_F(Port, OpenFailuresOtherThanBusy) {
    // COM4 has no entry at all; COM5's device went away but its entry stayed.
    nq::usbports::registerPort(kVid, kPid, "STALE", 5, "/dev/pts/nq-unplugged");
    for (int com : {4, 5, 0, -1}) {
        SCOPED_TRACE(com);
        int32_t r = 0;
        EXPECT_EQ(open(com, &r), NQ844USB_INVALID_HANDLE);
        EXPECT_EQ(r, NQ844USB_OPEN_ERR);
    }
    Device dev;
    Nq844PortHandle h = 7;
    EXPECT_EQ(Nq844UsbSerialEx_OpenComm(dev.com(), 16384, 16384, 12345, &h), NQ844USB_OPEN_ERR);
    EXPECT_EQ(h, NQ844USB_INVALID_HANDLE);
    EXPECT_EQ(Nq844UsbSerialEx_OpenComm(dev.com(), 16384, 16384, 38400, nullptr),
              NQ844USB_OPEN_ERR);
    // None of the failures kept the port.
    h = open(dev.com());
    EXPECT_GE(h, 3);
    Nq844UsbSerialEx_CloseComm(h);
}

TEST_F(Port, WritesReadsAndPurges) {
    const Bytes reply = {'T', '2', 0x02, 0x00, 'O', 'K', 0x9A, 0x00};
    Device dev(0, [&](nqsim::PtyDevice& d, const Bytes& in) {
        if (in.size() >= 1 && in[0] == 'Q') d.write(reply);
    });
    Nq844PortHandle h = open(dev.com());
    ASSERT_GE(h, 3);
    std::uint8_t buf[64];
    EXPECT_EQ(Nq844UsbSerialEx_ReadComm(h, buf, sizeof buf), 0);  // nothing waiting: at once

    int dispatched = 0;
    nq::pump::setHook([&] { ++dispatched; });
    const std::uint8_t query[] = {'Q'};
    EXPECT_EQ(Nq844UsbSerialEx_WriteComm(h, query, 1), 1);
    nq::pump::clearHook();
    EXPECT_GE(dispatched, 1);  // the wait for an empty output queue keeps windows alive
    EXPECT_EQ(dev.received(1), Bytes{'Q'});

    Bytes got;
    auto deadline = Clock::now() + std::chrono::seconds(2);
    while (got.size() < reply.size() && Clock::now() < deadline) {
        int32_t n = Nq844UsbSerialEx_ReadComm(h, buf, 3);  // never more than asked for
        ASSERT_GE(n, 0);
        ASSERT_LE(n, 3);
        got.insert(got.end(), buf, buf + n);
    }
    EXPECT_EQ(got, reply);

    // A stale reply in the input queue is gone after the purge.
    EXPECT_EQ(Nq844UsbSerialEx_WriteComm(h, query, 1), 1);
    ASSERT_EQ(Nq844UsbSerialEx_ReadCommWait(h, 1000, buf, 1, 5), 1);
    // The pseudo-terminal hands the reply over in pieces: wait until the rest of it is queued,
    // so that the purge below has something to throw away. The handle is the descriptor.
    const auto queued = [&] {
        int n = 0;
        return ::ioctl(h, FIONREAD, &n) == 0 ? n : -1;
    };
    nq::waitUntil([&] { return queued() >= static_cast<int>(reply.size()) - 1; },
                  std::chrono::seconds(2), std::chrono::milliseconds(1));
    ASSERT_EQ(queued(), static_cast<int>(reply.size()) - 1);
    EXPECT_NE(Nq844UsbSerialEx_FlushComm(h, NQ844USB_INPUT_QUEUE), 0);
    EXPECT_EQ(Nq844UsbSerialEx_ReadComm(h, buf, sizeof buf), 0);
    EXPECT_NE(Nq844UsbSerialEx_FlushComm(h, NQ844USB_OUTPUT_QUEUE), 0);

    EXPECT_NE(Nq844UsbSerialEx_CloseComm(h), 0);
    EXPECT_EQ(Nq844UsbSerialEx_WriteComm(h, query, 1), NQ844USB_WRITE_ERR);
    EXPECT_EQ(Nq844UsbSerialEx_ReadComm(h, buf, 1), NQ844USB_READ_ERR);
    EXPECT_EQ(Nq844UsbSerialEx_FlushComm(h, NQ844USB_INPUT_QUEUE), 0);
    EXPECT_EQ(Nq844UsbSerialEx_CloseComm(h), 0);
}

TEST_F(Port, ReadFailsWhenTheDeviceIsUnplugged) {
    Device dev;
    Nq844PortHandle h = open(dev.com());
    ASSERT_GE(h, 3);
    dev.unplug();
    std::uint8_t b;
    EXPECT_EQ(Nq844UsbSerialEx_ReadComm(h, &b, 1), NQ844USB_READ_ERR);
    // ... and the waiting read counts such rounds as empty ones.
    EXPECT_EQ(Nq844UsbSerialEx_ReadCommWait(h, 40, &b, 1, 20), 0);
    Nq844UsbSerialEx_CloseComm(h);
}

TEST_F(Port, WriteToADeviceThatStopsReadingEndsAfterItsTimeOut) {
    // The simulator's responder is never started, so nobody drains the line.
    nqsim::PtyDevice dev({.vendorId = kVid, .productId = kPid, .instance = "DEAF"});
    Nq844PortHandle h = open(dev.comNumber());
    ASSERT_GE(h, 3);
    Bytes big(1 << 20, 0x55);
    auto start = Clock::now();
    int32_t n = Nq844UsbSerialEx_WriteComm(h, big.data(), static_cast<int32_t>(big.size()));
    auto took = Clock::now() - start;
    EXPECT_GE(n, 0);  // a short write is no failure
    EXPECT_LT(n, static_cast<int32_t>(big.size()));
    EXPECT_GE(took, std::chrono::milliseconds(1000));
    // Generous: a loaded machine may be slow to hand back the pty; a write without its
    // time-out would never end at all.
    EXPECT_LT(took, std::chrono::milliseconds(10000));
    Nq844UsbSerialEx_CloseComm(h);
}

class ReadCommWait : public Port {};

TEST_F(ReadCommWait, SilentPortEndsWhenTheEmptyRoundsUseUpTheIdleTime) {
    Device dev;
    Nq844PortHandle h = open(dev.com());
    ASSERT_GE(h, 3);
    std::uint8_t buf[8];
    for (int32_t length : {8, 0}) {
        SCOPED_TRACE(length);
        auto start = Clock::now();
        EXPECT_EQ(Nq844UsbSerialEx_ReadCommWait(h, 100, buf, length, 20), 0);
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(100));  // five rounds of 20
    }
    Nq844UsbSerialEx_CloseComm(h);
}

TEST_F(ReadCommWait, OnlyEmptyRoundsCount) {
    // After the request the device trickles one byte every 5 ms: far longer in all than the
    // idle time, but no round stays empty, so the wait lasts until every byte is in.
    constexpr int kBytes = 40;
    Device dev(0, [](nqsim::PtyDevice& d, const Bytes& in) {
        const int count = in[0] == 'S' ? kBytes : 5;
        for (int i = 0; i < count; ++i) {
            const std::uint8_t b = static_cast<std::uint8_t>(i);
            if (!d.write({&b, 1}) || !d.pause(std::chrono::milliseconds(5))) return;
        }
    });
    Nq844PortHandle h = open(dev.com());
    ASSERT_GE(h, 3);
    std::uint8_t buf[kBytes + 8] = {};
    const std::uint8_t trickle[] = {'S'};
    ASSERT_EQ(Nq844UsbSerialEx_WriteComm(h, trickle, 1), 1);
    EXPECT_EQ(Nq844UsbSerialEx_ReadCommWait(h, 100, buf, kBytes, 20), kBytes);
    for (int i = 0; i < kBytes; ++i) ASSERT_EQ(buf[i], i);

    // Five bytes, then silence: the call returns what came once the idle time is used up,
    // and writes nothing past the length asked for.
    std::memset(buf, 0xEE, sizeof buf);
    const std::uint8_t few[] = {'F'};
    ASSERT_EQ(Nq844UsbSerialEx_WriteComm(h, few, 1), 1);
    EXPECT_EQ(Nq844UsbSerialEx_ReadCommWait(h, 100, buf, kBytes, 20), 5);
    EXPECT_EQ(buf[5], 0xEE);
    Nq844UsbSerialEx_CloseComm(h);
}

}  // namespace
