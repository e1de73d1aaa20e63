// The wireless route page's logic and the signal-strength test against a simulated collector:
// a changed route applied and read back, a failed write whose read-back arrived, and the levels
// and battery values a test brings, with its edges and an abort.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

#include "NqKVX844Comm/NqKVX844Comm.h"
#include "SerialNumber/SerialNumber.h"
#include "app/AppStartup.h"
#include "app/SettingsBackup.h"
#include "app/SheetSettings.h"
#include "dialogs/DlgSignalTest.h"
#include "dialogs/tests/e2e/WaitsE2e.h"
#include "nq/codepage.h"
#include "nqsim/BaseUnit.h"
#include "nqsim/ParamUnit.h"
#include "nqsim/WirelessRadio.h"
#include "pages/PageRoute844DC.h"
#include "pages/tests/RouteTestRecords.h"
#include "params/PrmBase.h"
#include "params/PrmBaseRegInfo.h"

namespace {

using norvaq::serial::MakeSerial;
namespace rn = route_node;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

const std::uint32_t kCollector = MakeSerial(')', false, 0x1234);
const std::wstring kGroup = L"1F";

class FakeRouteView : public RoutePageView, public SignalTestForward {
  public:
    void SetGroups(const std::vector<std::wstring>& names) override {
        groups = names;
        selected = -1;
    }
    void SelectGroup(int index) override { selected = index; }
    int GroupCount() const override { return static_cast<int>(groups.size()); }
    std::wstring GroupText() const override {
        return selected >= 0 ? groups[static_cast<std::size_t>(selected)] : L"";
    }
    void ShowTree(const TCRoute&) override { ++trees; }
    void ShowTable(const SignalStrengthGrid& g) override { grid = g; }
    void EnableControl(int id, bool enable) override { enabled[id] = enable; }
    bool IsControlEnabled(int id) const override {
        auto it = enabled.find(id);
        return it == enabled.end() || it->second;
    }
    RouteLayoutInput LayoutInput() const override { return {600, 400, 80, 24, 30, 30, 120, 24}; }
    void PlaceControls(const RouteLayout& l) override { layout = l; }
    void Invalidate() override {}
    SignalTestForward* Forward() override { return this; }
    void PostSignalProgress(std::intptr_t index) override { forwarded.push_back(index); }

    std::vector<std::wstring> groups;
    int selected = -1, trees = 0;
    SignalStrengthGrid grid;
    std::map<int, bool> enabled;
    RouteLayout layout;
    std::vector<std::intptr_t> forwarded;
};

// The signal test's window stand-in: the rows as the list holds them, the runner's notices
// queued and handed to the dialog on this thread, as the window does.
class FakeSignalTestView : public SignalTestView, public CmdNotifyWindow {
  public:
    void AddRow(const std::wstring& text, bool checked) override {
        rows.push_back(text);
        checks.push_back(checked);
        results.emplace_back();
    }
    int RowCount() const override { return static_cast<int>(rows.size()); }
    bool IsRowChecked(int row) const override { return checks[static_cast<std::size_t>(row)]; }
    void SetRowResult(int row, const std::wstring& text) override {
        results[static_cast<std::size_t>(row)] = text;
    }
    void SetProgressRange(int total) override { range = total; }
    void SetProgress(int position, const std::wstring& percent) override {
        this->position = position;
        this->percent = percent;
    }
    void EnableControl(int id, bool enable) override { enabled[id] = enable; }
    std::wstring WindowText() const override { return L"電波強度の確認"; }
    CmdNotifyWindow* Notifier() override { return this; }
    void PostCmdNotice(unsigned message, CmdThreadParam*, std::intptr_t l) noexcept override {
        std::lock_guard lock(mutex);
        notices.emplace_back(message, l);
    }
    bool Next(std::pair<unsigned, std::intptr_t>& out) {
        std::lock_guard lock(mutex);
        if (notices.empty()) return false;
        out = notices.front();
        notices.pop_front();
        return true;
    }

    std::vector<std::wstring> rows, results;
    std::vector<bool> checks;
    int range = -1, position = -1;
    std::wstring percent;
    std::map<int, bool> enabled;
    std::mutex mutex;
    std::deque<std::pair<unsigned, std::intptr_t>> notices;
};

// Runs the dialog as its window would: the start, then every notice until the run's end; the
// abort once the given index was handled.
class FakeSignalTestHost : public SignalTestHost {
  public:
    int RunModal(DlgSignalTest& dialog) override {
        view = std::make_unique<FakeSignalTestView>();
        if (!dialog.OnInitDialog(*view)) return kSignalTestCancel;
        for (int r : unchecked) view->checks[static_cast<std::size_t>(r)] = false;
        dialog.OnItemChanged();
        // A click reaches Start only while it is enabled.
        startEnabled = view->enabled[kSignalTestStart];
        if (startEnabled) dialog.OnStart();
        started = dialog.Running();
        rangeAtStart = view->range;
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (dialog.Running() && Clock::now() < deadline) {
            std::pair<unsigned, std::intptr_t> n;
            if (!view->Next(n)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            if (n.first == CmdDoneMessage) {
                dialog.OnCmdDone(n.second);
                if (n.second == abortAfter) dialog.OnAbort();
            } else if (n.first == CmdRunEndMessage) {
                dialog.OnRunEnd();
            }
        }
        dialog.OnDestroy();
        return kSignalTestOk;
    }
    std::vector<int> unchecked;
    std::intptr_t abortAfter = -1;
    std::unique_ptr<FakeSignalTestView> view;
    int rangeAtStart = -1;
    bool started = false, startEnabled = false;
};

// The collector: repeaters 1 and 2 straight to the base unit, repeater 3 through repeater 1;
// units 1 and 2 straight, unit 4 through repeater 2; group 2F with unit 2 besides.
class PageRouteE2e : public WaitsE2e {
  protected:
    PageRouteE2e() {
        ResetDataFolderCache();
        CreateFolderTree(nq::codepage::wideToUtf8(GetSettingsFolder()));
        base_->uinf->params["SER"] = nqsim::Text("00521234");
        base_->AddRepeater(RouteRepeater(0xA0000001, 1, 0));
        base_->AddRepeater(RouteRepeater(0xA0000002, 2, 0));
        base_->AddRepeater(RouteRepeater(0xA0000003, 3, 1));
        base_->AddRemoteUnit(RouteUnit(MakeSerial('\\', false, 1), 1, 0, L"ZETA"));
        base_->AddRemoteUnit(RouteUnit(MakeSerial('\\', false, 2), 2, 0, L"ALPHA"));
        base_->AddRemoteUnit(RouteUnit(MakeSerial('\\', false, 4), 4, 2, L"GAMMA"));
        base_->AddRemoteUnit(RouteUnit(MakeSerial('\\', false, 9), 2, 0, L"OTHER", L"2F"));
        PrmBaseRegInfo codec;
        codec.Build(*base_, &registration_);
        params_.setRegistration(registration_);
        page_ = std::make_shared<PageRoute844DC>();
        page_->SetView(&view_);
        sheet_.AddPage(page_);
        sheet_.SetPrmBase(base_);
        norvaq::com::UsbConnection usb;
        usb.serial = static_cast<int>(kCollector);
        sheet_.connection = norvaq::com::ConnectionInfo(usb);
        page_->OnSetActive();
    }
    ~PageRouteE2e() override {
        page_->SetView(nullptr);
        SetSignalTestHost(nullptr);
        ResetDataFolderCache();
    }
    const TCRoute::Node* Find(std::uint32_t flag, unsigned number) {
        for (const TCRoute::Node* n : page_->Tree().TreeOrder())
            if ((n->data & flag) && rn::Number(n->data) == number) return n;
        return nullptr;
    }
    std::wstring LastText() const {
        const auto shown = Shown();
        return shown.empty() ? L"" : shown.back().text;
    }
    PrmBase Collector() const {
        PrmBase p;
        p.LoadRegistration(params_.registration());
        return p;
    }
    // The parameter set's answers again, after a test replaced one.
    void ParamUnitAgain() {
        paramsAgain_ = std::make_unique<nqsim::ParamUnit>(unit_);
        paramsAgain_->setRegistration(registration_);
        unit_.setResponder("WSETF", [](const nqsim::Request&) {
            return nqsim::Reply{.params = {{"STATUS", nqsim::Text("0002/0007")}}};
        });
    }
    static const PrmRemote& UnitOf(const PrmBase& p, const std::wstring& group, int n) {
        for (const auto& u : p.remoteUnits)
            if (u.groupName == group && (u.unitNumber & 0xFF) == n) return u;
        throw std::runtime_error("no unit");
    }

    nq::testing::ScopedTempDir docs_{"routepage"};
    nq::testing::ScopedEnv docsEnv_{"XDG_DOCUMENTS_DIR", docs_.path()};
    nqsim::BaseUnit unit_{{.serial = kCollector, .productId = NQKVX844_PID_COLLECTOR}};
    nqsim::ParamUnit params_{unit_};
    nqsim::WirelessRadio radio_{unit_};
    std::unique_ptr<nqsim::ParamUnit> paramsAgain_;
    Bytes registration_;
    std::shared_ptr<PrmBase> base_ = std::make_shared<PrmBase>();
    SheetSettings sheet_;
    std::shared_ptr<PageRoute844DC> page_;
    FakeRouteView view_;
};

TEST_F(PageRouteE2e, AChangedRouteIsAppliedAndReadBack) {
    EXPECT_EQ(view_.groups, (std::vector<std::wstring>{L"1F", L"2F"}));
    EXPECT_EQ(view_.GroupText(), kGroup);
    ASSERT_TRUE(page_->Tree().Drop(Find(rn::kRemoteUnit, 1), Find(rn::kRepeater, 3)));
    page_->OnTreeDropped();
    EXPECT_TRUE(page_->IsModified());
    EXPECT_FALSE(view_.IsControlEnabled(kRouteGroups));
    EXPECT_FALSE(view_.IsControlEnabled(kRouteSignalTest));

    page_->Apply();
    EXPECT_EQ(LastText(), L"成功");
    EXPECT_FALSE(page_->IsModified());
    EXPECT_TRUE(view_.IsControlEnabled(kRouteGroups));
    EXPECT_TRUE(view_.IsControlEnabled(kRouteSignalTest));
    EXPECT_EQ(UnitOf(Collector(), kGroup, 1).repeaterNumber, 3);
    EXPECT_EQ(UnitOf(*base_, kGroup, 1).repeaterNumber, 3);
    EXPECT_EQ(Find(rn::kRemoteUnit, 1)->parent, Find(rn::kRepeater, 3));
    for (const auto& w : params_.writes()) EXPECT_LE(w.size, 512u);
    EXPECT_TRUE(std::filesystem::exists(nq::codepage::wideToUtf8(SettingsBackupPath(kCollector))));

    // Nothing changed: nothing is sent.
    const std::size_t writes = params_.writes().size();
    page_->Apply();
    EXPECT_EQ(params_.writes().size(), writes);
}

TEST_F(PageRouteE2e, AFailedWriteWithAReadBackKeepsTheRouteAndTheSetFollowsTheCollector) {
    unit_.setResponder("WSETF", [](const nqsim::Request&) {
        return nqsim::Reply{.params = {{"STATUS", nqsim::Text("0002/0007")}}};
    });
    ASSERT_TRUE(page_->Tree().Drop(Find(rn::kRepeater, 3), page_->Tree().Root()));
    page_->OnTreeDropped();
    // Neither write nor read-back: the sheet's set keeps the collector's route, not the
    // page's.
    unit_.setResponder("RSETF", [](const nqsim::Request&) {
        return nqsim::Reply{.params = {{"STATUS", nqsim::Text("0002/0001")}}};
    });
    page_->Apply();
    EXPECT_EQ(LastText(), L"通信エラー\n( WSETF = 20007 )");
    EXPECT_TRUE(page_->IsModified());
    EXPECT_EQ(base_->repeaters[2].route, 1);

    // The read-back arrives: stored, the write's failure shown, the page still modified.
    ParamUnitAgain();
    base_->repeaters[2].route = 2;
    page_->Apply();
    EXPECT_EQ(LastText(), L"通信エラー\n( WSETF = 20007 )");
    EXPECT_TRUE(page_->IsModified());
    EXPECT_FALSE(view_.IsControlEnabled(kRouteGroups));
    EXPECT_EQ(base_->repeaters[2].route, 1);
    // UNDO shows the collector's route again.
    page_->Undo();
    EXPECT_FALSE(page_->IsModified());
    EXPECT_EQ(Find(rn::kRepeater, 3)->parent, Find(rn::kRepeater, 1));
}

TEST_F(PageRouteE2e, TheCommandsAndTheirRefusals) {
    std::shared_ptr<CmdWSETF> write;
    std::shared_ptr<CmdRSETF> read;
    ASSERT_TRUE(page_->BuildRouteCommands(write, read));
    // No stop on failure: the read-back follows a failed write. Two retries for the read.
    EXPECT_FALSE(write->stopOnFailure);
    EXPECT_EQ(write->chunkSize, 512);
    EXPECT_EQ(read->chunkSize, 2048);
    EXPECT_EQ(read->retries, 2);
    EXPECT_TRUE(read->useStreamCheck);

    // A unit whose record cannot be written: nothing is sent, which would replace the
    // collector's whole registration.
    base_->remoteUnits.push_back(RouteUnit(MakeSerial('Q', true, 9), 9, 0, L"ODD"));
    EXPECT_FALSE(page_->BuildRouteCommands(write, read));
    EXPECT_FALSE(write);
    EXPECT_FALSE(read);
    EXPECT_EQ(LastText(), L"エラーが発生しました。 ( code = 310 )");
}

TEST_F(PageRouteE2e, AFailedBackupAfterARouteThatLandedIsNoFailure) {
    ASSERT_TRUE(page_->Tree().Drop(Find(rn::kRemoteUnit, 2), Find(rn::kRepeater, 1)));
    page_->OnTreeDropped();
    std::filesystem::remove_all(nq::codepage::wideToUtf8(GetSettingsFolder()));
    page_->Apply();
    const auto shown = Shown();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[shown.size() - 2].text, L"設定ファイルの更新に失敗しました。\n( code = 30 )");
    EXPECT_EQ(shown.back().text, L"成功");
    EXPECT_FALSE(page_->IsModified());
    EXPECT_EQ(UnitOf(Collector(), kGroup, 2).repeaterNumber, 1);
}

TEST_F(PageRouteE2e, TheSplitterStaysWithinThePage) {
    page_->Layout();
    EXPECT_EQ(view_.layout.splitter, (RouteRect{0, 300, 600, 5}));
    EXPECT_EQ(view_.layout.tree, (RouteRect{1, 40, 600, 260}));
    page_->OnSplitterDrag(200, false);
    EXPECT_EQ(view_.layout.splitter.y, 345);  // 55 before the page's bottom edge
    page_->OnSplitterDrag(-1000, true);
    EXPECT_EQ(view_.layout.splitter.y, 50);
    page_->OnLayoutButton(kRouteSideBySideLayout);
    EXPECT_EQ(view_.layout.splitter, (RouteRect{100, 40, 5, 396}));
    EXPECT_EQ(view_.layout.tree, (RouteRect{1, 40, 99, 356}));
    EXPECT_EQ(view_.layout.table.x, 105);
    page_->OnSplitterDrag(1000, true);
    EXPECT_EQ(view_.layout.splitter.x, 545);
    page_->OnLayoutButton(kRouteStackedLayout);
    EXPECT_EQ(view_.layout.splitter.y, 300);
}

// The levels each station hears: the base unit repeaters 1 and 2 (no entry for 3) and units 1
// and 2; repeater 1 hears repeater 3 and units 1 and 4 (and a station number beyond the table).
class SignalTestE2e : public PageRouteE2e {
  protected:
    SignalTestE2e() {
        SetSignalTestHost(host_);
        nqsim::RadioPlan lru{.runningPolls = 0};
        lru.resultByRelay[{0}] = {{"LEVEL", {1, 3, 5, 2, 2, 4}}};
        lru.resultByRelay[{0, 1}] = {{"LEVEL", {3, 4, 1, 0}}};  // a trailing piece
        radio_.setPlan("EWLRU", lru);
        nqsim::RadioPlan lex{.runningPolls = 0};
        lex.resultByRelay[{0}] = {{"LEVEL", {1, 1, 3, 2, 3, 3}}};
        lex.resultByRelay[{0, 1}] = {{"LEVEL", {1, 2, 1, 4, 4, 5, 200, 9, 9}}};
        radio_.setPlan("EWLEX", lex);
        repeaterTable(3)->byRepeater[0] = SignalEntry(9, 9);  // from an earlier test
        base_->repeaters[2].battery = 2;
    }
    SignalTable* repeaterTable(int n) { return GroupSignalTables(*base_, kGroup)[n]; }
    std::shared_ptr<FakeSignalTestHost> host_ = std::make_shared<FakeSignalTestHost>();
};

TEST_F(SignalTestE2e, LevelsLandInTheirTablesAndCells) {
    host_->unchecked = {2, 3};  // the base unit and repeater 1 only
    page_->OnSignalTest();
    ASSERT_TRUE(host_->started);
    FakeSignalTestView& v = *host_->view;
    EXPECT_EQ(v.rows, (std::vector<std::wstring>{L"親機", L"中継機 1", L"中継機 2", L"中継機 3"}));
    EXPECT_EQ(host_->rangeAtStart, 4);
    EXPECT_EQ(v.percent, L"100%");
    EXPECT_EQ(v.results, (std::vector<std::wstring>{L"成功", L"成功", L"", L""}));
    EXPECT_EQ(LastText(), L"通信が終了しました。");
    // Every result goes on to the page; rows without commands bring none.
    EXPECT_EQ(view_.forwarded, (std::vector<std::intptr_t>{0, 1, 2, 3, 4, 6}));

    SignalTable* t0 = base_->FindSignalTable(kGroup);
    EXPECT_EQ(t0->byRepeater[1], SignalEntry(3, 5));
    EXPECT_EQ(t0->byRepeater[2], SignalEntry(2, 4));
    EXPECT_EQ(t0->byRepeater[3], 0);
    EXPECT_EQ(t0->byRemoteUnit[1], SignalEntry(1, 3));
    EXPECT_EQ(t0->byRemoteUnit[2], SignalEntry(3, 3));
    // From the base unit: each repeater's own link towards it.
    EXPECT_EQ(repeaterTable(1)->byRepeater[0], SignalEntry(3, 5));
    // Through repeater 1: its levels, the trailing piece and station 200 ignored; repeater 3's
    // own link towards the base unit is not a test from the base unit.
    EXPECT_EQ(repeaterTable(1)->byRepeater[3], SignalEntry(4, 1));
    EXPECT_EQ(repeaterTable(1)->byRemoteUnit[4], SignalEntry(4, 5));
    EXPECT_EQ(repeaterTable(1)->byRemoteUnit[1], SignalEntry(2, 1));
    // The base unit's test, without an entry for repeater 3, set its link to (0, 0); the test
    // through repeater 1 did not touch it.
    EXPECT_EQ(repeaterTable(3)->byRepeater[0], 0);
    // Batteries: repeater 3's from the test through repeater 1.
    EXPECT_EQ(base_->repeaters[0].battery, 5);
    EXPECT_EQ(base_->repeaters[2].battery, 1);
    EXPECT_EQ(RemoteUnitBattery(UnitOf(*base_, kGroup, 2)), 3);
    EXPECT_EQ(RemoteUnitBattery(UnitOf(*base_, kGroup, 4)), 5);
    // Unit 2 of the other group is not this group's.
    EXPECT_EQ(RemoteUnitBattery(UnitOf(*base_, L"2F", 2)), -1);

    // The posted notices reach the page, which refills its tree and table.
    page_->OnSignalProgress();
    ASSERT_EQ(view_.grid.rows.size(), 7u);
    EXPECT_EQ(view_.grid.rows[1].cells[0], L"3");  // repeater 1 as the base unit hears it
    EXPECT_EQ(view_.grid.rows[0].cells[1], L"3");  // the base unit as repeater 1 hears it
    EXPECT_EQ(view_.grid.rows[6].cells[1], L"4");  // GAMMA through repeater 1
    EXPECT_EQ(SignalCellShade(1, view_.grid.rows[2].cells[0]), SignalShade::kWeak);
    EXPECT_EQ(SignalCellShade(1, view_.grid.rows[3].cells[0]), SignalShade::kNone);
    EXPECT_EQ(SignalCellShade(2, view_.grid.rows[3].cells[1]), SignalShade::kStrong);
}

TEST_F(SignalTestE2e, ABaseUnitOnlyGroupHasOneCommand) {
    view_.SelectGroup(1);  // 2F: one unit, no repeater
    page_->OnGroupChanged();
    page_->OnSignalTest();
    ASSERT_TRUE(host_->started);
    EXPECT_EQ(host_->view->rows.size(), 1u);
    EXPECT_EQ(host_->rangeAtStart, 1);
    const auto ops = radio_.operations();
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].command, "EWLEX");
    EXPECT_EQ(host_->view->results[0], L"成功");
}

TEST_F(SignalTestE2e, AnAbortStopsBeforeTheNextRowsResult) {
    host_->unchecked = {2, 3};
    host_->abortAfter = 1;  // once the base unit's row is in
    page_->OnSignalTest();
    FakeSignalTestView& v = *host_->view;
    EXPECT_EQ(v.results[0], L"成功");
    EXPECT_EQ(v.results[1], L"");
    EXPECT_EQ(LastText(), L"通信を中断しました。");
    EXPECT_EQ(repeaterTable(1)->byRepeater[3], 0);
    EXPECT_EQ(base_->FindSignalTable(kGroup)->byRepeater[1], SignalEntry(3, 5));
    // No entry for repeater 3 in the base unit's answer: its battery stays.
    EXPECT_EQ(base_->repeaters[2].battery, 2);
    EXPECT_EQ(base_->repeaters[0].battery, 5);
}

TEST_F(SignalTestE2e, NoGroupNoTestAndNoRowNoStart) {
    view_.SetGroups({});
    page_->OnSignalTest();
    EXPECT_FALSE(host_->view);
    view_.SetGroups({kGroup});
    view_.SelectGroup(0);
    host_->unchecked = {0, 1, 2, 3};
    page_->OnSignalTest();
    EXPECT_FALSE(host_->startEnabled);
    EXPECT_FALSE(host_->started);
}

}  // namespace
