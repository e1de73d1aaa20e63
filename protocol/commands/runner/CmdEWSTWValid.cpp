/*
 * Carries a radio write and an optional read-back through one state machine. Each operation has a
 * starting request, sent with act, and polling requests sent with ACT 1 until the judgement says
 * done. BuildRequest chooses the frame from state, CheckResponse advances state on accepted
 * answers, and PollAgain decides whether the run goes on. The block is compared with readBlock
 * once a read is complete.
 */
#include "CmdEWSTWValid.h"

namespace {

constexpr int kActPoll = 1;
constexpr int kNoRequest = 1;
constexpr int kAnswerRefused = 4;
constexpr const char* kReadName = "EWSTR";

bool DoneOrRunning(int judgement) {
    return judgement == kCmdWirelessDone || judgement == kCmdWirelessRunning;
}

}  // namespace

CmdEWSTWValid::CmdEWSTWValid(int handle_) : CmdEWSTW(handle_) {}

int CmdEWSTWValid::Validate() {
    state = kWrite;
    return 0;
}

// FORMAT and DATA are set again for each request, polling included, because every accepted answer
// has replaced params.
int CmdEWSTWValid::BuildWrite(int actValue, TFrameBytes& out) {
    SetWirelessParams(actValue);
    params["FORMAT"] = IntToDecimalBytes(format);
    params["DATA"] = block;
    return BuildParamsRequest(out);
}

int CmdEWSTWValid::BuildRead(int actValue, TFrameBytes& out) {
    SetWirelessParams(actValue);
    // Framed directly because BuildParamsRequest would send the command's own name instead of the
    // read's.
    out = BuildTFrame(params, kReadName);
    return out.empty() ? kNoRequest : 0;
}

int CmdEWSTWValid::BuildRequest(int, TFrameBytes& out) {
    switch (state) {
        case kWrite:
            return BuildWrite(act, out);
        case kWriteRunning:
            return BuildWrite(kActPoll, out);
        case kWritten:
            // The clock starts with the first read, so time spent on the write does not count
            // against the limit, while later re-reads do.
            startTick = CmdVerifyTick(timings);
            state = kReading;
            return BuildRead(act, out);
        case kReading:
            // The read's first answer never came: the runner polls again on a fresh link, and
            // the read is started again.
            return BuildRead(act, out);
        case kReadRunning:
            return BuildRead(kActPoll, out);
        case kReadBack:
            if (CmdVerifyGiveUp(*this, timings, startTick, out)) return kCmdVerifyGaveUp;
            state = kReading;
            return BuildRead(act, out);
        default:
            out.clear();
            return kNoRequest;
    }
}

int CmdEWSTWValid::CheckResponse(int phase_) {
    const int judgement = CmdJudgement(*this);
    switch (state) {
        case kWrite:
        case kReading:
            // A starting request needs a minor number of 0. The polling states below go by the
            // whole judgement instead, so there a minor number of 0 with another major number can
            // still be refused.
            if (statusMinor != 0) return kAnswerRefused;
            params = answers;
            state = state == kWrite ? kWriteRunning : kReadRunning;
            return 0;
        case kWriteRunning:
            if (!DoneOrRunning(judgement)) return kAnswerRefused;
            params = answers;
            // While the judgement says running, state stays put and the next round sends the same
            // poll again.
            if (judgement == kCmdWirelessDone) state = kWritten;
            return 0;
        case kReadRunning:
            if (!DoneOrRunning(judgement)) return kAnswerRefused;
            params = answers;
            if (judgement == kCmdWirelessDone) {
                readBlock = GetData();
                state = kReadBack;
            }
            return 0;
        default:
            return CmdWireless::CheckResponse(phase_);
    }
}

int CmdEWSTWValid::PollIntervalMs() {
    return timings.pollIntervalMs;
}

// Decides by the state CheckResponse has just set. A running operation always needs another round;
// in kWritten, false ends the run without a read, and true leads BuildRequest to start one.
bool CmdEWSTWValid::PollAgain() {
    switch (state) {
        case kWriteRunning:
        case kReadRunning:
            return true;
        case kWritten:
            return verify && SettingsBlockChangesLateSetting(block);
        case kReadBack:
            return SettingsBlockNeedsReRead(block, readBlock);
        default:
            return false;
    }
}
