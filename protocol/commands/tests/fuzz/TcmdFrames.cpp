// Fuzz entry: the newer command layer's answers. The first byte picks what reads them:
//   0  a T-frame command (envelope, payload, name, STATUS)
//   1  the relay tunnel: its T-frame, and the unit's binary answer inside it
//   2  a binary command in byte-sum mode, 3 in CRC mode: the stream receiver picks frames out
//      of the bytes as they come, then each is verified and parsed
//   4  the older layer's frame parser and STATUS reader
// Faults of the answers are thrown as the layer's exceptions, which is what a run reports.
#include <cstdint>
#include <deque>
#include <memory>
#include <span>

#include "CmdKVX844B.h"
#include "CmdKVX844BM.h"
#include "ComLibException.h"
#include "Scmd.h"
#include "TFrame.h"
#include "Tcmd.h"

namespace {

using norvaq::com::ByteVector;
using norvaq::com::Icmd;

void tcmd(const ByteVector& frame) {
    norvaq::com::Tcmd cmd("RUINF");
    cmd.buildRequest(Icmd::StateFirst);
    cmd.parseFrame(Icmd::StateFirst, frame);
    cmd.isOk();
}

void tunnel(const ByteVector& frame) {
    auto inner = std::make_shared<norvaq::com::KVX844B::CmdGetDeviceName>();
    norvaq::com::KVX844BM::CmdEISOH<norvaq::com::KVX844B::CmdGetDeviceName> cmd(inner);
    cmd.clearAnswer();
    cmd.buildRequest(Icmd::StateFirst);
    cmd.parseFrame(Icmd::StateFirst, frame);
    cmd.isOk();
}

void stream(const ByteVector& bytes, int mode) {
    norvaq::com::Scmd cmd(98, mode);
    cmd.buildRequest(Icmd::StateFirst);
    std::deque<std::uint8_t> queue;
    // The bytes arrive in a few reads, as a port delivers them.
    for (std::size_t at = 0; at < bytes.size(); at += 7) {
        queue.insert(queue.end(), bytes.begin() + static_cast<long>(at),
                     bytes.begin() + static_cast<long>(std::min(at + 7, bytes.size())));
        if (cmd.syncFrameStart(queue) <= 1) continue;
        ByteVector frame;
        while (cmd.extractFrame(queue, frame)) {
            if (cmd.verifyFrame(Icmd::StateFirst, frame)) {
                cmd.parseFrame(Icmd::StateFirst, frame);
                cmd.isOk();
            }
            frame.clear();
        }
    }
}

void older(const ByteVector& frame) {
    TFrameAnswer answer;
    ParseTFrameResponse(frame, answer);
    for (const auto& [key, value] : answer.params) {
        std::uint16_t major = 0, minor = 0;
        ParseTFrameStatus(value, major, minor);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const ByteVector bytes(data + 1, data + size);
    try {
        switch (data[0] % 5) {
            case 0:
                tcmd(bytes);
                break;
            case 1:
                tunnel(bytes);
                break;
            case 2:
                stream(bytes, norvaq::com::Scmd::CheckByteSum);
                break;
            case 3:
                stream(bytes, norvaq::com::Scmd::CheckCrc);
                break;
            default:
                older(bytes);
                break;
        }
    } catch (const norvaq::com::ComLibException&) {
    }
    return 0;
}
