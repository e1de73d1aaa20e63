// Background checks against the simulated update server: the flow's timers fired by hand, the
// check over real HTTP, and the window shown only when the server has something newer.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "check/UpdateCheck.h"
#include "nq/registry.h"
#include "nq/testing.h"
#include "nqsim/UpdateServer.h"
#include "registry/UpdateRegistry.h"
#include "window/BackgroundFlow.h"
#include "window/UpdateResults.h"

namespace {

using namespace std::chrono_literals;
using Calls = std::vector<std::string>;

const std::string kMarker = "Norvaq Update Information\r\n";

// One record for language jpn with both links empty, which the parser accepts. Only key and
// version matter to these tests.
std::string Record(const std::string& key, const std::string& version) {
    return "KeyName=" + key + "\r\nLanguage=jpn\r\n#Begin\r\nTarget=Apl\r\nVersion=" + version +
           "\r\nDate=2011/9/1\r\nSubject=S\r\nExpln=E\r\nExpLink=\r\nDLLink=\r\n#End\r\n";
}

// The main window's part, without a window: it runs the check, hands its end to the flow and
// notes what the window would do.
class HiddenWindow : public BackgroundWindow, public UpdateCheckView {
  public:
    // check_ and flow_ receive *this while the window is still being built, before tray_ and open_
    // have their values. They may keep the reference but must not call back from their
    // constructors. The two lambdas give the flow its access to the stored startup setting and run
    // later, when values_ is in place.
    HiddenWindow(UpdateControlValues& values, bool tray, bool openWhenAsked)
        : values_(values),
          versions_(values, log_),
          check_(values, log_, *this),
          flow_(values, log_, *this,
                {[&] { return ReadStartupSetting(values_); },
                 [&](std::uint32_t v) { return WriteStartupSetting(values_, v); }}),
          tray_(tray),
          open_(openWhenAsked) {}

    UpdateCheck& Check() { return check_; }
    BackgroundFlow& Flow() { return flow_; }
    // What the flow asked of the window, in order. The tests compare whole sequences, so a new
    // entry here changes their expectations.
    Calls calls;
    std::vector<int> timers;

    // Fires the timers in the order they were started until none is left.
    void RunTimers() {
        while (!timers.empty()) {
            const int id = timers.front();
            // Taken out before it fires, because OnTimer can start further timers, which are added
            // to the same vector.
            timers.erase(timers.begin());
            flow_.OnTimer(id);
        }
    }
    bool Did(const std::string& call) const {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }

  private:
    // The delay is ignored: a timer fires as soon as its turn comes, so the tests do not wait for
    // real time here.
    void StartTimer(int id, int) override {
        timers.push_back(id);
        calls.push_back("timer " + std::to_string(id));
    }
    void HideWindow() override {}
    bool AskYesNo(const std::wstring&) override {
        calls.push_back("asked");
        return open_;
    }
    void Inform(const std::wstring&) override {}
    void MoveToTopLeft() override {}
    void BecomeToolWindow() override {}
    // The answer decides what happens after a check without a result: with an icon the program
    // stays, without one it closes.
    bool AddTrayIcon(int) override { return tray_; }
    void SetTrayImage(int) override {}
    void RemoveTrayIcon() override {}
    void PostClose() override { calls.push_back("close"); }
    // RunTimers stops as soon as no timer is waiting, so the tests rely on the check reporting its
    // end before this call returns.
    void StartCheck() override { check_.StartUpdateCheck(); }
    void ShowAsManualWindow() override { calls.push_back("shown"); }

    void SessionClosed() override { flow_.OnSessionClosed(); }
    void ConnectionFailed() override { flow_.OnConnectionError(); }
    // Compares the records with the stored versions as a background check does and hands only the
    // next step to the flow: ask the user when something is newer, otherwise end. The rows are not
    // needed without a window.
    void ShowResults(const std::vector<UpdateRecord>& records) override {
        const ResultDisplay d = BuildUpdateResults(
            records, IsBackgroundMode(values_), true,
            [this](const UpdateRecord& r) { return versions_.CompareStoredVersion(r); }, log_);
        flow_.OnResults(d.next);
    }

    // A reference, so a test can see what the flow changes, such as the start argument. Members
    // are initialised in the order declared here, whatever the constructor lists, so values_ and
    // log_ must stay ahead of the objects built on them.
    UpdateControlValues& values_;
    UpdateLog log_;
    VersionStore versions_;
    UpdateCheck check_;
    BackgroundFlow flow_;
    bool tray_;
    bool open_;
};

class BackgroundCheckE2e : public ::testing::Test {
  protected:
    // A proxy set in the environment of the test machine could otherwise take the requests meant
    // for the local server.
    nq::testing::ScopedEnv proxy1_{"http_proxy", std::nullopt};
    nq::testing::ScopedEnv proxy2_{"all_proxy", std::nullopt};
    nq::testing::ScopedStore store_;
    UpdateControlValues values_;

    void SetUp() override {
        values_.serverHost = L"127.0.0.1";
        values_.serverPath = L"/upd";
        values_.productName = L"KVX-844DC";
        values_.productKey = L"KVX844DC";
        values_.itemKeys = {L"App"};
        values_.language = L"jpn";
        values_.windowTitle = L"T";
        // The value for a background start. The flow changes it to 0 when the window is opened for
        // the user.
        values_.startArgument = L"1";
        // Without this setting SetUp would end the program before any timer, as the last test
        // shows. The stored 1.2.3 below is what the server's versions are measured against.
        Settings().setDword("Startup", 1);
        Settings().createSubkey("App").setString("Version", "1.2.3");
    }
    // The path is made from values_, so this may be called only after language and product key are
    // set.
    nq::reg::Key Settings() {
        return nq::reg::Key::create(nq::reg::Hive::CurrentUser, SettingsKeyPath(values_));
    }
};

TEST_F(BackgroundCheckE2e, TheWindowIsShownOnlyWhenTheServerHasSomethingNewer) {
    const struct {
        const char* what;
        std::string reply;  // empty: no file, the server's 404 page
        bool open;
        Calls want;
    } cases[] = {
        {"something newer, opened",
         kMarker + Record("App", "1.2.4"),
         true,
         {"timer 4660", "timer 4664", "timer 4665", "asked", "shown"}},
        {"something newer, declined",
         kMarker + Record("App", "1.3"),
         false,
         {"timer 4660", "timer 4664", "timer 4665", "asked", "timer 4663", "close"}},
        {"nothing newer",
         kMarker + Record("App", "1.2.3"),
         true,
         {"timer 4660", "timer 4664", "timer 4663", "close"}},
        {"no records at all", "", true, {"timer 4660", "timer 4664", "timer 4663", "close"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        nqsim::UpdateServer server;
        // Without a file the server sends its 404 page. That lacks the marker line, so it gives no
        // records and ends like a reply with nothing newer.
        if (!c.reply.empty()) server.setFile("/upd/AppVerInfo_App.txt", c.reply);
        // Each case works on a copy, since an opened window changes the start argument and the
        // next case must begin as a background start again.
        UpdateControlValues values = values_;
        HiddenWindow window(values, true, c.open);
        window.Check().SetPort(server.port());
        ASSERT_EQ(window.Flow().SetUp(), SetUpOutcome::Background);
        EXPECT_TRUE(server.requests().empty());  // nothing before the start timer
        window.RunTimers();
        EXPECT_EQ(window.calls, c.want);
        EXPECT_EQ(server.requests().size(), 1u);
        // Permission to open is not enough: in the last two cases open is true, but nobody was
        // asked, and the argument stays 1.
        EXPECT_EQ(values.startArgument, c.open && window.Did("shown") ? L"0" : L"1");
    }
}

TEST_F(BackgroundCheckE2e, AServerThatDoesNotAnswerEndsTheProgramUnlessATrayIconHoldsIt) {
    // Gone: every request fails, the connection error ends the program.
    unsigned gonePort;
    {
        // Started only to obtain a port. When the block ends the server is gone and nothing
        // listens there, so connections fail.
        nqsim::UpdateServer gone;
        gonePort = gone.port();
    }
    {
        HiddenWindow window(values_, true, true);
        window.Check().SetPort(gonePort);
        UpdateCheckTimings t;
        // Short limits for the first try and the retry keep the test from waiting out the normal
        // ones.
        t.first = t.retry = {300ms, 300ms};
        window.Check().SetTimings(t);
        ASSERT_EQ(window.Flow().SetUp(), SetUpOutcome::Background);
        window.RunTimers();
        // Timer 4672 belongs to the connection error and comes before 4663, the one that leads to
        // the close. No question is asked on the way.
        EXPECT_EQ(window.calls,
                  (Calls{"timer 4660", "timer 4664", "timer 4672", "timer 4663", "close"}));
    }
    // Silent past the item limit: the check ends without a word. Hidden with its tray icon the
    // program waits for the tray menu; without one it ends.
    for (bool tray : {true, false}) {
        SCOPED_TRACE(tray);
        nqsim::UpdateServer server;
        // The server takes the request, which is why one is counted, but sends no answer, so only
        // the item limit can end the check.
        server.setFault({.kind = nqsim::UpdateFault::Silent});
        HiddenWindow window(values_, tray, true);
        window.Check().SetPort(server.port());
        UpdateCheckTimings t;
        t.itemLimit = 300ms;
        window.Check().SetTimings(t);
        ASSERT_EQ(window.Flow().SetUp(), SetUpOutcome::Background);
        window.RunTimers();
        EXPECT_EQ(server.requests().size(), 1u);
        EXPECT_EQ(window.Did("close"), !tray);
        // The flow has ended in both runs; the tray icon only delays the close until its menu's
        // exit is chosen.
        EXPECT_TRUE(window.Flow().Ended());
        if (tray) {
            window.Flow().OnTrayExit();
            EXPECT_TRUE(window.Did("close"));
        }
    }
}

TEST_F(BackgroundCheckE2e, StartupOffAsksNothingOfTheServer) {
    nqsim::UpdateServer server;
    // 9.0 is newer than the stored version, so a check would find something. The empty request
    // list therefore proves that none was made.
    server.setFile("/upd/AppVerInfo_App.txt", kMarker + Record("App", "9.0"));
    Settings().setDword("Startup", 0);
    HiddenWindow window(values_, true, true);
    window.Check().SetPort(server.port());
    EXPECT_EQ(window.Flow().SetUp(), SetUpOutcome::Ends);
    // Not even a close is requested: SetUp reports the end by its result alone, and acting on it
    // is up to the caller.
    EXPECT_TRUE(window.calls.empty());
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
