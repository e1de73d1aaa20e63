// The remote-unit settings dialogs without a window: what they show by mode, what a new unit
// starts with, what they refuse and what they hand their strategy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "SerialNumber/SerialNumber.h"
#include "dialogs/CreateRemoteUnitDialog.h"
#include "dialogs/DlgRemoteKVX848.h"
#include "dialogs/DlgRemoteUnits.h"
#include "dialogs/tests/RemoteSettingsTestKit.h"
#include "dialogs/tests/WaitUnitTestHost.h"
#include "grid/ChValueItems.h"
#include "grid/PUPGPBase.h"
#include "nq/codepage.h"
#include "nq/testing.h"

namespace {

using norvaq::serial::MakeSerial;

// The letter in the serial number decides which dialog opens; the numbers 7 to 0x0B just keep the
// units apart. 0x40 is a Bluetooth KVX-847, which opens the same dialog as the '\\' model.
const std::uint32_t kKvx847 = MakeSerial('\\', false, 0x0007);
const std::uint32_t kKvx846 = MakeSerial('^', false, 0x0008);
const std::uint32_t kKvx832 = MakeSerial(0x60, false, 0x0009);
const std::uint32_t kKvx835 = MakeSerial('b', false, 0x000A);
const std::uint32_t kBle847 = MakeSerial(0x40, false, 0x000B);

// Adds nothing to the shared fixture, but gives these tests a suite name of their own.
class DlgRemoteSettingsTest : public RemoteSettingsTest {};

// Walks through a whole registration: the proposals on opening, the edits, then the record handed
// over. The existing Unit01 on number 1 is what makes the dialog propose Unit02 and number 2.
TEST_F(DlgRemoteSettingsTest, ANewUnitIsPrimedForTheFirstGroupAndRegisteredAsTyped) {
    auto base = BaseWithGroup();
    PrmRemote existing;
    existing.serial = MakeSerial('\\', false, 0x0100);
    existing.groupId = {0x11, 0x22};
    existing.groupName = L"1F";
    existing.channel = 3;
    existing.unitNumber = 1;
    existing.name = L"Unit01";
    base->AddRemoteUnit(existing);
    ASSERT_TRUE(Open(kKvx847, 0, base));

    EXPECT_EQ(view_.title, L"子機登録 KVX-847");
    EXPECT_EQ(view_.texts[kRemoteSettingsApply], L"登録");
    EXPECT_EQ(view_.texts[kRemoteSettingsClose], L"キャンセル");
    EXPECT_EQ(strategy_->caption, L"子機登録 KVX-847");
    EXPECT_EQ(Item(kGroup)->GetValue().text, L"1F");
    EXPECT_EQ(Item(kName)->GetValue().text, L"Unit02");
    EXPECT_EQ(Item(kUnitNumber)->GetValue().AsInt(), 2);
    // The group exists: its channel and BAND are fixed.
    EXPECT_EQ(Item(kFreq)->GetValue().AsInt(), 3);
    EXPECT_TRUE(Item(kFreq)->readOnly);
    EXPECT_FALSE(Item(kBand)->IsVisible());
    EXPECT_EQ(Item(kInterval)->GetValue().AsInt(), 600);
    // Alarm settings appear with alarm monitoring only.
    PGPChValue* upper = view_.Limit(L"Ch.1 上限値 (温度)");
    ASSERT_TRUE(upper);
    EXPECT_FALSE(upper->IsVisible());
    EXPECT_EQ(upper->GetValue().num, 1000);
    EXPECT_FALSE(Item(kBluetooth)->IsVisible());

    // Setting the value alone would leave the limits hidden; it is the notification that makes the
    // dialog show them.
    Item(kAlarm)->SetValue(PropValue::Int(1));
    dialog_->OnPropertyChanged(Item(kAlarm));
    EXPECT_TRUE(upper->IsVisible());
    upper->checked = true;
    // Limits are raw 16-bit values, hence UShort. 1250 must arrive in the record unchanged.
    upper->SetValue(PropValue::UShort(1250));
    // Interval and recording mode are set without notifying the dialog, so the record below shows
    // that OnApply reads the items themselves.
    Item(kInterval)->SetValue(PropValue::Int(30));
    Item(kRecMode)->SetValue(PropValue::Int(0x80));
    EXPECT_TRUE(dialog_->OnApply());
    EXPECT_EQ(view_.result, kRemoteSettingsOk);
    ASSERT_TRUE(strategy_->registered);
    const PrmRemote& r = *strategy_->registered;
    EXPECT_EQ(r.groupId, (GroupId{0x11, 0x22}));
    EXPECT_EQ(r.unitNumber, 2);
    EXPECT_EQ(r.channel, 3);
    EXPECT_EQ(r.recordingInterval, 30);
    EXPECT_EQ(r.minuteInterval, 30);  // below a minute
    EXPECT_EQ(r.recordingMode, 0x80);
    EXPECT_EQ(r.alarmMonitoring, 1);
    EXPECT_EQ(r.alarms[0].upperEnabled, 1);
    EXPECT_EQ(r.alarms[0].upperLimit, 1250);
    EXPECT_EQ(r.alarms[0].judgementTime, 30);
    // Every control has its state back after the operation.
    for (int id : {kRemoteSettingsGrid, kRemoteSettingsClose, kRemoteSettingsHelp})
        EXPECT_TRUE(view_.IsControlEnabled(id)) << id;
}

TEST_F(DlgRemoteSettingsTest, ABaseUnitWithoutGroupsProposesANewOneOnChannelZero) {
    // An empty parameter set has no group to join, so the dialog proposes one. The channel, locked
    // when joining an existing group, is then editable and emphasised.
    ASSERT_TRUE(Open(kKvx846, 0, std::make_shared<PrmBase>()));
    EXPECT_EQ(Item(kGroup)->GetValue().text, L"Group1");
    EXPECT_EQ(Item(kFreq)->GetValue().AsInt(), 0);
    EXPECT_FALSE(Item(kFreq)->readOnly);
    EXPECT_TRUE(Item(kFreq)->emphasis);
    EXPECT_EQ(Item(kUnitNumber)->GetValue().AsInt(), 1);
    // A new group gets an ID of the unit's serial and the time.
    ASSERT_TRUE(dialog_->OnApply());
    EXPECT_EQ(strategy_->registered->groupId[0], kKvx846);
    // The second part comes from the clock, so no exact value can be expected, only that it is
    // filled in.
    EXPECT_NE(strategy_->registered->groupId[1], 0u);
}

// Group 1F with a KVX-847 on each of the numbers.
std::shared_ptr<PrmBase> GroupWithUnitsOn(std::initializer_list<int> numbers) {
    auto base = BaseWithGroup();
    for (int n : numbers) {
        PrmRemote u;
        u.serial = MakeSerial('\\', false, static_cast<std::uint16_t>(0x200 + n));
        u.groupId = {0x11, 0x22};
        u.groupName = L"1F";
        u.channel = 3;
        u.unitNumber = n;
        u.name = L"U" + std::to_wstring(n);
        base->AddRemoteUnit(u);
    }
    return base;
}

TEST_F(DlgRemoteSettingsTest, AFullGroupHasNoRoomForATwoNumberUnit) {
    auto base = GroupWithUnitsOn({1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                  17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31});
    // With 1 to 31 taken, 32 is the one number left. A KVX-832 needs two and its apply button is
    // disabled, while the KVX-847 opened next still fits.
    ASSERT_TRUE(Open(kKvx832, 0, base));
    EXPECT_FALSE(view_.IsControlEnabled(kRemoteSettingsApply));
    view_ = FakeView();
    ASSERT_TRUE(Open(kKvx847, 0, base));
    EXPECT_TRUE(view_.IsControlEnabled(kRemoteSettingsApply));
}

TEST_F(DlgRemoteSettingsTest, ATwoNumberUnitNeedsTwoNumbersTogetherBelowTheLimit) {
    // Units on 1 to 29 and on 31: 30 is free, and 32 is the last number of a group.
    auto base = GroupWithUnitsOn({1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                  16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 31});
    // Two numbers are free, 30 and 32, but they are not neighbours. The two-number models
    // therefore get an empty number field and a disabled apply button, though the count alone
    // would be enough; the one-number KVX-847 takes the lower one, 30.
    struct Case {
        std::uint32_t serial;
        const wchar_t* numbers;
        bool apply;
    } cases[] = {{kKvx832, L"", false}, {kKvx835, L"", false}, {kKvx847, L"30", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serial);
        view_ = FakeView();
        ASSERT_TRUE(Open(c.serial, 0, base));
        EXPECT_EQ(Item(kUnitNumber)->FormatProperty(), c.numbers);
        EXPECT_EQ(view_.IsControlEnabled(kRemoteSettingsApply), c.apply);
    }
    EXPECT_TRUE(Texts().empty());  // refused without a message
}

TEST_F(DlgRemoteSettingsTest, ApplyWithoutAParameterSetIsRefused) {
    // Both modes that write are covered. Refusing must also give the grid and buttons back, or the
    // user could not close the dialog, so their state is checked after the failed apply.
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        view_ = FakeView();
        ASSERT_TRUE(Open(kKvx847, mode, nullptr));
        EXPECT_FALSE(dialog_->OnApply());
        EXPECT_NE(view_.result, kRemoteSettingsOk);
        EXPECT_FALSE(strategy_->registered);
        for (int id : {kRemoteSettingsGrid, kRemoteSettingsClose, kRemoteSettingsHelp})
            EXPECT_TRUE(view_.IsControlEnabled(id)) << id;
    }
}

TEST_F(DlgRemoteSettingsTest, AUnitOnABandOrAHighChannelShowsBandAndTheWideChannelList) {
    // Each pair triggers on its own: channel 15 without a band, and band 3 on the low channel 2.
    // Either one has to bring up the BAND item and the list of 26 channels; otherwise the unit's
    // stored setting could not be shown.
    for (auto [channel, band] : {std::pair{15, 0}, std::pair{2, 3}}) {
        auto base = std::make_shared<PrmBase>();
        PrmRemote u;
        u.serial = kKvx847;
        u.groupId = {1, 2};
        u.groupName = L"G";
        u.channel = static_cast<std::uint8_t>(channel);
        u.band = static_cast<std::uint8_t>(band);
        u.unitNumber = 1;
        base->AddRemoteUnit(u);
        view_ = FakeView();
        ASSERT_TRUE(Open(kKvx847, 1, base, base->remoteUnits[0]));
        EXPECT_TRUE(Item(kBand)->IsVisible());
        auto* freq = dynamic_cast<PUPGPDropDownList*>(Item(kFreq));
        ASSERT_EQ(freq->Options().size(), 26u);
        EXPECT_EQ(freq->GetValue().AsInt(), channel);
    }
}

// Follows a registered unit through repeated changes. The strategy gets an altered copy, and the
// dialog's own record changes only after the strategy reports success; the failing apply at the
// end depends on that.
TEST_F(DlgRemoteSettingsTest, PropertiesSendTheChangedCopyAndTakeTheStoredRecord) {
    auto base = BaseWithGroup();
    PrmRemote u;
    u.serial = kKvx832;
    u.groupId = {0x11, 0x22};
    u.groupName = L"1F";
    u.channel = 3;
    u.unitNumber = 0x0201;
    u.name = L"LUX";
    u.recordingInterval = 600;
    // 5 is binary 0101, so both the lower and the upper pair of bits have something set, and the
    // item opens on choice 3, which stands for both pairs. Applying choice 3 writes the full 15,
    // not the original 5.
    u.downloadOption = 5;  // a bit in each half
    u.bluetoothPasscode = 0x1234;
    base->AddRemoteUnit(u);
    ASSERT_TRUE(Open(kKvx832, 1, base, base->remoteUnits[0]));
    EXPECT_EQ(view_.texts[kRemoteSettingsApply], L"設定");
    EXPECT_TRUE(Item(kName)->readOnly);
    EXPECT_TRUE(Item(kPasscode)->readOnly);
    EXPECT_EQ(Item(kDownload)->GetValue().AsInt(), 3);
    EXPECT_FALSE(Item(kDownload)->IsVisible());
    // The packed number 0x0201 is shown with its low byte first.
    EXPECT_EQ(Item(kUnitNumber)->FormatProperty(), L"1, 2");

    // Choice 1 fills the lower two bits (3), choice 2 the upper two (12), choice 3 both (15). The
    // row with 0 has to stay last, because the check after the failed change expects the record to
    // still hold 0.
    const struct {
        int choice;
        int mask;
    } downloads[] = {{1, 3}, {2, 12}, {3, 15}, {0, 0}};
    for (const auto& d : downloads) {
        Item(kDownload)->SetValue(PropValue::Int(d.choice));
        Item(kInterval)->SetValue(PropValue::Int(30));
        ASSERT_TRUE(dialog_->OnApply());
        EXPECT_EQ(strategy_->changed->downloadOption, d.mask);
        EXPECT_EQ(strategy_->changed->minuteInterval, 30);  // no adjustment here
        // The dialog's own record follows each successful change, so a second apply starts from
        // the stored state.
        EXPECT_EQ(dialog_->GetPrmRemote()->downloadOption, d.mask);
    }
    // A failed change leaves the dialog open and the record as it was.
    strategy_->ok = false;
    // The successful applies above have set a result; without this reset the failed one could not
    // be told from them.
    view_.result.reset();
    Item(kDownload)->SetValue(PropValue::Int(1));
    EXPECT_FALSE(dialog_->OnApply());
    EXPECT_FALSE(view_.result);
    EXPECT_EQ(dialog_->GetPrmRemote()->downloadOption, 0);
}

// The digits are read as hexadecimal, one per four bits: "00001234" is stored as 0x1234 and not as
// the decimal 1234, which would be 0x4D2. Eight digits thus fill 32 bits.
TEST_F(DlgRemoteSettingsTest, APasscodeIsTypedAsEightDigitsAndStoredDigitForDigit) {
    // Both the unit and the base unit are Bluetooth models: the Bluetooth items apply.
    auto base = BaseWithGroup(MakeSerial('+', false, 1));
    ASSERT_TRUE(Open(kBle847, 0, base));
    ASSERT_TRUE(Item(kBluetooth)->IsVisible());
    Item(kBluetooth)->SetValue(PropValue::Int(1));
    // The passcode item follows the Bluetooth switch, so the dialog has to be notified before the
    // item becomes visible.
    dialog_->OnPropertyChanged(Item(kBluetooth));
    ASSERT_TRUE(Item(kPasscode)->IsVisible());
    EXPECT_EQ(Item(kPasscode)->GetValue().text, L"00000000");
    Item(kPasscode)->SetValue(PropValue::Str(L"00001234"));
    ASSERT_TRUE(dialog_->OnApply());
    EXPECT_EQ(strategy_->registered->bluetoothPasscode, 0x1234u);
    EXPECT_EQ(strategy_->registered->bluetoothEnable, 1);

    // Through a base unit that is no Bluetooth model: no Bluetooth items, 8 ANSI bytes.
    view_ = FakeView();
    ASSERT_TRUE(Open(kBle847, 0, BaseWithGroup()));
    EXPECT_FALSE(Item(kBluetooth)->IsVisible());
    EXPECT_FALSE(Item(kPasscode)->IsVisible());
    ASSERT_TRUE(dialog_->OnApply());
    EXPECT_EQ(strategy_->registered->bluetoothEnable, 0);
}

TEST_F(DlgRemoteSettingsTest, LimitsAndNamesAreCheckedBeforeAnythingIsSent) {
    // Each row opens a new unit, types a name, switches the alarm and ticks the listed limits.
    // refusal holds the one message expected; nullopt means the apply must succeed. A raw value of
    // 0 in the list means "tick the limit but leave its default value".
    const struct {
        const char* name;
        std::uint32_t serial;
        std::wstring unitName;
        bool alarm;
        std::vector<std::pair<std::wstring, int>> limits;  // enabled limits by item name
        std::optional<std::wstring> refusal;
    } cases[] = {
        {"alarm without a limit",
         kKvx847,
         L"A",
         true,
         {},
         L"警報監視をするチャンネルを指定して下さい。"},
        {"the upper limit alone", kKvx847, L"A", true, {{L"Ch.1 上限値 (温度)", 0}}, std::nullopt},
        {"equal limits",
         kKvx847,
         L"A",
         true,
         {{L"Ch.1 上限値 (温度)", 1250}, {L"Ch.1 下限値 (温度)", 1250}},
         L"上限値、下限値を正しく入力して下さい。"},
        {"a name used already",
         kKvx847,
         L"Unit99",
         false,
         {},
         L"この子機名は 既に使用しています。"},
        {"a name beyond the ANSI code page",
         kKvx847,
         L"\u00e9t\u00e9",
         false,
         {},
         L"使用できない文字が含まれています"},
        {"the KVX-846 checks no name", kKvx846, L"\u00e9t\u00e9", false, {}, std::nullopt},
        {"humidity limits crossed",
         kKvx846,
         L"A",
         true,
         {{L"Ch.2 上限値 (湿度)", 1500}, {L"Ch.2 下限値 (湿度)", 1600}},
         L"上限値、下限値を正しく入力して下さい。"},
        {"the integrated illuminance alone",
         kKvx832,
         L"A",
         true,
         {{L"Ch.5 上限値 (積算照度)", 9}},
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh presenter per case, because the messages are compared as a complete list: a
        // refusal must show its text once, with nothing before or after it.
        messages_ = std::make_shared<RecordingPresenter>();
        SetMessagePresenter(messages_);
        strategy_->registered.reset();
        auto base = BaseWithGroup();
        // Unit99 sits in each case's parameter set, so the row that uses its name clashes and the
        // other names do not. Its number 5 also leaves room for the new unit.
        PrmRemote other;
        other.serial = MakeSerial('\\', false, 0x0300);
        other.groupId = {0x11, 0x22};
        other.groupName = L"1F";
        other.channel = 3;
        other.unitNumber = 5;
        other.name = L"Unit99";
        base->AddRemoteUnit(other);
        view_ = FakeView();
        ASSERT_TRUE(Open(c.serial, 0, base));
        Item(kName)->SetValue(PropValue::Str(c.unitName));
        // No notification is sent, so the limits may still be hidden when they are ticked. The
        // checks in OnApply go by the values and ticks, not by what is visible.
        Item(kAlarm)->SetValue(PropValue::Int(c.alarm ? 1 : 0));
        for (const auto& [name, raw] : c.limits) {
            PGPChValue* limit = view_.Limit(name);
            ASSERT_TRUE(limit) << nq::codepage::wideToUtf8(name);
            limit->checked = true;
            if (raw) limit->SetValue(PropValue::UShort(static_cast<std::uint16_t>(raw)));
        }
        const bool applied = dialog_->OnApply();
        EXPECT_EQ(applied, !c.refusal);
        // The strategy must have been called exactly when the apply succeeded; a refused case may
        // not leave a record behind.
        EXPECT_EQ(strategy_->registered.has_value(), !c.refusal);
        if (c.refusal) {
            EXPECT_EQ(Texts(), std::vector<std::wstring>{*c.refusal});
        }
    }
}

// The information mode has to work for a unit that belongs to no loaded parameter set, so it opens
// with a null base for five serials covering four models. The apply button is hidden, and the
// group item is absent rather than hidden.
TEST_F(DlgRemoteSettingsTest, EveryDialogOpensForInformationWithoutAParameterSet) {
    for (std::uint32_t serial : {kKvx847, kKvx846, kKvx832, kKvx835, kBle847}) {
        SCOPED_TRACE(serial);
        view_ = FakeView();
        ASSERT_TRUE(Open(serial, 2, nullptr));
        EXPECT_TRUE(view_.title.starts_with(L"子機情報 "));
        EXPECT_FALSE(view_.shown[kRemoteSettingsApply]);
        EXPECT_EQ(view_.texts[kRemoteSettingsClose], L"閉じる");
        EXPECT_FALSE(Item(kGroup));
        // No BAND support reported: no BAND; the limits show although alarms are off.
        EXPECT_FALSE(Item(kBand)->IsVisible());
        EXPECT_TRUE(Item(kCondition)->IsVisible());
        // Checks the items of each dialog together instead of by key, so a newly added item that
        // can be edited in the information mode fails here; the output names it.
        for (PUPGPBase* item : view_.TopLevelItems())
            EXPECT_TRUE(item->readOnly || !item->IsVisible())
                << nq::codepage::wideToUtf8(item->GetName());
    }
    // The KVX-848 family has no dialog here yet, a unit without a module never.
    PrmRemote kvx848;
    kvx848.serial = MakeSerial('a', false, 1);
    // 160 is the type a KVX-848 reports with no module attached, hence no dialog. Types that name
    // a known module do get one, as the factory test below shows.
    kvx848.inputType = 160;
    EXPECT_FALSE(CreateRemoteUnitDialog(kvx848));
}

TEST_F(DlgRemoteSettingsTest, TheFactoryChoosesDialogAndStrategyAndNamesWhyThereIsNone) {
    enum Kind { kNone, k847, k846, k832, k835, k848TC, k848VT, k848QZB, k848PL };
    // One table for both outcomes. With kNone the last column is the message to show, otherwise
    // the class name of the strategy. The messages print the serial in hexadecimal: letter 'a',
    // 0x61, appears doubled as 00C2 and '?', 0x3F, as 007E, each followed by the number 0005.
    struct Case {
        const char* what;
        std::uint8_t letter;
        bool variant;
        int inputType, lx;
        Kind dialog;
        const wchar_t* strategy;  // the strategy's class, or the message without a dialog
    } cases[] = {
        {"KVX-847", '\\', false, 0, 0, k847, L"ComRemote844DC"},
        {"Bluetooth KVX-847", 0x40, false, 0, 0, k847, L"ComRemote844DC"},
        {"KVX-846", '^', false, 0, 0, k846, L"ComRemote844DC"},
        {"KVX-832", 0x60, false, 0, 0, k832, L"ComRemote844DCKVX832"},
        {"KVX-835", 'b', false, 0, 0, k835, L"ComRemote844DCKVX835"},
        {"KVX-848 thermocouple", 'a', false, 161, 0, k848TC, L"ComRemote844DCKVX848"},
        {"KVX-848 voltage", 'a', false, 164, 0, k848VT, L"ComRemote844DCKVX848"},
        {"KVX-848 noise", 'a', false, 164, 1, k848QZB, L"ComRemote844DCKVX848"},
        {"KVX848B pulse", 'a', true, 165, 0, k848PL, L"ComRemote844DCKVX848"},
        {"KVX-848 without module", 'a', false, 160, 0, kNone, L"子機にセンサを接続して下さい。"},
        {"KVX848B without module", 'a', true, 160, 0, kNone, L"子機にセンサを接続して下さい。"},
        {"KVX848B reporting type 0", 'a', true, 0, 0, kNone, L"子機にセンサを接続して下さい。"},
        {"KVX-848 module without dialog", 'a', false, 166, 0, kNone,
         L"この子機はKVX-844DCに対応していません。\n子機のシリアル番号 = 00C20005"},
        {"a letter below 0x40", '?', false, 0, 0, kNone,
         L"この子機はKVX-844DCに対応していません。\n子機のシリアル番号 = 007E0005"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrmRemote r;
        r.serial = MakeSerial(c.letter, c.variant, 5);
        r.inputType = c.inputType;
        r.lx = static_cast<std::uint8_t>(c.lx);
        const std::shared_ptr<DlgRemoteSettings> d = CreateRemoteUnitDialog(r);
        // Rows without a dialog end here. The same record goes to the function that words the
        // reason, which tells a unit lacking a module from one that is not supported.
        if (c.dialog == kNone) {
            EXPECT_FALSE(d);
            EXPECT_EQ(NoRemoteUnitDialogText(r), c.strategy);
            continue;
        }
        ASSERT_TRUE(d);
        // typeid applied to a reference to a polymorphic object gives the object's real class, so
        // this line and the strategy reference below are what make the comparisons meaningful.
        const DlgRemoteSettings& dialog = *d;
        const std::type_info& want = c.dialog == k847      ? typeid(DlgRemoteKVX847)
                                     : c.dialog == k846    ? typeid(DlgRemoteKVX846)
                                     : c.dialog == k832    ? typeid(DlgRemoteKVX832)
                                     : c.dialog == k835    ? typeid(DlgRemoteKVX835)
                                     : c.dialog == k848TC  ? typeid(DlgRemoteKVX848TC)
                                     : c.dialog == k848VT  ? typeid(DlgRemoteKVX848VT)
                                     : c.dialog == k848QZB ? typeid(DlgRemoteKVX848QZB)
                                                           : typeid(DlgRemoteKVX848PL);
        // Requires exactly the expected class; a dialog class derived from it would fail, where a
        // dynamic_cast would let it pass.
        EXPECT_EQ(typeid(dialog), want);
        ASSERT_TRUE(d->GetComRemote());
        const ComRemote& strategy = *d->GetComRemote();
        // Turns the strategy's class into the text used in the table. A class outside the four
        // gives "?", which matches no row and fails the comparison.
        const std::wstring name =
            typeid(strategy) == typeid(ComRemote844DCKVX832)   ? L"ComRemote844DCKVX832"
            : typeid(strategy) == typeid(ComRemote844DCKVX835) ? L"ComRemote844DCKVX835"
            : typeid(strategy) == typeid(ComRemote844DCKVX848) ? L"ComRemote844DCKVX848"
            : typeid(strategy) == typeid(ComRemote844DC)       ? L"ComRemote844DC"
                                                               : L"?";
        EXPECT_EQ(name, c.strategy);
        EXPECT_EQ(d->variant, 2);
    }
}

TEST_F(DlgRemoteSettingsTest, NewLoggersStartWithTheirOwnDefaults) {
    ASSERT_TRUE(Open(kKvx832, 0, BaseWithGroup()));
    // Refers to the record of the dialog just opened, so it is read only before the next Open
    // replaces that dialog.
    const PrmRemote& r832 = *dialog_->GetPrmRemote();
    EXPECT_EQ(r832.displayChannels, 63);
    EXPECT_EQ(r832.keyLock, 11);
    // The defaults differ by channel: alarms 2 and 3 start at raw 1000, while 0 and 4 start at 0.
    // One common start value would be wrong for this logger.
    EXPECT_EQ(r832.alarms[2].upperLimit, 1000);
    EXPECT_EQ(r832.alarms[3].lowerLimit, 1000);
    EXPECT_EQ(r832.alarms[0].upperLimit, 0);
    EXPECT_EQ(r832.alarms[4].upperLimit, 0);

    view_ = FakeView();
    // The unit reports option835 as 1, but a registration has to send 0: the setting starts from
    // the new-unit default and not from what the unit had before. The record carries no serial
    // itself; the one passed to Open selects the dialog.
    PrmRemote reported;
    reported.option835 = 1;
    ASSERT_TRUE(Open(kKvx835, 0, BaseWithGroup(), reported));
    const PrmRemote& r835 = *dialog_->GetPrmRemote();
    EXPECT_EQ(r835.atmosphericPressure, 1013);
    EXPECT_EQ(r835.alarms[0].upperLimit, 1000);
    EXPECT_EQ(r835.alarms[0].lowerLimit, 0);
    // Applies without an edit, so the record received consists of the defaults alone. It shows
    // that they reach the strategy and are not just displayed.
    ASSERT_TRUE(dialog_->OnApply());
    EXPECT_EQ(strategy_->registered->option835, 0);
    EXPECT_EQ(strategy_->registered->atmosphericPressure, 1013);
    EXPECT_EQ(strategy_->registered->keyLock835, 11);
}

}  // namespace
