/*
 * Drives a write and its read-backs as a small state machine. BuildRequest picks the request from
 * state and moves it to kReading, and CheckResponse moves it on when an answer is accepted.
 * PollAgain then compares sentBlock with readBlock to decide on another round.
 */
#include "CmdEISETValid.h"

namespace {

constexpr int kActWrite = 0;
constexpr int kActRead = 1;
constexpr int kNoRequest = 1;
constexpr int kAnswerRefused = 4;

}  // namespace

CmdEISETValid::CmdEISETValid(int handle_, int retries_) : CmdEISET(handle_, retries_) {}

int CmdEISETValid::Validate() {
    state = kWrite;
    // The block is kept apart because an accepted answer replaces params, DATA included.
    sentBlock = GetData();
    return 0;
}

int CmdEISETValid::BuildReadBack(TFrameBytes& out) {
    // The read-back carries what the write's answer left in params, less its STATUS.
    SetAct(kActRead);
    RemoveParam("STATUS");
    return BuildParamsRequest(out);
}

int CmdEISETValid::BuildRequest(int, TFrameBytes& out) {
    switch (state) {
        case kWrite:
            SetAct(kActWrite);
            return BuildParamsRequest(out);
        case kWritten:
            // Taken once, before the first read-back, so the time limit covers all re-reads
            // together.
            startTick = CmdVerifyTick(timings);
            state = kReading;
            return BuildReadBack(out);
        case kReading:
            // A read-back whose answer never came: the runner polls again on a fresh link.
            return BuildReadBack(out);
        case kReadBack:
            // The limit is tested before state changes or another read-back is built.
            if (CmdVerifyGiveUp(*this, timings, startTick, out)) return kCmdVerifyGaveUp;
            state = kReading;
            return BuildReadBack(out);
        default:
            out.clear();
            return kNoRequest;
    }
}

int CmdEISETValid::CheckResponse(int) {
    if (statusMinor != 0) return kAnswerRefused;
    params = answers;
    if (state == kWrite) {
        state = kWritten;
    } else if (state == kReading) {
        readBlock = GetData();
        state = kReadBack;
    }
    return 0;
}

int CmdEISETValid::PollIntervalMs() {
    return timings.pollIntervalMs;
}

bool CmdEISETValid::PollAgain() {
    // False after the write itself; the first read-back relies on the polling round the runner
    // always makes.
    return state == kReadBack && SettingsBlockNeedsReRead(sentBlock, readBlock);
}
