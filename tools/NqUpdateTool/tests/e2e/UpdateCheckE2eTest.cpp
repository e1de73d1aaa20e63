// Whole update checks against the simulated update server, over real HTTP: the requests, the
// replies read into records, and each fault the server can show (error pages, slow, cut, no HTTP,
// silence, no server), with the window's side recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "check/UpdateCheck.h"
#include "nq/codepage.h"
#include "nq/pump.h"
#include "nq/testing.h"
#include "nqsim/UpdateServer.h"

namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::wstring>;

// The tests put files, replies or a fault on a local server, set the timings and run
// StartUpdateCheck, which returns only when the check is over, so its effects can be compared
// straight after the call. They judge a run by the log lines, the calls the view recorded and the
// requests the server kept. Port, timings and hosts have to be set before the start. The tests
// that loop over cases build a log, a view and a check for each round, so that no count carries
// over from one case to the next.
const std::string kMarker = "Norvaq Update Information\r\n";

// Key and language come first, then one block from #Begin to #End. The language is fixed to jpn,
// the same as values_.language in SetUp. The CR LF line ends count in the logged size: with App,
// 1.2.3 and Application the record is 152 bytes.
std::string Record(const std::string& key, const std::string& version, const std::string& subject) {
    return "KeyName=" + key + "\r\nLanguage=jpn\r\n#Begin\r\nTarget=Apl\r\nVersion=" + version +
           "\r\nDate=2011/9/1\r\nSubject=" + subject +
           "\r\nExpln=E\r\nExpLink=http://e/x\r\nDLLink=http://e/d\r\n#End\r\n";
}

// Keeps the callbacks in the order they arrive, so that one comparison checks both which of them
// came and their sequence.
class RecordingView : public UpdateCheckView {
  public:
    std::vector<std::string> calls;
    // Holds what the last ShowResults passed and stays empty if none came. Clearing calls leaves
    // it as it is.
    std::vector<UpdateRecord> shown;
    void ClearResults() override { calls.push_back("clear"); }
    void CheckStarted() override { calls.push_back("started"); }
    void CheckButtonReady() override { calls.push_back("ready"); }
    void ReplyArriving() override { calls.push_back("arriving"); }
    void SessionClosed() override { calls.push_back("closed"); }
    void ConnectionFailed() override { calls.push_back("failed"); }
    void ShowResults(const std::vector<UpdateRecord>& records) override {
        calls.push_back("results");
        shown = records;
    }
    bool Saw(const std::string& call) const {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
};

// Members are built from top to bottom and destroyed in reverse: the proxy variables are gone
// before the server and the check exist, and come back after both are destroyed.
class UpdateCheckE2e : public ::testing::Test {
  protected:
    // The system's proxy settings are the environment's; these checks go straight to the server.
    nq::testing::ScopedEnv proxy1_{"http_proxy", std::nullopt};
    // Both spellings are unset, because programs and libraries differ in which of them they read.
    nq::testing::ScopedEnv proxy2_{"HTTP_PROXY", std::nullopt};
    nq::testing::ScopedEnv proxy3_{"all_proxy", std::nullopt};
    nq::testing::ScopedEnv proxy4_{"ALL_PROXY", std::nullopt};
    nq::testing::ScopedTempDir dir_{"nqupd"};
    nqsim::UpdateServer server_;
    UpdateControlValues values_;
    UpdateLog log_;
    RecordingView view_;
    // Built before SetUp fills values_, so the check has to see later changes to it, as several
    // tests also rely on. The three arguments are declared above it so that they exist first and
    // live longer.
    UpdateCheck check_{values_, log_, view_};

    void SetUp() override {
        values_.serverHost = L"127.0.0.1";
        values_.serverPath = L"/upd";
        values_.productName = L"P";
        values_.productKey = L"K";
        values_.itemKeys = {L"App", L"Firm"};
        values_.language = L"jpn";
        values_.windowTitle = L"T";
        values_.logFileName = L"upd.log";
        values_.programDir = dir_.path();
        // The simulated server chooses its port at run time, so it has to be handed over for each
        // test.
        check_.SetPort(server_.port());
        check_.SetTimings(Fast());
    }
    // A hook set by a test refers to that test's local variables, so it must not survive into the
    // next one.
    void TearDown() override { nq::pump::clearHook(); }

    // The limits are wide enough for a local server to answer well within them, yet short enough
    // that a hanging check still ends. Tests that need a limit to strike lower it themselves.
    static UpdateCheckTimings Fast() {
        UpdateCheckTimings t;
        t.itemLimit = 20s;
        t.first = {5000ms, 5000ms};
        t.retry = {2000ms, 2000ms};
        return t;
    }

    // The requested name is the server path, then /AppVerInfo_, the item key and .txt, so the keys
    // App and Firm of SetUp lead to these two files.
    void ServeBoth() {
        server_.setFile("/upd/AppVerInfo_App.txt", kMarker + Record("App", "1.2.3", "Application"));
        server_.setFile("/upd/AppVerInfo_Firm.txt", kMarker + Record("Firm", "2.0", "Firmware"));
    }

    std::vector<std::wstring> Subjects() const {
        std::vector<std::wstring> out;
        for (const UpdateRecord& r : view_.shown) out.push_back(r.subject);
        return out;
    }
    // Counts exact matches of the whole line, so a line with a varying part, such as a size, has
    // to be spelled out.
    std::size_t Count(const std::wstring& line) const {
        const Lines lines = log_.Lines();
        return std::count(lines.begin(), lines.end(), line);
    }
    // Reads in binary mode so that the CR LF line ends can be compared as written. The file lies
    // in dir_ because SetUp makes that the program folder.
    std::string LogFile() const {
        std::ifstream f(dir_.file("upd.log"), std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
};

TEST_F(UpdateCheckE2e, EachItemIsAskedInTurnOnOneConnectionAndItsRecordsAreShown) {
    ServeBoth();
    check_.StartUpdateCheck();

    EXPECT_EQ(check_.state(), UpdateCheck::Idle);
    EXPECT_FALSE(check_.ErrorFlag());
    EXPECT_EQ(check_.RepliesDone(), 2);
    EXPECT_EQ(Subjects(), (std::vector<std::wstring>{L"Application", L"Firmware"}));
    // One "arriving" belongs to each item. The session is closed before the results are shown, and
    // the button is released last.
    EXPECT_EQ(view_.calls, (std::vector<std::string>{"clear", "started", "arriving", "arriving",
                                                     "closed", "results", "ready"}));

    const auto requests = server_.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "/upd/AppVerInfo_App.txt");
    EXPECT_EQ(requests[1].target, "/upd/AppVerInfo_Firm.txt");
    // Equal connection numbers prove that the second request reused the first one's connection.
    EXPECT_EQ(requests[0].connection, requests[1].connection);
    for (const auto& r : requests) {
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.version, "HTTP/1.1");
        EXPECT_EQ(r.header("User-Agent"), nullptr);
        // An assertion that ends the test, since the next line would otherwise dereference a null
        // pointer.
        ASSERT_NE(r.header("Pragma"), nullptr);
        EXPECT_EQ(*r.header("Pragma"), "no-cache");
        ASSERT_NE(r.header("Host"), nullptr);
        EXPECT_EQ(*r.header("Host"), "127.0.0.1:" + std::to_string(server_.port()));
    }

    // The size counts the body only, without HTTP headers: 27 bytes of marker line and 152 of the
    // record give rSize=179.
    const std::wstring size =
        L"Receive Data OK(rSize=" +
        std::to_wstring(kMarker.size() + Record("App", "1.2.3", "Application").size()) + L")";
    EXPECT_EQ(log_.Lines().front(), L"Send Request OK");
    EXPECT_EQ(log_.Lines()[1], size);
    EXPECT_EQ(Count(L"Send Request OK"), 2u);
    // The log file holds every line, each ended by CR LF.
    const std::string file = LogFile();
    // rfind with position 0 can match only at the start, so this tests that the file begins with
    // these two lines.
    EXPECT_EQ(file.rfind("Send Request OK\r\n" + nq::codepage::wideToAnsi(size) + "\r\n", 0), 0u);
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), static_cast<long>(log_.Lines().size()));
}

TEST_F(UpdateCheckE2e, AnEmptyServerPathAsksAtTheServersTopAndAnOtherHostCanReplaceTheServer) {
    values_.serverPath.clear();
    // The .invalid domain is reserved and never resolves, so a request can arrive only if the test
    // host took this one's place.
    values_.serverHost = L"updates.invalid";
    values_.itemKeys = {L"App"};
    server_.setFile("/AppVerInfo_App.txt", kMarker + Record("App", "1.2.3", "Top"));
    check_.SetTestHost(L"127.0.0.1");
    check_.StartUpdateCheck();
    EXPECT_EQ(Subjects(), std::vector<std::wstring>{L"Top"});
    ASSERT_EQ(server_.requests().size(), 1u);
    EXPECT_EQ(server_.requests()[0].target, "/AppVerInfo_App.txt");
}

TEST_F(UpdateCheckE2e, WithTheProxyOnTheRequestGoesToTheProxyForTheServersAddress) {
    values_.serverHost = L"updates.invalid";
    ServeBoth();
    // Port 80 is the default for http, which is why the address in the request below carries no
    // port. The simulated server's real port goes into the proxy settings instead.
    check_.SetPort(80);
    check_.SetProxySource([&] { return ProxySettings{true, L"127.0.0.1", server_.port()}; });
    check_.StartUpdateCheck();
    EXPECT_EQ(Subjects(), (std::vector<std::wstring>{L"Application", L"Firmware"}));
    ASSERT_EQ(server_.requests().size(), 2u);
    EXPECT_EQ(server_.requests()[0].target, "http://updates.invalid/upd/AppVerInfo_App.txt");
}

TEST_F(UpdateCheckE2e, RepliesThatAreNoVersionInformationAreLoggedAndTheCheckGoesOn) {
    // The third field is the size the log must show. The 404 page has 22 bytes. The second body
    // has 16, but the count stops at its zero byte: 4 odd bytes and the 7 of "garbage" make 11.
    // The reply without a length and the one 27 bytes over the limit both count as 0.
    struct Case {
        const char* what;
        nqsim::UpdateReply reply;
        std::size_t size;
    } cases[] = {
        {"the server's 404 page", {.status = 404, .body = "<html>Not Found</html>"}, 22},
        {"bytes that are no text",
         {.body = std::string("\x01\xff\xfe\x80garbage\x00tail", 16)},
         11},
        {"a reply without Content-Length",
         {.body = kMarker + Record("App", "1.2.3", "S"), .contentLength = false},
         0},
        {"a reply larger than any version information",
         {.body = kMarker + std::string(HttpSession::kMaxReplyBytes, 'x')},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nqsim::UpdateServer server;
        server.setReply("/upd/AppVerInfo_App.txt", c.reply);
        server.setFile("/upd/AppVerInfo_Firm.txt", kMarker + Record("Firm", "2.0", "Firmware"));
        UpdateLog log;
        RecordingView view;
        UpdateCheck check(values_, log, view);
        check.SetPort(server.port());
        check.SetTimings(Fast());
        check.StartUpdateCheck();
        // The App reply is unusable in each case, yet the Firm record must still be shown: one bad
        // item doesn't cost the others.
        ASSERT_TRUE(view.Saw("results"));
        ASSERT_EQ(view.shown.size(), 1u);
        EXPECT_EQ(view.shown[0].subject, L"Firmware");
        const Lines lines = log.Lines();
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[1], L"Receive Data OK(rSize=" + std::to_wstring(c.size) + L")");
        EXPECT_EQ(lines[2], L"Data Format Error. Error 404?");
    }
}

TEST_F(UpdateCheckE2e, RequestsThatFailAreSentFiveTimesMoreThenTheCheckEndsWithTheConnectionError) {
    // No count is given in these plans, so the fault also meets the repeated requests and no
    // attempt can succeed.
    struct Case {
        const char* what;
        nqsim::UpdateFaultPlan fault;
    } cases[] = {
        {"cut short", {.kind = nqsim::UpdateFault::Cut, .cutAfter = 10}},
        {"no HTTP", {.kind = nqsim::UpdateFault::Garbage}},
        {"hung up", {.kind = nqsim::UpdateFault::HangUp}},
        {"too slow", {.kind = nqsim::UpdateFault::Slow, .delay = 3000ms}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nqsim::UpdateServer server;
        server.setFile("/upd/AppVerInfo_App.txt", kMarker + Record("App", "1.2.3", "S"));
        server.setFault(c.fault);
        UpdateLog log;
        RecordingView view;
        UpdateCheck check(values_, log, view);
        check.SetPort(server.port());
        UpdateCheckTimings t = Fast();
        // Far below the 3000 ms of the slow case, so that each attempt runs into its limit, and
        // six attempts still stay inside the 20 s item limit.
        t.first = {300ms, 150ms};
        t.retry = {300ms, 100ms};
        check.SetTimings(t);
        check.StartUpdateCheck();
        EXPECT_TRUE(check.ErrorFlag());
        EXPECT_EQ(check.state(), UpdateCheck::Idle);
        // One first request and five repeats. Firm is never asked for, as the check ends with the
        // first item that fails for good.
        EXPECT_EQ(server.requests().size(), 6u);
        // A reply cut short had its headers: the window heard of them coming.
        std::erase(view.calls, "arriving");
        EXPECT_EQ(view.calls,
                  (std::vector<std::string>{"clear", "started", "closed", "failed", "ready"}));
        const Lines lines = log.Lines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), L"Send Request OK"), 6);
        EXPECT_EQ(lines.back(), L"Connection or Request Error!");
    }
}

TEST_F(UpdateCheckE2e, NoServerAtAllIsAConnectionErrorToo) {
    // The inner block destroys the server after its port is read, which leaves a port number where
    // nobody listens any more.
    unsigned port;
    {
        nqsim::UpdateServer gone;
        port = gone.port();
    }
    check_.SetPort(port);
    check_.StartUpdateCheck();
    EXPECT_TRUE(check_.ErrorFlag());
    EXPECT_TRUE(view_.Saw("failed"));
    // The line is logged for each attempt even though nothing accepts the connection, so it is no
    // proof that a server was reached.
    EXPECT_EQ(Count(L"Send Request OK"), 6u);
}

TEST_F(UpdateCheckE2e, AFailedRequestThatSucceedsOnItsRetryCountsAsAnswered) {
    ServeBoth();
    // The fault strikes twice and then stops: App is cut two times and answered the third time,
    // Firm is answered at once, which makes the four requests below.
    server_.setFault({.kind = nqsim::UpdateFault::Cut, .cutAfter = 3, .count = 2});
    check_.StartUpdateCheck();
    EXPECT_FALSE(check_.ErrorFlag());
    EXPECT_EQ(Subjects(), (std::vector<std::wstring>{L"Application", L"Firmware"}));
    EXPECT_EQ(server_.requests().size(), 4u);
}

TEST_F(UpdateCheckE2e, ASlowReplyWithinTheLimitsIsReadWhole) {
    ServeBoth();
    // The App body alone has 179 bytes, more than one piece of 64, so the reader has to join
    // several pieces before it can parse the records.
    server_.setFault({.kind = nqsim::UpdateFault::Slow, .delay = 20ms, .pieceSize = 64});
    check_.StartUpdateCheck();
    EXPECT_EQ(Subjects(), (std::vector<std::wstring>{L"Application", L"Firmware"}));
}

TEST_F(UpdateCheckE2e, AnItemUnansweredPastTheItemLimitEndsTheCheckWithoutAWord) {
    ServeBoth();
    server_.setFault({.kind = nqsim::UpdateFault::Silent});
    UpdateCheckTimings t = Fast();
    // Shorter than the 5 s and 2 s request limits, so the item limit strikes first. That is why
    // there is one request, no repeat, no error flag and no "failed" call.
    t.itemLimit = 300ms;
    check_.SetTimings(t);
    const auto start = std::chrono::steady_clock::now();
    check_.StartUpdateCheck();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_FALSE(check_.ErrorFlag());
    EXPECT_EQ(check_.state(), UpdateCheck::Idle);
    EXPECT_EQ(view_.calls, (std::vector<std::string>{"clear", "started", "closed", "ready"}));
    EXPECT_EQ(server_.requests().size(), 1u);
}

TEST_F(UpdateCheckE2e, ServersThatCannotBeNamedEndTheCheckBeforeAnyRequest) {
    const struct {
        // An empty string and nullopt differ here: the empty one is a test host in force and must
        // not fall back to the valid address beside it, while nullopt leaves the control file's
        // host in use.
        std::optional<std::wstring> testHost;
        std::wstring host;
    } cases[] = {
        {L"", L"127.0.0.1"},                // test mode with an empty host field
        {std::nullopt, L"user@127.0.0.1"},  // no host name
        {std::nullopt, L"127.0.0.1:81"},
        {std::nullopt, L"a b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(nq::codepage::wideToUtf8(c.host));
        values_.serverHost = c.host;
        UpdateLog log;
        RecordingView view;
        UpdateCheck check(values_, log, view);
        check.SetPort(server_.port());
        check.SetTestHost(c.testHost);
        check.StartUpdateCheck();
        EXPECT_EQ(check.state(), UpdateCheck::Idle);
        EXPECT_EQ(view.calls, (std::vector<std::string>{"clear", "started", "closed", "ready"}));
        // The failed connect is the only line, so no request was logged as sent.
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].rfind(L"WinHttpConnect(", 0), 0u);
    }
    EXPECT_TRUE(server_.requests().empty());
}

TEST_F(UpdateCheckE2e, TheCheckButtonDuringTheSecondOfThreeItemsStopsTheWholeCheck) {
    values_.itemKeys = {L"App", L"Firm", L"Third"};
    ServeBoth();
    server_.setReply("/upd/AppVerInfo_Firm.txt",
                     {.body = kMarker + Record("Firm", "2.0", "Late"), .delay = 30s});
    server_.setFile("/upd/AppVerInfo_Third.txt", kMarker + Record("Third", "3.0", "Third"));
    // The user presses the button while the window waits for the second item.
    bool pressed = false;
    // The pump runs the hook while the outer StartUpdateCheck waits, so the inner call reaches the
    // same object in the middle of its check, as a real click would. Two requests on the server
    // mean that the second item is being waited for.
    nq::pump::setHook([&] {
        if (!pressed && server_.requests().size() == 2) {
            // Set before the call, so that a hook run during the inner call can't press a second
            // time.
            pressed = true;
            check_.StartUpdateCheck();
        }
    });
    const auto start = std::chrono::steady_clock::now();
    check_.StartUpdateCheck();
    // Below both the 30 s delay of the reply and the 20 s item limit, so only the press can have
    // ended the wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
    EXPECT_TRUE(pressed);
    EXPECT_EQ(check_.state(), UpdateCheck::Idle);
    EXPECT_FALSE(view_.Saw("results"));
    // The first item had been answered, but its record is dropped as well.
    EXPECT_TRUE(check_.Records().empty());
    EXPECT_EQ(server_.requests().size(), 2u);
    EXPECT_EQ(view_.calls.back(), "ready");

    // And the next press starts a new check.
    nq::pump::clearHook();
    server_.setFile("/upd/AppVerInfo_Firm.txt", kMarker + Record("Firm", "2.0", "Firmware"));
    // Only the call list is emptied; the new check has to replace the records itself.
    view_.calls.clear();
    check_.StartUpdateCheck();
    EXPECT_EQ(Subjects(), (std::vector<std::wstring>{L"Application", L"Firmware", L"Third"}));
}

}  // namespace
