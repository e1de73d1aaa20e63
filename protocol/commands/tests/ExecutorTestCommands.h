#pragma once
// Commands of the newer layer for the executor's tests, unit and end-to-end alike.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "ArgException.h"
#include "Tcmd.h"

namespace newcmdtest {

using norvaq::com::ByteVector;
using norvaq::com::Icmd;
using norvaq::com::Tcmd;

// Succeeds with STATUS 2/0000, as the base unit's plain commands do.
class DoneCmd : public Tcmd {
  public:
    explicit DoneCmd(const std::string& name) : Tcmd(name) {}
    bool isOk() const override { return judgement() == 20000; }
};

// Keeps polling while the unit answers "still running" (STATUS 2/0001), like a radio operation;
// can have a cancel exchange (ACT=0 in place of ACT=1). Counts what the executor asked of it.
class PollingCmd : public DoneCmd {
  public:
    explicit PollingCmd(const std::string& name, int pollMs = 1, int timeoutMs = 5000)
        : DoneCmd(name), pollMs_(pollMs), timeoutMs_(timeoutMs) {
        setPrm("ACT", "1");
    }

    ByteVector buildRequest(State state) override {
        ++built;
        lastBuildState = state;
        setPrm("ACT", state == StateCancel ? "0" : "1");
        return Tcmd::buildRequest(state);
    }
    void parseFrame(State state, const ByteVector& frame) override {
        ++parsed;
        Tcmd::parseFrame(state, frame);
    }
    void clearAnswer() override {
        ++cleared;
        Tcmd::clearAnswer();
    }
    void finish() override { ++finished; }
    bool needsPoll(State) const override { return judgement() == 20001; }
    bool hasCancel() const override { return cancellable; }
    int pollInterval(State) const override { return pollMs_; }
    int timeoutMs(State) const override { return timeoutMs_; }

    bool cancellable = false;
    int built = 0;
    int parsed = 0;
    int cleared = 0;
    int finished = 0;
    State lastBuildState = StateFirst;

  private:
    int pollMs_;
    int timeoutMs_;
};

// A request of exactly `size` bytes: a DATA value that fills the frame up ("NAME:" is 6 bytes,
// "DATA=" and its length 7, the envelope 6).
inline std::string FillerFor(const std::string& name, std::size_t size) {
    return std::string(size - 6 - (name.size() + 1) - 7, 'x');
}

// Refuses its argument, as the commands' validators do.
class BadArgCmd : public DoneCmd {
  public:
    BadArgCmd() : DoneCmd("EISCL") {}
    void validate() override {
        ++validated;
        norvaq::com::ThrowUnless(false,
                                 norvaq::com::ArgException::IllegalValueFunctor("EISCL.DATA"));
    }
    int validated = 0;
};

// Builds its request by calling `fault` (which throws whatever the test wants).
class FaultyCmd : public Icmd {
  public:
    explicit FaultyCmd(std::function<void()> fault) : fault_(std::move(fault)) {}
    void validate() override { ++validated; }
    ByteVector buildRequest(State) override {
        fault_();
        return {};
    }
    int validated = 0;

  private:
    std::function<void()> fault_;
};

}  // namespace newcmdtest
