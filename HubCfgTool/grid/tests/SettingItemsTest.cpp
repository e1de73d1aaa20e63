/*
 * Checks the grid items on their own, without adaptors: which choices they offer, how a value
 * becomes shown text, and how typed text or a variant of another type becomes a value. Factories
 * return raw pointers that the tests take over in a unique_ptr, while other items are built
 * directly on the stack. A value goes in through SetValue or the SetPGPValue helpers,
 * FormatProperty gives its text, and OnUpdateValue takes text as if typed. Several tests run a
 * sequence on one item, so a later expectation can rest on the value an earlier step left.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/AppStartup.h"
#include "grid/AlarmItems.h"
#include "grid/ChoiceItems.h"
#include "grid/IdentityItems.h"
#include "grid/InPlaceEdit.h"
#include "grid/ItemFactories.h"
#include "grid/tests/ShippedLimits.h"
#include "params/PrmBase.h"
#include "text/LoadText.h"

namespace {

// Collects the option values in list order, so a comparison with the result checks the order as
// well as the content.
std::vector<int> Values(const PUPGPDropDownList& item) {
    std::vector<int> out;
    for (const auto& o : item.Options()) out.push_back(o.value);
    return out;
}

TEST(AlarmConditionChoices, ListsByModeAndInterval) {
    // The whole-minute choices, in seconds, close each list expected here; only the choices below
    // a minute differ, and with() puts those in front.
    const std::vector<int> minutes = {60, 120, 300, 600, 900, 1200, 1800, 3600};
    auto with = [&](std::vector<int> head) {
        head.insert(head.end(), minutes.begin(), minutes.end());
        return head;
    };
    const std::vector<int> all = with({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 20, 30});
    // Mode 5 appears with several intervals because its list follows the interval: 30 and 59 give
    // the full list, 120 the even steps from 2 to 10 plus 20 and 30, and 600 only 10, 20 and 30.
    struct Case {
        int mode, interval;
        std::vector<int> want;
    } cases[] = {
        {0, 1, with({30})},
        {7, 1, with({30})},
        {1, 1, with({10, 20, 30})},
        {4, 1, with({2, 4, 6, 8, 10, 20, 30})},
        {5, 120, with({2, 4, 6, 8, 10, 20, 30})},
        {5, 30, all},
        {5, 59, all},
        {5, 600, with({10, 20, 30})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " interval " << c.interval);
        EXPECT_EQ(AlarmConditionSeconds(c.mode, c.interval), c.want);
    }
    // At an interval of 30, preheat cuts the short choices down to 30 while averaging opens the
    // full list. At an interval of 1 preheat shortens nothing. An interval of 5 leaves the short
    // choices that are multiples of 5.
    struct ForInterval {
        int interval;
        bool preheat, averaging;
        std::vector<int> want;
    } intervals[] = {
        {30, false, false, with({10, 20, 30})},
        {30, true, false, with({30})},
        {30, false, true, all},
        {5, false, false, with({5, 10, 15, 20, 30})},
        {1, true, false, all},
    };
    for (const ForInterval& c : intervals) {
        SCOPED_TRACE(testing::Message() << "interval " << c.interval << " preheat " << c.preheat);
        EXPECT_EQ(AlarmConditionSecondsForInterval(c.interval, c.preheat, c.averaging), c.want);
    }
}

TEST(AlarmConditionItem, TextsAndTheFallbackOf600) {
    std::unique_ptr<PGPAlarmCondition> item(NewPGPAlarmCondition(2307));
    EXPECT_EQ(item->GetName(), L"警報判定時間");
    EXPECT_EQ(item->GetData(), 2306u);
    // Nine options are the 30 seconds plus the eight whole-minute choices.
    ASSERT_EQ(item->Options().size(), 9u);
    EXPECT_EQ(item->Options().front().text, L"30 sec.");
    EXPECT_EQ(item->Options().back().text, L"60 min.");
    EXPECT_EQ(item->Options()[1].text, L"1 min.");
    SetPGPValueInt(item.get(), 120);
    EXPECT_EQ(item->FormatProperty(), L"2 min.");
    // 30 is one of the options, so it is the variant's type and not the number that brings the
    // fallback.
    item->SetValue(PropValue::UShort(30));  // not an int: 600
    EXPECT_EQ(item->GetValue(), PropValue::Int(600));
    EXPECT_EQ(item->FormatProperty(), L"10 min.");
    EXPECT_TRUE(item->IsModified());
    item->SetValue(PropValue::Int(45));  // kept, though no option offers it
    EXPECT_EQ(item->FormatProperty(), L"");

    PGPAlarmConditionKVX848Lx lx(L"", L"");
    // Replaces the list with the whole-minute choices alone, so 30 seconds is no longer offered.
    lx.SetMinuteChoices();
    EXPECT_EQ(Values(lx), (std::vector<int>{60, 120, 300, 600, 900, 1200, 1800, 3600}));
    EXPECT_EQ(lx.Options().front().text, L"1 min.");
}

TEST(FixedChoiceItems, ListsKeepTheDevicesOrder) {
    PGPSensorTypeThermocouple tc(L"", L"");
    // Must hold before the four options are indexed below, hence ASSERT and not EXPECT.
    ASSERT_EQ(tc.Options().size(), 4u);
    EXPECT_EQ(
        tc.Options()[0].text + tc.Options()[1].text + tc.Options()[2].text + tc.Options()[3].text,
        L"KJTS");
    EXPECT_EQ(Values(tc), (std::vector<int>{0, 1, 2, 3}));
    PGPRecMode mode(L"", L"");
    // The option values are codes, not positions: the first entry is 128. A value of 1 matches no
    // option and so has no text.
    EXPECT_EQ(Values(mode), (std::vector<int>{128, 0}));
    SetPGPValueInt(&mode, 128);
    EXPECT_EQ(mode.FormatProperty(), L"ワンタイム");
    SetPGPValueInt(&mode, 1);
    EXPECT_EQ(mode.FormatProperty(), L"");
    PGPQZBSampling sampling(L"", L"");
    // The order is neither sorted nor equal to the positions, so code must look options up by
    // value and not by index.
    EXPECT_EQ(Values(sampling), (std::vector<int>{4, 1, 2}));
    EXPECT_EQ(sampling.GetData(), 2925u);
    PGPMeasurementMode measure(L"", L"");
    EXPECT_EQ(measure.Options()[0].text, L"瞬時値");
}

TEST(FixedChoiceItems, SetValueRules) {
    std::unique_ptr<PGPBand> band(NewPGPBand());
    // Small signed values are widened by their bits, not their sign: an I1 of -1 becomes 255 and
    // an I2 of -1 becomes 65535. A string or an unsigned int falls back to 1; the string case
    // follows the 7, which shows that the old value is not kept.
    struct Case {
        PropValue in;
        int want;
    } cases[] = {
        {PropValue::Of(VarType::UI1, 5), 5},
        {PropValue::Of(VarType::I1, -1), 255},
        {PropValue::Of(VarType::I2, -1), 65535},
        {PropValue::Int(7), 7},
        {PropValue::Str(L"3"), 1},
        {PropValue::UInt(4), 1},
    };
    for (const Case& c : cases) {
        band->SetValue(c.in);
        EXPECT_EQ(band->GetValue(), PropValue::Int(c.want));
    }
    SetPGPValueInt(band.get(), 5);
    EXPECT_EQ(band->FormatProperty(), L"5");

    PGPTempUnit unit(L"", L"");
    // An Int is not enough here: 5 is replaced by 1, while the band item above keeps numbers as
    // large as 65535.
    unit.SetValue(PropValue::Int(5));
    EXPECT_EQ(unit.GetValue(), PropValue::Int(1));
    EXPECT_EQ(unit.FormatProperty(), L"°F");
}

TEST(FixedChoiceItems, ListsThatDependOnOtherSettings) {
    std::unique_ptr<PGPFreq> freq(NewPGPFreq(2310, 2311));
    ASSERT_EQ(freq->Options().size(), 12u);
    EXPECT_EQ(freq->Options().back().text, L"11");
    EXPECT_EQ(freq->Options().back().value, 11);

    std::unique_ptr<PGPDownloadData> download(NewPGPDownloadData());
    EXPECT_EQ(Values(*download), (std::vector<int>{0, 1}));
    // After this call "ON" is stored as 3 instead of 1, so a 1 set afterwards matches no option
    // and shows as empty. The choices have to be set before the text of a value means anything.
    download->SetChoices(0x60, false);
    SetPGPValueInt(download.get(), 3);
    EXPECT_EQ(download->FormatProperty(), L"ON");
    SetPGPValueInt(download.get(), 1);
    EXPECT_EQ(download->FormatProperty(), L"");
    // With these arguments the list has four entries, and 1 is a choice of its own again.
    download->SetChoices(0x62, true);
    EXPECT_EQ(download->Options()[1].text, L"CO2");
    EXPECT_EQ(Values(*download), (std::vector<int>{0, 1, 2, 3}));

    // Changing the choices can change the value too: a 4 set under SetChoices(2) becomes 1 under
    // SetChoices(4), while a 0 survives the move to SetChoices(1).
    PGPQZBCalcInterval calc(L"", L"", 2929);
    calc.SetChoices(2);
    SetPGPValueInt(&calc, 4);
    calc.SetChoices(4);
    EXPECT_EQ(calc.GetValue(), PropValue::Int(1));
    EXPECT_EQ(calc.FormatProperty(), L"5 min.");
    SetPGPValueInt(&calc, 0);
    calc.SetChoices(1);
    EXPECT_EQ(calc.GetValue(), PropValue::Int(0));
    EXPECT_EQ(calc.Options().size(), 3u);

    std::unique_ptr<PGPRecInterval> interval(NewPGPRecInterval(2317));
    EXPECT_EQ(interval->Options().size(), 15u);
    SetPGPValueInt(interval.get(), 45);
    EXPECT_EQ(interval->FormatProperty(), L"45 sec.");
    SetPGPValueInt(interval.get(), 600);
    EXPECT_EQ(interval->FormatProperty(), L"10 min.");
    // This factory returns the same class as the one above, but with the single choice of 1 second
    // instead of 15 choices.
    std::unique_ptr<PGPRecInterval> single(NewPGPRecIntervalItem(2317));
    ASSERT_EQ(single->Options().size(), 1u);
    EXPECT_EQ(single->Options()[0].text, L"1 sec.");
}

class GroupItem : public ::testing::Test {
  protected:
    // Builds a base unit whose group names leave out Group2: three groups are Group1, Group3 and
    // Group4. The gap tells a search for the first free name from a plain count plus one, which
    // would give the taken Group4.
    std::shared_ptr<PrmBase> WithGroups(int n) {
        auto base = std::make_shared<PrmBase>();
        for (int i = 1; i <= n; ++i) {
            PrmGroup g;
            g.name = L"Group" + std::to_wstring(i == 1 ? 1 : i + 1);  // Group1, Group3, ...
            base->AddGroup(g);
        }
        return base;
    }
    ShippedLimits limits_;
};

TEST_F(GroupItem, OffersANewGroupOnlyBelowTheLimit) {
    // Seven groups are the limit set by limits_, so the list holds just those seven, with no entry
    // for a new group and no editing.
    std::unique_ptr<PGPGroup> full(NewPGPGroup(2312, 2313, WithGroups(7)));
    EXPECT_EQ(full->GetOptions().size(), 7u);
    EXPECT_FALSE(full->NewGroupOffered());
    EXPECT_FALSE(full->IsAllowEdit());

    std::unique_ptr<PGPGroup> item(NewPGPGroup(2312, 2313, WithGroups(3)));
    ASSERT_EQ(item->GetOptions().size(), 4u);
    EXPECT_EQ(item->GetOptions().back(), L"<新しいグループ>");
    EXPECT_TRUE(item->IsAllowEdit());
    // Choosing the entry for a new group does not store its text; the item takes a generated name
    // instead.
    EXPECT_TRUE(item->OnSelectCombo(L"<新しいグループ>"));
    EXPECT_EQ(item->GetValue().text, L"Group2");  // the first name not used yet
    // Typed text passes the string filter, and a blank entry is refused.
    BalloonTip tip;
    // FilterInput rewrites the string in place, here dropping the slash and the colon.
    std::wstring typed = L"a/b:c";
    EXPECT_TRUE(item->FilterInput(typed, &tip));
    EXPECT_EQ(typed, L"abc");
    item->OnUpdateValue(L"  ");
    EXPECT_EQ(item->GetValue().text, L"Group2");
    EXPECT_TRUE(item->OnDblClk());
}

TEST(DateFormatItem, PatternsShowAsExamples) {
    std::unique_ptr<PGPDateFormat> item(NewPGPDateFormat());
    EXPECT_EQ(item->FormatProperty(), L"2020-07-30 09:00:00");
    // A pattern the item does not know is replaced by the default one, not stored.
    item->SetValue(PropValue::Str(L"%Y"));
    EXPECT_EQ(item->GetValue().text, L"*Y-*m-*d *H:*i:*s");
    item->SetValue(PropValue::Str(L"*d-*M-*Y *H:*i:*s"));
    EXPECT_EQ(item->FormatProperty(), L"30-Jul-2020 09:00:00");
    // Typed text is matched against the shown examples and turned back into the pattern behind it.
    // Text that matches none gives the default pattern, not the one chosen before.
    item->OnUpdateValue(L"Jul-30-2020 09:00:00");
    EXPECT_EQ(item->GetValue().text, L"*M-*d-*Y *H:*i:*s");
    item->OnUpdateValue(L"something else");
    EXPECT_EQ(item->GetValue().text, L"*Y-*m-*d *H:*i:*s");
}

TEST(PasscodeItem, EightDigitsZeroPaddedAndZerosRefused) {
    std::unique_ptr<PGPBlePasscode> item(NewPGPBlePasscode());
    SetPGPValueText(L"87654321", item.get(), false);
    // The cases share one item, so the two refused entries must leave the 34567890 of the case
    // before them. Other characters are dropped, short input is padded on the left, and of ten
    // digits the last eight stay.
    struct Case {
        const wchar_t* typed;
        const wchar_t* want;
    } cases[] = {
        {L"1234", L"00001234"},       {L"12-34 56", L"00123456"},
        {L"1234567890", L"34567890"}, {L"", L"34567890"},  // refused: the value stays
        {L"0000", L"34567890"},                            // zeros only count as empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        item->OnUpdateValue(c.typed);
        EXPECT_EQ(item->GetValue().text, c.want);
    }
    BalloonTip tip;
    // While typing, the filter cuts at the end and keeps the first eight digits, unlike
    // OnUpdateValue, which keeps the last eight.
    std::wstring typed = L"123456789";
    EXPECT_TRUE(item->FilterInput(typed, &tip));
    EXPECT_EQ(typed, L"12345678");
    EXPECT_EQ(tip.title, L"文字数の制限");
    typed.clear();
    item->FilterInput(typed, &tip);
    EXPECT_EQ(tip.text, L"Bluetooth通信パスコード を入力してください。");
}

TEST(NumberItems, UnitAndSerialNumbers) {
    std::unique_ptr<PGPRemoteUnitNumber> unit(NewPGPRemoteUnitNumber());
    // The number packs one unit number per byte, lowest byte first: 0x0201 shows as "1, 2". 768 is
    // 0x0300, so its low byte shows as 0 before the 3. 196609 is 0x030001, where the zero second
    // byte ends the list and the 3 is not shown.
    struct Case {
        int value;
        const wchar_t* shown;
    } cases[] = {{5, L"5"}, {0x0201, L"1, 2"}, {768, L"0, 3"}, {196609, L"1"}, {0, L""}};
    for (const Case& c : cases) {
        SetPGPValueInt(unit.get(), c.value);
        EXPECT_EQ(unit->FormatProperty(), c.shown);
    }
    unit->OnUpdateValue(L"1, 2, 3");
    EXPECT_EQ(unit->GetValue(), PropValue::Int(0x030201));
    // Four bytes hold four numbers; a fifth piece is dropped, not shifted out of range.
    unit->OnUpdateValue(L"1, 2, 3, 4, 5");
    EXPECT_EQ(unit->GetValue(), PropValue::Int(0x04030201));

    std::unique_ptr<PGPSerialNumber> serial(NewPGPSerialNumber(2322, 2323));
    // The number is shown as eight hex digits, so 18 reads 00000012. It is held unsigned because a
    // serial such as 0xC061AB01 does not fit a signed 32-bit int.
    SetPGPValueUInt(serial.get(), 18);
    EXPECT_EQ(serial->FormatProperty(), L"00000012");
    serial->OnUpdateValue(L"c061ab01");
    EXPECT_EQ(serial->GetValue(), PropValue::UInt(0xC061AB01));
    EXPECT_EQ(serial->FormatProperty(), L"C061AB01");

    PGPPreheatTime preheat(L"", L"");
    SetPGPValueInt(&preheat, 30);
    EXPECT_EQ(preheat.FormatProperty(), L"30 sec.");
    // CreateInPlaceEdit fills in the spec as well as making the edit; the text to edit is the bare
    // number, without the "sec." that FormatProperty adds.
    InPlaceEditSpec spec;
    auto edit = preheat.CreateInPlaceEdit(spec);
    EXPECT_TRUE(spec.numbersOnly);
    EXPECT_EQ(spec.text, L"30");
}

TEST(ValueSetters, AVariantLoadsUnchanged) {
    std::unique_ptr<PUPGPNumber> n(NewPUPGPNumber(2320, 2321));
    EXPECT_EQ(n->Minimum(), INT_MIN);
    // With false as the last argument the item takes the new value and still reports itself as
    // unmodified.
    SetPGPValueVariant(PropValue::Int(9), n.get(), false);
    EXPECT_EQ(n->GetValue(), PropValue::Int(9));
    EXPECT_FALSE(n->IsModified());
}

}  // namespace
