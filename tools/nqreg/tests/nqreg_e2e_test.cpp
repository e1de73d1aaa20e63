// A serial device whose USB ids the system does not know, mapped to a COM number with nqreg
// alone: the transport library then finds it under its USB id, opens it and talks over it, and
// the latch stand-in reports the latch byte given with the mapping.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <string>
#include <system_error>
#include <vector>

#include "CP210xRuntime/CP210xRuntime.h"
#include "Nq844UsbSerialEx/Nq844UsbSerialEx.h"
#include "nq/fd.h"
#include "nq/testing.h"
#include "nq/usbports.h"

namespace {

using nq::UniqueFd;

// Both sides of a pseudo-terminal. The slave stays open here too, so that the master side keeps
// its data while the library has the port closed, as a plugged-in bridge would.
struct Pty {
    UniqueFd master, slave;
    std::string path;
    Pty() {
        master.reset(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
        if (!master || ::grantpt(master.get()) != 0 || ::unlockpt(master.get()) != 0)
            throw std::system_error(errno, std::generic_category(), "posix_openpt");
        path = ::ptsname(master.get());
        slave.reset(::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
        if (!slave) throw std::system_error(errno, std::generic_category(), "open pts");
    }
    // What arrives on the master side until `want` bytes came or the deadline passed.
    std::string read(size_t want, std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
        std::string got;
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (got.size() < want) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd p{master.get(), POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char buf[256];
            ssize_t n = ::read(master.get(), buf, std::min(sizeof buf, want - got.size()));
            if (n > 0) got.append(buf, static_cast<size_t>(n));
        }
        return got;
    }
};

void nqreg(const std::vector<std::string>& args) {
    std::vector<std::string> argv{NQREG_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    auto r = nq::testing::runProgram(argv);
    ASSERT_EQ(r.exitCode, 0) << r.err;
}

std::vector<int> portsIn(const std::array<std::uint8_t, NQ_SERIAL_PORT_MAP_SIZE>& map) {
    std::vector<int> ports;
    for (int n = 1; n <= NQ_SERIAL_PORT_MAP_SIZE; ++n)
        if (map[n - 1]) ports.push_back(n);
    return ports;
}

class HandMappedPort : public ::testing::Test {
  protected:
    nq::testing::ScopedStore store_;
    Pty pty_;

    void SetUp() override {
        const std::string port = "HKLM\\SYSTEM\\CurrentControlSet\\Control\\SerialPorts\\COM7";
        nqreg({"add",
               "HKLM\\SYSTEM\\CurrentControlSet\\Enum\\USB\\Vid_1A2B&Pid_DC01\\BENCH1\\Device "
               "Parameters",
               "/v", "PortName", "/d", "COM7"});
        nqreg({"add", port, "/v", "Device", "/d", pty_.path});
        nqreg({"add", port, "/v", "Latch", "/t", "REG_DWORD", "/d", "0x08"});
    }
};

TEST_F(HandMappedPort, FoundOpenedAndUsedByTheTransport) {
    std::array<std::uint8_t, NQ_SERIAL_PORT_MAP_SIZE> map{};
    ASSERT_EQ(Nq844UsbSerialEx_CheckPort("1a2b-dc01", map.data()), NQ844USB_OK);
    EXPECT_EQ(portsIn(map), std::vector<int>{7});

    Nq844PortHandle h = NQ844USB_INVALID_HANDLE;
    ASSERT_EQ(Nq844UsbSerialEx_OpenComm(7, 16384, 16384, 38400, &h), NQ844USB_OK);
    std::uint8_t latch = 0;
    EXPECT_EQ(CP210xRT_ReadLatch(h, &latch), CP210XRT_SUCCESS);
    EXPECT_EQ(latch, CP210XRT_LATCH_POWERED);

    const std::uint8_t ping[] = {'p', 'i', 'n', 'g'};
    EXPECT_EQ(Nq844UsbSerialEx_WriteComm(h, ping, 4), 4);
    EXPECT_EQ(pty_.read(4), "ping");
    ASSERT_EQ(::write(pty_.master.get(), "pong", 4), 4);
    std::uint8_t got[8] = {};
    EXPECT_EQ(Nq844UsbSerialEx_ReadCommWait(h, 5000, got, 4, 5), 4);
    EXPECT_EQ(std::string(got, got + 4), "pong");
    EXPECT_NE(Nq844UsbSerialEx_CloseComm(h), 0);
}

TEST_F(HandMappedPort, SurvivesTheFillFromTheSystem) {
    // A USB device of the same ids that the system reports gets a number of its own beside it.
    nq::usbports::refreshFrom({{0x1a2b, 0xdc01, "REAL1", "1-1", 0, "/dev/ttyUSB9"}});
    nq::usbports::refreshFromSystem();
    std::array<std::uint8_t, NQ_SERIAL_PORT_MAP_SIZE> map{};
    ASSERT_EQ(Nq844UsbSerialEx_CheckPort(L"1A2B-DC01", map.data()), NQ844USB_OK);
    EXPECT_EQ(portsIn(map), (std::vector<int>{1, 7}));
    EXPECT_EQ(nq::usbports::devicePathOf(7), pty_.path);

    Nq844PortHandle h = NQ844USB_INVALID_HANDLE;
    ASSERT_EQ(Nq844UsbSerialEx_OpenComm(7, 16384, 16384, 38400, &h), NQ844USB_OK);
    EXPECT_NE(Nq844UsbSerialEx_CloseComm(h), 0);
}

}  // namespace
