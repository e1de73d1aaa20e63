#pragma once
// One exchange (or a run of exchanges) with a base unit in the newer command layer. An executor
// (Executor.h) drives it: validate, clearAnswer, buildRequest, send, parseFrame of each answer,
// further polling exchanges while needsPoll says so, finish. Faults are thrown (ExecResult,
// ComLibException, ArgException); whether the unit accepted the command is isOk's business.
//
// The T-frame command is Tcmd (Tcmd.h); binary frames for Bluetooth units derive Icmd as well.
// A command object is used by one run at a time.
#include <cstdint>
#include <vector>

namespace norvaq::com {

using ByteVector = std::vector<std::uint8_t>;

class Icmd {
  public:
    // Which exchange a building or parsing call is for.
    enum State : int {
        StateFirst = 0,   // the first exchange of a command
        StatePoll = 1,    // a polling exchange
        StateCancel = 2,  // the exchange that cancels a running command
    };

    Icmd() = default;
    Icmd(const Icmd&) = default;
    Icmd(Icmd&&) = default;
    Icmd& operator=(const Icmd&) = default;
    Icmd& operator=(Icmd&&) = default;
    virtual ~Icmd() = default;

    // Checks the arguments (ThrowUnless, ArgException.h); called before the first exchange when
    // validateOnBegin is set. Nothing here.
    virtual void validate() {}
    // Forgets the last answer; called before the first exchange. Nothing here.
    virtual void clearAnswer() {}
    // Called after the last answer was parsed. Nothing here.
    virtual void finish() {}
    // The frame to send for this exchange. Empty here.
    virtual ByteVector buildRequest(State) { return {}; }
    // Takes in one answer frame; throws on a faulty one. Nothing here.
    virtual void parseFrame(State, const ByteVector&) {}
    // Whether the command has a cancel exchange.
    virtual bool hasCancel() const { return false; }
    // Whether a polling exchange follows the answer just parsed.
    virtual bool needsPoll(State) const { return false; }
    // Milliseconds to wait before a polling exchange.
    virtual int pollInterval(State) const { return 0; }
    // Milliseconds allowed for one answer.
    virtual int timeoutMs(State) const { return 5000; }
    // Whether the last answer says the command succeeded; each command knows its success value.
    virtual bool isOk() const { return false; }

    bool validateOnBegin = true;
};

}  // namespace norvaq::com
