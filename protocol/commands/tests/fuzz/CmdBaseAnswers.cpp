// Fuzz entry: the older command layer's answers as the command runner takes them. The first
// byte picks the command (a plain one, the clock read, the registration-data read with and
// without its stream check, a radio operation); the rest is a run of answer frames, each a u16
// length and its bytes, parsed and checked as the first answer and then as polling answers
// while the command polls, and the run completed.
#include <cstdint>
#include <memory>

#include "CmdBase.h"
#include "CmdDTIM.h"
#include "CmdSETF.h"
#include "CmdWireless.h"
#include "nqfuzz/input.h"

namespace {

std::unique_ptr<CmdBase> commandFor(std::uint8_t pick) {
    switch (pick % 5) {
        case 0:
            return std::make_unique<CmdBase>("RUINF", 1, 0);
        case 1:
            return std::make_unique<CmdRDTIM>(1, 0);
        case 2:
        case 3: {
            auto read = std::make_unique<CmdRSETF>(1, 0);
            read->useStreamCheck = pick % 5 == 3;
            return read;
        }
        default:
            return std::make_unique<CmdWireless>("WSCAN", 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    nqfuzz::Input in(data, size);
    auto cmd = commandFor(in.take<std::uint8_t>());
    if (cmd->Validate() != 0) return 0;
    TFrameBytes request;
    cmd->BuildRequest(3, request);
    bool first = true;
    while (in.left() > 0) {
        const auto frame = in.bytes(in.take<std::uint16_t>());
        if (cmd->ParseResponse(first ? 4 : 8, frame) != 0) return 0;
        if (cmd->CheckResponse(first ? 6 : 10) != 0) return 0;
        if (first ? cmd->PollIntervalMs() == 0 : !cmd->PollAgain()) break;
        first = false;
        cmd->BuildRequest(7, request);
        cmd->statusMajor = 0;
        cmd->statusMinor = 0;
    }
    cmd->Complete();
    return 0;
}
