/*
 * Runs a list of commands on a worker thread. Start launches CmdThreadProc, whose Runner takes
 * each command through Attempt: validate, open or keep the link, exchange one request and answer,
 * poll if asked, then complete. Failures travel as exceptions up to RunCommand, which records them
 * in the command and chooses between a retry, the next command and the end of the run. The starter
 * and the worker share the CmdThreadParam: its atomics may be used during a run, while its list
 * and the commands belong to the worker until busy clears.
 */
#include "CmdRunner.h"

#include <algorithm>
#include <exception>
#include <system_error>

#include "CmdException.h"
#include "CmdLink.h"
#include "CmdLogger.h"
#include "nq/log.h"
#include "nq/pump.h"

namespace {

constexpr const char* kModule = "HubCfgCommand";

// Phases recorded in a command.
constexpr short kPhaseStart = 0;
constexpr short kPhaseOpen = 1;
constexpr short kPhaseValidate = 2;
constexpr short kPhaseRequest = 3;
constexpr short kPhaseReceive = 4;
constexpr short kPhaseParse = 5;
constexpr short kPhaseCheck = 6;
constexpr short kPhasePollRequest = 7;
constexpr short kPhasePollReceive = 8;
constexpr short kPhasePollCheck = 10;
constexpr short kPhaseCancelRequest = 15;
constexpr short kPhaseCancelReceive = 16;
// Passed to TimeoutSec alone, to get the time recorded for the run; it is not stored as a
// command's phase.
constexpr int kPhaseRunRecord = 19;

constexpr int kReceiveCapacity = 65536;
constexpr int kLanOpenTries = 12;
constexpr int kUsbOpenTries = 3;
constexpr int kReceiveSide = 1;
constexpr int kTransmitSide = 0;
// The minor number a run that went on too long records: that of a receive time-out.
constexpr int kRunTooLongMinor = 1000 - kCmdLinkTimeout;
constexpr auto kPumpStep = std::chrono::milliseconds(50);

using Clock = std::chrono::steady_clock;

// The link the runner holds between commands.
struct HeldLink {
    bool open = false;
    bool lan = false;
    std::string host;
    int port = 0;
    // Given by OpenLAN for a LAN link; for USB it is the command's own handle.
    int handle = 0;
};

// Lives for one run on the worker thread. It keeps references to the run and its link, so both
// must outlive it; held_ and failures_ are touched by that thread alone and need no lock.
class Runner {
  public:
    explicit Runner(CmdThreadParam& run)
        : run_(run), link_(run.link ? *run.link : NqKVX844CmdLink()) {}

    void Run();

  private:
    // EndRun leaves the rest of the list unattempted.
    enum class Next { Continue, EndRun };

    Next RunCommand(std::size_t index, const std::shared_ptr<CmdBase>& cmd);
    void Attempt(const std::shared_ptr<CmdBase>& cmd);
    bool CanKeepHeldLink(const CmdBase& cmd) const;
    void CloseHeld();
    void Open(const std::shared_ptr<CmdBase>& cmd);
    void Exchange(const std::shared_ptr<CmdBase>& cmd);
    void Poll(const std::shared_ptr<CmdBase>& cmd);
    void SendCancel(const std::shared_ptr<CmdBase>& cmd);
    void SendFrame(const std::shared_ptr<CmdBase>& cmd, const TFrameBytes& frame, short phase);
    int Receive(const std::shared_ptr<CmdBase>& cmd, TFrameBytes& into, int timeoutSec);
    Next Failed(std::size_t index, const CmdBase& cmd);
    void Post(unsigned message, std::intptr_t lParam);
    void Sleep(std::chrono::milliseconds duration);

    CmdThreadParam& run_;
    CmdLink& link_;
    HeldLink held_;
    int failures_ = 0;
};

void Runner::Post(unsigned message, std::intptr_t lParam) {
    if (run_.notifyWindow) run_.notifyWindow->PostCmdNotice(message, &run_, lParam);
}

void Runner::Sleep(std::chrono::milliseconds duration) {
    // A zero or negative duration returns at once, so timings can be set to 0.
    if (duration.count() > 0) std::this_thread::sleep_for(duration);
}

void Runner::Run() {
    run_.busy = true;
    run_.cancelRequested = false;
    run_.startTick = CmdTickCount();
    try {
        for (std::size_t i = 0; i < run_.commands.size(); ++i) {
            const std::shared_ptr<CmdBase> cmd = run_.commands[i];
            if (!cmd) {
                // An empty entry still gets its notice, under its own index, and does not count as
                // a failure.
                Post(CmdDoneMessage, static_cast<std::intptr_t>(i));
                continue;
            }
            if (RunCommand(i, cmd) == Next::EndRun) break;
        }
    } catch (...) {
        // Only a failing allocation in the loop itself gets here; the run still ends properly.
        nq::log::write(nq::log::Level::Error, kModule, "command run ended by an exception");
    }
    // The link is closed before the end notice goes out. busy is still set at that moment, so
    // whoever receives the notice must wait for busy to clear before releasing or restarting the
    // run.
    CloseHeld();
    Post(CmdRunEndMessage, failures_);
}

Runner::Next Runner::Failed(std::size_t index, const CmdBase& cmd) {
    // Reached once per command, after its last attempt, so a command that used up several retries
    // adds one to the count.
    Post(CmdDoneMessage, static_cast<std::intptr_t>(index));
    ++failures_;
    return cmd.stopOnFailure ? Next::EndRun : Next::Continue;
}

Runner::Next Runner::RunCommand(std::size_t index, const std::shared_ptr<CmdBase>& cmd) {
    // retries counts the extra attempts: with 2, attempts 0, 1 and 2 run, and the failure of
    // attempt 2 is final.
    for (int attempt = 0;; ++attempt) {
        try {
            Attempt(cmd);
            Post(CmdDoneMessage, static_cast<std::intptr_t>(index));
            return Next::Continue;
        } catch (const CmdExceptionError& e) {
            // statusMajor and statusMinor are left alone here, so the STATUS of the answer that
            // was judged stays readable.
            cmd->phase = e.Phase();
            if (attempt < cmd->retries) continue;
            return Failed(index, *cmd);
        } catch (const CmdExceptionDllError& e) {
            cmd->phase = e.Phase();
            cmd->statusMinor = static_cast<std::uint16_t>(e.MinorCode());
            // A lost connection ends the run whatever retries and stopOnFailure say.
            if (e.IsConnectionLost()) {
                ++failures_;
                return Next::EndRun;
            }
            if (attempt < cmd->retries) continue;
            return Failed(index, *cmd);
        } catch (const CmdExceptionCancel& e) {
            // A cancelled command is not added to the failure count.
            cmd->phase = e.Phase();
            Post(CmdDoneMessage, static_cast<std::intptr_t>(index));
            return Next::EndRun;
        } catch (const CmdExceptionTimeout& e) {
            cmd->phase = e.Phase();
            cmd->statusMinor = static_cast<std::uint16_t>(e.MinorCode());
            Post(CmdDoneMessage, static_cast<std::intptr_t>(index));
            ++failures_;
            return Next::EndRun;
        } catch (...) {
            // A command's own operation threw. The command keeps the step it reached, so it
            // reads as failed; a retry would only meet the same fault. What was under way on
            // the link is unknown, so the link is not handed to the next command.
            std::string what = "unknown exception";
            // The bare throw raises the exception being handled once more so that its type can be
            // told; one not derived from std::exception keeps the default text.
            try {
                throw;
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
            }
            nq::log::write(nq::log::Level::Error, kModule, "%s failed in phase %d: %s",
                           cmd->name.c_str(), cmd->phase, what.c_str());
            CloseHeld();
            return Failed(index, *cmd);
        }
    }
}

bool Runner::CanKeepHeldLink(const CmdBase& cmd) const {
    if (!held_.open) return false;
    if (!cmd.lanHost.empty())
        return held_.lan && held_.host == cmd.lanHost && held_.port == cmd.lanPort;
    // USB links are matched by handle. A LAN command after a USB one, or the reverse, never
    // matches, so the link is changed.
    return !held_.lan && held_.handle == cmd.handle;
}

void Runner::CloseHeld() {
    if (!held_.open) return;
    // Cleared before the call, so that the same handle is not closed a second time, even if Close
    // should throw.
    held_.open = false;
    link_.Close(held_.handle);
}

void Runner::Attempt(const std::shared_ptr<CmdBase>& cmd) {
    // Checked before each attempt, retries included. Phase 0 keeps a command that succeeded in an
    // earlier run from still reading as done.
    if (run_.cancelRequested) throw CmdExceptionCancel(cmd, kPhaseStart);

    const bool keep = CanKeepHeldLink(*cmd);
    // A LAN handle exists only once a link is open, so a command joining the held link has to take
    // it over; for USB the two are already equal.
    if (keep && !cmd->lanHost.empty()) cmd->handle = held_.handle;

    run_.runTimeoutSec = cmd->TimeoutSec(kPhaseRunRecord);
    cmd->statusMajor = 0;
    cmd->statusMinor = 0;
    cmd->phase = kPhaseValidate;
    if (const int r = cmd->Validate(); r != 0) throw CmdExceptionError(cmd, kPhaseValidate, r);

    // A failed exchange leaves the link held, so a retry normally goes out over the same link;
    // after a failed open nothing is held and the retry opens again.
    if (!keep) {
        CloseHeld();
        Open(cmd);
    }
    Exchange(cmd);
    // An interval of 0 marks a command that is finished with its first answer.
    if (cmd->PollIntervalMs() != 0) Poll(cmd);
    // No command expects anything after its last answer; whatever is left is thrown away.
    link_.ClearBuf(cmd->handle, kReceiveSide);
    link_.ClearBuf(cmd->handle, kTransmitSide);
    cmd->ExtraReceive();
    cmd->Complete();
    // Set last: if ExtraReceive or Complete throws, the command keeps its earlier phase and reads
    // as failed.
    cmd->phase = kCmdPhaseDone;
}

void Runner::Open(const std::shared_ptr<CmdBase>& cmd) {
    cmd->phase = kPhaseOpen;
    int result = 0;
    if (!cmd->lanHost.empty()) {
        // With the default pause, twelve failed tries spend 60 s in pauses alone, besides the time
        // the opens take. cancelRequested is not looked at in between.
        for (int i = 0; i < kLanOpenTries; ++i) {
            int handle = 0;
            result = link_.OpenLAN(cmd->lanHost, static_cast<std::uint16_t>(cmd->lanPort),
                                   cmd->lanPassword, handle);
            if (result == 0) {
                cmd->handle = handle;
                held_ = {true, true, cmd->lanHost, cmd->lanPort, handle};
                return;
            }
            Sleep(run_.timings.lanOpenPause);
        }
    } else {
        // USB tries follow each other without a pause.
        for (int i = 0; i < kUsbOpenTries; ++i) {
            result = link_.OpenUSB(cmd->handle);
            if (result == 0) {
                held_ = {true, false, {}, 0, cmd->handle};
                return;
            }
        }
    }
    // Carries the code of the last try; those of the earlier ones are dropped.
    throw CmdExceptionDllError(cmd, kPhaseOpen, result);
}

void Runner::SendFrame(const std::shared_ptr<CmdBase>& cmd, const TFrameBytes& frame, short phase) {
    // Discards what an earlier exchange left behind, so that a late answer already in the buffer
    // is not taken for the answer to this frame.
    link_.ClearBuf(cmd->handle, kReceiveSide);
    link_.ClearBuf(cmd->handle, kTransmitSide);
    LogHexDump(frame);
    const int r = link_.Send(cmd->handle, frame.data(), static_cast<int>(frame.size()));
    if (r != 0) throw CmdExceptionDllError(cmd, phase, r);
}

int Runner::Receive(const std::shared_ptr<CmdBase>& cmd, TFrameBytes& into, int timeoutSec) {
    // The buffer is offered at full size and then cut to the bytes received. After a negative
    // result it still holds 65536 zeros, so callers must check the result before using it; a
    // result of 0 gives an empty answer that goes on to the parser.
    into.assign(kReceiveCapacity, 0);
    const int r = link_.Recv(cmd->handle, into.data(), kReceiveCapacity, timeoutSec);
    if (r >= 0) {
        into.resize(std::min(r, kReceiveCapacity));
        LogHexDump(into);
    }
    return r;
}

void Runner::Exchange(const std::shared_ptr<CmdBase>& cmd) {
    // Each step records its phase before it starts, so an exception from the command's own code
    // still shows where it happened.
    cmd->phase = kPhaseRequest;
    if (const int r = cmd->BuildRequest(kPhaseRequest, cmd->request); r != 0)
        throw CmdExceptionError(cmd, kPhaseRequest, r);
    SendFrame(cmd, cmd->request, kPhaseRequest);

    cmd->phase = kPhaseReceive;
    // The time-out is asked for with the request phase (3), not the receive phase (4); CmdEINIT's
    // 10 s depend on that.
    if (const int r = Receive(cmd, cmd->response, cmd->TimeoutSec(kPhaseRequest)); r < 0)
        throw CmdExceptionDllError(cmd, kPhaseReceive, r);

    cmd->phase = kPhaseParse;
    if (const int r = cmd->ParseResponse(kPhaseReceive, cmd->response); r != 0)
        throw CmdExceptionError(cmd, kPhaseParse, r);
    cmd->phase = kPhaseCheck;
    if (const int r = cmd->CheckResponse(kPhaseCheck); r != 0)
        throw CmdExceptionError(cmd, kPhaseCheck, r);
}

void Runner::Poll(const std::shared_ptr<CmdBase>& cmd) {
    // Fixed once per attempt: reopening the link does not extend it, but a retry starts a new one.
    const Clock::time_point deadline = Clock::now() + run_.timings.pollLimit;
    for (;;) {
        cmd->phase = kPhasePollRequest;
        if (run_.cancelRequested) {
            // If the cancel exchange itself fails, its exception replaces the cancel. With a retry
            // left, the next Attempt finds cancelRequested still set and ends the run as cancelled
            // in phase 0.
            SendCancel(cmd);
            throw CmdExceptionCancel(cmd, kPhasePollRequest);
        }
        if (Clock::now() >= deadline)
            throw CmdExceptionTimeout(cmd, kPhasePollRequest, kRunTooLongMinor);
        // The wait comes before the request, since an answer has only just arrived. The interval
        // is read afresh each round, so a command may change it.
        Sleep(std::chrono::milliseconds(cmd->PollIntervalMs()));

        if (const int r = cmd->BuildRequest(kPhasePollRequest, cmd->request); r != 0)
            throw CmdExceptionError(cmd, kPhasePollRequest, r);
        // Cleared after the request is built, so BuildRequest can still see the last STATUS, yet
        // before sending, so that an old STATUS does not pass for this answer's.
        cmd->statusMajor = 0;
        cmd->statusMinor = 0;
        SendFrame(cmd, cmd->request, kPhasePollRequest);

        cmd->phase = kPhasePollReceive;
        const int r = Receive(cmd, cmd->response, cmd->TimeoutSec(kPhasePollRequest));
        // Only a time-out is ridden out here, without using up a retry; the loop then goes back
        // through the cancel and deadline checks. For LAN, Open also gives the command its new
        // handle.
        if (r == kCmdLinkTimeout) {
            // The base unit went quiet while the operation runs on; a fresh link usually
            // brings it back. Poll again whatever PollAgain says.
            CloseHeld();
            Sleep(run_.timings.pollReopenPause);
            Open(cmd);
            continue;
        }
        if (r < 0) throw CmdExceptionDllError(cmd, kPhasePollReceive, r);
        // While polling, a parse failure is recorded under the receive step (8), not the parse
        // step (5) of the first exchange.
        if (const int p = cmd->ParseResponse(kPhasePollReceive, cmd->response); p != 0)
            throw CmdExceptionError(cmd, kPhasePollReceive, p);
        cmd->phase = kPhasePollCheck;
        if (const int c = cmd->CheckResponse(kPhasePollCheck); c != 0)
            throw CmdExceptionError(cmd, kPhasePollCheck, c);
        if (!cmd->PollAgain()) return;
    }
}

void Runner::SendCancel(const std::shared_ptr<CmdBase>& cmd) {
    cmd->phase = kPhaseCancelRequest;
    TFrameBytes cancel;
    if (const int r = cmd->BuildCancelRequest(kPhaseCancelRequest, cancel); r != 0)
        throw CmdExceptionError(cmd, kPhaseCancelRequest, r);
    // An empty frame means the command has nothing to send on a cancel.
    if (cancel.empty()) return;
    cmd->statusMajor = 0;
    cmd->statusMinor = 0;
    SendFrame(cmd, cancel, kPhaseCancelRequest);
    cmd->phase = kPhaseCancelReceive;
    // The answer goes into a local buffer and is not parsed: cmd->response keeps the last one
    // received for the command, and STATUS stays 0/0.
    TFrameBytes answer;
    if (const int r = Receive(cmd, answer, cmd->TimeoutSec(kPhaseCancelRequest)); r < 0)
        throw CmdExceptionDllError(cmd, kPhaseCancelReceive, r);
}

void RunList(std::vector<std::shared_ptr<CmdBase>> commands) {
    CmdThreadParam run;
    run.commands = std::move(commands);
    if (!run.Start()) {
        // Nothing ran: no command may keep a success from an earlier run.
        for (const auto& cmd : run.commands)
            if (cmd) cmd->phase = kPhaseStart;
        return;
    }
    while (run.busy) PumpMessagesFor(100);
}

}  // namespace

CmdThreadParam::~CmdThreadParam() {
    // Not joinable means that no worker was ever started, so there is nothing to wait for.
    if (!worker_.joinable()) return;
    // The runner clears the flag as it begins, so a cancel set before its worker got going
    // would be lost and the whole list would run; keep asking until the run has ended.
    while (busy) {
        cancelRequested = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker_.join();
}

int CmdThreadParam::AddCommand(std::shared_ptr<CmdBase> command) {
    commands.push_back(std::move(command));
    return 0;
}

bool CmdThreadParam::Start() {
    if (busy) return false;
    if (worker_.joinable()) worker_.join();  // the last run has ended: busy is clear
    // Set before the thread exists: a caller that checks right after Start cannot see false too
    // early, and a quick worker's final clearing is not overwritten.
    busy = true;
    try {
        worker_ = std::thread(CmdThreadProc, this);
    } catch (const std::system_error& e) {
        nq::log::write(nq::log::Level::Error, kModule, "cannot start the command thread: %s",
                       e.what());
        busy = false;
        return false;
    }
    return true;
}

unsigned CmdThreadProc(CmdThreadParam* param) {
    if (!param) return 0;
    try {
        // The Runner is a temporary, gone before busy is cleared, so it no longer refers to the
        // run when the starter may release it.
        Runner(*param).Run();
    } catch (...) {
        // Runner::Run catches everything itself; this only guards its construction.
    }
    param->busy = false;  // last action: the starter may release the run from here on
    return 0;
}

void RunCmds1(std::shared_ptr<CmdBase> c1) {
    RunList({std::move(c1)});
}

void RunCmds2(std::shared_ptr<CmdBase> c1, std::shared_ptr<CmdBase> c2) {
    RunList({std::move(c1), std::move(c2)});
}

void RunCmds3(std::shared_ptr<CmdBase> c1, std::shared_ptr<CmdBase> c2,
              std::shared_ptr<CmdBase> c3) {
    RunList({std::move(c1), std::move(c2), std::move(c3)});
}

void RunCmds4(std::shared_ptr<CmdBase> c1, std::shared_ptr<CmdBase> c2, std::shared_ptr<CmdBase> c3,
              std::shared_ptr<CmdBase> c4) {
    RunList({std::move(c1), std::move(c2), std::move(c3), std::move(c4)});
}

void RunCmds5(std::shared_ptr<CmdBase> c1, std::shared_ptr<CmdBase> c2, std::shared_ptr<CmdBase> c3,
              std::shared_ptr<CmdBase> c4, std::shared_ptr<CmdBase> c5) {
    RunList({std::move(c1), std::move(c2), std::move(c3), std::move(c4), std::move(c5)});
}

void PumpMessagesFor(unsigned ms) {
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    // With 120 ms, events are dispatched at about 0, 50 and 100 ms and the call returns at about
    // 150; with 0 nothing is dispatched.
    while (Clock::now() < end) {
        nq::pump::DispatchPending();
        std::this_thread::sleep_for(kPumpStep);
    }
}

std::uint32_t CmdTickCount() {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch());
    // Keeps the low 32 bits, which wrap after about 49.7 days. Subtract ticks as unsigned: from
    // 4294967290 to 10 gives 16 ms.
    return static_cast<std::uint32_t>(ms.count());
}
