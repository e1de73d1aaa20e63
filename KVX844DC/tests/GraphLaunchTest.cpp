// The graph command against a fake process starter and a recording host: graph types, single
// and merged launches for each combination of installed programs, the argument vectors and
// working folder, and every failure it reports.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "graph/GraphLaunch.h"
#include "nq/codepage.h"

namespace {

namespace fs = std::filesystem;

struct Started {
    std::string program;
    std::vector<std::string> args;
    std::string workDir;
    bool operator==(const Started&) const = default;
};

class FakeStarter : public ProcessStarter {
  public:
    std::vector<Started> started;
    std::vector<std::string> failing;  // programs that cannot be started
    bool Start(const std::string& program, const std::vector<std::string>& args,
               const std::string& workDir) override {
        // The attempt is recorded before its outcome is decided, so a launch that fails still
        // appears in started. The fallback test relies on this to count both attempts.
        started.push_back({program, args, workDir});
        return std::find(failing.begin(), failing.end(), program) == failing.end();
    }
};

// Answers come from the public fields and are set by the test before the command runs; whatever
// the launcher asks or shows is kept in order.
class RecordingHost : public GraphHost {
  public:
    std::vector<std::wstring> messages;
    std::vector<std::wstring> questions;
    bool answer = true;
    bool window = false;
    // Left empty, this plays a cancelled file dialog.
    std::wstring chosen;
    std::vector<std::pair<int, std::wstring>> dialogs;
    int pausedMs = 0;
    void ShowMessage(const std::wstring& text) override { messages.push_back(text); }
    bool AskYesNo(const std::wstring& text) override {
        questions.push_back(text);
        return answer;
    }
    std::wstring ChooseMergedFile(int type, const std::wstring& folder) override {
        dialogs.emplace_back(type, folder);
        return chosen;
    }
    bool WindowExists(const std::wstring& windowClass) override {
        // Only this window class is answered with the window flag, so asking for another class
        // would look like a program that is not running.
        return window && windowClass == L"Norvaq Curves";
    }
    // Adds up the requested time instead of sleeping, which keeps the tests fast and lets them
    // check the total.
    void Pause(int ms) override { pausedMs += ms; }
};

class GraphLaunchTest : public ::testing::Test {
  protected:
    // The process id and the test name keep folders apart when several test programs or tests run
    // at the same time.
    fs::path dir_ = fs::temp_directory_path() /
                    ("graph-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    FakeStarter starter_;
    RecordingHost host_;
    const std::string programDir_ = "/opt/nq";
    std::vector<std::tuple<int, std::vector<std::wstring>, std::wstring>> merges_;
    MergeOutcome mergeOutcome_;

    void SetUp() override { fs::create_directories(dir_); }
    void TearDown() override { fs::remove_all(dir_); }

    // The file's content does not matter, only that it exists: the launcher refuses a data set
    // whose file is gone.
    std::wstring File(const std::string& name) {
        const fs::path p = dir_ / name;
        std::ofstream(p) << "x";
        return nq::codepage::utf8ToWide(p.string());
    }

    // Builds a row that is ready to be graphed: one channel in use, marked as downloaded, with a
    // real file behind it. Tests then spoil a single property to reach a particular failure.
    DataSetRow Row(int number, std::uint16_t model, std::uint8_t type1, const std::string& file) {
        DataSetRow row;
        row.number = number;
        row.model = model;
        // 0xFF marks a channel slot as unused.
        row.channelTypes = {type1, 0xFF, 0xFF, 0xFF};
        row.downloadStatus = 1;
        row.savePath = File(file);
        return row;
    }

    GraphLauncher Launcher(GraphPrograms graphs) {
        // The callback captures the fixture, so a launcher must not outlive the test. It reads
        // mergeOutcome_ when it is called, not when the launcher is made, so one launcher can be
        // taken through several outcomes.
        return GraphLauncher(
            starter_, host_, programDir_, graphs,
            [this](int type, const std::vector<std::wstring>& in, const std::wstring& out) {
                merges_.emplace_back(type, in, out);
                // An output file appears only for a successful merge; a failed one leaves nothing
                // new to open.
                if (mergeOutcome_.result == MergeOutcome::Done)
                    std::ofstream(nq::codepage::wideToUtf8(out)) << "merged";
                return mergeOutcome_;
            });
    }

    std::string U8(const std::wstring& s) { return nq::codepage::wideToUtf8(s); }
};

TEST(GraphTypes, ByChannelTypesAndModel) {
    struct Case {
        std::uint16_t model;
        std::array<std::uint8_t, 4> types;
        std::optional<int> type;
        int channels;
    };
    // The channel count is not simply the number of used slots: model 175 has three slots filled
    // but counts as 1, while 1127 with 73, 85, 13, 208 counts as 4. Model 200 has no graph type,
    // which is reported as an empty optional rather than a number.
    const Case cases[] = {
        {92, {13, 255, 255, 255}, 0, 1},
        {94, {209, 208, 255, 255}, 0, 2},
        {175, {13, 65, 65, 255}, 5, 1},
        {165, {77, 255, 255, 255}, 8, 1},
        {164, {146, 255, 255, 255}, 8, 1},
        {166, {219, 255, 255, 255}, 8, 1},
        {1127, {13, 208, 255, 255}, 7, 2},
        {1127, {73, 85, 13, 208}, 7, 4},
        {1152, {13, 208, 255, 255}, 9, 0},
        {1111, {73, 85, 13, 208}, 7, 4},
        {21764, {72, 255, 255, 255}, 1, 1},
        {21765, {69, 255, 255, 255}, 4, 1},
        {200, {200, 255, 255, 255}, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        DataSetRow row;
        row.model = c.model;
        row.channelTypes = c.types;
        EXPECT_EQ(GraphTypeOf(row), c.type) << c.model;
        EXPECT_EQ(MergeChannelCount(row), c.channels) << c.model;
    }
    // For model 1152 the count comes from channelCount and not from the type slots. That is why
    // the table row above, which leaves the field alone, expects 0 despite two used slots.
    DataSetRow co2;
    co2.model = 1152;
    co2.channelCount = 3;
    EXPECT_EQ(MergeChannelCount(co2), 3);
}

TEST_F(GraphLaunchTest, OneDataSetOpensInTheProgramOfItsKind) {
    struct Case {
        std::uint16_t model;
        std::uint8_t type1;
        GraphPrograms graphs;
        std::string program;
    };
    // The rows fix the order of choice. Model 92 goes to Curvex if it is there and otherwise to
    // PlotEntry; 165 goes to ChartKit; 1152 needs layerPlot for ChartKit and falls to PlotEntry
    // without it; 21765 takes PlotEntry even with both flags set.
    const Case cases[] = {
        {92, 13, {.curvex = true}, "/opt/nq/Curvex"},
        {92, 13, {.layerPlot = true}, "/opt/nq/PlotEntry"},
        {165, 77, {.layerPlot = true}, "/opt/nq/ChartKit"},
        {1152, 66, {.curvex = true, .layerPlot = true}, "/opt/nq/ChartKit"},
        {1152, 66, {.curvex = true}, "/opt/nq/PlotEntry"},
        {21765, 69, {.curvex = true, .layerPlot = true}, "/opt/nq/PlotEntry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program + " " + std::to_string(c.model));
        starter_.started.clear();
        // The space in the file name shows that the path travels as a single argument, without
        // quoting or splitting.
        const DataSetRow row = Row(1, c.model, c.type1, "a b.lkx");
        Launcher(c.graphs).RunGraphCommand({row});
        ASSERT_EQ(starter_.started.size(), 1u);
        EXPECT_EQ(starter_.started[0].program, c.program);
        EXPECT_EQ(starter_.started[0].workDir, "/opt/nq");
        // PlotEntry takes named arguments and the path behind arg=, while the other programs get
        // the bare path.
        if (c.program.ends_with("PlotEntry"))
            EXPECT_EQ(
                starter_.started[0].args,
                (std::vector<std::string>{"lang=jpn", "append=false", "arg=" + U8(row.savePath)}));
        else
            EXPECT_EQ(starter_.started[0].args, std::vector<std::string>{U8(row.savePath)});
    }
    EXPECT_TRUE(host_.messages.empty());
    // The host is not reset between cases, so this is the sum over the three cases that end in
    // PlotEntry. Launches of Curvex and ChartKit add no pause.
    EXPECT_EQ(host_.pausedMs, 3 * GraphLauncher::kPlotEntryPauseMs);
}

TEST_F(GraphLaunchTest, NorvaqCurvesTakesEveryGraphThroughPlotEntry) {
    const DataSetRow row = Row(1, 92, 13, "a.lkx");
    // Curvex is installed as well and would take model 92 on its own; norvaqCurves overrides it.
    const GraphPrograms all{.norvaqCurves = true, .curvex = true, .layerPlot = true};
    // Not running: no question, a new graph.
    Launcher(all).RunGraphCommand({row});
    EXPECT_TRUE(host_.questions.empty());
    // Running: Yes adds to it, No starts another.
    host_.window = true;
    Launcher(all).RunGraphCommand({row});
    host_.answer = false;
    Launcher(all).RunGraphCommand({row});
    ASSERT_EQ(starter_.started.size(), 3u);
    // Three launches but two questions: the first ran without an open window and so had nothing to
    // add to.
    EXPECT_EQ(host_.questions,
              std::vector<std::wstring>(2, L"起動しているグラフにデータを追加しますか？"));
    EXPECT_EQ(starter_.started[0].args[1], "append=false");
    EXPECT_EQ(starter_.started[1].args[1], "append=true");
    EXPECT_EQ(starter_.started[2].args[1], "append=false");
    for (const Started& s : starter_.started) EXPECT_EQ(s.program, "/opt/nq/PlotEntry");
}

TEST_F(GraphLaunchTest, AProgramThatWillNotStartFallsBackToPlotEntryThen5013) {
    const DataSetRow row = Row(1, 92, 13, "a.lkx");
    starter_.failing = {"/opt/nq/Curvex"};
    Launcher({.curvex = true}).RunGraphCommand({row});
    // Curvex was tried first and refused, then PlotEntry took over. The user hears nothing as long
    // as one of them starts.
    ASSERT_EQ(starter_.started.size(), 2u);
    EXPECT_EQ(starter_.started[1].program, "/opt/nq/PlotEntry");
    EXPECT_TRUE(host_.messages.empty());
    starter_.failing.push_back("/opt/nq/PlotEntry");
    Launcher({.curvex = true}).RunGraphCommand({row});
    // One message for the whole command, shown after the fallback has failed as well, not one for
    // each program.
    EXPECT_EQ(host_.messages, std::vector<std::wstring>{L"グラフが開けませんでした。"});
}

TEST_F(GraphLaunchTest, SelectionFailures) {
    DataSetRow done = Row(2, 92, 13, "a.lkx");
    DataSetRow notYet = Row(5, 92, 13, "b.lkx");
    notYet.downloadStatus = 0;
    DataSetRow unsupported = Row(6, 1111, 73, "c.iur");
    unsupported.downloadStatus = 0;
    DataSetRow gone = Row(7, 92, 13, "gone.lkx");
    // The row is built normally and its file is then deleted, so the path is valid text that leads
    // nowhere.
    fs::remove(U8(gone.savePath));
    // Channel type 77 on model 165 gives graph type 8, against type 0 for the model 92 rows, so
    // the two cannot share a graph.
    DataSetRow pulse = Row(8, 165, 77, "p.xmx");
    GraphLauncher launcher = Launcher({.curvex = true});
    launcher.RunGraphCommand({});
    launcher.RunGraphCommand({done, notYet});
    launcher.RunGraphCommand({unsupported});
    launcher.RunGraphCommand({gone});
    launcher.RunGraphCommand({done, pulse});
    // One message for each command, in the order of the calls. The download message names the
    // row's number, 5, when a supported data set is not downloaded. A selection that consists only
    // of the unsupported one gets the text without a number.
    EXPECT_EQ(host_.messages, (std::vector<std::wstring>{
                                  L"データを選択してください。",
                                  L"データコレクタからデータを吸い上げてください。(No.5)",
                                  L"データコレクタからデータを吸い上げてください。",
                                  L"ファイルオープンエラー(" + gone.savePath + L")",
                                  L"同じ種類のデータを選択してください。",
                              }));
    EXPECT_TRUE(starter_.started.empty());
    // An unsupported data set that was not downloaded is left out silently.
    host_.messages.clear();
    // Leaving the row out reduces the selection to one data set, which opens directly. No file
    // name was chosen in this test, so a merge would have ended as cancelled and nothing would
    // have started.
    launcher.RunGraphCommand({done, unsupported});
    EXPECT_TRUE(host_.messages.empty());
    EXPECT_EQ(starter_.started.size(), 1u);
}

TEST_F(GraphLaunchTest, SeveralDataSetsAreMergedIntoTheNamedFile) {
    const DataSetRow a = Row(3, 94, 13, "sub/a.lkx");
    const DataSetRow b = Row(4, 92, 13, "b.lkx");
    host_.chosen = nq::codepage::utf8ToWide((dir_ / "merged.lkx").string());
    Launcher({.curvex = true}).RunGraphCommand({a, b});
    ASSERT_EQ(host_.dialogs.size(), 1u);
    EXPECT_EQ(host_.dialogs[0].first, 0);
    // The dialog opens in the folder of the first selected data set, not of the second.
    EXPECT_EQ(host_.dialogs[0].second, nq::codepage::utf8ToWide((dir_ / "sub").string()));
    ASSERT_EQ(merges_.size(), 1u);
    // The inputs reach the merge in the order of the selection.
    EXPECT_EQ(std::get<1>(merges_[0]), (std::vector<std::wstring>{a.savePath, b.savePath}));
    ASSERT_EQ(starter_.started.size(), 1u);
    // The program opens the merged file and neither of its sources.
    EXPECT_EQ(starter_.started[0], (Started{"/opt/nq/Curvex", {U8(host_.chosen)}, "/opt/nq"}));

    // Per graph type, the launch kind of the merged file.
    struct Case {
        std::uint16_t model;
        std::uint8_t type1;
        int graphType;
        std::string program;
    };
    for (const Case& c :
         {Case{1127, 73, 7, "/opt/nq/ChartKit"}, Case{165, 77, 8, "/opt/nq/ChartKit"},
          Case{1152, 66, 9, "/opt/nq/ChartKit"}}) {
        starter_.started.clear();
        DataSetRow x = Row(1, c.model, c.type1, "x"), y = Row(2, c.model, c.type1, "y");
        // Model 1152 counts its channels from this field, so it needs a value here; the other two
        // models take theirs from the type slots.
        x.channelCount = y.channelCount = 1;
        Launcher({.layerPlot = true}).RunGraphCommand({x, y});
        // Merges pile up over the cases, so the latest entry is the one to check.
        EXPECT_EQ(std::get<0>(merges_.back()), c.graphType);
        ASSERT_EQ(starter_.started.size(), 1u);
        EXPECT_EQ(starter_.started[0].program, c.program);
    }
}

TEST_F(GraphLaunchTest, AProgramStartedWithoutArguments) {
    std::vector<std::wstring> shown;
    const auto show = [&](const std::wstring& text) { shown.push_back(text); };
    EXPECT_TRUE(StartProgram(starter_, show, "/opt/nq/HubCfgTool"));
    starter_.failing = {"/opt/nq/HubCfgTool"};
    EXPECT_FALSE(StartProgram(starter_, show, "/opt/nq/HubCfgTool"));
    // Both attempts are recorded, and the first went out with no arguments and an empty working
    // folder. The second, refused one is what produces the message below.
    EXPECT_EQ(starter_.started[0], (Started{"/opt/nq/HubCfgTool", {}, ""}));
    EXPECT_EQ(shown, std::vector<std::wstring>{L"プログラムが起動できません。"});
}

TEST_F(GraphLaunchTest, MergeRefusalsAndFailures) {
    host_.chosen = nq::codepage::utf8ToWide((dir_ / "m.iur").string());
    // Two of 4 channels fit; a third data set is one channel too many.
    DataSetRow q1 = Row(1, 1127, 73, "1.iur"), q2 = Row(2, 1127, 73, "2.iur"),
               one = Row(3, 1127, 13, "3.iur");
    // Four used slots each, so the pair makes 4 + 4 = 8 channels and the row with one slot brings
    // the sum to 9.
    q1.channelTypes = q2.channelTypes = {73, 85, 13, 208};
    GraphLauncher launcher = Launcher({.layerPlot = true});
    launcher.RunGraphCommand({q1, q2, one});
    EXPECT_EQ(host_.messages.back(), L"選択したデータの総チャンネル数が8を超えています。");
    // The limit is checked before any merging begins, so the callback is never reached.
    EXPECT_TRUE(merges_.empty());
    // Exactly 8 channels are allowed; only more than that is refused.
    launcher.RunGraphCommand({q1, q2});
    EXPECT_EQ(merges_.size(), 1u);

    // Cancelled: nothing.
    host_.chosen.clear();
    launcher.RunGraphCommand({q1, q2});
    EXPECT_EQ(merges_.size(), 1u);
    host_.chosen = nq::codepage::utf8ToWide((dir_ / "m.iur").string());
    host_.messages.clear();
    starter_.started.clear();
    mergeOutcome_ = {MergeOutcome::OpenFailed, q2.savePath};
    launcher.RunGraphCommand({q1, q2});
    // The merge can find too many channels by itself. It gives the same text as the check made
    // beforehand, and the file it names is not shown.
    mergeOutcome_ = {MergeOutcome::TooManyChannels, q1.savePath};
    launcher.RunGraphCommand({q1, q2});
    // The outcome names no file here; the message takes the path the user chose for the output.
    mergeOutcome_ = {MergeOutcome::WriteFailed, {}};
    launcher.RunGraphCommand({q1, q2});
    EXPECT_EQ(host_.messages, (std::vector<std::wstring>{
                                  L"ファイルオープンエラー(" + q2.savePath + L")",
                                  L"選択したデータの総チャンネル数が8を超えています。",
                                  L"ファイル作成エラー(" + host_.chosen + L")",
                              }));
    // The chosen file still exists from the successful merge above, yet a failed merge must not
    // open it.
    EXPECT_TRUE(starter_.started.empty());
}

}  // namespace
