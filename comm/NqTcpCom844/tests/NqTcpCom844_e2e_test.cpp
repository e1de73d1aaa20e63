// The TCP transport against the simulated network base unit: the login exchange and frames as
// the link library runs them, a connect left pending, and a line cut in the middle of a reply.
#include "NqTcpCom844/NqTcpCom844.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Mailbox.h"
#include "nqsim/NetBaseUnit.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;
using nqtcptest::Mailbox;

constexpr std::uint32_t kResultMessage = 1424;

// The result's wParam, or a value no result has when nothing came or another message.
intptr_t resultOf(const std::optional<nqtcptest::Posted>& p) {
    return p && p->message == kResultMessage && p->lParam == 0 ? p->wParam : 1;
}

Bytes B(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// Receives until count bytes came or the deadline passed, as the link library polls.
Bytes recvUntil(std::size_t count, std::chrono::milliseconds timeout = 5s) {
    Bytes out;
    const auto end = Clock::now() + timeout;
    while (out.size() < count && Clock::now() < end) {
        std::uint8_t buf[16];
        const int32_t n = NqTcpCom_Recv(buf, int32_t(std::min(sizeof buf, count - out.size())));
        if (n > 0)
            out.insert(out.end(), buf, buf + n);
        else
            std::this_thread::sleep_for(1ms);
    }
    return out;
}

void sendAll(const Bytes& b) {
    std::size_t done = 0;
    const auto end = Clock::now() + 5s;
    while (done < b.size() && Clock::now() < end) {
        const int32_t n = NqTcpCom_Send(b.data() + done, int32_t(b.size() - done));
        ASSERT_GE(n, 0);
        done += static_cast<std::size_t>(n);
    }
    ASSERT_EQ(done, b.size());
}

class NqTcpComE2E : public ::testing::Test {
  protected:
    void SetUp() override { NqTcpCom_SetHWND(mailbox_.owner(), kResultMessage); }
    void TearDown() override { NqTcpCom_DisConnect(); }

    void connectAndLogIn() {
        ASSERT_EQ(NqTcpCom_Connect(nqsim::NetBaseUnit::host(), unit_.port()), NQTCPCOM_OK);
        ASSERT_EQ(resultOf(mailbox_.wait(5s)), intptr_t{NQTCPCOM_CONNECTED});
        ASSERT_EQ(recvUntil(5), B("login"));
        recvUntil(1, 100ms);  // the rest of the prompt
        sendAll(B("Secret-1\r"));
        ASSERT_EQ(recvUntil(2), B("OK"));
    }

    Mailbox mailbox_;
    nqsim::NetBaseUnit unit_{{.serial = 0x2A0012AB, .password = "Secret-1"}};
};

TEST_F(NqTcpComE2E, LogsInAndExchangesFrames) {
    connectAndLogIn();
    const Bytes query = BuildTFrame({}, "RUINF");
    sendAll(query);
    const Bytes reply = recvUntil(44);
    TFrameAnswer answer;
    ASSERT_EQ(ParseTFrameResponse(reply, answer), TFRAME_OK);
    EXPECT_EQ(answer.params["SER"], B("2A0012AB"));

    ASSERT_EQ(unit_.loginAttempts().size(), 1u);
    EXPECT_TRUE(unit_.loginAttempts()[0].accepted);
    ASSERT_TRUE(unit_.waitForRequests(1, 5s));
    EXPECT_EQ(unit_.requests()[0].frame, query);
}

TEST_F(NqTcpComE2E, PendingConnectReportsOnlyOnceItCompletes) {
    unit_.setAcceptPaused(true);
    ASSERT_EQ(NqTcpCom_Connect(nqsim::NetBaseUnit::host(), unit_.port()), NQTCPCOM_OK);
    EXPECT_FALSE(mailbox_.wait(300ms));
    EXPECT_EQ(NqTcpCom_Connect(nqsim::NetBaseUnit::host(), unit_.port()), NQTCPCOM_IN_USE);
    unit_.setAcceptPaused(false);
    // Posted by the library on its own; this thread only waits.
    EXPECT_EQ(resultOf(mailbox_.wait(10s)), intptr_t{NQTCPCOM_CONNECTED});
    EXPECT_EQ(recvUntil(6), B("login:"));
}

TEST_F(NqTcpComE2E, DisconnectWhileTheConnectIsPendingPostsNothingLater) {
    unit_.setAcceptPaused(true);
    ASSERT_EQ(NqTcpCom_Connect(nqsim::NetBaseUnit::host(), unit_.port()), NQTCPCOM_OK);
    NqTcpCom_DisConnect();
    unit_.setAcceptPaused(false);
    // Past the host system's first retry (about 1 s), when a live connect would have come in.
    EXPECT_FALSE(mailbox_.wait(1500ms));
    EXPECT_EQ(unit_.connectionsAccepted(), 0u);
}

TEST_F(NqTcpComE2E, LineCutInTheMiddleOfAReplyEndsTheConnection) {
    connectAndLogIn();
    unit_.queueFault({.cutAfter = 10});
    sendAll(BuildTFrame({}, "RUINF"));
    const Bytes part = recvUntil(44, 2s);
    EXPECT_EQ(part.size(), 10u);
    std::uint8_t buf[8];
    EXPECT_EQ(NqTcpCom_Recv(buf, sizeof buf), 0);
    EXPECT_EQ(NqTcpCom_Send(buf, 1), -1);  // the connection is over
    // Over by itself: the next connect needs no disconnect, and logs in afresh.
    connectAndLogIn();
    EXPECT_EQ(unit_.loginAttempts().size(), 2u);
}

}  // namespace
