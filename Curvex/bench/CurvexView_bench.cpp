// Opening and drawing eight channels of the most samples a slot holds (four kv3 files of two
// channels of 65,535 samples each) in a 1280-pixel-wide graph, against reading the same files
// alone; redrawing at full view, at 1/100 zoom and after a change of the view; and a cursor
// drag through the real view. Drawing goes to an off-screen bitmap
// through the graph window's own paint calls, so it needs a display (xvfb-run).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/MainFrame_ui.h"
#include "doc/CurvexDoc.h"
#include "doc/DataFiles.h"
#include "graph/GraphInteraction.h"
#include "graph/GraphWnd_ui.h"
#include "nq/profile.h"
#include "tests/Kv3Fixture.h"
#include "tests/ViewDriving.h"
#include "view/CurvexView_ui.h"
#include "view/DataWinTarget.h"

namespace {

using namespace curvex;

constexpr int kWidth = 1280, kHeight = 600;
constexpr std::size_t kSamples = 65535;

struct Files {
    std::string dir;
    std::vector<std::string> paths;
    Files() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "curvexbench-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        for (int f = 0; f < 4; ++f) {
            testing::Kv3Spec s;
            s.model = 8305;
            s.interval = 60;
            s.last = 1700000000 + (kSamples - 1) * 60;
            s.name1 = "t" + std::to_string(f);
            s.name2 = "h" + std::to_string(f);
            for (std::size_t i = 0; i < kSamples; ++i) {
                s.ch1.push_back(static_cast<std::uint16_t>(1200 + 300 * std::sin(i / 500.0 + f)));
                s.ch2.push_back(static_cast<std::uint16_t>(1500 + 300 * std::cos(i / 700.0 + f)));
            }
            paths.push_back(dir + "/f" + std::to_string(f) + ".kv3");
            testing::writeFile(paths.back(), testing::kv3Bytes(s));
        }
    }
    ~Files() { std::filesystem::remove_all(dir); }
};

Files& files() {
    static Files f;
    return f;
}

// The first file fills slots 1 and 2, each later one joins into the next free pair.
struct JoinUi : CurvexDocUi {
    LoadMode AskLoadMode(const std::string&) override { return LoadMode::Join; }
    void ShowMessage(const std::string&, Icon) override {}
};

void Draw(CGraphWnd& graph, wxDC& dc, const Rect& plot) {
    graph.PaintLeftScale(dc, plot);
    graph.PaintRightScale(dc, plot);
    graph.PaintCurves(dc, plot);
}

const Rect kPlot{36, 18, kWidth - 18, kHeight - 40};

void BM_ReadFiles(benchmark::State& state) {
    for (auto _ : state) {
        for (const auto& p : files().paths) {
            FileData d;
            benchmark::DoNotOptimize(LoadKv3Data(p.c_str(), d));
        }
    }
}

// One graph holding the eight channels: opened, placed into the slots, the recent-file list
// written and the full ranges set.
struct Loaded {
    CGraphWnd graph;
    JoinUi ui;
    nq::Profile profile{L"NORVAQ CORPORATION", L"curvex-bench"};
    Loaded() {
        CCurvexDoc doc(graph.Slots(), ui, profile);
        for (const auto& p : files().paths) doc.OpenByExtension(p);
        ApplyFullRanges(graph.Slots(), {}, false, kPlot.width(), graph.LeftRange(),
                        graph.RightRange(), nullptr, nullptr);
    }
};

void BM_Open(benchmark::State& state) {
    for (auto _ : state) {
        Loaded l;
        benchmark::DoNotOptimize(l.graph.LeftRange().dataEnd);
    }
}

void BM_OpenAndFirstDraw(benchmark::State& state) {
    wxBitmap bmp(kWidth, kHeight);
    for (auto _ : state) {
        Loaded l;
        wxMemoryDC dc(bmp);
        Draw(l.graph, dc, kPlot);
    }
}

void Redraw(benchmark::State& state, double zoom) {
    Loaded l;
    AxisRange& r = l.graph.LeftRange();
    const std::uint32_t span = static_cast<std::uint32_t>((r.dataEnd - r.dataStart) / zoom);
    const std::uint32_t mid = r.dataStart + (r.dataEnd - r.dataStart) / 2;
    if (zoom > 1) r.SetShownRange(mid - span / 2, mid + span / 2, r.fullTop, r.fullBottom);
    wxBitmap bmp(kWidth, kHeight);
    wxMemoryDC dc(bmp);
    for (auto _ : state) Draw(l.graph, dc, kPlot);
}

void BM_RedrawFullView(benchmark::State& state) {
    Redraw(state, 1);
}

// The data list's fill after a load (the view refills it at every load, shown or not).
void BM_DataListFill(benchmark::State& state) {
    Loaded l;
    CDataWin* win = new CDataWin(nullptr, "Curvex_DataWinDLL", 0, nullptr, 8, false);
    DataWinTarget target(*win);
    const AxisRange& r = l.graph.LeftRange();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            FillDataList(l.graph.Slots(), r.dataStart, r.dataEnd, false, target));
        win->Redraw();
    }
    win->EndDataList();
}

// The mapping alone (samples to clipped, merged lines), without a device context.
void BM_MapFullView(benchmark::State& state) {
    Loaded l;
    AxisRange& r = l.graph.LeftRange();
    NormaliseTimeRange(r, kPlot.left, kPlot.right);
    NormaliseValueRange(r, kPlot.top, kPlot.bottom);
    std::size_t lines = 0;
    for (auto _ : state) {
        lines = 0;
        for (const auto& s : l.graph.Slots())
            lines += CurveLines(s, r, kPlot, false, false, 2).size();
    }
    state.counters["lines"] = static_cast<double>(lines);
}
void BM_RedrawZoom100(benchmark::State& state) {
    Redraw(state, 100);
}

// The full view after each change of the view (here the value range, by a hair): every curve
// mapped again and drawn.
void BM_RedrawChangedView(benchmark::State& state) {
    Loaded l;
    AxisRange& r = l.graph.LeftRange();
    wxBitmap bmp(kWidth, kHeight);
    wxMemoryDC dc(bmp);
    const double top = r.shownTop;
    int n = 0;
    for (auto _ : state) {
        r.shownTop = top + (++n % 2 ? 1e-9 : 0);
        Draw(l.graph, dc, kPlot);
    }
}

// A drag of cursor A through the real view's eight full channels: each motion and the paint
// that it asks for, into a bitmap of the view's size as the window's own paint draws.
void BM_CursorDrag(benchmark::State& state) {
    auto* frame = new CMainFrame;
    frame->Show();
    wxTheApp->Yield();
    CCurvexView* view = frame->View();
    // A graph as wide as the other benchmarks' one.
    for (int i = 0; i < 5 && view->GraphRect().width() != kPlot.width(); ++i) {
        frame->SetSize(frame->GetSize().x + kPlot.width() - view->GraphRect().width(), 900);
        for (int k = 0; k < 20; ++k) wxTheApp->Yield();
    }
    view->SetPrompter(std::make_unique<testing::JoinEveryFile>());
    for (const auto& p : files().paths) view->OpenFile(p);
    wxTheApp->Yield();
    const Rect g = view->GraphRect();
    const Rect handle = view->HandleRect(false);
    const wxSize size = view->GetClientSize();
    wxBitmap bmp(size.x, size.y);
    wxMemoryDC dc(bmp);
    view->PaintTo(dc);
    testing::Mouse(view, wxEVT_LEFT_DOWN, handle.left + 5, handle.top + 5);
    int x = g.left;
    for (auto _ : state) {
        x = x + 7 > g.right ? g.left : x + 7;
        testing::Mouse(view, wxEVT_MOTION, x, handle.top + 5);
        view->PaintTo(dc);
    }
    testing::Mouse(view, wxEVT_LEFT_UP, x, handle.top + 5);
    state.counters["graphWidth"] = g.width();
    int channels = 0;
    for (const auto& s : view->Graph().Slots()) channels += s.shown && s.count() == kSamples;
    state.counters["channels"] = channels;
    frame->Destroy();
    wxTheApp->Yield();
}

}  // namespace

BENCHMARK(BM_ReadFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndFirstDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawFullView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataListFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapFullView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawZoom100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawChangedView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CursorDrag)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wxEntryCleanup();
    return 0;
}
