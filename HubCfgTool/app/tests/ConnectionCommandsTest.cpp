// Commands bound to a connection: the USB serial as the handle, or the LAN login.
#include <gtest/gtest.h>

#include "app/ConnectionCommands.h"

namespace {

using norvaq::com::ConnectionInfo;

template <class Make>
void ExpectBound(Make make) {
    ConnectionInfo usb;
    usb.kind = ConnectionInfo::Usb;
    usb.usb.serial = 0x00521234;
    auto byUsb = make(usb);
    ASSERT_TRUE(byUsb);
    EXPECT_EQ(byUsb->handle, 0x00521234);
    EXPECT_TRUE(byUsb->lanHost.empty());

    ConnectionInfo lan;
    lan.kind = ConnectionInfo::Lan;
    lan.lan = {0x00521234, L"192.168.0.9", 50001, L"secret"};
    auto byLan = make(lan);
    ASSERT_TRUE(byLan);
    EXPECT_EQ(byLan->handle, 0);
    EXPECT_EQ(byLan->lanHost, "192.168.0.9");
    EXPECT_EQ(byLan->lanPort, 50001);
    EXPECT_EQ(byLan->lanPassword, "secret");

    ConnectionInfo other;
    other.kind = 7;
    EXPECT_FALSE(make(other));
}

TEST(ConnectionCommands, EachCommandIsBoundToTheConnectionsUnit) {
    ExpectBound([](const ConnectionInfo& c) { return MakeCmdEBSTS(c); });
    ExpectBound([](const ConnectionInfo& c) { return MakeCmdWSETF(c); });
    ExpectBound([](const ConnectionInfo& c) { return MakeCmdRSETF(c, 2); });
    ExpectBound([](const ConnectionInfo& c) { return MakeCmdEWSTWValid(c); });
    ExpectBound([](const ConnectionInfo& c) { return MakeCmdEISER(c); });
    EXPECT_EQ(MakeCmdRSETF(ConnectionInfo(), 2)->retries, 2);
    EXPECT_EQ(MakeCmdEWSTWValid(ConnectionInfo())->GetName(), "EWSTW");
}

}  // namespace
