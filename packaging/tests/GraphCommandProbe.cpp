// The collector manager's graph command on one downloaded file, without its window, for the
// package test: copied beside the unpacked collector manager, it finds the graph programs in the
// settings store as the manager does and starts the one that shows the file from its own folder.
//
//   nqpackage_graph_probe <file>
//
// Prints what the command told the user; exit status 0 when a program was started.
#include <cstdio>
#include <string>

#include "graph/GraphLaunch.h"
#include "list/GraphPrograms.h"
#include "nq/codepage.h"
#include "nq/paths.h"

namespace {

struct ConsoleHost : GraphHost {
    void ShowMessage(const std::wstring& text) override {
        std::printf("message: %s\n", nq::codepage::wideToUtf8(text).c_str());
    }
    bool AskYesNo(const std::wstring&) override { return false; }
    std::wstring ChooseMergedFile(int, const std::wstring&) override { return {}; }
    bool WindowExists(const std::wstring&) override { return false; }
    void Pause(int) override {}
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: nqpackage_graph_probe <file>\n");
        return 2;
    }
    PlatformProcessStarter starter;
    ConsoleHost host;
    const GraphPrograms graphs = DetectGraphPrograms();
    std::printf("graph programs: curvex=%d norvaqCurves=%d layerPlot=%d\n", graphs.curvex,
                graphs.norvaqCurves, graphs.layerPlot);
    GraphLauncher launcher(starter, host, nq::paths::programDir(), graphs, nullptr);
    return launcher.StartGraph(0, nq::codepage::utf8ToWide(argv[1])) ? 0 : 1;
}
