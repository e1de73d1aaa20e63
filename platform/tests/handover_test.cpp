/*
 * Checks the hand-over of file paths from one process to a listener that is already running. A
 * sender and a listener meet through a Unix socket whose path is derived from a shared class name
 * and lies in the runtime folder, which the fixture points at a temporary one. sendFile returns
 * true only after the listener's handler has run and answered, so the tests can look at the
 * collected paths right after it without waiting. The later tests cover bad requests and several
 * listeners that use the same name.
 */
#include "nq/handover.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

#include "nq/instance.h"
#include "nq/testing.h"

namespace {

constexpr const char* kClass = "__Norvaq_Corp_-Curvex-Ver100";

// dir_ has to be declared before runtime_, whose initializer uses its path. m_ guards got_,
// because the handler runs while the test's own thread is waiting inside sendFile.
class Handover : public ::testing::Test {
  protected:
    nq::testing::ScopedTempDir dir_{"nq-handover"};
    nq::testing::ScopedEnv runtime_{"XDG_RUNTIME_DIR", dir_.path()};

    std::mutex m_;
    std::condition_variable cv_;
    std::vector<std::string> got_;

    // The returned handler holds this, so a listener that uses it must be gone before the fixture
    // is. The tests ensure that by keeping listeners as locals.
    std::function<void(const std::string&)> Collect() {
        return [this](const std::string& p) {
            std::lock_guard<std::mutex> g(m_);
            got_.push_back(p);
            cv_.notify_all();
        };
    }
};

TEST_F(Handover, PathsArriveInOrderWithTheirBytes) {
    nq::handover::Listener listener(kClass, Collect());
    const std::string japanese = "/データ/記録 1.kv3";
    EXPECT_TRUE(nq::handover::sendFile(kClass, "/tmp/a b.lkx"));
    EXPECT_TRUE(nq::handover::sendFile(kClass, japanese));
    // The answer comes after the handler ran.
    std::lock_guard<std::mutex> g(m_);
    EXPECT_EQ(got_, (std::vector<std::string>{"/tmp/a b.lkx", japanese}));
}

TEST_F(Handover, NothingToHandToWithoutAListener) {
    EXPECT_FALSE(nq::handover::sendFile(kClass, "/tmp/a.kv3"));
    { nq::handover::Listener listener(kClass, Collect()); }
    // Destroying the listener also removes its socket file, so the name is free again.
    EXPECT_FALSE(std::filesystem::exists(nq::instance::socketPathFor(kClass)));
    EXPECT_FALSE(nq::handover::sendFile(kClass, "/tmp/a.kv3"));
}

TEST_F(Handover, PathLimitAndEmptyPath) {
    nq::handover::Listener listener(kClass, Collect());
    // The limit is 255 bytes with the slash: 1 + 254 is accepted, 1 + 255 = 256 is refused.
    EXPECT_TRUE(nq::handover::sendFile(kClass, "/" + std::string(254, 'a')));
    EXPECT_FALSE(nq::handover::sendFile(kClass, "/" + std::string(255, 'a')));
    EXPECT_FALSE(nq::handover::sendFile(kClass, ""));
    std::lock_guard<std::mutex> g(m_);
    // Only the accepted path reached the handler; the two refused ones left nothing behind.
    EXPECT_EQ(got_.size(), 1u);
}

TEST_F(Handover, MalformedRequestsAreIgnoredAndTheListenerGoesOn) {
    nq::handover::Listener listener(kClass, Collect());
    // In turn: another verb, a length far beyond the data, a zero byte inside the path, and a
    // length that is no number. The third needs its size of 10 spelled out, or the string would
    // end at the zero.
    for (const std::string& bad : {std::string("raise\n"), std::string("open 9999\nx"),
                                   std::string("open 3\na\0b", 10), std::string("open x\n")}) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const std::string path = nq::instance::socketPathFor(kClass);
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        // From the second round on, this also shows that the previous bad request did not stop the
        // listener.
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ASSERT_EQ(::write(fd, bad.data(), bad.size()), ssize_t(bad.size()));
        ::shutdown(fd, SHUT_WR);
        char c;
        // Both 0 for an orderly close and -1 for a reset connection are accepted; what matters is
        // that no byte comes back.
        EXPECT_LE(::read(fd, &c, 1), 0);  // closed without an answer
        ::close(fd);
    }
    EXPECT_TRUE(nq::handover::sendFile(kClass, "/tmp/ok.kv3"));
    std::lock_guard<std::mutex> g(m_);
    EXPECT_EQ(got_, std::vector<std::string>{"/tmp/ok.kv3"});
}

TEST_F(Handover, ANewerListenerTakesOverAndTheOlderLeavesItsSocket) {
    auto older = std::make_unique<nq::handover::Listener>(kClass, [](const std::string&) {});
    nq::handover::Listener newer(kClass, Collect());
    // The older listener goes after the newer one has taken the name. If it removed the socket
    // file on its way out, the send below would find nobody.
    older.reset();
    EXPECT_TRUE(nq::handover::sendFile(kClass, "/tmp/b.kv3"));
}

// Several viewers: when the newest closes, one still running takes the hand-overs, and so on
// until the last has gone.
TEST_F(Handover, WhenTheNewestClosesAViewerStillRunningTakesTheFiles) {
    // Declared before the listeners because their handlers keep references to these vectors, which
    // must therefore outlive them.
    std::vector<std::string> first, second;
    auto collect = [this](std::vector<std::string>& into) {
        return [this, &into](const std::string& p) {
            std::lock_guard<std::mutex> g(m_);
            into.push_back(p);
        };
    };
    auto oldest = std::make_unique<nq::handover::Listener>(kClass, collect(first));
    auto middle = std::make_unique<nq::handover::Listener>(kClass, collect(second));
    auto newest = std::make_unique<nq::handover::Listener>(kClass, Collect());
    EXPECT_TRUE(nq::handover::sendFile(kClass, "/tmp/1.kv3"));
    // Either of the two left may take over the name, so the test finds out which one did from
    // where the second file landed.
    newest.reset();
    EXPECT_TRUE(nq::handover::sendFile(kClass, "/tmp/2.kv3"));
    EXPECT_TRUE(nq::handover::sendFile(kClass, "/tmp/3.kv3"));
    // Whichever took the name, the last one running gets the next file.
    const bool middleHasIt = !second.empty();
    (middleHasIt ? middle : oldest).reset();
    EXPECT_TRUE(nq::handover::sendFile(kClass, "/tmp/4.kv3"));
    std::lock_guard<std::mutex> g(m_);
    EXPECT_EQ(got_, std::vector<std::string>{"/tmp/1.kv3"});
    // The names swap with the outcome: whoever took over has files 2 and 3, and the other one gets
    // file 4 once the first has closed.
    const auto& took = middleHasIt ? second : first;
    const auto& last = middleHasIt ? first : second;
    EXPECT_EQ(took, (std::vector<std::string>{"/tmp/2.kv3", "/tmp/3.kv3"}));
    EXPECT_EQ(last, std::vector<std::string>{"/tmp/4.kv3"});
}

}  // namespace
