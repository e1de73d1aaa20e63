#pragma once
// The base unit's side of its radio commands (EWSTW, EWLRU, EWLEX): a request with ACT 0 (or any
// ACT but 1 and 2) starts an operation and is answered at once; each polling request (ACT 1) is
// answered "still running" for as many rounds as the plan says and then with the outcome; ACT 2
// cancels the operation under way. Attach it to any simulated base unit:
//
//     nqsim::BaseUnit unit;
//     nqsim::WirelessRadio radio(unit);
//     radio.setPlan("EWLRU", {.runningPolls = 2, .result = {{"LEVEL", ...}}});
//     ... host runs EWLRU ...
//     radio.operations();   // what was started, polled and cancelled
//
// A poll or cancel with no operation of that command under way gets kRadioIdle. The state lives
// as long as the unit answers with it, even past this object.
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "nqsim/TFrameUnit.h"

namespace nqsim {

inline const char* const kRadioDone = "0004/0000";     // judgement 40000
inline const char* const kRadioRunning = "0004/0001";  // judgement 40001
// This simulator's answer to a poll or cancel that has no operation to go with.
inline const char* const kRadioIdle = "0004/0009";

// How the operations of one command go.
struct RadioPlan {
    std::string acceptStatus = kRadioDone;  // the answer to the starting request
    int runningPolls = 1;                   // polls answered kRadioRunning before the outcome
    std::string doneStatus = kRadioDone;    // the outcome's STATUS
    TFrameParams result{};                  // further parameters of the outcome (LEVEL, ...)
    // Outcome parameters by the RELAY the operation was started with, in place of result: a
    // signal test polls over each station in turn and each station hears its own levels.
    std::map<TFrameBytes, TFrameParams> resultByRelay{};
};

struct RadioOperation {
    std::string command;
    TFrameParams start;     // the parameters of the request that started it
    int polls = 0;          // polling requests it answered
    bool finished = false;  // the outcome was given
    bool cancelled = false;
};

class WirelessRadio {
  public:
    explicit WirelessRadio(TFrameUnit& unit,
                           std::vector<std::string> commands = {"EWSTW", "EWLRU", "EWLEX"});

    // For operations of `command` started from now on; without one the default plan applies.
    void setPlan(const std::string& command, RadioPlan plan);
    // Every operation started, in order.
    std::vector<RadioOperation> operations() const;

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace nqsim
