#pragma once
// Commands the runner tests drive: a plain one with a short answer wait, and one that polls as
// the radio commands do.
#include <string>

#include "CmdBase.h"

namespace cmdtest {

// Waits timeoutSec for each answer (the product's 5 s by default).
class QuickCmd : public CmdBase {
  public:
    QuickCmd(const char* name, int handle, int timeoutSec = 1)
        : CmdBase(name, handle, 0), timeoutSec_(timeoutSec) {}
    int TimeoutSec(int) override { return timeoutSec_; }

  private:
    int timeoutSec_;
};

struct RadioOptions {
    bool hasCancel = true;  // ACT 2 cancels; without, there is no cancel request
    int pollMs = 1;
    int timeoutSec = 5;
};

// Polls as the radio commands do: ACT 0 first, then ACT 1 every round while the unit answers
// "still running" (40001), done at 40000; its cancel request carries ACT 2.
class RadioCmd : public QuickCmd {
  public:
    explicit RadioCmd(int handle, RadioOptions options = {})
        : QuickCmd("EWLEX", handle, options.timeoutSec), options_(options) {}
    int BuildRequest(int phase, TFrameBytes& out) override {
        SetAct(phase == 7 ? 1 : phase == 15 ? 2 : 0);
        return BuildParamsRequest(out);
    }
    int BuildCancelRequest(int phase, TFrameBytes& out) override {
        if (!options_.hasCancel) return CmdBase::BuildCancelRequest(phase, out);
        return BuildRequest(phase, out);
    }
    int CheckResponse(int phase) override {
        if (phase != 10) return CmdBase::CheckResponse(phase);
        const int j = CmdJudgement(*this);
        if (j != 40000 && j != 40001) return 4;
        params = answers;
        return 0;
    }
    int PollIntervalMs() override { return options_.pollMs; }
    bool PollAgain() override { return CmdJudgement(*this) == 40001; }

  private:
    RadioOptions options_;
};

// The ACT a request carried, "" when none.
inline std::string ActOf(const TFrameParams& params) {
    const auto it = params.find("ACT");
    return it == params.end() ? "" : std::string(it->second.begin(), it->second.end());
}

}  // namespace cmdtest
