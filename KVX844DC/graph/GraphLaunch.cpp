/*
 * Decides from channel types and models which program opens the marked data sets, and starts it.
 * RunGraphCommand keeps the downloaded rows; a single one goes through GraphTypeOf and
 * SingleLaunchKind straight to StartGraph, while several must share one graph type and fit the
 * channel limit before OpenMerged has them merged and opens the result. StartGraph falls back to
 * PlotEntry when the preferred program is absent or does not start.
 */
#include "graph/GraphLaunch.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <initializer_list>

#include "helpers/ModelTexts.h"
#include "helpers/PathHelpers.h"
#include "nq/codepage.h"
#include "nq/fd.h"
#include "nq/process.h"
#include "nq/textformat.h"
#include "text/LoadText.h"

namespace {

bool In(int v, std::initializer_list<int> set) {
    return std::find(set.begin(), set.end(), v) != set.end();
}

// Opening the file, not just looking it up, also tests the right to read it; the temporary holds
// the descriptor for this test only.
bool Readable(const std::wstring& path) {
    return static_cast<bool>(
        nq::UniqueFd(::open(nq::codepage::wideToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC)));
}

std::wstring WithPath(int messageId, const std::wstring& path) {
    return nq::text::format(L"%s(%s)", {kvx844dc::LoadText(messageId), path});
}

}  // namespace

// The later tests override the earlier ones, so their order counts: a first channel of 13 gives 0,
// a third channel of 65 makes it 5, and model 1152 makes it 9 whatever the channels. No match
// leaves the type empty, and a single such row launches nothing.
std::optional<int> GraphTypeOf(const DataSetRow& row) {
    std::optional<int> type;
    const int first = row.channelTypes[0];
    if (In(first, {13, 14, 65, 209}))
        type = 0;
    else if (In(first, {72, 76, 86, 118}))
        type = 1;
    else if (first == 69)
        type = 4;
    else if (In(first, {73, 85}))
        type = 7;
    else if (In(first, {77, 78, 219}) || (first >= 128 && first <= 132) ||
             (first >= 144 && first <= 148))
        type = 8;
    else if (first == 66)
        type = 9;
    if (row.channelTypes[2] == 65) type = 5;
    if (row.model == 1127) type = 7;
    if (row.model == 1152) type = 9;
    return type;
}

// An estimate by model, made before a file is read; a model not listed here adds 0. Two rows of
// model 1111 and one of 1077 make 10, which is over the limit.
int MergeChannelCount(const DataSetRow& row) {
    const int model = row.model;
    if (In(model, {85, 94, 1077})) return 2;
    if (In(model, {92, 93, 175, 1060, 1061, 21774, 21775}) || (model >= 161 && model <= 166) ||
        (model >= 21761 && model <= 21765))
        return 1;
    if (model == 1111) return 4;
    if (model == 1127)
        return row.channelTypes[0] == 73 && In(row.channelTypes[3], {208, 209}) ? 4 : 2;
    if (model == 1152) return In(row.channelCount, {1, 2, 3}) ? row.channelCount : 0;
    return 0;
}

std::optional<int> SingleLaunchKind(int graphType) {
    switch (graphType) {
        case 0:
        case 5:
            return 0;
        case 1:
        case 2:
        case 3:
        case 7:
            return 1;
        case 8:
            return 2;
        case 9:
            return 3;
        case 4:
        case 6:
            return 10;
        default:
            return std::nullopt;
    }
}

// Narrower than SingleLaunchKind: type 5, for one, opens alone as kind 0 but has no merged form.
std::optional<int> MergedLaunchKind(int graphType) {
    switch (graphType) {
        case 0:
            return 0;
        case 7:
            return 1;
        case 8:
            return 2;
        case 9:
            return 3;
        default:
            return std::nullopt;
    }
}

bool PlatformProcessStarter::Start(const std::string& program, const std::vector<std::string>& args,
                                   const std::string& workDir) {
    // A negative value from start is the sign of failure; zero and above count as started.
    return nq::process::start(program, args, workDir) >= 0;
}

bool StartProgram(ProcessStarter& starter, const std::function<void(const std::wstring&)>& show,
                  const std::string& path) {
    if (starter.Start(path, {}, {})) return true;
    show(kvx844dc::LoadText(5022));
    return false;
}

GraphLauncher::GraphLauncher(ProcessStarter& starter, GraphHost& host, std::string programDir,
                             GraphPrograms graphs, MergeFiles merge)
    : starter_(starter),
      host_(host),
      programDir_(std::move(programDir)),
      graphs_(graphs),
      merge_(std::move(merge)) {}

std::string GraphLauncher::ProgramPath(const char* name) const {
    return programDir_ + "/" + name;
}

bool GraphLauncher::StartPlotEntry(const std::vector<std::wstring>& files, bool append) {
    bool started = false;
    for (const std::wstring& file : files) {
        // "lang=jpn" whatever the language: the outside program's own choice of texts.
        started = starter_.Start(ProgramPath("PlotEntry"),
                                 {"lang=jpn", append ? "append=true" : "append=false",
                                  "arg=" + nq::codepage::wideToUtf8(file)},
                                 programDir_);
        // The pause follows each file, the last one too, so three files ask for three pauses of
        // 2000 ms.
        host_.Pause(kPlotEntryPauseMs);
    }
    return started;
}

bool GraphLauncher::StartGraph(int kind, const std::wstring& file) {
    // An empty name skips the check and is passed on to the program as an empty argument.
    if (!file.empty() && !Readable(file)) {
        host_.ShowMessage(WithPath(5002, file));
        return false;
    }
    bool shown = false;
    if (graphs_.norvaqCurves) {
        const bool running = host_.WindowExists(kvx844dc::LoadText(2207));
        // The question is asked only when the window is there; without it append is false.
        const bool append = running && host_.AskYesNo(kvx844dc::LoadText(5033));
        shown = StartPlotEntry({file}, append);
    } else {
        const char* program = nullptr;
        if (kind == 0 && graphs_.curvex) program = "Curvex";
        // ChartKit is the program LayerPlot installs beside it.
        else if (kind >= 1 && kind <= 3 && graphs_.layerPlot)
            program = "ChartKit";
        // A failed start is not reported here: control falls through to PlotEntry, and 5013
        // appears only if that fails too. Kind 10 has no program of its own and gets there
        // directly.
        if (program &&
            starter_.Start(ProgramPath(program), {nq::codepage::wideToUtf8(file)}, programDir_))
            return true;
        shown = StartPlotEntry({file}, false);
    }
    if (!shown) host_.ShowMessage(kvx844dc::LoadText(5013));
    return shown;
}

void GraphLauncher::RunGraphCommand(const std::vector<DataSetRow>& marked) {
    if (marked.empty()) {
        host_.ShowMessage(kvx844dc::LoadText(5008));
        return;
    }
    std::vector<DataSetRow> set;
    // A supported model that is not downloaded stops the whole command and is named by its number;
    // an unsupported one is dropped quietly, and if that leaves nothing the message comes without
    // a number.
    for (const DataSetRow& row : marked) {
        if (row.downloadStatus == 1) {
            set.push_back(row);
        } else if (IsSupportedModel(row.model)) {
            host_.ShowMessage(nq::text::format(
                L"%s(No.%d)", {kvx844dc::LoadText(5009), static_cast<long long>(row.number)}));
            return;
        }
    }
    if (set.empty()) {
        host_.ShowMessage(kvx844dc::LoadText(5009));
        return;
    }
    if (set.size() == 1) {
        const std::optional<int> type = GraphTypeOf(set.front());
        if (!type) return;
        if (const std::optional<int> kind = SingleLaunchKind(*type))
            StartGraph(*kind, set.front().savePath);
        return;
    }
    // Rows without a type are passed over in the comparison but stay in the set and in the channel
    // sum.
    std::optional<int> type;
    int channels = 0;
    for (const DataSetRow& row : set) {
        channels += MergeChannelCount(row);
        const std::optional<int> t = GraphTypeOf(row);
        if (!t) continue;
        if (type && *type != *t) {
            host_.ShowMessage(kvx844dc::LoadText(5032));
            return;
        }
        type = t;
    }
    if (!type) return;
    if (channels > kMaxMergedChannels) {
        host_.ShowMessage(kvx844dc::LoadText(5020));
        return;
    }
    OpenMerged(set, *type);
}

void GraphLauncher::OpenMerged(const std::vector<DataSetRow>& set, int graphType) {
    // The dialog opens in the folder of the lowest-numbered data set's file.
    const std::wstring output = host_.ChooseMergedFile(graphType, FolderPart(set.front().savePath));
    if (output.empty()) return;
    const std::optional<int> kind = MergedLaunchKind(graphType);
    // Calling an empty std::function throws, hence the test of merge_.
    if (!kind || !merge_) return;
    std::vector<std::wstring> inputs;
    for (const DataSetRow& row : set) inputs.push_back(row.savePath);
    const MergeOutcome outcome = merge_(graphType, inputs, output);
    switch (outcome.result) {
        case MergeOutcome::Done:
            StartGraph(*kind, output);
            break;
        case MergeOutcome::OpenFailed:
            host_.ShowMessage(WithPath(5002, outcome.failedPath));
            break;
        case MergeOutcome::TooManyChannels:
            // The merge counts the channels it finds in the files, so this can still appear after
            // the estimate by model has passed.
            host_.ShowMessage(kvx844dc::LoadText(5020));
            break;
        case MergeOutcome::WriteFailed:
            host_.ShowMessage(WithPath(5012, output));
            break;
    }
}
