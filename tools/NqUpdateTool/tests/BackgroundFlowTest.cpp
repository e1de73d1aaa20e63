// The background mode as plain state: each start setting and check outcome, with the timers
// fired in the order the window was asked to start them.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "nq/textformat.h"
#include "text/LoadResText.h"
#include "window/BackgroundFlow.h"

namespace {

using Calls = std::vector<std::string>;

// TimeOut is the outcome StartCheck sends no report for: after OnSessionClosed the flow hears
// neither results nor a failure.
enum class Outcome { Newer, NothingNewer, ConnectionError, TimeOut };

// Writes each call of the flow into one list, in order, and plays the user's answers and the
// check's end back to it. Nothing really waits: timers stay in a list until RunTimers fires them,
// and StartCheck reports before it returns. The flow pointer must therefore be set before the
// first timer fires.
class RecordingWindow : public BackgroundWindow {
  public:
    Calls calls;
    // Taken from the front, one for each question; once none is left the answer is no.
    std::deque<bool> answers;
    // Holds the texts of AskYesNo and Inform together, so an index counts both: on a first run [0]
    // is the question and [1] the notice after it.
    std::vector<std::wstring> asked;
    // What AddTrayIcon answers. The call is recorded either way, which is why the cases without a
    // tray still expect "tray add 128".
    bool tray = true;
    // Set after construction, because the flow itself takes the window in its constructor.
    BackgroundFlow* flow = nullptr;
    Outcome outcome = Outcome::NothingNewer;
    struct Pending {
        long due;
        int id;
    };
    std::vector<Pending> timers;  // in the order started
    // Moves only in RunTimers, to the due time of the timer being fired, so a timer started from
    // OnTimer counts from there: 4663 started with 1000 when now is 10000 falls due at 11000.
    long now = 0;                 // ms on the flow's own clock

    void StartTimer(int id, int ms) override {
        calls.push_back("timer " + std::to_string(id) + " " + std::to_string(ms));
        timers.push_back({now + ms, id});
    }
    void HideWindow() override { calls.push_back("hide"); }
    bool AskYesNo(const std::wstring& text) override {
        asked.push_back(text);
        // The test for emptiness must come first, since front() on an empty deque is undefined.
        const bool yes = !answers.empty() && answers.front();
        if (!answers.empty()) answers.pop_front();
        calls.push_back(yes ? "ask: yes" : "ask: no");
        return yes;
    }
    void Inform(const std::wstring& text) override {
        asked.push_back(text);
        calls.push_back("inform");
    }
    void MoveToTopLeft() override { calls.push_back("top-left"); }
    void BecomeToolWindow() override { calls.push_back("tool window"); }
    bool AddTrayIcon(int image) override {
        calls.push_back("tray add " + std::to_string(image));
        return tray;
    }
    void SetTrayImage(int image) override { calls.push_back("tray " + std::to_string(image)); }
    void RemoveTrayIcon() override { calls.push_back("tray remove"); }
    void PostClose() override { calls.push_back("close"); }
    // Calls back into the flow from within the flow's own call, so what the flow does on these
    // reports is recorded after "check" but before anything it does once StartCheck has returned.
    void StartCheck() override {
        calls.push_back("check");
        // As the check reports: the session closes first, then the results or the failure.
        flow->OnSessionClosed();
        if (outcome == Outcome::Newer) flow->OnResults(ResultStep::AskOpen);
        if (outcome == Outcome::NothingNewer) flow->OnResults(ResultStep::End);
        if (outcome == Outcome::ConnectionError) flow->OnConnectionError();
    }
    void ShowAsManualWindow() override { calls.push_back("shown"); }

    // Fires the timers by their due times (the first started first among equals) until none
    // is left.
    void RunTimers() {
        while (!timers.empty()) {
            auto next = timers.begin();
            // The strict comparison keeps the earlier started timer on a tie. After SetUp with
            // Startup 1 the list holds 4660 due at 10000 and 4664 due at 10, so 4664 fires first
            // although it was started second.
            for (auto t = timers.begin(); t != timers.end(); ++t)
                if (t->due < next->due) next = t;
            // Copied and erased before OnTimer runs: erase invalidates the iterator, and OnTimer
            // may append to the same vector. The erase also makes a started timer fire just once.
            const Pending fired = *next;
            timers.erase(next);
            now = fired.due;
            calls.push_back("fire " + std::to_string(fired.id));
            flow->OnTimer(fired.id);
        }
    }
};

// The startup braces give keyOpened, error and value in that order. storeWorks stands last with a
// default, so only the case whose write fails has to name it.
struct Case {
    const char* what;
    StartupSetting startup;
    bool tray;
    std::deque<bool> answers;
    Outcome outcome;
    SetUpOutcome setUp;
    Calls calls;
    bool storeWorks = true;
};

// What SetUp does with Startup 1: the check is 10 seconds away on 4660, while 4664 hides the
// window once more after 10 ms.
const Calls kHidden = {"hide", "timer 4660 10000", "timer 4664 10", "tray add 128"};

Calls Join(std::initializer_list<Calls> parts) {
    Calls all;
    for (const Calls& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(BackgroundFlow, EachStartSettingAndCheckOutcome) {
    // Image 131 shows while the check runs. The return to 128 belongs to OnSessionClosed, as the
    // time-out case proves: it gets no other report and still expects it.
    const Calls checked = {"fire 4660", "tray 131", "check", "tray 128"};
    const Calls hideFired = {"fire 4664", "hide"};
    const Calls closes = {"fire 4663", "tray remove", "close"};
    // After a yes on the first run the check starts 1 second later instead of 10; from the first
    // timer on, the course is that of a start with nothing newer.
    const Calls firstRunYes = Join({{"ask: yes", "inform", "top-left", "tool window", "hide",
                                     "timer 4660 1000", "timer 4664 10", "tray add 128"},
                                    hideFired,
                                    checked,
                                    {"timer 4663 1000"},
                                    closes});
    // Each list is the full course from SetUp to the last timer. In the time-out without a tray,
    // 4663 must come after StartCheck returns and not from OnSessionClosed: the case with
    // something newer and no tray gets the same OnSessionClosed call and expects no 4663.
    const Case cases[] = {
        {"newer found and opened",
         {true, 0, 1u},
         true,
         {true},
         Outcome::Newer,
         SetUpOutcome::Background,
         Join({kHidden,
               hideFired,
               checked,
               {"timer 4665 10", "fire 4665", "ask: yes", "shown", "tray remove"}})},
        {"newer found and declined",
         {true, 0, 1u},
         true,
         {false},
         Outcome::Newer,
         SetUpOutcome::Background,
         Join({kHidden,
               hideFired,
               checked,
               {"timer 4665 10", "fire 4665", "ask: no", "timer 4663 1000"},
               closes})},
        {"nothing newer (or no records)",
         {true, 0, 1u},
         true,
         {},
         Outcome::NothingNewer,
         SetUpOutcome::Background,
         Join({kHidden, hideFired, checked, {"timer 4663 1000"}, closes})},
        {"no connection",
         {true, 0, 1u},
         true,
         {},
         Outcome::ConnectionError,
         SetUpOutcome::Background,
         Join({kHidden,
               hideFired,
               checked,
               {"timer 4672 10", "fire 4672", "timer 4663 1000"},
               closes})},
        // Hidden with its icon back at rest: only the tray menu ends it now.
        {"a time-out with a tray",
         {true, 0, 1u},
         true,
         {},
         Outcome::TimeOut,
         SetUpOutcome::Background,
         Join({kHidden, hideFired, checked})},
        {"a time-out without a tray",
         {true, 0, 1u},
         false,
         {},
         Outcome::TimeOut,
         SetUpOutcome::Background,
         Join({kHidden,
               hideFired,
               {"fire 4660", "check", "timer 4663 1000", "fire 4663", "close"}})},
        {"no tray, something newer",
         {true, 0, 1u},
         false,
         {true},
         Outcome::Newer,
         SetUpOutcome::Background,
         Join({kHidden,
               hideFired,
               {"fire 4660", "check", "timer 4665 10", "fire 4665", "ask: yes", "shown"}})},
        {"Startup 0: no request at all",
         {true, 0, 0u},
         true,
         {},
         Outcome::Newer,
         SetUpOutcome::Ends,
         {"hide"}},
        {"first run, yes",
         {true, 0, std::nullopt},
         true,
         {true},
         Outcome::NothingNewer,
         SetUpOutcome::Background,
         firstRunYes},
        {"first run, no",
         {true, 0, std::nullopt},
         true,
         {false},
         Outcome::Newer,
         SetUpOutcome::Ends,
         {"ask: no", "inform", "top-left"}},
        {"first run, yes, the answer not kept",
         {true, 0, std::nullopt},
         true,
         {true},
         Outcome::NothingNewer,
         SetUpOutcome::Background,
         firstRunYes,
         false},
        {"Startup of another value asks as on the first run",
         {true, 0, 7u},
         true,
         {false},
         Outcome::Newer,
         SetUpOutcome::Ends,
         {"ask: no", "inform", "top-left"}},
        {"the settings key cannot be opened",
         {false, 5, 1u},
         true,
         {},
         Outcome::Newer,
         SetUpOutcome::Manual,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UpdateControlValues values;
        values.productName = L"KVX-844DC";
        values.productKey = L"KVX844DC";
        values.language = L"jpn";
        values.startArgument = L"1";
        UpdateLog log;
        RecordingWindow window;
        window.tray = c.tray;
        // A copy, because AskYesNo empties the window's deque while the case's own answers are
        // needed again below to work out the stored value.
        window.answers = c.answers;
        window.outcome = c.outcome;
        std::vector<std::uint32_t> stored;
        // The first function stands in for reading the Startup value, the second for writing it.
        // The second records the value even when it reports failure, so a refused write still
        // shows what was attempted.
        BackgroundFlow flow(values, log, window,
                            {[&] { return c.startup; },
                             [&](std::uint32_t v) {
                                 stored.push_back(v);
                                 return c.storeWorks;
                             }});
        window.flow = &flow;
        EXPECT_EQ(flow.SetUp(), c.setUp);
        // The other outcomes need no run: a timer started there would already stand in calls as
        // "timer ..." and fail the comparison.
        if (c.setUp == SetUpOutcome::Background) window.RunTimers();
        EXPECT_EQ(window.calls, c.calls);

        const std::vector<std::wstring> lines = log.Lines();
        auto logged = [&](const std::wstring& l) {
            return std::find(lines.begin(), lines.end(), l) != lines.end();
        };
        EXPECT_EQ(logged(L"Back Ground Start"), c.setUp == SetUpOutcome::Background);
        // A failed write is only logged: the case with storeWorks false expects the same calls and
        // the same Background outcome as the one whose answer was kept.
        EXPECT_EQ(logged(L"Set Registory Startup Error"), !c.storeWorks);
        EXPECT_EQ(logged(L"No Tray Icon: the desktop has no notification area"),
                  c.setUp == SetUpOutcome::Background && !c.tray);
        // A missing value and one above 1, such as 7, both lead to the question; 0 and 1 are taken
        // as they are and nothing is written back.
        if (!c.startup.value || *c.startup.value > 1) {
            // Guards the two indexes below. A failed ASSERT leaves the whole test, so the
            // remaining cases would not run.
            ASSERT_GE(window.asked.size(), 2u);
            EXPECT_EQ(window.asked[0],
                      nq::text::format(LoadResText(1001), {L"KVX-844DC", L"KVX-844DC"}));
            EXPECT_EQ(window.asked[1], LoadResText(1027));
            EXPECT_EQ(stored, std::vector<std::uint32_t>{c.answers.front() ? 1u : 0u});
        } else {
            EXPECT_TRUE(stored.empty());
        }
        if (c.outcome == Outcome::Newer && c.setUp == SetUpOutcome::Background)
            EXPECT_EQ(window.asked.back(), nq::text::format(LoadResText(1002), {L"KVX-844DC"}));
        // The window opened for the user behaves as a manual one from then on.
        const bool manual =
            c.setUp == SetUpOutcome::Manual ||
            std::find(window.calls.begin(), window.calls.end(), "shown") != window.calls.end();
        // SetUpOutcome::Ends leaves the argument at "1" as well; only a window the user gets to
        // see turns it into "0".
        EXPECT_EQ(values.startArgument, manual ? L"0" : L"1");
        // The case holds value 1 next to the failed open, yet expects Manual and no calls: without
        // the key the value does not count. The 5 in the text is the setting's error.
        if (!c.startup.keyOpened)
            EXPECT_EQ(lines.front(),
                      L"RegCreateKeyEx Error(rtn=5) regKey(Software\\NORVAQ "
                      L"CORPORATION\\NqUpdateTool\\jpn\\Apl\\KVX844DC)");
    }
}

TEST(BackgroundFlow, TheTrayMenusExitEndsAHiddenProgramAndAManualStartIsNoBackgroundOne) {
    UpdateControlValues values;
    values.startArgument = L"1";
    UpdateLog log;
    RecordingWindow window;
    window.outcome = Outcome::TimeOut;
    // The write function is left empty because a start with Startup 1 stores nothing.
    BackgroundFlow flow(values, log, window, {[] { return StartupSetting{true, 0, 1u}; }, {}});
    window.flow = &flow;
    ASSERT_EQ(flow.SetUp(), SetUpOutcome::Background);
    // Returns with the program still hidden: after the time-out no timer is left, so nothing but
    // OnTrayExit can bring the close.
    window.RunTimers();
    EXPECT_TRUE(flow.TrayShown());
    // Drops the calls of the start so that the comparison sees those of the exit alone.
    window.calls.clear();
    flow.OnTrayExit();
    EXPECT_EQ(window.calls, (Calls{"tray remove", "close"}));

    // Anything but "1" is a manual start and is rewritten to "0", the empty argument included.
    for (const wchar_t* argument : {L"0", L"2", L""}) {
        UpdateControlValues manual;
        manual.startArgument = argument;
        RecordingWindow w;
        bool read = false;
        BackgroundFlow f(manual, log, w,
                         {[&] {
                              read = true;
                              return StartupSetting{};
                          },
                          {}});
        EXPECT_EQ(f.SetUp(), SetUpOutcome::Manual);
        EXPECT_EQ(manual.startArgument, L"0");
        // The argument decides before the store is touched, so a manual start never reads the
        // Startup value.
        EXPECT_FALSE(read);
        // In manual mode the same three reports must cause no call on the window, neither a timer
        // nor a question. The window's flow pointer can stay null, as no check is started through
        // it.
        f.OnResults(ResultStep::Stay);
        f.OnConnectionError();
        f.OnSessionClosed();
        EXPECT_TRUE(w.calls.empty());
    }
}

}  // namespace
