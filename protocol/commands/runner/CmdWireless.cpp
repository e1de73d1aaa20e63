/*
 * Builds the radio requests for the runner's phases and judges from the answers whether to go on
 * polling. Each request is rebuilt from the fields, with ACT chosen by phase, so values put
 * straight into params do not survive. CheckResponse then stores the accepted answer in params.
 * EWSTW adds its two parameters to the common ones, and EWLEX sends its cancel through the same
 * path.
 */
#include "CmdWireless.h"

#include <cstddef>

namespace {

// The runner's phases the radio requests and checks depend on.
constexpr int kPhaseFirstRequest = 3;
constexpr int kPhasePollRequest = 7;
constexpr int kPhasePollCheck = 10;
constexpr int kPhaseCancelRequest = 15;

constexpr int kActPoll = 1;
constexpr int kActCancel = 2;
constexpr int kPollIntervalMs = 500;
constexpr int kNoRequest = 1;
constexpr int kAnswerRefused = 4;
constexpr std::size_t kMaxValueLength = 0xFFFF;

}  // namespace

CmdWireless::CmdWireless(const std::string& name_, int handle_) : CmdBase(name_, handle_, 0) {}

bool CmdWireless::ActForPhase(int phase_, int& actValue) const {
    switch (phase_) {
        case kPhaseFirstRequest:
            actValue = act;
            return true;
        case kPhasePollRequest:
            actValue = kActPoll;
            return true;
        case kPhaseCancelRequest:
            actValue = kActCancel;
            return true;
        default:
            return false;
    }
}

void CmdWireless::SetWirelessParams(int actValue) {
    // An accepted answer is still in params when the next polling request is built; without the
    // clear its values would be sent back.
    params.clear();
    params["CH"] = IntToDecimalBytes(ch);
    params["ID"] = id;
    params["RELAY"] = relay;
    if (num >= 0) params["NUM"] = IntToDecimalBytes(num);
    if (max >= 0) params["MAX"] = IntToDecimalBytes(max);
    params["ACT"] = IntToDecimalBytes(actValue);
    if (band != 0) params["BAND"] = IntToDecimalBytes(band);
}

int CmdWireless::BuildRequest(int phase_, TFrameBytes& out) {
    int actValue = 0;
    if (!ActForPhase(phase_, actValue)) {
        out.clear();
        return kNoRequest;
    }
    SetWirelessParams(actValue);
    return BuildParamsRequest(out);
}

int CmdWireless::CheckResponse(int phase_) {
    // A running operation answers 4/0001, which the plain test for a minor number of 0 would
    // refuse, so polling answers are judged by the whole STATUS.
    if (phase_ == kPhasePollCheck) {
        const int judgement = CmdJudgement(*this);
        if (judgement != kCmdWirelessDone && judgement != kCmdWirelessRunning)
            return kAnswerRefused;
    } else if (statusMinor != 0) {
        return kAnswerRefused;
    }
    params = answers;
    return 0;
}

int CmdWireless::PollIntervalMs() {
    return kPollIntervalMs;
}

bool CmdWireless::PollAgain() {
    return CmdJudgement(*this) == kCmdWirelessRunning;
}

int CmdWireless::SetRelay(const TFrameBytes& route) {
    if (route.size() > kMaxValueLength) return 1;
    relay = route.empty() ? TFrameBytes(1, 0) : route;
    return 0;
}

CmdEWSTW::CmdEWSTW(int handle_) : CmdWireless("EWSTW", handle_) {}

int CmdEWSTW::BuildRequest(int phase_, TFrameBytes& out) {
    // The base call clears params, so FORMAT and DATA can only be added after it, and the frame is
    // then built again to include them.
    if (const int r = CmdWireless::BuildRequest(phase_, out); r != 0) return r;
    params["FORMAT"] = IntToDecimalBytes(format);
    params["DATA"] = block;
    return BuildParamsRequest(out);
}

CmdEWLRU::CmdEWLRU(int handle_) : CmdWireless("EWLRU", handle_) {}

CmdEWLEX::CmdEWLEX(int handle_) : CmdWireless("EWLEX", handle_) {}

int CmdEWLEX::BuildCancelRequest(int, TFrameBytes& out) {
    // The phase passed in is ignored, because only phase 15 makes ActForPhase choose ACT 2.
    return BuildRequest(kPhaseCancelRequest, out);
}
