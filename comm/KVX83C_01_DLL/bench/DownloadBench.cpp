// A full download as the collector manager runs it (the download preparation, then every block,
// then DllEndFunc), from the simulated collector pacing its bytes at 38,400 baud in a process of
// its own, so that this process's CPU time is the host's alone.
//
// The wall time is set against what the line and the protocol allow: every byte on the wire at
// 3,840 bytes a second (10 bits a byte, both ways, the wake-up bytes included), plus the waits
// the protocol itself prescribes: 20 ms before and after each wake-up byte, and one poll
// interval (10 ms for these commands) per reply stage, the reader's first round.
//
// Counters per download: wall_ms; line_ms (the bytes alone); limit_ms (bytes and prescribed
// waits); over_limit_pct (wall against limit; the target is below 10); cpu_ms (user and system
// time of this process); cpu_pct (CPU against wall; the target is below 5).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <memory>
#include <vector>

#include "KVX83C_01_DLL/KVX83C_01_DLL.h"
#include "nq/testing.h"
#include "nqsim/CollectorDataSets.h"
#include "nqsim/CollectorProcess.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kBytesPerSecond = 3840.0;
constexpr double kWakeUpWaits = 0.040;   // 20 ms before and 20 ms after the wake-up byte
constexpr double kPollInterval = 0.010;  // timing class 0
constexpr int kBlock = 1024;
constexpr std::size_t kRequestBytes = 9;  // both requests carry two data bytes
constexpr std::size_t kFrameOverhead = 7;

double cpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    const auto sec = [](const timeval& t) { return t.tv_sec + t.tv_usec * 1e-6; };
    return sec(u.ru_utime) + sec(u.ru_stime);
}

struct Limit {
    double lineSeconds = 0;
    double waitSeconds = 0;
};

// What a download of `set` needs on the wire and in prescribed waits.
Limit limitOf(const nqsim::CollectorDataSet& set) {
    const std::size_t count = set.data.size();
    const std::size_t blocks = (count + kBlock - 1) / kBlock;
    // The header read and the first block each open the port: a wake-up byte each.
    std::size_t bytes = 2 + kRequestBytes + kFrameOverhead + set.header.size();
    bytes += blocks * (kRequestBytes + kFrameOverhead) + count;
    Limit l;
    l.lineSeconds = static_cast<double>(bytes) / kBytesPerSecond;
    l.waitSeconds = 2 * kWakeUpWaits + (2 + static_cast<double>(blocks)) * kPollInterval;
    return l;
}

// Downloads data set `number`: whether every byte arrived as the simulator holds it.
bool downloadOnce(int com, std::uint8_t number, const std::vector<std::uint8_t>& want) {
    DllInitFunc(com, 38400);
    int count = 0;
    bool ok = InitDataGet(&count, number) == 1 && count == static_cast<int>(want.size());
    const int blocks = (count + kBlock - 1) / kBlock;
    for (int i = 0; ok && i < blocks; ++i) {
        const int length = (i == blocks - 1 && count % kBlock) ? count % kBlock : kBlock;
        ok = DataListGetOneCycle(length, i, 0) == 1;
    }
    if (ok) {
        const std::uint8_t* data = NqRecvAllDataPointer(GetRecvAllData()->downloadBuffer);
        ok = std::vector<std::uint8_t>(data, data + count) == want;
    }
    DllEndFunc();
    return ok;
}

void FullDownload(benchmark::State& state) {
    nq::testing::ScopedStore store;
    std::unique_ptr<nqsim::CollectorProcess> collector;
    try {
        collector = std::make_unique<nqsim::CollectorProcess>(
            NQSIM_PROGRAM, std::vector<std::string>{"--baud", "38400"});
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    const auto sets = nqsim::CollectorSampleDataSets();
    const auto number = static_cast<std::uint8_t>(state.range(0));
    const nqsim::CollectorDataSet& set = sets.at(number - 1u);
    double wall = 0, cpu = 0;
    for (auto _ : state) {
        const double cpu0 = cpuSeconds();
        const auto t0 = Clock::now();
        const bool ok = downloadOnce(collector->comNumber(), number, set.data);
        wall += std::chrono::duration<double>(Clock::now() - t0).count();
        cpu += cpuSeconds() - cpu0;
        if (!ok) {
            state.SkipWithError("download failed or differs from the simulator's data");
            return;
        }
    }
    const double n = static_cast<double>(state.iterations());
    const Limit limit = limitOf(set);
    const double limitSeconds = limit.lineSeconds + limit.waitSeconds;
    state.counters["bytes"] = static_cast<double>(set.data.size());
    state.counters["wall_ms"] = wall / n * 1e3;
    state.counters["line_ms"] = limit.lineSeconds * 1e3;
    state.counters["limit_ms"] = limitSeconds * 1e3;
    state.counters["over_limit_pct"] = (wall / n / limitSeconds - 1.0) * 100.0;
    state.counters["cpu_ms"] = cpu / n * 1e3;
    state.counters["cpu_pct"] = cpu / wall * 100.0;
}

}  // namespace

// Data sets 2 (4,096 bytes: four whole blocks) and 6 (3,000 bytes: a short last block).
BENCHMARK(FullDownload)
    ->Arg(2)
    ->Arg(6)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_MAIN();
