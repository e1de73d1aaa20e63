// The collector manager's download as the download dialog runs it, with every output on (the
// data file, a text export and an lkz file per data set).
//
// WholeDownload: every data set of the simulated collector's families that the download
// handles, from the simulator pacing its bytes at 38,400 baud in a process of its own. The wall
// time is set against what the line and the protocol allow: every byte on the wire at 3,840
// bytes a second (10 bits a byte, both ways, the wake-up bytes included), plus the waits the
// protocol prescribes (20 ms before and after each wake-up byte, one poll interval of 10 ms per
// reply stage). Counters: wall_ms, line_ms, limit_ms, over_limit_pct (target below 10).
//
// OutputStage/n: the files of the largest data set of family n (as many values as the family's
// data sets hold) written from a downloaded receive record, against the time that data set takes
// on the line. Counters: output_ms, transfer_ms, output_pct (target below 5).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "collector/Kvx83cCollector.h"
#include "collector/RecvRecord.h"
#include "download/DownloadRun.h"
#include "helpers/ModelTexts.h"
#include "list/DataInfo.h"
#include "nq/bytes.h"
#include "nq/testing.h"
#include "nqsim/CollectorDataSets.h"
#include "nqsim/CollectorDevice.h"
#include "nqsim/CollectorProcess.h"

namespace {

using Clock = std::chrono::steady_clock;
using H = nqsim::CollectorHeaderLayout;

constexpr double kBytesPerSecond = 3840.0;
constexpr double kWakeUpWaits = 0.040;
constexpr double kPollInterval = 0.010;
constexpr std::size_t kBlock = 1024;
constexpr std::size_t kRequestBytes = 9;
constexpr std::size_t kFrameOverhead = 7;
constexpr std::size_t kMemoRequest = 7, kMemoReply = 16;

struct Limit {
    double line = 0, waits = 0;
    double total() const { return line + waits; }
};

// The header read and the first block each open the port: a wake-up byte each.
Limit LimitOf(const nqsim::CollectorDataSet& set) {
    const std::size_t count = set.data.size();
    const std::size_t blocks = (count + kBlock - 1) / kBlock;
    std::size_t bytes = 2 + kRequestBytes + kFrameOverhead + set.header.size();
    bytes += blocks * (kRequestBytes + kFrameOverhead) + count;
    return {static_cast<double>(bytes) / kBytesPerSecond,
            2 * kWakeUpWaits + (2 + static_cast<double>(blocks)) * kPollInterval};
}

struct NoView : DataInfoView {
    void ShowMessage(const std::wstring&, bool) override {}
    void ShowProgress(const std::wstring&, bool) override {}
    void DestroyProgress() override {}
    void RebuildColumns() override {}
    void AddListRow(int, const DataSetRow&) override {}
};

struct CountingRunView : DownloadRunView {
    int ok = 0;
    void SetResultText(int, const std::wstring& text) override { ok += text == L"OK"; }
    void SetProgressPosition(int) override {}
    void ShowMessage(const std::wstring&, bool) override {}
    bool AskYesNo(const std::wstring&) override { return true; }
    void CloseSoon() override {}
    void UpdateMainRow(const DataSetRow&) override {}
};

// The host side of the collector manager with every output on into one folder.
struct Host {
    Kvx83cCollector library;
    NqKVX844Link link;
    CommLog log;
    StComm comm{library, link, log};
    AppFlags flags;
    nq::Profile profile{L"NORVAQ CORPORATION", L"KVX-844DC Manager"};
    FileNameHistory history;
    nq::testing::ScopedTempDir dir{"kvxbench"};
    CollectorDataInfo info{comm,
                           flags,
                           profile,
                           history,
                           {[] { return std::int64_t{1717210800}; }, [] { return GraphPrograms{}; },
                            true, std::wstring(dir.path().begin(), dir.path().end())}};
    bool Read() {
        NoView view;
        info.GetDataInfo(view);
        for (DataSetRow& r : info.Records()) r.textDelimiter = r.lkzOutput = 1;
        return !info.Records().empty();
    }
    std::unique_ptr<DownloadRun> MakeRun() {
        auto run =
            std::make_unique<DownloadRun>(comm, info.CollectorSerial(), info.TimeZoneMinutes());
        std::vector<int> numbers;
        for (const DataSetRow& r : info.Records())
            if (IsSupportedModel(r.model)) {
                run->AddDataSet(r);
                numbers.push_back(r.number);
            }
        run->SetMemoStamp(info.MemoStamp());
        run->SetSelection(numbers);
        run->FillList();
        return run;
    }
    ~Host() { comm.St_DllEndFunc(); }
};

void WholeDownload(benchmark::State& state) {
    nq::testing::ScopedStore store;
    std::unique_ptr<nqsim::CollectorProcess> collector;
    try {
        collector = std::make_unique<nqsim::CollectorProcess>(
            NQSIM_PROGRAM, std::vector<std::string>{"--baud", "38400", "--families"});
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    Host host;
    if (!host.Read()) {
        state.SkipWithError("no data sets read");
        return;
    }
    Limit limit{static_cast<double>(2 + kMemoRequest + kMemoReply) / kBytesPerSecond,
                kWakeUpWaits + kPollInterval};
    std::size_t handled = 0;
    for (const nqsim::CollectorDataSet& set : nqsim::CollectorAllFamilyDataSets()) {
        if (!IsSupportedModel(set.modelCode())) continue;
        const Limit l = LimitOf(set);
        limit.line += l.line;
        limit.waits += l.waits;
        ++handled;
    }
    double wall = 0;
    for (auto _ : state) {
        auto run = host.MakeRun();
        CountingRunView view;
        const auto t0 = Clock::now();
        run->Start(view);
        wall += std::chrono::duration<double>(Clock::now() - t0).count();
        if (view.ok != static_cast<int>(handled)) {
            state.SkipWithError("a data set was not written with all its files");
            return;
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["data_sets"] = static_cast<double>(handled);
    state.counters["wall_ms"] = wall / n * 1e3;
    state.counters["line_ms"] = limit.line * 1e3;
    state.counters["limit_ms"] = limit.total() * 1e3;
    state.counters["over_limit_pct"] = (wall / n / limit.total() - 1.0) * 100.0;
}

// The family's data set grown to the values its data sets hold at most.
nqsim::CollectorDataSet Largest(nqsim::CollectorDataSet set, int channels) {
    const std::size_t bytes = channels == 1 ? 32000 : static_cast<std::size_t>(channels) * 16000;
    const std::vector<std::uint8_t> pattern = set.data;
    set.data.resize(bytes);
    for (std::size_t i = 0; i < bytes; ++i) set.data[i] = pattern[i % pattern.size()];
    const auto put16 = [&](std::size_t at, std::size_t v) {
        nq::le::put16(set.header, at, static_cast<std::uint16_t>(v));
    };
    put16(H::kByteCount, bytes);
    const std::uint16_t model = set.modelCode();
    const std::uint8_t form = set.header[H::kBlockForm];
    if ((model == 1127 && form != 2) || (model == 1152 && form == 3))
        put16(H::kBlock + 58, bytes);  // the logger table's count
    else
        put16(H::kBlock + 30, bytes);  // the channel block's count
    return set;
}

void OutputStage(benchmark::State& state) {
    std::vector<nqsim::CollectorDataSet> families;
    for (const nqsim::CollectorDataSet& s : nqsim::CollectorAllFamilyDataSets())
        if (IsSupportedModel(s.modelCode())) families.push_back(s);
    const auto index = static_cast<std::size_t>(state.range(0));
    if (index >= families.size()) {
        state.SkipWithError("no such family");
        return;
    }
    nq::testing::ScopedStore store;
    nqsim::CollectorDevice collector;
    // Channels as the data set's values interleave them.
    const nqsim::CollectorDataSet& f = families[index];
    const std::uint16_t model = f.modelCode();
    const std::uint8_t form = f.header[H::kBlockForm];
    int channels = 1;
    if (model == 85 || model == 94 || model == 175) channels = 2;
    if (model == 1127) channels = form == 2 ? 2 : 4;
    if (model == 1152) channels = form == 3 ? 3 : form == 2 ? 2 : 1;
    const nqsim::CollectorDataSet set = Largest(f, channels);
    collector.update([&](nqsim::CollectorState& s) { s.dataSets = {set}; });
    Host host;
    if (!host.Read()) {
        state.SkipWithError("no data sets read");
        return;
    }
    const DataSetRow row = host.info.Records()[0];
    std::vector<std::uint8_t> record(recv::kSize);
    St_DownloadProgress progress;
    const int port = host.comm.St_GetConnectPortNum();
    const int r = host.comm.St_DownloadData(progress, static_cast<std::uint16_t>(port), 1, record);
    const std::uint8_t* samples = recv::Address(record.data(), recv::kSamplesAddress);
    if (r <= 0 || !samples) {
        state.SkipWithError("download failed");
        return;
    }
    const std::vector<DataSetRow> rows{row};
    const OutputContext context{rows, host.info.CollectorSerial(), host.info.TimeZoneMinutes()};
    double wall = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const DataSetOutcome o = WriteDownloadedDataSet(
            1, row.model, record, {samples, static_cast<std::size_t>(r)}, context);
        wall += std::chrono::duration<double>(Clock::now() - t0).count();
        if (o.kind != DataSetOutcome::Written || o.text != FileStep::Written ||
            o.lkz != FileStep::Written) {
            state.SkipWithError("not every file was written");
            break;
        }
    }
    host.comm.St_DllEndFunc();
    const double n = static_cast<double>(state.iterations());
    const double transfer = LimitOf(set).total();
    state.SetLabel(std::to_string(row.model) + " " + std::to_string(r) + " bytes");
    state.counters["output_ms"] = wall / n * 1e3;
    state.counters["transfer_ms"] = transfer * 1e3;
    state.counters["output_pct"] = wall / n / transfer * 100.0;
}

}  // namespace

BENCHMARK(WholeDownload)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OutputStage)
    ->DenseRange(0, 16)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_MAIN();
