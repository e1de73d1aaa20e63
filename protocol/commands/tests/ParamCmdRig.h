/*
 * Wires a FakeLink into a CmdThreadParam, runs one command and pumps messages until the run is no
 * longer busy. Receipts made by Answer are queued on the link before Run; afterwards SentParams
 * and Value turn the recorded request frames back into readable text.
 */
#pragma once
// Runs parameter-set commands through the real runner against a scripted link.
#include <memory>
#include <string>
#include <vector>

#include "CmdRunner.h"
#include "FakeLink.h"

namespace paramtest {

using cmdtest::Receipt;
using cmdtest::Text;

inline TFrameParams Params(std::initializer_list<std::pair<const std::string, std::string>> kv) {
    TFrameParams p;
    for (const auto& [k, v] : kv) p[k] = Text(v);
    return p;
}

inline Receipt Answer(const std::string& name, TFrameParams params,
                      const char* status = "0002/0000") {
    // Overwrites a STATUS already in params; a different one has to come through the status
    // argument.
    params["STATUS"] = Text(status);
    return {BuildTFrame(params, name), 0};
}

// The parameters of each request sent, in order.
inline std::vector<TFrameParams> SentParams(const cmdtest::FakeLink& link) {
    std::vector<TFrameParams> out;
    for (const auto& frame : link.sent()) {
        TFrameAnswer parsed;
        ParseTFrameResponse(frame, parsed);
        out.push_back(parsed.params);
    }
    return out;
}

inline std::string Value(const TFrameParams& p, const std::string& key) {
    const auto it = p.find(key);
    return it == p.end() ? "<absent>" : std::string(it->second.begin(), it->second.end());
}

struct Rig {
    Rig() {
        run.link = &link;
        run.timings.pollReopenPause = std::chrono::milliseconds(1);
    }
    void Run(std::shared_ptr<CmdBase> cmd) {
        // The command list starts afresh, but the link's records keep growing over several runs.
        run.commands.clear();
        run.AddCommand(std::move(cmd));
        if (!run.Start()) return;
        while (run.busy) PumpMessagesFor(1);
    }
    cmdtest::FakeLink link;
    CmdThreadParam run;  // last: joined before the link goes
};

}  // namespace paramtest
