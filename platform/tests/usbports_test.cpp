#include "nq/usbports.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "nq/registry.h"
#include "nq/testing.h"

namespace up = nq::usbports;
using nq::reg::Hive;
using nq::reg::Key;

namespace {

constexpr const char* kEnum = "SYSTEM\\CurrentControlSet\\Enum\\USB\\";
constexpr const char* kPorts = "SYSTEM\\CurrentControlSet\\Control\\SerialPorts\\";

class UsbPorts : public ::testing::Test {
  protected:
    nq::testing::ScopedStore store_;

    static std::optional<std::string> portNameOf(const std::string& idAndInstance) {
        auto k = Key::open(Hive::LocalMachine,
                           std::string(kEnum) + idAndInstance + "\\Device Parameters");
        return k ? k->getString("PortName") : std::nullopt;
    }
    // A port made by hand, as a user would with nqreg.
    static void handMade(int com, const std::string& device) {
        Key::create(Hive::LocalMachine, kPorts + std::string("COM") + std::to_string(com))
            .setString("Device", device);
    }
};

TEST_F(UsbPorts, RegisterWritesBothKeysAsTheDeviceLibrariesReadThem) {
    up::registerPort(0x1a2b, 0xdc01, "SIM1", 5, "/dev/pts/3", 0x42);
    // The device libraries open the id key in lower case; the name matches in any case.
    EXPECT_EQ(portNameOf("vid_1A2B&PID_dc01\\sim1"), "COM5");
    auto port = Key::open(Hive::LocalMachine, std::string(kPorts) + "com5");
    ASSERT_TRUE(port);
    EXPECT_EQ(port->getString("Device"), "/dev/pts/3");
    EXPECT_EQ(port->getDword("Latch"), 0x42u);
    EXPECT_EQ(up::devicePathOf(5), "/dev/pts/3");
    EXPECT_EQ(up::latchOf(5), 0x42);

    // Registering the instance again replaces its entry: no latch now, and a new number whose
    // old SerialPorts entry goes with it.
    up::registerPort(0x1a2b, 0xdc01, "SIM1", 5, "/dev/pts/4");
    EXPECT_EQ(up::latchOf(5), std::nullopt);
    EXPECT_EQ(up::devicePathOf(5), "/dev/pts/4");
    up::registerPort(0x1a2b, 0xdc01, "SIM1", 6, "/dev/pts/4");
    EXPECT_EQ(portNameOf("Vid_1a2b&Pid_dc01\\SIM1"), "COM6");
    EXPECT_FALSE(up::devicePathOf(5));
    EXPECT_EQ(up::devicePathOf(6), "/dev/pts/4");

    EXPECT_THROW(up::registerPort(1, 2, "X", 0, "/dev/null"), nq::reg::Error);
    EXPECT_THROW(up::registerPort(1, 2, "X", 257, "/dev/null"), nq::reg::Error);
    EXPECT_THROW(up::registerPort(1, 2, "a\\b", 3, "/dev/null"), nq::reg::Error);
    EXPECT_THROW(up::registerPort(1, 2, "", 3, "/dev/null"), nq::reg::Error);
}

TEST_F(UsbPorts, AMovedInstanceKeepsAPortAnotherInstanceStillNames) {
    up::registerPort(0x1a2b, 0xdc01, "A", 3, "/dev/pts/1");
    up::registerPort(0x1a2b, 0xdc02, "B", 3, "/dev/pts/1");
    up::registerPort(0x1a2b, 0xdc01, "A", 4, "/dev/pts/2");
    EXPECT_EQ(up::devicePathOf(3), "/dev/pts/1");
}

TEST_F(UsbPorts, LatchOnlyWhenItIsAByte) {
    handMade(7, "/dev/pts/9");
    Key k = *Key::open(Hive::LocalMachine, std::string(kPorts) + "COM7");
    EXPECT_EQ(up::latchOf(7), std::nullopt);
    k.setDword("Latch", 0xFF);
    EXPECT_EQ(up::latchOf(7), 0xFF);
    k.setDword("Latch", 0x100);
    EXPECT_EQ(up::latchOf(7), std::nullopt);
    k.setString("Latch", "1");
    EXPECT_EQ(up::latchOf(7), std::nullopt);
    EXPECT_EQ(up::latchOf(8), std::nullopt);
    EXPECT_EQ(up::devicePathOf(0), std::nullopt);
}

TEST_F(UsbPorts, UnregisterRemovesThePortAndEveryInstanceNamingIt) {
    up::registerPort(0x1a2b, 0xdc01, "A", 3, "/dev/pts/1");
    up::registerPort(0x1a2b, 0xdc01, "Old", 3, "/dev/pts/1");
    up::registerPort(0x1a2b, 0xdc01, "B", 4, "/dev/pts/2");
    up::unregisterPort(3);
    EXPECT_FALSE(up::devicePathOf(3));
    EXPECT_FALSE(portNameOf("Vid_1a2b&Pid_dc01\\A"));
    EXPECT_FALSE(Key::exists(Hive::LocalMachine, std::string(kEnum) + "Vid_1a2b&Pid_dc01\\Old"));
    EXPECT_EQ(portNameOf("Vid_1a2b&Pid_dc01\\B"), "COM4");
    EXPECT_EQ(up::devicePathOf(4), "/dev/pts/2");
    up::unregisterPort(99);  // nothing there: no error
}

TEST_F(UsbPorts, ComNumberOfDeviceComparesResolvedPaths) {
    nq::testing::ScopedTempDir dir;
    std::ofstream(dir.file("tty")) << "";
    ASSERT_EQ(::symlink(dir.file("tty").c_str(), dir.file("link").c_str()), 0);
    handMade(12, dir.file("link"));
    handMade(4, "/dev/pts/77");

    EXPECT_EQ(up::comNumberOfDevice(dir.file("tty")), 12);
    EXPECT_EQ(up::comNumberOfDevice(dir.file("link")), 12);
    EXPECT_EQ(up::comNumberOfDevice(dir.path() + "/./tty"), 12);
    EXPECT_EQ(up::comNumberOfDevice("/dev/pts/77"), 4);  // need not exist
    EXPECT_EQ(up::comNumberOfDevice(dir.file("other")), std::nullopt);

    handMade(10, dir.file("tty"));  // two entries for one device: the lower number
    EXPECT_EQ(up::comNumberOfDevice(dir.file("link")), 10);
}

TEST_F(UsbPorts, FreeNumberSkipsEveryUse) {
    EXPECT_EQ(up::freeComNumber(), 1);
    handMade(1, "/dev/pts/1");
    up::registerPort(0x1a2b, 0xdc01, "A", 2, "/dev/pts/2");
    // An instance that names a port without a SerialPorts entry still holds its number.
    Key::create(Hive::LocalMachine, std::string(kEnum) + "Vid_0001&Pid_0002\\X\\Device Parameters")
        .setString("PortName", "com3");
    up::refreshFrom({{0x10c4, 0xea60, "S1", "", 0, "/dev/ttyUSB0"}});  // takes 4
    up::unregisterPort(4);  // unplugged and removed, but the number stays reserved for it
    EXPECT_EQ(up::freeComNumber(), 5);
    EXPECT_EQ(up::freeComNumber(20), 20);

    {
        nq::reg::Transaction t;
        for (int n = 1; n <= 256; ++n) handMade(n, "/dev/null");
        t.commit();
    }
    EXPECT_THROW(up::freeComNumber(), nq::reg::Error);
}

TEST_F(UsbPorts, RefreshKeepsEachDeviceOnItsNumber) {
    const up::UsbTty a{0x10c4, 0xea60, "AAA", "1-1", 0, "/dev/ttyUSB0"};
    const up::UsbTty b{0x10c4, 0xea60, "BBB", "1-2", 0, "/dev/ttyUSB1"};
    handMade(1, "/dev/pts/5");

    up::refreshFrom({a, b});
    EXPECT_EQ(portNameOf("Vid_10c4&Pid_ea60\\AAA"), "COM2");
    EXPECT_EQ(portNameOf("Vid_10c4&Pid_ea60\\BBB"), "COM3");
    EXPECT_EQ(up::devicePathOf(2), "/dev/ttyUSB0");
    EXPECT_EQ(up::devicePathOf(1), "/dev/pts/5");  // the hand-made entry stays as it was

    // A is unplugged: nothing is removed. B comes back on the other node, C is new.
    up::UsbTty b2 = b;
    b2.devicePath = "/dev/ttyUSB0";
    const up::UsbTty c{0x10c4, 0xea60, "CCC", "1-3", 0, "/dev/ttyUSB1"};
    up::refreshFrom({b2, c});
    EXPECT_EQ(portNameOf("Vid_10c4&Pid_ea60\\AAA"), "COM2");
    EXPECT_EQ(portNameOf("Vid_10c4&Pid_ea60\\BBB"), "COM3");
    EXPECT_EQ(up::devicePathOf(3), "/dev/ttyUSB0");
    EXPECT_EQ(portNameOf("Vid_10c4&Pid_ea60\\CCC"), "COM4");  // 2 stays A's
    // A's entry named the node B has now: it no longer leads there.
    EXPECT_EQ(up::devicePathOf(2), std::nullopt);
    EXPECT_EQ(up::comNumberOfDevice("/dev/ttyUSB0"), 3);

    // While A is away, a user maps COM2 to a port of their own: A moves on, the user's stays.
    handMade(2, "/dev/ttyS0");
    up::refreshFrom({a});
    EXPECT_EQ(up::devicePathOf(2), "/dev/ttyS0");
    EXPECT_EQ(portNameOf("Vid_10c4&Pid_ea60\\AAA"), "COM5");
    EXPECT_EQ(up::devicePathOf(5), "/dev/ttyUSB0");
    EXPECT_EQ(up::devicePathOf(3), std::nullopt);  // B's node is A's again
    up::refreshFrom({a});
    EXPECT_EQ(portNameOf("Vid_10c4&Pid_ea60\\AAA"), "COM5");
    EXPECT_EQ(up::comNumberOfDevice("/dev/ttyUSB0"), 5);
}

TEST_F(UsbPorts, RefreshRestoresAnEntryRemovedByHand) {
    const up::UsbTty a{0x10c4, 0xea60, "AAA", "1-1", 0, "/dev/ttyUSB0"};
    up::refreshFrom({a});
    up::unregisterPort(1);
    up::refreshFrom({a});
    EXPECT_EQ(portNameOf("Vid_10c4&Pid_ea60\\AAA"), "COM1");
    EXPECT_EQ(up::devicePathOf(1), "/dev/ttyUSB0");
    EXPECT_EQ(up::latchOf(1), std::nullopt);
}

TEST(UsbPortsInstance, NamesAreSafeKeyNames) {
    struct Case {
        up::UsbTty tty;
        const char* want;
    } cases[] = {
        {{1, 2, "0001ABCD", "1-1.2", 0, "/dev/ttyUSB0"}, "0001ABCD"},
        {{1, 2, "", "1-1.2", 0, "/dev/ttyUSB0"}, "1-1.2"},
        {{1, 2, "..\\..\\SOFTWARE\nx", "1-1", 0, "/dev/ttyUSB0"}, ".._.._SOFTWARE_x"},
        {{1, 2, "S", "1-1", 1, "/dev/ttyUSB1"}, "S&MI_01"},
        {{1, 2, "", "", 0, "/dev/ttyUSB0"}, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(up::instanceNameOf(c.tty), c.want);
    }
}

TEST_F(UsbPorts, RefreshFromTheSystemLeavesHandMadeEntries) {
    up::registerPort(0x1a2b, 0xdc01, "SIM", 9, "/dev/pts/8", 1);
    handMade(1, "/dev/pts/9");
    up::refreshFromSystem();
    EXPECT_EQ(up::devicePathOf(9), "/dev/pts/8");
    EXPECT_EQ(up::latchOf(9), 1);
    EXPECT_EQ(up::devicePathOf(1), "/dev/pts/9");
}

}  // namespace
