// The KVX-848 input-module dialogs without a window, from records of each module kind: what they
// show by mode, what they refuse, the record they hand their strategy and the settings block
// built from it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/DlgRemoteKVX848.h"
#include "dialogs/tests/RemoteSettingsTestKit.h"
#include "params/PrmRemoteBlock.h"

namespace {

using norvaq::serial::MakeSerial;

// The letter selects the model and the bool the B variant. Letter and number share one 32-bit
// value: 'a' is 0x61, which appears doubled as 0xC2 in the upper half, so kUnit is 0x00C20048.
const std::uint32_t kUnit = MakeSerial('a', false, 0x0048);
const std::uint32_t kUnitB = MakeSerial('a', true, 0x0049);  // a KVX848B

// Keys by which Item() finds a grid item; a key the open dialog has no item for gives null.
// kAlarm, kInterval, kName and the other keys used below but not listed here come from the
// included headers.
enum : std::uintptr_t {
    kChType1 = 2700,
    kChType2 = 2701,
    kMethod = 2725,
    kScale1 = 2729,
    kScale2 = 2730,
    kSensor = 2734,
    kPulseKind = 2752,
    kChattering = 2756,
    kDisplay = 2760,
    kMonitored = 2767,
    kPreheat = 2778,
    kPreheatTime = 2782,
    kRange = 2789,
    kSampling = 2925,
    kCalcMode = 2927,
    kCalcInterval = 2929,
};

// Unscoped, so a value converts to int and SCOPED_TRACE(kind) prints its position in the list: 0
// for kCU, 5 for kPT.
enum Kind { kCU, kVT, kQZB, kPL, kTC, kPT };

// Builds the record a unit of this kind would report, with the alarm off, both limits disabled at
// raw 1000 and a judgement time of 30. The unit number 0x0201 packs two numbers, 1 in the low byte
// and 2 in the high byte. Tests change single fields of the result before opening a dialog on it.
PrmRemote Module(Kind kind, std::uint32_t serial = kUnit) {
    PrmRemote r;
    r.serial = serial;
    r.groupId = {0x11, 0x22};
    r.groupName = L"1F";
    r.channel = 3;
    r.unitNumber = 0x0201;
    r.name = L"MOD";
    r.recordingInterval = 600;
    r.minuteInterval = 600;
    r.alarms[0] = {0, 0, 30, 1000, 1000};
    // kVT and kQZB share input type 164, so the type alone does not tell them apart; the extra
    // fields set for kQZB do. kPL also needs a channel type, 78, which the pulse test later sees
    // change to 77 with the other pulse kind.
    switch (kind) {
        case kCU:
            r.inputType = 163;
            break;
        case kVT:
            r.inputType = 164;
            break;
        case kQZB:
            r.inputType = 164;
            r.lx = 1;
            r.lxField1 = 2;
            r.lxField2 = 0;
            r.lxField3 = 2;
            break;
        case kPL:
            r.inputType = 165;
            r.channelTypes[0] = 78;
            break;
        case kTC:
            r.inputType = 161;
            break;
        case kPT:
            r.inputType = 162;
            break;
    }
    return r;
}

// Gives a base unit whose UNITS parameter is one ASCII digit: 0 becomes '0' and makes the
// temperature limits °C, 1 becomes '1' and makes them °F. A negative value leaves the parameter as
// BaseWithGroup made it. The default serial letter ')' is a base unit without Bluetooth; '+' is
// one with it.
std::shared_ptr<PrmBase> BaseWithUnits(int units,
                                       std::uint32_t serial = MakeSerial(')', false, 1)) {
    auto base = BaseWithGroup(serial);
    if (units >= 0)
        base->uinf->params["UNITS"] = TFrameBytes{static_cast<std::uint8_t>('0' + units)};
    return base;
}

// Answers every question as told ("はい" is OK).
class AnsweringPresenter : public RecordingPresenter {
  public:
    // The base class records the call, so shown() still lists the question, but its return value
    // is dropped in favour of the scripted one. kIdOk + 1 stands for a refusal simply by being
    // different from kIdOk.
    int DoModal(const std::wstring& caption, const std::wstring& text, int a, int b,
                int c) override {
        RecordingPresenter::DoModal(caption, text, a, b, c);
        return yes ? kIdOk : kIdOk + 1;
    }
    bool yes = true;
};

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failed
// build the caller therefore still gets the block, and its byte checks run on whatever was filled
// in.
SettingsBlock BlockOf(const PrmRemote& r) {
    SettingsBlock block;
    EXPECT_EQ(BuildKVX848Block(r, nullptr, block, 0), 0);
    return block;
}

class DlgRemoteKVX848Test : public RemoteSettingsTest {
  protected:
    // Opens the dialog on a record. Mode 0 registers a new unit, 1 edits a registered one and 2
    // shows information. A record with serial 0 means "take the default for this kind"; with a
    // serial given, the record is used as it is and kind has no effect. The unit has to be added
    // before the base pointer is moved into Open.
    bool OpenModule(Kind kind, int mode, std::shared_ptr<PrmBase> base, PrmRemote r = {}) {
        if (r.serial == 0) r = Module(kind);
        // A registered unit is in the parameter set.
        if (mode == 1 && base) base->AddRemoteUnit(r);
        return Open(r.serial, mode, std::move(base), r);
    }
    // Finds a limit by part of its name, upper or lower, so one helper serves modules whose
    // channel names differ. The first match wins, and the result is null if there is none or if
    // the item is not a ChValueCheck.
    ChValueCheck* Limit(bool upper) const {
        for (const auto& i : view_.items)
            if (i->GetName().find(upper ? L"上限値" : L"下限値") != std::wstring::npos)
                return dynamic_cast<ChValueCheck*>(i.get());
        return nullptr;
    }
    // Turns the alarm on first and notifies the dialog, because outside the information mode the
    // limits follow that switch. The limits are then ticked and filled directly, in raw values,
    // without a notification; OnApply reads them from the items.
    void EnableLimits(int upperRaw, int lowerRaw) {
        Item(kAlarm)->SetValue(PropValue::Int(1));
        dialog_->OnPropertyChanged(Item(kAlarm));
        Limit(true)->checked = true;
        Limit(true)->SetValue(PropValue::Int(upperRaw));
        Limit(false)->checked = true;
        Limit(false)->SetValue(PropValue::Int(lowerRaw));
    }
    // Imitates an edit by the user. SetValue only stores the value; the dialog's reactions, such
    // as locking the method during preheat or shortening a list, run in OnPropertyChanged. A test
    // that leaves out the second call skips those reactions.
    void Choose(std::uintptr_t data, int value) {
        Item(data)->SetValue(PropValue::Int(value));
        dialog_->OnPropertyChanged(Item(data));
    }
    // Applies and gives the record the strategy got.
    PrmRemote Applied() {
        // A refusal prints the last message shown, which normally tells why. A registration
        // arrives in registered and a change in changed; if the strategy got nothing, a default
        // record is returned, so the caller's comparisons fail instead of reading an empty
        // optional.
        EXPECT_TRUE(dialog_->OnApply()) << (Texts().empty() ? L"" : Texts().back());
        if (dialog_->mode == 0) return strategy_->registered.value_or(PrmRemote());
        return strategy_->changed.value_or(PrmRemote());
    }
};

TEST_F(DlgRemoteKVX848Test, EachModuleShowsItsOwnItemsByMode) {
    // word is the end of the window title, method tells whether the method item is visible, and
    // own lists items that must exist for the module and are locked in the information mode alone.
    // A second channel type is expected for the pulse module only.
    const struct {
        const char* name;
        Kind kind;
        std::wstring word;
        std::vector<std::wstring> chTypes;
        bool method;
        std::vector<std::uintptr_t> own;
    } cases[] = {
        {"4-20 mA", kCU, L"4-20mA", {L"4-20mA"}, true, {kScale1}},
        {"voltage", kVT, L"電圧", {L"電圧"}, true, {kPreheat, kRange, kScale1}},
        {"noise",
         kQZB,
         L"騒音振動(L5, L10)",
         {L"騒音振動(L5, L10)"},
         false,
         {kScale1, kSampling, kCalcMode, kCalcInterval}},
        {"pulse",
         kPL,
         L"パルス",
         {L"パルス", L"総パルス数"},
         false,
         {kPulseKind, kChattering, kDisplay, kScale1, kScale2, kMonitored}},
        {"thermocouple", kTC, L"熱電対", {L"温度"}, false, {kSensor}},
        {"Pt", kPT, L"Pt100/Pt1000", {L"温度"}, false, {kSensor}},
    };
    for (const auto& c : cases) {
        for (int mode : {0, 1, 2}) {
            SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(mode));
            // A fresh view drops the title and items of the previous pass, so that nothing left
            // from another module or mode can satisfy the checks below.
            view_ = FakeView();
            // The information mode opens without a parameter set, as the tools page does.
            ASSERT_TRUE(OpenModule(c.kind, mode, mode == 2 ? nullptr : BaseWithUnits(0)));
            // The leading space makes the title end in the module's word as a separate word,
            // rather than in a longer one that happens to end the same way.
            const std::wstring word = L" " + c.word;
            EXPECT_EQ(view_.title.substr(view_.title.size() - word.size()), word);
            EXPECT_EQ(Item(kChType1)->GetValue().text, c.chTypes[0]);
            EXPECT_TRUE(Item(kChType1)->readOnly);
            // This covers both directions: the pulse module must have the second channel item and
            // the others must not. It is an ASSERT because the item is used next.
            ASSERT_EQ(Item(kChType2) != nullptr, c.chTypes.size() == 2);
            if (Item(kChType2)) {
                EXPECT_EQ(Item(kChType2)->GetValue().text, c.chTypes[1]);
            }
            EXPECT_EQ(Item(kMethod)->IsVisible(), c.method);
            for (std::uintptr_t data : c.own) {
                // ASSERT, since the next line dereferences the item; the streamed key tells which
                // one is absent.
                ASSERT_TRUE(Item(data)) << data;
                EXPECT_EQ(Item(data)->readOnly, mode == 2) << data;
            }
            EXPECT_FALSE(Item(kDownload)->IsVisible());
            // The alarm switch is hidden in information, judgement time and limits shown
            // there; outside it they follow the switch (off here).
            EXPECT_EQ(Item(kAlarm)->IsVisible(), mode != 2);
            EXPECT_EQ(Item(kCondition)->IsVisible(), mode == 2);
            EXPECT_EQ(Limit(true)->IsVisible(), mode == 2);
            EXPECT_EQ(Limit(true)->readOnly, mode == 2);
        }
    }
}

TEST_F(DlgRemoteKVX848Test, NewUnitsStartWithTheirModuleDefaults) {
    const struct {
        const char* name;
        Kind kind;
        int judgement;
        std::wstring unit;  // proposed for scale expression 1
        int count;          // sample setting
    } cases[] = {
        {"4-20 mA", kCU, 30, L"mA", 0},     {"voltage", kVT, 30, L"V", 0},
        {"noise", kQZB, 60, L"dB", 10},     {"pulse", kPL, 30, L"pulse", 1},
        {"thermocouple", kTC, 30, L"", 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view_ = FakeView();
        PrmRemote r = Module(c.kind);
        // Values that differ from each expected default: judgement time 600 against 30 or 60,
        // limits 5 and 7 against 1000, and both limits enabled. If the dialog kept what the unit
        // reported instead of priming it, the checks below would fail.
        r.alarms[0] = {1, 1, 600, 5, 7};
        r.measurementCount = 7;
        ASSERT_TRUE(OpenModule(c.kind, 0, BaseWithUnits(0), r));
        EXPECT_EQ(Item(kCondition)->GetValue().AsInt(), c.judgement);
        EXPECT_FALSE(Limit(true)->checked);
        EXPECT_FALSE(Limit(false)->checked);
        EXPECT_EQ(Limit(true)->GetValue().AsInt(), 1000);
        // The thermocouple row has no unit because that module has no scale expression to look at.
        if (!c.unit.empty()) {
            auto* scale = dynamic_cast<PGPScaleExpr*>(Item(kScale1));
            ASSERT_TRUE(scale);
            // inputUnit is the unit of the measured value, while the expression's own unit is what
            // the user would store. For the noise module they differ at the start: dB is the
            // input, and the expression's unit is empty.
            EXPECT_EQ(scale->inputUnit, c.unit);
            EXPECT_EQ(scale->GetScaleExpr().set, 0);
            EXPECT_EQ(scale->GetScaleExpr().unit, c.kind == kQZB ? L"" : c.unit);
            // Only the pulse channels share the unit's text between two expressions.
            EXPECT_EQ(scale->storageLimit, c.kind == kPL ? 32 : 64);
        }
        const PrmRemote stored = Applied();
        // The noise unit's method item is hidden at "瞬時値": the interval decides.
        if (c.kind != kQZB && c.kind != kTC && c.kind != kPL) {
            EXPECT_EQ(dialog_->GetPrmRemote()->measurementCount, c.count);
        }
        EXPECT_EQ(stored.alarms[0].judgementTime, c.judgement);
    }
    // A new pulse unit: rising edges and the pulse-rate display, "pulse" for both channels.
    view_ = FakeView();
    ASSERT_TRUE(OpenModule(kPL, 0, BaseWithUnits(0)));
    EXPECT_EQ(Item(kPulseKind)->GetValue().AsInt(), 0);
    EXPECT_EQ(Item(kDisplay)->GetValue().AsInt(), 0);
    EXPECT_EQ(dynamic_cast<PGPScaleExpr*>(Item(kScale2))->GetScaleExpr().unit, L"pulse");
    EXPECT_EQ(dynamic_cast<PGPScaleExpr*>(Item(kScale1))->storageLimit, 32);
}

TEST_F(DlgRemoteKVX848Test, ChecksBeforeApplyRefuseWithTheirMessages) {
    // Makes a new parameter set per call holding one unit named USED. Its number 0x0100 differs
    // from kUnit's 0x0048, so the clash is with another unit and not with the unit's own record.
    auto withUnit = [] {
        auto base = BaseWithUnits(0);
        PrmRemote other = Module(kCU, MakeSerial('a', false, 0x0100));
        other.name = L"USED";
        base->AddRemoteUnit(other);
        return base;
    };
    for (Kind kind : {kCU, kVT, kQZB, kPL, kTC}) {
        SCOPED_TRACE(kind);
        // A name that another unit has.
        view_ = FakeView();
        ASSERT_TRUE(OpenModule(kind, 0, withUnit()));
        Item(kName)->SetValue(PropValue::Str(L"USED"));
        EXPECT_FALSE(dialog_->OnApply());
        // Messages pile up over the steps and module kinds, so the newest one is compared rather
        // than the whole list.
        EXPECT_EQ(Texts().back(), L"この子機名は 既に使用しています。");
        // The alarm on without a limit, then with equal limits; one limit needs no order.
        Item(kName)->SetValue(PropValue::Str(L"NEW"));
        Choose(kAlarm, 1);
        EXPECT_FALSE(dialog_->OnApply());
        EXPECT_EQ(Texts().back(), L"警報監視をするチャンネルを指定して下さい。");
        // 1200 is above the noise module's highest raw limit, 1100, but this step needs just two
        // equal limits: the upper one must be greater than the lower one, not equal to it.
        EnableLimits(1200, 1200);
        EXPECT_FALSE(dialog_->OnApply());
        EXPECT_EQ(Texts().back(), L"上限値、下限値を正しく入力して下さい。");
        Limit(false)->checked = false;
        EXPECT_TRUE(dialog_->OnApply());
        EXPECT_EQ(strategy_->registered->alarms[0].upperEnabled, 1);
        EXPECT_EQ(strategy_->registered->alarms[0].lowerEnabled, 0);
    }
}

TEST_F(DlgRemoteKVX848Test, LimitsStayInsideEachModulesRange) {
    // Raw values are 16 bits wide. For the thermocouple the lowest, 63806, is numerically above
    // the highest, 20990, because it is a negative number in two's complement: 63806 - 65536 =
    // -1730. Comparing these raw values as unsigned would turn the range round.
    const struct {
        Kind kind;
        int lowest, highest;  // raw
    } cases[] = {
        {kCU, 0, 32767}, {kVT, 0, 32767}, {kQZB, 0, 1100}, {kPL, 0, 61439}, {kTC, 63806, 20990}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        view_ = FakeView();
        ASSERT_TRUE(OpenModule(c.kind, 1, BaseWithUnits(0)));
        ChValueCheck* upper = Limit(true);
        EXPECT_EQ(upper->Minimum(), c.lowest);
        EXPECT_EQ(upper->Maximum(), c.highest);
        // Text typed outside the range is pulled to the nearer end and not rejected. 99999 and
        // -99999 lie beyond both ends for each module, so the same two texts serve all rows.
        upper->OnUpdateValue(L"99999");
        EXPECT_EQ(upper->GetValue().AsInt(), c.highest);
        upper->OnUpdateValue(L"-99999");
        EXPECT_EQ(upper->GetValue().AsInt(), c.lowest);
    }
}

TEST_F(DlgRemoteKVX848Test, AChangedScaleExpressionAsksForTheOpticalLink) {
    ScaleExpr expr = KpaExpression();
    // The expression must be switched on, otherwise setting it below might not count as a change
    // worth asking about.
    ASSERT_EQ(expr.set, 1);
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        view_ = FakeView();
        auto answering = std::make_shared<AnsweringPresenter>();
        answering->yes = yes;
        // The fixture's pointer and the installed presenter have to be the same object: the dialog
        // asks through the installed one and the test reads the messages through messages_.
        messages_ = answering;
        SetMessagePresenter(messages_);
        // Clears what the pass before may have left, so has_value() below speaks for this answer
        // alone.
        strategy_->changed.reset();
        ASSERT_TRUE(OpenModule(kVT, 1, BaseWithUnits(0)));
        auto* scale = dynamic_cast<PGPScaleExpr*>(Item(kScale1));
        scale->SetScaleExpr(expr);
        dialog_->OnPropertyChanged(scale);
        // The answer decides the apply: a refusal makes OnApply return false, and the strategy
        // gets no record.
        EXPECT_EQ(dialog_->OnApply(), yes);
        ASSERT_FALSE(messages_->shown().empty());
        EXPECT_EQ(messages_->shown().back().text,
                  L"スケール変換式は、光通信で変更します。\n設定を変更する子機と光通信できるように"
                  L"して下さい。");
        EXPECT_EQ(strategy_->changed.has_value(), yes);
        if (yes) {
            EXPECT_EQ(strategy_->changed->scaleExprs.at(0).unit, L"kPa");
        }
    }
    // A KVX848B noise unit on a Bluetooth base unit is not asked; on another base unit it is.
    for (std::uint32_t baseSerial : {MakeSerial('+', false, 1), MakeSerial(')', false, 1)}) {
        view_ = FakeView();
        messages_ = std::make_shared<RecordingPresenter>();
        SetMessagePresenter(messages_);
        PrmRemote r = Module(kQZB, kUnitB);
        ASSERT_TRUE(OpenModule(kQZB, 1, BaseWithUnits(0, baseSerial), r));
        dynamic_cast<PGPScaleExpr*>(Item(kScale1))->SetScaleExpr(expr);
        EXPECT_TRUE(dialog_->OnApply());
        EXPECT_EQ(messages_->shown().empty(), baseSerial == MakeSerial('+', false, 1));
    }
    // A unit text the ANSI code page cannot hold.
    view_ = FakeView();
    ASSERT_TRUE(OpenModule(kCU, 0, BaseWithUnits(0)));
    // The expression stays switched on and changes only in its unit text. This is a registration,
    // and it is refused for the text.
    expr.unit = L"€";
    dynamic_cast<PGPScaleExpr*>(Item(kScale1))->SetScaleExpr(expr);
    EXPECT_FALSE(dialog_->OnApply());
    EXPECT_EQ(Texts().back(), L"使用できない文字が含まれています");
}

TEST_F(DlgRemoteKVX848Test, VoltageRangeAndPreheatGoToTheRecordAndTheBlock) {
    ASSERT_TRUE(OpenModule(kVT, 1, BaseWithUnits(0)));
    // Preheat locks the method at "瞬時値"; turning it off unlocks it and keeps the value.
    Choose(kMethod, 1);
    Choose(kPreheat, 1);
    EXPECT_TRUE(Item(kPreheatTime)->IsVisible());
    EXPECT_TRUE(Item(kMethod)->readOnly);
    EXPECT_EQ(Item(kMethod)->GetValue().AsInt(), 0);
    Choose(kPreheat, 0);
    EXPECT_FALSE(Item(kMethod)->readOnly);
    EXPECT_FALSE(Item(kPreheatTime)->IsVisible());
    EXPECT_EQ(Item(kMethod)->GetValue().AsInt(), 0);

    // The record keeps the voltage range in temperatureUnit, with a separate flag in rangeOption.
    // Choice 0, for example, gives setting 10 and flag 1, which reach the block as byte 16 = 10
    // and bit 0x40 of byte 41. One dialog is applied for both rows, so the second must also undo
    // the first.
    const struct {
        int range;
        int setting, flag;
    } ranges[] = {{1, 3, 0}, {0, 10, 1}};
    for (const auto& c : ranges) {
        SCOPED_TRACE(c.range);
        Choose(kRange, c.range);
        const PrmRemote r = Applied();
        EXPECT_EQ(r.temperatureUnit, c.setting);
        EXPECT_EQ(r.rangeOption, c.flag);
        const SettingsBlock b = BlockOf(r);
        EXPECT_EQ(b[16], c.setting);
        EXPECT_EQ((b[41] & 0x40) != 0, c.flag == 1);
    }
    // Reopened on a stored mV range.
    view_ = FakeView();
    PrmRemote mv = Module(kVT);
    mv.temperatureUnit = 3;
    ASSERT_TRUE(OpenModule(kVT, 1, BaseWithUnits(0), mv));
    EXPECT_EQ(Item(kRange)->GetValue().AsInt(), 1);
}

TEST_F(DlgRemoteKVX848Test, IntervalsGiveTheSecondWordAndTheSampleSetting) {
    // The noise module raises the second interval word to at least 60, so 30 s gives 60 and 600 s
    // stays 600; the other rows repeat the interval. At method 0, current and thermocouple take
    // the interval capped at 10 as sample setting: 1800 gives 10, 5 gives 5, 2 gives 2. Averaging
    // and pulses give 1.
    const struct {
        const char* name;
        Kind kind;
        int interval;
        int method;
        int minute;  // the second interval word
        int count;   // sample setting
    } cases[] = {
        {"noise 30 s", kQZB, 30, 0, 60, 10},        {"noise 600 s", kQZB, 600, 0, 600, 10},
        {"current 1800 s", kCU, 1800, 0, 1800, 10}, {"current 5 s", kCU, 5, 0, 5, 5},
        {"current average", kCU, 60, 1, 60, 1},     {"pulse 10 s", kPL, 10, 0, 10, 1},
        {"thermocouple 2 s", kTC, 2, 0, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view_ = FakeView();
        ASSERT_TRUE(OpenModule(c.kind, 1, BaseWithUnits(0)));
        Choose(kInterval, c.interval);
        if (Item(kMethod)->IsVisible()) Choose(kMethod, c.method);
        const PrmRemote r = Applied();
        EXPECT_EQ(r.recordingInterval, c.interval);
        EXPECT_EQ(r.minuteInterval, c.minute);
        EXPECT_EQ(r.measurementMode, c.method);
        EXPECT_EQ(r.measurementCount, c.count);
        const SettingsBlock b = BlockOf(r);
        // Byte 41 carries several settings: the sample setting in its low four bits and the
        // averaging method in bit 0x10. For "current average" these bits together are 0x11. The
        // masks keep the byte's other flags out of the comparison.
        EXPECT_EQ(b[41] & 0x0F, c.count);
        EXPECT_EQ((b[41] & 0x10) != 0, c.method == 1);
    }
}

TEST_F(DlgRemoteKVX848Test, TheNoiseModuleKeepsItsSamplingAndCalculation) {
    ASSERT_TRUE(OpenModule(kQZB, 1, BaseWithUnits(0)));
    EXPECT_EQ(dynamic_cast<PUPGPDropDownList*>(Item(kCalcInterval))->Options().size(), 5u);
    Choose(kSampling, 4);  // 0.1 s: 1 and 5 minutes
    // Fetched after the sampling choice, because that choice cuts the list from five entries to
    // two. The calculation interval is chosen afterwards for the same reason: which entries it can
    // have depends on the sampling.
    const auto& options = dynamic_cast<PUPGPDropDownList*>(Item(kCalcInterval))->Options();
    ASSERT_EQ(options.size(), 2u);
    EXPECT_EQ(options[1].text, L"5 min.");
    Choose(kCalcInterval, 1);
    Choose(kCalcMode, 3);
    const PrmRemote r = Applied();
    EXPECT_EQ(r.lxField1, 4);
    EXPECT_EQ(r.lxField2, 1);
    EXPECT_EQ(r.lxField3, 3);
    const SettingsBlock b = BlockOf(r);
    // Byte 27 packs two choices, the calculation interval 1 in the high half and the sampling 4 in
    // the low half: 1 * 16 + 4 = 0x14.
    EXPECT_EQ(b[27], 0x14);
    EXPECT_EQ(b[28] & 0x0F, 0x0B);
    // Values the unit does not know are stored as 1.0 s and as the first calculation mode.
    Item(kSampling)->SetValue(PropValue::Int(7));
    Item(kCalcMode)->SetValue(PropValue::Int(9));
    const PrmRemote odd = Applied();
    EXPECT_EQ(odd.lxField1, 2);
    EXPECT_EQ(odd.lxField3, 1);
}

TEST_F(DlgRemoteKVX848Test, ThePulseAlarmWatchesPulsesOrEvents) {
    // The code combines two facts: 0x10 is set for pulse kind 0, and 0x01 when an event is watched
    // instead of a pulse count. Kind 0 with choice 1 gives 0x11; kind 1 with choice 2 gives 0x01.
    // The channel type follows the kind alone, 78 or 77.
    const struct {
        int choice, kind;
        int code;
        bool limitsShown;
        int type;
    } cases[] = {{0, 0, 0x10, true, 78},
                 {0, 1, 0x00, true, 77},
                 {1, 0, 0x11, false, 78},
                 {2, 1, 0x01, false, 77}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        view_ = FakeView();
        ASSERT_TRUE(OpenModule(kPL, 1, BaseWithUnits(0)));
        Choose(kAlarm, 1);
        Choose(kMonitored, c.choice);
        Choose(kPulseKind, c.kind);
        Choose(kChattering, 1);
        Choose(kDisplay, 1);
        EXPECT_EQ(Limit(true)->IsVisible(), c.limitsShown);
        // When an event is watched the limits are hidden and the test ticks none, yet the record
        // must still have the upper limit enabled, as checked below for all four rows.
        if (c.limitsShown) Limit(true)->checked = true;
        const PrmRemote r = Applied();
        EXPECT_EQ(r.pulseDisplay, c.code);
        EXPECT_EQ(r.alarms[0].upperEnabled, 1);
        EXPECT_EQ(r.channelTypes[0], c.type);
        EXPECT_EQ(r.temperatureUnit, 1);
        EXPECT_EQ(r.pulseOption, 1);
        const SettingsBlock b = BlockOf(r);
        EXPECT_EQ(b[24], c.code);
        EXPECT_EQ(b[42], c.type);
        EXPECT_EQ(b[29] & 2, 2);
        EXPECT_EQ(b[41] & 0x20, 0x20);
    }
    // A new interval re-labels both limits as pulses per interval.
    view_ = FakeView();
    PrmRemote r = Module(kPL);
    // Stored with the alarm on and the upper limit alone enabled. After the interval changes from
    // 10 to 60 both limits get the new label, but the emphasis stays with the enabled one.
    r.recordingInterval = 10;
    r.alarmMonitoring = 1;
    r.alarms[0].upperEnabled = 1;
    ASSERT_TRUE(OpenModule(kPL, 1, BaseWithUnits(0), r));
    Choose(kInterval, 60);
    auto* upper = dynamic_cast<PGPChValueEx*>(Limit(true));
    EXPECT_EQ(upper->suffix, L" / " + Item(kInterval)->FormatProperty());
    EXPECT_TRUE(upper->emphasis);
    EXPECT_FALSE(Limit(false)->emphasis);
}

TEST_F(DlgRemoteKVX848Test, TemperatureModulesStoreSensorCodesAndTheUnitOfTheBaseUnit) {
    // The setting is twice the sensor choice plus the temperature unit, with bit 0 set for °F.
    // Thermocouple choice 2 on a °F base unit gives 2 * 2 + 1 = 5; choice 3 on a °C one gives 6.
    const struct {
        Kind kind;
        int choice;
        int units;  // the base unit's UNITS
        int setting;
    } cases[] = {{kTC, 0, 0, 0}, {kTC, 1, 0, 2}, {kTC, 2, 1, 5},
                 {kTC, 3, 0, 6}, {kPT, 0, 1, 1}, {kPT, 1, 0, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.choice);
        view_ = FakeView();
        ASSERT_TRUE(OpenModule(c.kind, 1, BaseWithUnits(c.units)));
        EXPECT_EQ(Limit(true)->chType, c.units ? 14 : 13);
        Choose(kSensor, c.choice);
        const PrmRemote r = Applied();
        EXPECT_EQ(r.temperatureUnit, c.setting);
        EXPECT_EQ(BlockOf(r)[16], c.setting);
    }
    // Stored codes open on their sensor; information follows the unit's own bit.
    const struct {
        Kind kind;
        int stored;
        std::wstring shown;
    } opened[] = {{kTC, 4, L"T"}, {kTC, 7, L"S"}, {kPT, 2, L"Pt1000"}, {kPT, 5, L"Pt100"}};
    for (const auto& o : opened) {
        view_ = FakeView();
        PrmRemote r = Module(o.kind);
        r.temperatureUnit = o.stored;
        ASSERT_TRUE(OpenModule(o.kind, 2, BaseWithUnits(0), r));
        EXPECT_EQ(Item(kSensor)->FormatProperty(), o.shown);
        EXPECT_EQ(Limit(true)->chType, 13 + (o.stored & 1));
    }
    // A new unit on a °F base unit: bit 0 set, its limits in °F.
    view_ = FakeView();
    ASSERT_TRUE(OpenModule(kTC, 0, BaseWithUnits(1)));
    EXPECT_EQ(Limit(false)->chType, 14);
    EXPECT_EQ(Applied().temperatureUnit & 1, 1);
}

}  // namespace
