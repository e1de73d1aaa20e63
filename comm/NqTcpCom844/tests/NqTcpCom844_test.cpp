// The TCP transport against a plain loopback listener: connection results, host texts, the
// per-thread connection, peer close, long sends.
#include "NqTcpCom844/NqTcpCom844.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Mailbox.h"
#include "nq/fd.h"

namespace {

using namespace std::chrono_literals;
using nqtcptest::Mailbox;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kResultMessage = 1424;

// The listener's end of a connection, closed with this object. An fd of -1 means none was
// accepted, which the tests check for.
class Socket {
  public:
    explicit Socket(int fd = -1) : fd_(fd) {}
    int fd() const { return fd_.get(); }

    void sendAll(const Bytes& b) const {
        // The accepted socket is blocking, so one send takes the whole of these short payloads; a
        // partial count fails the test.
        ASSERT_EQ(::send(fd_.get(), b.data(), b.size(), MSG_NOSIGNAL), ssize_t(b.size()));
    }
    // Reads until count bytes or end of stream or the deadline.
    Bytes read(std::size_t count, std::chrono::milliseconds timeout = 5s) const {
        Bytes out;
        const auto end = Clock::now() + timeout;
        while (out.size() < count && Clock::now() < end) {
            pollfd p{fd_.get(), POLLIN, 0};
            // Waits in slices of at most 50 ms, so the deadline is checked again even when nothing
            // arrives.
            if (::poll(&p, 1, 50) <= 0) continue;
            std::uint8_t buf[65536];
            // Asks for no more than is still missing, so bytes beyond count stay in the socket for
            // a later read or for sawEnd.
            const ssize_t n = ::recv(fd_.get(), buf, std::min(sizeof buf, count - out.size()), 0);
            if (n <= 0) break;
            out.insert(out.end(), buf, buf + n);
        }
        return out;
    }
    // True when the peer closed (end of stream) within the time-out.
    bool sawEnd(std::chrono::milliseconds timeout = 5s) const {
        // A closed peer makes the socket readable with a receive of 0. An unread byte would give 1
        // and a reset -1, both reported as false, so the data sent before must have been read.
        pollfd p{fd_.get(), POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return false;
        std::uint8_t b;
        return ::recv(fd_.get(), &b, 1, 0) == 0;
    }

  private:
    nq::UniqueFd fd_;
};

class Listener {
  public:
    Listener() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        // sin_port stays 0, so the system picks a free port and getsockname reads it back. If a
        // step fails, port_ stays 0.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(fd_.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::listen(fd_.get(), 8) == 0 &&
            ::getsockname(fd_.get(), reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port_ = ntohs(a.sin_port);
    }
    std::uint16_t port() const { return port_; }
    Socket accept(std::chrono::milliseconds timeout = 5s) const {
        // Waiting with a limit lets a test whose connection never arrives fail on an fd of -1
        // instead of hanging in accept4.
        pollfd p{fd_.get(), POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return Socket();
        return Socket(::accept4(fd_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    }

  private:
    nq::UniqueFd fd_;
    std::uint16_t port_ = 0;
};

// A port on which nothing listens: bound once, then released.
std::uint16_t closedPort() {
    Listener l;
    return l.port();
}

// The link library's receive: poll the non-blocking receive until count bytes or the deadline.
Bytes recvUntil(std::size_t count, std::chrono::milliseconds timeout = 5s) {
    Bytes out;
    const auto end = Clock::now() + timeout;
    while (out.size() < count && Clock::now() < end) {
        // The full buffer is offered whatever count says, so the result can be longer than count,
        // and comparing it with the expected bytes also catches surplus ones.
        std::uint8_t buf[4096];
        const int32_t n = NqTcpCom_Recv(buf, static_cast<int32_t>(sizeof buf));
        if (n > 0)
            out.insert(out.end(), buf, buf + n);
        else
            std::this_thread::sleep_for(1ms);
    }
    return out;
}

// The set-up, the body and the tear-down of a test run on one thread, which the library needs,
// since it keeps owner and connection per thread.
class NqTcpComTest : public ::testing::Test {
  protected:
    // The owner set by the previous test on this thread still points to that test's mailbox, so it
    // must be replaced before connecting.
    void SetUp() override { NqTcpCom_SetHWND(mailbox_.owner(), kResultMessage); }
    // Disconnecting joins the library's watch thread while mailbox_ still exists, so no post can
    // reach a destroyed mailbox.
    void TearDown() override { NqTcpCom_DisConnect(); }

    // Connects to the listener and accepts; the owner must get "connected".
    Socket connected() {
        EXPECT_EQ(NqTcpCom_Connect("127.0.0.1", listener_.port()), NQTCPCOM_OK);
        Socket peer = listener_.accept();
        const auto posted = mailbox_.wait();
        // ASSERT macros return without a value and cannot be used in a function that returns a
        // Socket, hence the if around the dereferences.
        EXPECT_TRUE(posted);
        if (posted) {
            EXPECT_EQ(posted->message, kResultMessage);
            EXPECT_EQ(posted->wParam, NQTCPCOM_CONNECTED);
            EXPECT_EQ(posted->lParam, 0);
        }
        return peer;
    }

    Mailbox mailbox_;
    Listener listener_;
};

TEST_F(NqTcpComTest, PostsTheConnectionResultAndCarriesBytesBothWays) {
    Socket peer = connected();
    ASSERT_GE(peer.fd(), 0);

    // The zero byte in the middle and the 0xBE would be cut or altered by a transport that handled
    // the buffer as text.
    const Bytes request = {'T', '2', 6, 0, 'R', 'U', 'I', 'N', 'F', ':', 0xBE, 0x01};
    EXPECT_EQ(NqTcpCom_Send(request.data(), int32_t(request.size())), int32_t(request.size()));
    EXPECT_EQ(peer.read(request.size()), request);

    std::uint8_t buf[16];
    EXPECT_EQ(NqTcpCom_Recv(buf, sizeof buf), 0);  // nothing waiting: no wait either
    peer.sendAll({'l', 'o', 'g', 'i', 'n', ':'});
    EXPECT_EQ(recvUntil(6), (Bytes{'l', 'o', 'g', 'i', 'n', ':'}));

    // This has joined the watch thread when it returns, so the mailbox count below is final.
    NqTcpCom_DisConnect();
    EXPECT_TRUE(peer.sawEnd());
    EXPECT_EQ(mailbox_.size(), 0u);  // one result per connection
}

TEST_F(NqTcpComTest, HostTexts) {
    // "0001" is 1 as an IPv4 part, so this spells 127.0.0.1 in exactly 127 characters.
    const std::string longest = "127.0.0." + std::string(118, '0') + "1";
    ASSERT_EQ(longest.size(), 127u);
    const std::wstring wideLongest(longest.begin(), longest.end());
    // One character over the limit: 8 + 118 + 1 + 1 = 128. Cut to 127 it would be the valid
    // address above and connect, so the expected error proves that the text is refused, not
    // shortened.
    const std::string tooLong = longest + "0";
    struct Case {
        const char* name;
        const void* host;
        int32_t want;
    } cases[] = {
        {"narrow address", "127.0.0.1", NQTCPCOM_OK},
        {"wide address", L"127.0.0.1", NQTCPCOM_OK},
        {"name", "localhost", NQTCPCOM_OK},
        {"wide name", L"localhost", NQTCPCOM_OK},
        {"127 characters", longest.c_str(), NQTCPCOM_OK},
        {"127 wide characters", wideLongest.c_str(), NQTCPCOM_OK},
        {"128 characters", tooLong.c_str(), NQTCPCOM_START_ERR},
        {"empty", "", NQTCPCOM_START_ERR},
        {"empty wide", L"", NQTCPCOM_START_ERR},
        {"unresolvable", "no-such-host.invalid", NQTCPCOM_START_ERR},
        {"null", nullptr, NQTCPCOM_START_ERR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(NqTcpCom_Connect(c.host, listener_.port()), c.want);
        if (c.want == NQTCPCOM_OK) {
            Socket peer = listener_.accept();
            EXPECT_GE(peer.fd(), 0);
            const auto posted = mailbox_.wait();
            ASSERT_TRUE(posted);
            EXPECT_EQ(posted->wParam, NQTCPCOM_CONNECTED);
        }
        // Without this the next case would get NQTCPCOM_IN_USE. After a failed start there is
        // nothing to close.
        NqTcpCom_DisConnect();
        // Holds for both outcomes: the single result of a success was taken above, and a failed
        // start never creates the watch that posts.
        EXPECT_EQ(mailbox_.size(), 0u);
    }
}

TEST_F(NqTcpComTest, OneConnectionPerThreadUntilDisconnect) {
    Socket first = connected();
    // The first peer is still open, so the library's check for a closed peer finds nothing and the
    // old connection keeps its place.
    EXPECT_EQ(NqTcpCom_Connect("127.0.0.1", listener_.port()), NQTCPCOM_IN_USE);
    NqTcpCom_DisConnect();
    EXPECT_TRUE(first.sawEnd());
    Socket second = connected();
    EXPECT_GE(second.fd(), 0);
}

TEST_F(NqTcpComTest, RefusedConnectIsReportedAndWaitsForTheDisconnect) {
    // A non-blocking connect to a closed port may fail at once or only later through the watch;
    // the system decides, so both paths are accepted.
    const int32_t rc = NqTcpCom_Connect("127.0.0.1", closedPort());
    if (rc == NQTCPCOM_START_ERR) {
        // Refused at once: nothing is left, a new connect may start without a disconnect.
        EXPECT_EQ(mailbox_.size(), 0u);
    } else {
        ASSERT_EQ(rc, NQTCPCOM_OK);
        const auto posted = mailbox_.wait();
        ASSERT_TRUE(posted);
        EXPECT_EQ(posted->wParam, NQTCPCOM_CONNECT_FAILED);
        std::uint8_t buf[4];
        EXPECT_EQ(NqTcpCom_Recv(buf, sizeof buf), 0);
        EXPECT_EQ(NqTcpCom_Send(buf, sizeof buf), -1);
        // The failed connection still holds the thread's place: it was never established, so
        // neither the receive above nor this connect drops it.
        EXPECT_EQ(NqTcpCom_Connect("127.0.0.1", listener_.port()), NQTCPCOM_IN_USE);
        NqTcpCom_DisConnect();
    }
    Socket peer = connected();
    EXPECT_GE(peer.fd(), 0);
}

TEST_F(NqTcpComTest, PeerCloseDeliversTheLastBytesThenEndsTheConnection) {
    {
        Socket peer = connected();
        peer.sendAll({'O', 'K'});
    }  // the peer closes right after its last bytes
    EXPECT_EQ(recvUntil(2), (Bytes{'O', 'K'}));
    std::uint8_t buf[8];
    const auto end = Clock::now() + 5s;
    // The end of stream may arrive after the last bytes, hence the polling. A receive gives 0 both
    // for nothing waiting and for the end, so the -1 of a send is what stops the loop.
    while (NqTcpCom_Recv(buf, sizeof buf) == 0 && Clock::now() < end) {
        // Each call sees the end of stream or nothing; the connection is over after the first.
        if (NqTcpCom_Send(buf, 1) == -1) break;
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(NqTcpCom_Send(buf, 1), -1);
    EXPECT_EQ(NqTcpCom_Recv(buf, sizeof buf), 0);
    // Over by itself: a new connection needs no disconnect first.
    Socket again = connected();
    EXPECT_GE(again.fd(), 0);
}

TEST_F(NqTcpComTest, SendsOfSixtyFourKiBAndMoreAreNotCut) {
    Socket peer = connected();
    // The i / 251 term keeps the pattern from repeating every 256 bytes: data[0] is 0, data[256]
    // is 1 and data[65536] is 5, so a lost or repeated block shows in the comparison.
    Bytes data(200000);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    Bytes got;
    // Reads while the loop below sends; otherwise the socket buffers could fill up and the sends
    // would return 0 until the deadline.
    std::thread reader([&] { got = peer.read(data.size(), 10s); });

    // The link library's send loop: what was sent comes off the front, the rest goes again.
    std::size_t done = 0;
    bool firstTookBytes = false;
    const auto end = Clock::now() + 10s;
    while (done < data.size() && Clock::now() < end) {
        // The first length, 200000, does not fit in 16 bits; cut to them it would be 3392.
        const int32_t n = NqTcpCom_Send(data.data() + done, int32_t(data.size() - done));
        ASSERT_GE(n, 0);
        if (done == 0) firstTookBytes = n > 0;
        done += static_cast<std::size_t>(n);
        if (n == 0) std::this_thread::sleep_for(1ms);
    }
    // got belongs to the reader until it is joined, which also waits for the bytes still on their
    // way.
    reader.join();
    EXPECT_TRUE(firstTookBytes);
    EXPECT_EQ(done, data.size());
    EXPECT_EQ(got, data);

    // Exactly 64 KiB: a length whose low 16 bits are 0 still sends.
    const Bytes block(65536, 0x5A);
    std::size_t sent = 0;
    while (sent < block.size()) {
        const int32_t n = NqTcpCom_Send(block.data() + sent, int32_t(block.size() - sent));
        ASSERT_GE(n, 0);
        if (sent == 0 && n == 0) continue;
        ASSERT_GT(n, 0);
        sent += static_cast<std::size_t>(n);
        if (sent < block.size()) peer.read(block.size(), 0ms);
    }
}

TEST_F(NqTcpComTest, CallsWithoutAConnectionOrWithBadArguments) {
    std::uint8_t buf[4] = {1, 2, 3, 4};
    EXPECT_EQ(NqTcpCom_Send(buf, 4), -1);
    EXPECT_EQ(NqTcpCom_Recv(buf, 4), 0);
    NqTcpCom_DisConnect();  // harmless without a connection

    // With a live connection, only the argument checks can produce the results below.
    Socket peer = connected();
    EXPECT_EQ(NqTcpCom_Send(nullptr, 4), -1);
    EXPECT_EQ(NqTcpCom_Send(buf, -1), -1);
    EXPECT_EQ(NqTcpCom_Send(buf, 0), 0);
    EXPECT_EQ(NqTcpCom_Recv(nullptr, 4), 0);
    EXPECT_EQ(NqTcpCom_Recv(buf, 0), 0);
}

TEST_F(NqTcpComTest, EachThreadHasItsOwnConnectionClosedWhenTheThreadEnds) {
    Socket mine = connected();
    Mailbox theirs;
    // 1 is no result of NqTcpCom_Connect, so a thread that never stored one would be noticed.
    int32_t theirResult = 1;
    std::thread other([&] {
        // A number other than kResultMessage shows that the message number is kept per thread as
        // well.
        NqTcpCom_SetHWND(theirs.owner(), 77);
        theirResult = NqTcpCom_Connect("127.0.0.1", listener_.port());
        const auto posted = theirs.wait();
        // The byte goes out only after the right result has come, so reading 'x' below also checks
        // this thread's mailbox.
        if (posted && posted->message == 77 && posted->wParam == NQTCPCOM_CONNECTED) {
            const std::uint8_t b = 'x';
            NqTcpCom_Send(&b, 1);
        }
        // Ends without a disconnect.
    });
    Socket peer = listener_.accept();
    // The thread's local state is destroyed before join returns, and with it the connection: the
    // peer reads 'x' first and then the end of stream.
    other.join();
    EXPECT_EQ(theirResult, NQTCPCOM_OK);
    EXPECT_EQ(peer.read(1), Bytes{'x'});
    EXPECT_TRUE(peer.sawEnd());
    EXPECT_EQ(mailbox_.size(), 0u);  // the other thread's result went to its own owner

    // This thread's connection is untouched.
    const std::uint8_t b = 'y';
    EXPECT_EQ(NqTcpCom_Send(&b, 1), 1);
    EXPECT_EQ(mine.read(1), Bytes{'y'});
}

}  // namespace
