/*
 * Drives grid items directly, without a grid or a window. Typed text goes through the in-place
 * edit's OnChange, which answers with a corrected text and a tip, while OnUpdateValue is the
 * commit that turns the final text into the item's value. SetValue changes the value alone; the
 * SetPGPValue helpers and CommitValue also move the reference value that IsModified and the
 * colours compare against. The last tests cover the tab order over nested items and the splitting
 * of strings.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "grid/InPlaceEdit.h"
#include "grid/ItemFactories.h"
#include "grid/PUPGPBool.h"
#include "grid/PUPGPNumber.h"
#include "grid/PUPGPString.h"
#include "grid/SplitString.h"
#include "nq/testing.h"
#include "text/LoadText.h"

using hubcfgtool::LoadText;

namespace {

// What the in-place edit would show after the user's change.
EditChange Type(PUPGPBase& item, const std::wstring& text) {
    InPlaceEditSpec spec;
    auto edit = item.CreateInPlaceEdit(spec);
    // ASSERT_NE can't be used in a function that returns a value, so a missing edit is reported
    // here and an empty change is returned. A new edit is made on each call, and the typed text is
    // not committed to the item.
    EXPECT_NE(edit, nullptr);
    return edit ? edit->OnChange(text) : EditChange{};
}

TEST(GridStringItem, ForbiddenCharactersAreDroppedWithTheirTip) {
    // The first argument is the byte limit, with 0 for none, and the second lists the forbidden
    // characters.
    std::unique_ptr<PUPGPString> item(NewPUPGPString(0, L"/ ", 2264, 2263));
    EditChange c = Type(*item, L"a/b");
    EXPECT_TRUE(c.replace);
    EXPECT_EQ(c.text, L"ab");
    EXPECT_TRUE(c.tip.show);
    EXPECT_EQ(c.tip.title, L"許可されていない文字");
    // The tip spells the forbidden space out in words, as it could not be seen in the list.
    EXPECT_EQ(c.tip.text, L"/ 半角スペース は使用できない文字です。");
    // The corrected text passes unchanged: the second change the replacement raises is idle.
    EXPECT_FALSE(Type(*item, c.text).replace);
}

TEST(GridStringItem, ByteLimitCutsAtTheEndInTheItemsCodePage) {
    // Items with code page 0 are measured in the ANSI code page, so it is fixed here to keep the
    // byte counts the same on every machine.
    nq::testing::ScopedEnv cp("NQ_ANSI_CODEPAGE", "932");
    struct Case {
        int limit;
        unsigned codePage;
        std::wstring typed, want;
    } cases[] = {
        {8, 0, L"abcdefghij", L"abcdefgh"},
        {26, 65001, L"あいうえおかきくけ", L"あいうえおかきく"},  // 3 bytes each
        {4, 0, L"あいう", L"あい"},                               // 2 bytes each in CP932
        {8, 0, L"abc", L"abc"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.typed);
        PUPGPString item(L"name", L"", 1);
        item.byteLimit = k.limit;
        item.codePage = k.codePage;
        EditChange c = Type(item, k.typed);
        // A character that does not fit whole is dropped: nine characters of 3 bytes need 27, so a
        // limit of 26 keeps eight (24 bytes) and leaves 2 bytes unused.
        EXPECT_EQ(c.text, k.want);
        EXPECT_EQ(c.replace, k.want != k.typed);
        EXPECT_EQ(c.tip.show, k.want != k.typed);
    }
}

TEST(GridStringItem, FirstTipWinsAndEveryCorrectionIsApplied) {
    std::unique_ptr<PUPGPString> item(NewPUPGPString(4, L"/", 2264, 2263));
    EditChange c = Type(*item, L"ab/cdef");
    // The slash has to go before the cut to 4 bytes: cutting first would leave "ab/c" and then
    // only "abc".
    EXPECT_EQ(c.text, L"abcd");
    EXPECT_EQ(c.tip.title, LoadText(2266));
}

TEST(GridStringItem, EmptyTextIsRefusedOnlyWhenNotAllowed) {
    std::unique_ptr<PUPGPString> item(NewPUPGPString(0, L"", 2264, 2263));
    SetPGPValueText(L"old", item.get(), false);
    EXPECT_FALSE(Type(*item, L"").tip.show);
    item->allowEmpty = false;
    // There is no corrected text to offer for an empty one, so the edit only shows the tip; the
    // refusal itself comes at the commit, which returns false and keeps "old".
    EditChange c = Type(*item, L"");
    EXPECT_FALSE(c.replace);
    EXPECT_TRUE(c.tip.show);
    EXPECT_EQ(c.tip.title, item->GetName());
    EXPECT_EQ(c.tip.text, item->GetName() + L" を入力してください。");
    EXPECT_FALSE(item->OnUpdateValue(L""));
    EXPECT_EQ(item->GetValue().text, L"old");
    EXPECT_FALSE(item->IsModified());
}

TEST(GridStringItem, CommitTrimsBothEnds) {
    PUPGPString item(L"name", L"", 1);
    item.trimChars = L" ";
    EXPECT_TRUE(item.OnUpdateValue(L" word "));
    EXPECT_EQ(item.GetValue().text, L"word");
    EXPECT_TRUE(item.IsModified());
}

TEST(GridStringItem, FullWidthCharactersAreKeptUnlessTheCheckIsOn) {
    std::unique_ptr<PUPGPString> item(NewPUPGPString(0, L"", 2264, 2263));
    EXPECT_FALSE(Type(*item, L"Aあ").replace);
    item->fullWidthCheck = true;
    EditChange c = Type(*item, L"Aあｱ");
    // The check is about width, not about ASCII: half-width katakana stays and only the full-width
    // character goes.
    EXPECT_EQ(c.text, L"Aｱ");
    EXPECT_EQ(c.tip.text, L"全角文字は使用できません。");
}

TEST(GridNumberItem, MaximumWhileTypingMinimumOnCommit) {
    PUPGPNumber item(L"n", L"", 1);
    item.SetRange(5, 10);
    // A number under the minimum must be left alone during typing, or the 1 of 10 could never be
    // entered. The commit of 3 below is what raises it to 5.
    EXPECT_FALSE(Type(item, L"2").replace);
    EditChange c = Type(item, L"25");
    EXPECT_TRUE(c.replace);
    EXPECT_EQ(c.text, L"10");
    // The cut to the maximum is silent, unlike the corrections of a string item.
    EXPECT_FALSE(c.tip.show);
    EXPECT_TRUE(Type(item, L"99999999999999").replace);  // saturates, never wraps
    item.OnUpdateValue(L"3");
    EXPECT_EQ(item.GetValue(), PropValue::Int(5));
    // Leading blanks are skipped and reading stops at the first character that is no digit, so "
    // 7x" gives 7.
    item.OnUpdateValue(L"  7x");
    EXPECT_EQ(item.GetValue(), PropValue::Int(7));
}

TEST(GridNumberItem, NarrowValuesAreTakenWithoutSignExtension) {
    struct Case {
        PropValue in;
        int want;
    } cases[] = {
        {PropValue::Of(VarType::I2, -1), 65535}, {PropValue::Of(VarType::UI2, 40000), 40000},
        {PropValue::Of(VarType::I1, -1), 255},   {PropValue::Of(VarType::I4, -7), -7},
        {PropValue::Int(INT_MIN), INT_MIN},
    };
    for (const auto& k : cases) {
        PUPGPNumber item(L"n", L"", 1);
        item.SetValue(k.in);
        // Narrow types keep their bit pattern: -1 as I2 is 0xFFFF, hence 65535, and as I1 it is
        // 0xFF, hence 255. An I4 fills the whole int and keeps its sign.
        EXPECT_EQ(item.GetValue(), PropValue::Int(k.want));
    }
    PUPGPNumber item(L"n", L"", 1);
    item.SetValue(PropValue::Str(L"3"));  // another type leaves the value
    EXPECT_EQ(item.GetValue(), PropValue::Int(0));
    EXPECT_FALSE(item.IsModified());
}

TEST(GridBoolItem, ValuesOfEveryTypeBecomeOneOrZero) {
    struct Case {
        PropValue in;
        std::wstring shown;
        int stored;
    } cases[] = {
        {PropValue::Bool(false), L"False", 0},
        {PropValue::Int(7), L"True", 1},
        {PropValue::Bool(true), L"True", 1},
        {PropValue::Str(L"True"), L"False", 0},
    };
    for (const auto& k : cases) {
        PUPGPBool item(L"b", L"", 1);
        // A string is not read here, so even "True" ends as 0; option texts are matched by
        // OnUpdateValue instead.
        item.SetValue(k.in);
        EXPECT_EQ(item.FormatProperty(), k.shown);
        EXPECT_EQ(item.GetValue(), PropValue::Int(k.stored));
    }
    std::unique_ptr<PUPGPBool> onOff(NewOnOffItem(2258, 2256));
    // This also sets the reference value, so the loaded 1 does not count as a change, while the
    // later commit of OFF does.
    SetPGPValueInt(onOff.get(), 1);
    EXPECT_EQ(onOff->FormatProperty(), L"ON");
    EXPECT_FALSE(onOff->IsModified());
    onOff->OnUpdateValue(L"OFF");
    EXPECT_TRUE(onOff->IsModified());
    onOff->OnUpdateValue(L"maybe");  // no option: value stays
    EXPECT_EQ(onOff->GetValue(), PropValue::Int(0));
}

TEST(GridDropDownItem, UnknownValuesShowEmptyAndOptionsAreUnique) {
    PUPGPDropDownList item(L"d", L"", 1);
    item.SetOptions({{L"a", 1}, {L"b", 2}, {L"a", 3}});
    // A text is turned back into a value by its option, so a repeated label would be ambiguous;
    // the second "a" is dropped and the order kept.
    EXPECT_EQ(item.GetOptions(), (std::vector<std::wstring>{L"a", L"b"}));
    SetPGPValueInt(&item, 9);
    EXPECT_EQ(item.FormatProperty(), L"");
    item.OnUpdateValue(L"b");
    EXPECT_EQ(item.GetValue(), PropValue::Int(2));
    EXPECT_TRUE(item.HasButton());
    // With two options a step from "b" reaches "a" whichever way it goes, so this does not pin
    // down the direction that true means.
    item.OnRotateListValue(true);
    EXPECT_EQ(item.FormatProperty(), L"a");
}

TEST(GridItem, ReadOnlyItemsChangeNothingAndDrawGrey) {
    PUPGPBool item(L"b", L"", 1);
    item.readOnly = true;
    EXPECT_FALSE(item.HasButton());
    // These calls return true although the value stays 0, so true is no sign of a change.
    EXPECT_TRUE(item.OnDblClk());
    EXPECT_TRUE(item.OnRotateListValue(true));
    EXPECT_EQ(item.GetValue(), PropValue::Int(0));
    EXPECT_TRUE(item.PushChar(L'a'));
    // Tab is the exception: it is not taken, while an ordinary character is.
    EXPECT_FALSE(item.PushChar(L'\t'));
    EXPECT_EQ(item.NameColor(), kGrayText);
    item.OnEdit();
    InPlaceEditSpec spec;
    auto edit = item.CreateInPlaceEdit(spec);
    EXPECT_TRUE(spec.readOnly);
    EXPECT_EQ(edit->TextColor(), kGrayText);
    item.OnEndEdit();
    EXPECT_FALSE(item.IsAllowEdit());  // a drop-down never allows typing

    PUPGPString text(L"s", L"", 1);
    text.readOnly = true;
    // For a read-only text, OnEdit turns typing off and OnEndEdit turns it on again, even though
    // readOnly is still set. The two calls belong together.
    text.OnEdit();
    EXPECT_FALSE(text.IsAllowEdit());
    text.OnEndEdit();
    EXPECT_TRUE(text.IsAllowEdit());
}

TEST(GridItem, ChangedAndEmphasisedItemsDrawInTheirColours) {
    PUPGPNumber item(L"n", L"", 1);
    SetPGPValueInt(&item, 4);
    EXPECT_EQ(item.ValueColor(), kBlack);
    item.SetValue(PropValue::Int(5));
    EXPECT_EQ(item.ValueColor(), Rgb(255, 0, 0));
    // Modified means different from the reference value, not touched: 4 to 5 draws red, and 5 back
    // to 4 draws black.
    item.SetValue(PropValue::Int(4));  // back to the reference value
    EXPECT_EQ(item.NameColor(), kBlack);
    item.emphasis = true;
    EXPECT_EQ(item.NameColor(), Rgb(255, 0, 0));
    item.emphasis = false;
    item.SetValue(PropValue::Int(6));
    // The current 6 becomes the new reference value, so the item is unmodified without its value
    // changing.
    item.CommitValue(false);
    EXPECT_FALSE(item.IsModified());
    EXPECT_EQ(item.GetOriginalValue(), PropValue::Int(6));
}

TEST(GridItem, TabSkipsHiddenItemsAndWrapsRound) {
    PUPGPNumber a(L"a", L"", 1), b(L"b", L"", 2), c(L"c", L"", 3);
    PUPGPBase group(L"g", 4);
    group.AddSubItem(std::make_unique<PUPGPNumber>(L"g1", L"", 5));
    group.AddSubItem(std::make_unique<PUPGPNumber>(L"g2", L"", 6));
    b.Show(false);
    // Only top-level items are listed; the sub-items are found through their group. With b hidden
    // the order is a, group, g1, g2, c and then a again.
    std::vector<PUPGPBase*> top{&a, &b, &group, &c};
    EXPECT_EQ(NextInTabOrder(a, top), &group);
    EXPECT_EQ(NextInTabOrder(group, top), group.SubItems()[0].get());
    EXPECT_EQ(NextInTabOrder(*group.SubItems()[0], top), group.SubItems()[1].get());
    EXPECT_EQ(NextInTabOrder(*group.SubItems()[1], top), &c);
    EXPECT_EQ(NextInTabOrder(c, top), &a);
    std::vector<PUPGPBase*> alone{&a};
    // An item with nowhere else to go yields null, not itself.
    EXPECT_EQ(NextInTabOrder(a, alone), nullptr);
}

TEST(GridSplitString, PiecesKeepEmptyOnes) {
    using V = std::vector<std::wstring>;
    // An empty or null string gives no pieces at all, whereas the trailing separator in "a," does
    // add an empty one.
    EXPECT_EQ(SplitString(L"", L','), V{});
    EXPECT_EQ(SplitString(nullptr, L','), V{});
    EXPECT_EQ(SplitString(L"a,,b", L','), (V{L"a", L"", L"b"}));
    EXPECT_EQ(SplitString(L"a,", L','), (V{L"a", L""}));
}

}  // namespace
