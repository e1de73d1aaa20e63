#pragma once
// The command runner of the older command layer: runs a list of commands in order on a worker
// thread against base units, keeping one link open while consecutive commands go to the same
// unit, retrying failed attempts, polling commands that run on in the base unit, sending a
// command's cancel request when the starter cancels, and telling an optional window after each
// command and at the end.
//
// Every outcome ends up in the command itself: phase (kCmdPhaseDone after success, otherwise
// the step that failed), statusMajor and statusMinor (the last answer's STATUS, or 1000 minus the
// link library's code after a link failure, e.g. 1028 for a receive time-out).
//
// Two ways to start a run:
//   RunCmds2(a, b);                 // waits, keeping the calling window thread responsive
// or, to follow a run through notices:
//   auto run = std::make_unique<CmdThreadParam>();
//   run->AddCommand(a); run->notifyWindow = this; run->Start();
//   ... on CmdDoneMessage / CmdRunEndMessage ...; run->cancelRequested = true to cancel
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CmdBase.h"

class CmdLink;
class CmdThreadParam;

// The notices of a run, numbered as the window messages they have always been.
inline constexpr unsigned kCmdWmUser = 0x0400;
inline constexpr unsigned CmdDoneMessage = kCmdWmUser + 11;    // lParam: the command's index
inline constexpr unsigned CmdRunEndMessage = kCmdWmUser + 12;  // lParam: commands that failed

// Where a run's notices go: a window implements it by queueing an event for its own thread
// (wxQueueEvent); headless users queue them for the thread that pumps (nq/pump.h).
class CmdNotifyWindow {
  public:
    virtual ~CmdNotifyWindow() = default;
    // Called on the runner's worker thread. Posts, never waits for the window thread, never
    // touches a window. param is the run's record (the window message's wParam).
    virtual void PostCmdNotice(unsigned message, CmdThreadParam* param,
                               std::intptr_t lParam) noexcept = 0;
};

// The long waits of a run. The product keeps these values; tests shorten them.
struct CmdRunTimings {
    // After each failed LAN open, the last of the twelve included.
    std::chrono::milliseconds lanOpenPause{5000};
    // After a polling answer failed to arrive, before the link is opened again.
    std::chrono::milliseconds pollReopenPause{5000};
    // How long one attempt may go on polling, whether the base unit keeps saying "still
    // running" or stops answering. Far beyond any radio operation; it only keeps a run that
    // nobody can cancel from going on for ever. Ends the run with a time-out (minor 1028).
    std::chrono::milliseconds pollLimit{std::chrono::minutes(10)};
};

// One run: the starter owns it and keeps it, the commands and notifyWindow alive until busy is
// false. It may be started again once busy is false.
class CmdThreadParam {
  public:
    CmdThreadParam() = default;
    // A run still in progress is cancelled and waited for.
    ~CmdThreadParam();
    CmdThreadParam(const CmdThreadParam&) = delete;
    CmdThreadParam& operator=(const CmdThreadParam&) = delete;

    // Appends a command (an empty pointer is allowed and skipped by the run); 0.
    int AddCommand(std::shared_ptr<CmdBase> command);

    // Sets busy and runs CmdThreadProc on a worker thread of its own. False (busy cleared again,
    // nothing run) when no thread could be started or a run is still in progress.
    bool Start();

    std::vector<std::shared_ptr<CmdBase>> commands;
    CmdNotifyWindow* notifyWindow = nullptr;   // null: no notices
    std::atomic<bool> cancelRequested{false};  // set by the starter; cleared when a run begins
    std::atomic<bool> busy{false};             // true from Start until the run's last action
    std::atomic<std::uint32_t> startTick{0};   // millisecond tick when the run began
    std::atomic<int> runTimeoutSec{0};         // TimeoutSec(19) of the command being attempted
    CmdLink* link = nullptr;                   // null: the base-unit link library
    CmdRunTimings timings;

  private:
    std::thread worker_;
};

// The worker's procedure: runs param's list to the end and clears busy as its last action. 0.
unsigned CmdThreadProc(CmdThreadParam* param);

// Run one to five commands in the order given on a worker thread, with no notices, and return
// when the run has ended; the window thread's events are dispatched meanwhile (nq/pump.h).
void RunCmds1(std::shared_ptr<CmdBase> c1);
void RunCmds2(std::shared_ptr<CmdBase> c1, std::shared_ptr<CmdBase> c2);
void RunCmds3(std::shared_ptr<CmdBase> c1, std::shared_ptr<CmdBase> c2,
              std::shared_ptr<CmdBase> c3);
void RunCmds4(std::shared_ptr<CmdBase> c1, std::shared_ptr<CmdBase> c2, std::shared_ptr<CmdBase> c3,
              std::shared_ptr<CmdBase> c4);
void RunCmds5(std::shared_ptr<CmdBase> c1, std::shared_ptr<CmdBase> c2, std::shared_ptr<CmdBase> c3,
              std::shared_ptr<CmdBase> c4, std::shared_ptr<CmdBase> c5);

// Keeps the calling window thread responsive for ms milliseconds: dispatches its pending events,
// sleeps 50 ms, and again, until the time has passed (so up to about 50 ms longer).
void PumpMessagesFor(unsigned ms);

// The millisecond tick the runner records (32 bits, wrapping, monotonic).
std::uint32_t CmdTickCount();
