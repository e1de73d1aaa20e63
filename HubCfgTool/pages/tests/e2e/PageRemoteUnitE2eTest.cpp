// The remote-units page's logic against a simulated collector: the checks before a
// registration, the registration data a delete writes, how a write and its read-back are judged,
// and the buttons.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

#include "NqKVX844Comm/NqKVX844Comm.h"
#include "SerialNumber/SerialNumber.h"
#include "app/AppStartup.h"
#include "app/SettingsBackup.h"
#include "app/SheetSettings.h"
#include "dialogs/tests/e2e/WaitsE2e.h"
#include "nq/codepage.h"
#include "nqsim/BaseUnit.h"
#include "nqsim/ParamUnit.h"
#include "nqsim/WirelessRelay.h"
#include "pages/PageRemoteUnit844DC.h"
#include "params/PrmBase.h"
#include "params/PrmBaseRegInfo.h"

namespace {

using norvaq::serial::MakeSerial;
using Bytes = std::vector<std::uint8_t>;

const std::uint32_t kCollector = MakeSerial(')', false, 0x1234);

// Replaces the page's window by plain data: tests set the selection directly and read back rows,
// button states, the busy value and the pane's title.
class FakePageView : public RemoteUnitsPageView {
  public:
    // Only the serials are kept, in the order given. The counter lets a test tell a refill with
    // the same rows from no refill at all.
    void FillList(const std::vector<PrmRemote>& units) override {
        rows.clear();
        for (const auto& u : units) rows.push_back(u.serial);
        ++fills;
    }
    int RowCount() const override { return static_cast<int>(rows.size()); }
    std::vector<std::uint32_t> SelectedSerials() const override { return selected; }
    void SelectRow(std::uint32_t serial) override { selected = {serial}; }
    void EnableButton(int id, bool enable) override { enabled[id] = enable; }
    // A button nobody has touched counts as enabled, so an expected "enabled" also holds when the
    // page never called EnableButton for it.
    bool IsButtonEnabled(int id) const override {
        auto it = enabled.find(id);
        return it == enabled.end() || it->second;
    }
    void SetListBusy(int b) override { busy = b; }
    int ListBusy() const override { return busy; }
    void SetDescription(const std::wstring& t, const std::wstring&) override { title = t; }
    void SaveColumns() override {}
    void LoadColumns() override {}

    std::vector<std::uint32_t> rows, selected;
    std::map<int, bool> enabled;
    int busy = 0, fills = 0;
    std::wstring title;
};

// The group ID comes from the length of the name, so "1F" and "2F" share the ID {2, 7} and differ
// by name alone. The tests with both groups thus depend on the name being part of what tells
// groups apart.
PrmRemote Unit(std::uint32_t serial, const std::wstring& group, int number) {
    PrmRemote u;
    u.serial = serial;
    u.groupId = {static_cast<std::uint32_t>(group.size()), 7};
    u.groupName = group;
    u.channel = 3;
    u.unitNumber = number;
    u.name = L"U" + std::to_wstring(number);
    u.recordingInterval = 600;
    return u;
}

class PageRemoteUnitE2e : public WaitsE2e {
  protected:
    PageRemoteUnitE2e() {
        ResetDataFolderCache();
        CreateFolderTree(nq::codepage::wideToUtf8(GetSettingsFolder()));
        // Must agree with the serial in the connection below, since both describe the one
        // collector the page works with.
        base_->uinf->params["SER"] = nqsim::Text("00521234");
        page_ = std::make_shared<PageRemoteUnit844DC>();
        page_->SetView(&view_);
        sheet_.AddPage(page_);
        sheet_.SetPrmBase(base_);
        norvaq::com::UsbConnection usb;
        usb.serial = static_cast<int>(kCollector);
        sheet_.connection = norvaq::com::ConnectionInfo(usb);
    }
    ~PageRemoteUnitE2e() override {
        // view_ is declared last and destroyed before page_, so the page has to drop its pointer
        // first. The folder cache is cleared while the temporary directory still exists, so the
        // next test looks its folder up again.
        page_->SetView(nullptr);
        ResetDataFolderCache();
    }
    std::vector<std::wstring> Texts() const {
        std::vector<std::wstring> t;
        for (const auto& m : Shown()) t.push_back(m.text);
        return t;
    }

    nq::testing::ScopedTempDir docs_{"remotepage"};
    nq::testing::ScopedEnv docsEnv_{"XDG_DOCUMENTS_DIR", docs_.path()};
    std::shared_ptr<PrmBase> base_ = std::make_shared<PrmBase>();
    SheetSettings sheet_;
    std::shared_ptr<PageRemoteUnit844DC> page_;
    FakePageView view_;
};

TEST_F(PageRemoteUnitE2e, ABluetoothUnitNeedsACollectorFirmwareOf18) {
    const std::uint32_t bluetooth = MakeSerial(0x40, false, 0x0042);
    nqsim::BaseUnit unit({.serial = kCollector, .productId = NQKVX844_PID_COLLECTOR});
    // The relay puts a unit within reach of the simulated collector, so the firmware check gets a
    // real serial to judge.
    nqsim::WirelessRelay relay(unit);
    relay.placeRemote({.serial = bluetooth,
                       .block = PlacedUnitBlock(bluetooth, "BLE", 1),
                       .tunnelReply = kPlacedFirmware});
    // Only a version that reads as a number below 1.8 is refused. "Ver1.7" and an empty text
    // cannot be read that way and are let through.
    const struct {
        const char* firmware;
        bool refused;
    } cases[] = {{"1.7", true}, {"1.8", false}, {"2.0", false}, {"Ver1.7", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firmware);
        // A new presenter for each case, so that counting the messages starts from none.
        messages_ = std::make_shared<RecordingPresenter>();
        SetMessagePresenter(messages_);
        base_->uinf->params["FWV"] = nqsim::Text(c.firmware);
        page_->OnRegister();
        const auto texts = Texts();
        // The question first; a refusal names the collector twice; without one no dialog host
        // is there and the registration ends without a word.
        ASSERT_GE(texts.size(), 1u);
        EXPECT_EQ(texts[0], L"子機を登録しますか？");
        if (c.refused) {
            ASSERT_EQ(texts.size(), 2u);
            EXPECT_EQ(texts[1],
                      L"KVX-844DC は、KVX847B に対応していません。\n"
                      L"KVX-844DC のファームウェアが最新か確認して下さい。");
        } else {
            EXPECT_EQ(texts.size(), 1u);
        }
        // Both ways out, refused or ended early, must clear the busy state and enable the button
        // again, or the page would stay locked.
        EXPECT_EQ(view_.busy, 0);
        EXPECT_TRUE(view_.IsButtonEnabled(kRemoteUnitsRegister));
    }

    // A unit registered already is refused before any dialog.
    base_->AddRemoteUnit(Unit(bluetooth, L"1F", 1));
    // With 2.0 the firmware check passes, so the refusal can only be due to the unit being
    // registered.
    base_->uinf->params["FWV"] = nqsim::Text("2.0");
    messages_ = std::make_shared<RecordingPresenter>();
    SetMessagePresenter(messages_);
    page_->OnRegister();
    EXPECT_EQ(Texts().back(), L"親機に登録済みの子機なので登録できません。");
}

TEST_F(PageRemoteUnitE2e, DeletingTheLastUnitOfAGroupRemovesTheGroup) {
    const std::uint32_t a = MakeSerial('\\', false, 1), b = MakeSerial('\\', false, 2),
                        c = MakeSerial('\\', false, 3);
    base_->AddRemoteUnit(Unit(a, L"1F", 1));
    base_->AddRemoteUnit(Unit(b, L"1F", 2));
    base_->AddRemoteUnit(Unit(c, L"2F", 1));
    // One of the two units of "1F" and the only unit of "2F", so one group has to stay and the
    // other to go.
    view_.selected = {a, c};
    std::shared_ptr<CmdWSETF> write;
    std::shared_ptr<CmdRSETF> read;
    ASSERT_TRUE(page_->BuildDeleteCommands(write, read));
    EXPECT_EQ(write->chunkSize, 512);
    // If the write fails, the run ends there and the read-back is not sent.
    // AFailedDeleteStillShowsWhatTheCollectorReadBack relies on this.
    EXPECT_TRUE(write->stopOnFailure);
    EXPECT_EQ(read->chunkSize, 2048);
    EXPECT_TRUE(read->useStreamCheck);
    // Loading the block into a fresh set shows what the collector would receive. The write carries
    // the whole remaining registration, not just the units to delete.
    PrmBase written;
    ASSERT_EQ(written.LoadRegistration(write->block), 0);
    ASSERT_EQ(written.groups.size(), 1u);
    EXPECT_EQ(written.groups[0].name, L"1F");
    ASSERT_EQ(written.remoteUnits.size(), 1u);
    EXPECT_EQ(written.remoteUnits[0].serial, b);
    // The sheet's set is not touched by the building.
    EXPECT_EQ(base_->remoteUnits.size(), 3u);

    // A unit whose record cannot be written: nothing is sent, which would replace the
    // collector's whole registration.
    PrmRemote odd = Unit(MakeSerial('Q', true, 9), L"1F", 9);
    // Put straight into the list, without AddRemoteUnit.
    base_->remoteUnits.push_back(odd);
    // The odd unit is not selected, so it belongs to what remains and has to be encoded.
    view_.selected = {b};
    EXPECT_FALSE(page_->BuildDeleteCommands(write, read));
    // The pointer still held the command from the first call, so a failure must clear it;
    // otherwise a caller could send the old block.
    EXPECT_FALSE(write);
    EXPECT_EQ(Texts().back(), L"エラーが発生しました。 ( code = 310 )");
}

TEST_F(PageRemoteUnitE2e, AReadBackIsStoredWhateverTheWriteDidAndABackupFailureIsNoFailure) {
    base_->AddRemoteUnit(Unit(MakeSerial('\\', false, 1), L"1F", 1));
    // Its unit and group differ from those in base_, so the stored result shows which of the two
    // sets was taken.
    PrmBase collector;
    collector.AddRemoteUnit(Unit(MakeSerial('\\', false, 2), L"2F", 4));
    Bytes registration;
    PrmBaseRegInfo codec;
    ASSERT_EQ(codec.Build(collector, &registration), 0);
    // The commands are filled by hand and never sent, which lets the test combine any two
    // outcomes.
    auto write = std::make_shared<CmdWSETF>(0);
    auto read = std::make_shared<CmdRSETF>(0, 0);
    read->SetData(registration);
    // Major 2 with minor 0 means success; a minor other than 0 is a failure even with major 2.
    read->statusMajor = 2;

    // The write failed, the read-back arrived: the set follows the collector, the write's
    // failure is shown.
    write->statusMajor = 2;
    // The shown code is the major times 10000 plus the minor: 2 * 10000 + 3 = 20003.
    write->statusMinor = 3;
    EXPECT_FALSE(page_->CheckRegistrationWrite(write, read));
    // The return value reports the write, while the set follows the read-back. Without this the
    // program would go on showing units the collector does not hold.
    ASSERT_EQ(base_->remoteUnits.size(), 1u);
    EXPECT_EQ(base_->remoteUnits[0].groupName, L"2F");
    EXPECT_EQ(Texts().back(), L"通信エラー\n( WSETF = 20003 )");

    // Both worked, the backup did not: reported, and the change stands.
    write->statusMinor = 0;
    // Without its folder the backup file cannot be written, which provokes the failure.
    std::filesystem::remove_all(nq::codepage::wideToUtf8(GetSettingsFolder()));
    EXPECT_TRUE(page_->CheckRegistrationWrite(write, read));
    EXPECT_EQ(Texts().back(), L"設定ファイルの更新に失敗しました。\n( code = 30 )");
}

TEST_F(PageRemoteUnitE2e, TheButtonsFollowTheRowsAndTheSelection) {
    // 224 units is the number at which registering is switched off; taking one away below brings
    // the button back.
    for (int i = 0; i < 224; ++i)
        base_->remoteUnits.push_back(
            Unit(MakeSerial('\\', false, static_cast<std::uint16_t>(i + 1)), L"G", i + 1));
    page_->Reload();
    EXPECT_EQ(view_.rows.size(), 224u);
    EXPECT_FALSE(view_.IsButtonEnabled(kRemoteUnitsRegister));
    EXPECT_FALSE(view_.IsButtonEnabled(kRemoteUnitsDelete));
    // Nothing is selected yet, so the buttons that act on a selected unit are off.
    EXPECT_FALSE(view_.IsButtonEnabled(kRemoteUnitsProperties));
    // Deleting works on several units at once, but properties need exactly one.
    view_.selected = {view_.rows[0], view_.rows[1]};
    page_->UpdateButtons();
    EXPECT_TRUE(view_.IsButtonEnabled(kRemoteUnitsDelete));
    EXPECT_FALSE(view_.IsButtonEnabled(kRemoteUnitsProperties));
    base_->remoteUnits.pop_back();
    view_.selected = {view_.rows[0]};
    // Reload refreshes the buttons together with the rows, so no separate UpdateButtons call is
    // needed here.
    page_->Reload();
    EXPECT_TRUE(view_.IsButtonEnabled(kRemoteUnitsRegister));
    EXPECT_TRUE(view_.IsButtonEnabled(kRemoteUnitsProperties));

    // The pane describes a button once per visit.
    page_->OnHover(kRemoteUnitsDelete);
    EXPECT_EQ(view_.title, L"削除");
    // Clearing the title shows whether the page writes it again: a second hover over the same
    // button does not, a hover over another one does.
    view_.title.clear();
    page_->OnHover(kRemoteUnitsDelete);
    EXPECT_TRUE(view_.title.empty());
    page_->OnHover(kRemoteUnitsRecStart);
    EXPECT_EQ(view_.title, L"記録開始");
}

TEST_F(PageRemoteUnitE2e, AFailedDeleteStillShowsWhatTheCollectorReadBack) {
    const std::uint32_t a = MakeSerial('\\', false, 1), b = MakeSerial('\\', false, 2);
    // The collector holds b alone; the program still believes in a and b.
    PrmBase collector;
    collector.AddRemoteUnit(Unit(b, L"1F", 2));
    Bytes registration;
    PrmBaseRegInfo codec;
    ASSERT_EQ(codec.Build(collector, &registration), 0);
    nqsim::BaseUnit unit({.serial = kCollector, .productId = NQKVX844_PID_COLLECTOR});
    // Serves the registration that holds b alone, so the collector disagrees with the page from
    // the start.
    nqsim::ParamUnit params(unit, {.registration = registration});
    // A fixed answer to the write: minor 3 is a failure and appears as 20003 in the message.
    unit.setReply("WSETF", {.params = Params({{"STATUS", "0002/0003"}})});
    base_->AddRemoteUnit(Unit(a, L"1F", 1));
    base_->AddRemoteUnit(Unit(b, L"1F", 2));
    page_->Reload();
    // Remembered because Reload has already filled the list; only a difference from here on is due
    // to OnDelete.
    const int fills = view_.fills;
    view_.selected = {a};
    page_->OnDelete();
    // The write was refused, so the run stopped before the read-back: nothing changes.
    EXPECT_EQ(Texts().back(), L"通信エラー\n( WSETF = 20003 )");
    EXPECT_EQ(view_.fills, fills);
    EXPECT_EQ(base_->remoteUnits.size(), 2u);
    // A failed run must release the list as well.
    EXPECT_EQ(view_.busy, 0);

    // A write that worked with an EBSTS that failed: the read-back is stored and shown, and
    // "成功" is not.
    unit.setReply("WSETF", {.params = Params({{"STATUS", "0002/0000"}})});
    unit.setReply("EBSTS", {.params = Params({{"STATUS", "0002/0007"}})});
    // Starts the messages afresh, so the check for "成功" at the end covers this second delete only.
    messages_ = std::make_shared<RecordingPresenter>();
    SetMessagePresenter(messages_);
    page_->OnDelete();
    EXPECT_EQ(Texts().back(), L"通信エラー\n( EBSTS = 20007 )");
    // The list is filled again although the run ended with an error, because the read-back had
    // already arrived by the time EBSTS failed.
    EXPECT_GT(view_.fills, fills);
    EXPECT_EQ(view_.rows, std::vector<std::uint32_t>{b});
    for (const auto& t : Texts()) EXPECT_NE(t, L"成功");
}

}  // namespace
