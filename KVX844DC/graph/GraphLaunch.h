#pragma once
// The graph command apart from its windows: which graph program shows a data set, when several
// data sets are merged into one file first, and how the programs are started. Programs start
// through a ProcessStarter and the command talks to the user through a GraphHost, so that tests
// run it against a fake starter and a recording host.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "list/DataSetRow.h"
#include "list/GraphPrograms.h"

// Graph types of data sets: 0 temperature and humidity (lkx), 1, 4, 5 other single kinds,
// 7 illuminance and UV (iur), 8 voltage, current and pulse (xmx), 9 CO2 (thc).
std::optional<int> GraphTypeOf(const DataSetRow& row);
// The channels a data set adds to a merged file (8 at most in all).
int MergeChannelCount(const DataSetRow& row);
inline constexpr int kMaxMergedChannels = 8;

// Launch kinds: 0 Curvex, 1 to 3 ChartKit, 10 PlotEntry only.
std::optional<int> SingleLaunchKind(int graphType);
// The launch kind of a merged file; none for a graph type that is never merged.
std::optional<int> MergedLaunchKind(int graphType);

class ProcessStarter {
  public:
    virtual ~ProcessStarter() = default;
    // Starts program with args (argv[0] not included) in workDir; false when it could not.
    virtual bool Start(const std::string& program, const std::vector<std::string>& args,
                       const std::string& workDir) = 0;
};

// The platform's process module.
class PlatformProcessStarter : public ProcessStarter {
  public:
    bool Start(const std::string& program, const std::vector<std::string>& args,
               const std::string& workDir) override;
};

// Starts a program without arguments in no particular folder; when it cannot be started, shows
// string 5022 through `show`.
bool StartProgram(ProcessStarter& starter, const std::function<void(const std::wstring&)>& show,
                  const std::string& path);

class GraphHost {
  public:
    virtual ~GraphHost() = default;
    virtual void ShowMessage(const std::wstring& text) = 0;
    // Yes/No; true for Yes.
    virtual bool AskYesNo(const std::wstring& text) = 0;
    // The merged file's save dialog for a graph type; empty when cancelled.
    virtual std::wstring ChooseMergedFile(int graphType, const std::wstring& initialFolder) = 0;
    // Whether a running program's window of this class is there.
    virtual bool WindowExists(const std::wstring& windowClass) = 0;
    // PlotEntry takes a moment to pick up one file before the next start.
    virtual void Pause(int milliseconds) = 0;
};

// What a merge of downloaded files into one came to.
struct MergeOutcome {
    enum Result { Done, OpenFailed, TooManyChannels, WriteFailed } result = Done;
    std::wstring failedPath;  // OpenFailed, TooManyChannels: the input file
};
// Reads the inputs of one graph type (0, 7, 8 or 9) and writes them as one file.
using MergeFiles = std::function<MergeOutcome(
    int graphType, const std::vector<std::wstring>& inputs, const std::wstring& output)>;

class GraphLauncher {
  public:
    static constexpr int kPlotEntryPauseMs = 2000;

    GraphLauncher(ProcessStarter& starter, GraphHost& host, std::string programDir,
                  GraphPrograms graphs, MergeFiles merge);

    // The graph command on the selected data sets, in ascending number order.
    void RunGraphCommand(const std::vector<DataSetRow>& marked);

    // Starts the graph program of a launch kind on one file. False when nothing could show it.
    bool StartGraph(int kind, const std::wstring& file);
    // Starts PlotEntry once per file; the success of the last start.
    bool StartPlotEntry(const std::vector<std::wstring>& files, bool append);

  private:
    void OpenMerged(const std::vector<DataSetRow>& set, int graphType);
    std::string ProgramPath(const char* name) const;

    ProcessStarter& starter_;
    GraphHost& host_;
    std::string programDir_;
    GraphPrograms graphs_;
    MergeFiles merge_;
};
