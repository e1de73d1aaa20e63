/*
 * Checks the pieces that keep a program to one running instance: a named lock with a single
 * holder, and a listener on a Unix socket through which a second start asks the first to raise its
 * window. Names are turned into socket paths inside XDG_RUNTIME_DIR, so the fixture's change of
 * that variable has to come before a lock or listener is made. requestRaise returns true only
 * after the listener's callback has run, which lets the tests read their counters at once.
 * windowExists asks about the same socket without raising anything.
 */
#include "nq/instance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>

#include "nq/wait.h"

namespace {

// Each test gets its own runtime folder, so parallel runs and the user's own programs never meet.
class Instance : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/nq-instance-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        // Copied before setenv runs, since changing the variable may invalidate the pointer that
        // getenv gave.
        if (old) old_ = old;
        ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    }
    void TearDown() override {
        // An empty old_ stands for a variable that was not set, so it is removed again instead of
        // being set to an empty text.
        if (old_.empty())
            ::unsetenv("XDG_RUNTIME_DIR");
        else
            ::setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
        std::filesystem::remove_all(dir_);
    }
    std::string dir_, old_;
};

TEST_F(Instance, OnlyOneHolderUntilItLetsGo) {
    auto first = nq::instance::Lock::acquire("Norvaq_KVX844DC_InitInstance");
    ASSERT_NE(first, nullptr);
    // A second attempt fails even within the same process, so the lock counts holders and not
    // processes.
    EXPECT_EQ(nq::instance::Lock::acquire("Norvaq_KVX844DC_InitInstance"), nullptr);
    // The lock returned here is a temporary and is released at the end of the statement.
    EXPECT_NE(nq::instance::Lock::acquire("Another program"), nullptr);
    first.reset();
    EXPECT_NE(nq::instance::Lock::acquire("Norvaq_KVX844DC_InitInstance"), nullptr);
}

TEST_F(Instance, RaiseReachesTheListeningWindowOnly) {
    EXPECT_FALSE(nq::instance::requestRaise("KVX-844DC Manager"));  // no window yet
    std::atomic<int> raised{0};
    {
        nq::instance::RaiseListener listener("KVX-844DC Manager", [&] { ++raised; });
        EXPECT_FALSE(nq::instance::requestRaise("設定ユーティリティ"));
        EXPECT_TRUE(nq::instance::windowExists("KVX-844DC Manager"));
        EXPECT_FALSE(nq::instance::windowExists("設定ユーティリティ"));
        EXPECT_TRUE(nq::instance::requestRaise("KVX-844DC Manager"));
        EXPECT_TRUE(nq::instance::requestRaise("KVX-844DC Manager"));
        // Two requests give exactly two calls: neither windowExists nor the request for the other
        // title raised this window.
        EXPECT_EQ(raised.load(), 2);
    }
    EXPECT_FALSE(nq::instance::windowExists("KVX-844DC Manager"));
    EXPECT_FALSE(std::filesystem::exists(nq::instance::socketPathFor("KVX-844DC Manager")));
    EXPECT_FALSE(nq::instance::requestRaise("KVX-844DC Manager"));
}

TEST_F(Instance, ASocketLeftByADeadInstanceIsReplacedAndNotTakenForAWindow) {
    std::string path = nq::instance::socketPathFor("Graph");
    int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    // bind creates the socket file, and closing the descriptor does not remove it. That is the
    // state a killed program leaves behind.
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(s);  // the file stays, nobody listens
    EXPECT_FALSE(nq::instance::requestRaise("Graph"));
    EXPECT_FALSE(nq::instance::windowExists("Graph"));
    std::atomic<bool> raised{false};
    // The listener must get past the leftover file, on which a plain bind would fail because the
    // address is in use.
    nq::instance::RaiseListener listener("Graph", [&] { raised = true; });
    EXPECT_TRUE(nq::instance::requestRaise("Graph"));
    EXPECT_TRUE(raised);
}

// A second start that gives up before the answer (it was killed, or its wait ran out) must not
// take the first instance down with it.
TEST_F(Instance, ARequesterThatHangsUpBeforeTheAnswerLeavesTheWindowListening) {
    std::atomic<int> raised{0};
    nq::instance::RaiseListener listener("Graph", [&] { ++raised; });
    const std::string path = nq::instance::socketPathFor("Graph");
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // The whole request is sent and the socket is then closed, so the listener's answer meets a
    // peer that is gone.
    ASSERT_EQ(::write(s, "raise\n", 6), 6);
    ::close(s);
    // No answer is read here that would mark the callback as done, so the test polls for it, for
    // up to five seconds.
    EXPECT_TRUE(nq::waitUntil([&] { return raised.load() == 1; }, std::chrono::seconds(5)));
    EXPECT_TRUE(nq::instance::requestRaise("Graph"));
    EXPECT_EQ(raised.load(), 2);
}

TEST_F(Instance, NamesBecomeDistinctSafeFileNames) {
    // The two names differ only in a blank and an underscore, so merely replacing unsafe
    // characters with underscores would give both the same path.
    std::string a = nq::instance::socketPathFor("../../etc/x y");
    std::string b = nq::instance::socketPathFor("../../etc/x_y");
    EXPECT_NE(a, b);
    // The ../ parts of the name must not lead out of the runtime folder.
    EXPECT_EQ(std::filesystem::path(a).parent_path(), dir_);
}

}  // namespace
