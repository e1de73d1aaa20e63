// One request/reply round trip through the link library against a simulated base unit on a
// pseudo-terminal. The receiver's pauses around each header byte are part of the protocol, so
// the wall time per frame is no measure of the host; what counts is the CPU time the calling
// thread spends per frame, against the time the frame takes on a 38,400-baud line (10 bits a
// byte). Counters: cpu_us (thread CPU per round trip), line_us (request and reply on the line),
// cpu_share_pct (the first as a percentage of the second; the target is below 1).
#include <benchmark/benchmark.h>
#include <time.h>

#include <vector>

#include "NqKVX844Comm/NqKVX844Comm.h"
#include "TFrame.h"
#include "nq/testing.h"
#include "nqsim/BaseUnit.h"

namespace {

constexpr double kBitsPerByte = 10.0;
constexpr double kBaud = 38400.0;

double threadCpuSeconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void RoundTrip(benchmark::State& state) {
    nq::testing::ScopedStore store;
    nqsim::BaseUnit unit({.serial = 0x2A0012AB});
    const std::size_t dataBytes = static_cast<std::size_t>(state.range(0));
    unit.setReply("RDATA", {.params = {{"STATUS", nqsim::Text(nqsim::kStatusDone)},
                                       {"DATA", TFrameBytes(dataBytes, 0x5A)}}});
    std::uint32_t serial = 0;
    if (NqKVX844_GetSerial(&serial, 1, NQKVX844_PID_COLLECTOR, 1) != 1 ||
        NqKVX844_OpenUSBComm(serial) != NQKVX844_OK) {
        state.SkipWithError("no simulated base unit");
        return;
    }
    const TFrameBytes request = BuildTFrame({}, "RDATA");
    std::vector<std::uint8_t> reply(1 << 16);
    double cpu = 0;
    std::int64_t replyBytes = 0;
    for (auto _ : state) {
        const double before = threadCpuSeconds();
        NqKVX844_ClearCommBuf(serial, 1);
        NqKVX844_ClearCommBuf(serial, 0);
        NqKVX844_SendComm(serial, request.data(), static_cast<int32_t>(request.size()));
        const int32_t n =
            NqKVX844_RecvComm(serial, reply.data(), static_cast<int32_t>(reply.size()), 2);
        cpu += threadCpuSeconds() - before;
        if (n <= 0) {
            state.SkipWithError("round trip failed");
            break;
        }
        replyBytes = n;
    }
    NqKVX844_CloseComm(serial);
    const double iterations = static_cast<double>(state.iterations());
    const double lineSeconds =
        static_cast<double>(request.size() + static_cast<std::size_t>(replyBytes)) * kBitsPerByte /
        kBaud;
    state.counters["reply_bytes"] = static_cast<double>(replyBytes);
    state.counters["cpu_us"] = cpu / iterations * 1e6;
    state.counters["line_us"] = lineSeconds * 1e6;
    state.counters["cpu_share_pct"] = cpu / iterations / lineSeconds * 100.0;
}

}  // namespace

BENCHMARK(RoundTrip)->Arg(16)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_MAIN();
