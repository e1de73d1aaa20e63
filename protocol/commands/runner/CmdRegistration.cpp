/*
 * Builds the requests of the relay, repeater and initialisation commands. Each constructor passes
 * a frame name, handle and retry count to CmdBase, and values collect in params, from setters
 * beforehand or from fields inside BuildRequest, until the frame is built from them. The runner
 * calls BuildRequest for each attempt and again for each poll, so building must give a usable
 * frame however often it is repeated.
 */
#include "CmdRegistration.h"

#include <new>

#include "TextHelpers.h"

namespace {

constexpr int kPhaseFirstRequest = 3;
constexpr int kDefaultTimeoutSec = 5;
// Initialising takes the base unit longer than any other command before it answers.
constexpr int kInitFirstAnswerTimeoutSec = 10;
constexpr unsigned kMaxRepeaterNum = 250;

template <typename Cmd>
std::shared_ptr<Cmd> Make(int handle) {
    // Only a failed allocation becomes an empty pointer; any other exception from the constructor
    // reaches the caller.
    try {
        return std::make_shared<Cmd>(handle);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

CmdEIREG::CmdEIREG(int handle_, int retries_) : CmdBase("EIREG", handle_, retries_) {}

int CmdEIREG::BuildRequest(int, TFrameBytes& out) {
    // The field wins over a BAND already in params: left at its default of 0, it still replaces
    // that value.
    params["BAND"] = IntToDecimalBytes(band);
    return BuildParamsRequest(out);
}

CmdEISET::CmdEISET(int handle_, int retries_) : CmdBase("EISET", handle_, retries_) {}

int CmdEISET::BuildRequest(int, TFrameBytes& out) {
    return BuildParamsRequest(out);
}

CmdEISCL::CmdEISCL(int handle_, int retries_) : CmdBase("EISCL", handle_, retries_) {}

int CmdEISCL::BuildRequest(int, TFrameBytes& out) {
    // An ID or NAME set through the CmdBase setters is lost here, as is what an earlier attempt
    // put in.
    params.clear();
    params["ACT"] = IntToDecimalBytes(act);
    params["DATA"] = data;
    return BuildParamsRequest(out);
}

CmdEIWRS::CmdEIWRS(int handle_, int retries_) : CmdBase("EIWRS", handle_, retries_) {}

int CmdEIWRS::BuildRequest(int, TFrameBytes& out) {
    return BuildParamsRequest(out);
}

CmdEIRSP::CmdEIRSP(int handle_, int retries_) : CmdBase("EIRSP", handle_, retries_) {}

int CmdEIRSP::BuildRequest(int, TFrameBytes& out) {
    return BuildParamsRequest(out);
}

CmdEINIT::CmdEINIT(int handle_, int retries_) : CmdBase("EINIT", handle_, retries_) {}

int CmdEINIT::BuildRequest(int, TFrameBytes& out) {
    return BuildParamsRequest(out);
}

int CmdEINIT::TimeoutSec(int phase_) {
    // Phase 3 gives 10 s; a poll (7) and the runner's run record (19) give 5 s.
    return phase_ == kPhaseFirstRequest ? kInitFirstAnswerTimeoutSec : kDefaultTimeoutSec;
}

bool CmdEINIT::SetMode(const std::wstring& text) {
    // The result reads the other way round from usual, and an earlier MODE stays in params.
    if (text.empty()) return true;
    const std::string ansi = WideToAnsi(text.c_str());
    params["MODE"] = TFrameBytes(ansi.begin(), ansi.end());
    return false;
}

CmdEISER::CmdEISER(int handle_) : CmdBase("EISER", handle_, 0) {}

CmdEISOH::CmdEISOH(int handle_, int retries_) : CmdBase("EISOH", handle_, retries_) {}

int CmdEISOH::BuildRequest(int, TFrameBytes& out) {
    // The frame goes out with this request only; params keep what the user set.
    TFrameParams sent = params;
    sent["DATA"] = data;
    out = BuildTFrame(sent, name);
    // An empty frame means that building failed; the 1 makes the runner give up the attempt before
    // anything is sent.
    return out.empty() ? 1 : 0;
}

CmdKENSA::CmdKENSA(int handle_, int retries_) : CmdBase("KENSA", handle_, retries_) {}

int CmdKENSA::BuildRequest(int, TFrameBytes& out) {
    params["CMD"] = TFrameBytes(cmdText.begin(), cmdText.end());
    params["DATA"] = data;
    return BuildParamsRequest(out);
}

CmdRBLEP::CmdRBLEP(int handle_, int retries_) : CmdBase("RBLEP", handle_, retries_) {}

CmdRUST::CmdRUST(const std::string& name_, int handle_, int retries_)
    : CmdBase(name_, handle_, retries_) {}

int CmdRUST::SetNum(unsigned int num) {
    // 250 passes and 251 does not; -1 arrives as 4294967295 and is refused too. A refusal leaves
    // the earlier NUM in place, and the limit keeps the cast to int below in range.
    if (num > kMaxRepeaterNum) return 1;
    params["NUM"] = IntToDecimalBytes(static_cast<int>(num));
    return 0;
}

int CmdRUST::SetCh(int ch) {
    if (ch < 0) return 1;
    params["CH"] = IntToDecimalBytes(ch);
    return 0;
}

int CmdRUST::SetBand(int band) {
    params["BAND"] = IntToDecimalBytes(band);
    return 0;
}

CmdRRUST::CmdRRUST(int handle_, int retries_) : CmdRUST("RRUST", handle_, retries_) {}

CmdWRUST::CmdWRUST(int handle_, int retries_) : CmdRUST("WRUST", handle_, retries_) {}

int CmdWRUST::BuildRequest(int, TFrameBytes& out) {
    return BuildParamsRequest(out);
}

std::shared_ptr<CmdEIREG> MakeCmdEIREG(int handle) {
    return Make<CmdEIREG>(handle);
}

std::shared_ptr<CmdEISET> MakeCmdEISET(int handle) {
    return Make<CmdEISET>(handle);
}

std::shared_ptr<CmdWRUST> MakeCmdWRUST(int handle) {
    return Make<CmdWRUST>(handle);
}
