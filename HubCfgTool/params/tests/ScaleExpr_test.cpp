/*
 * Exercises the scale expression y = ax + b from typed texts to coefficients, display text and the
 * unit's stored form. Calculate checks the number texts and turns them, given as slope and offset
 * or as two points, into rounded coefficients, which GetText then shows. ToUnitText writes a set
 * expression as four lines, and the parse functions read such lines back and calculate again. The
 * tests therefore pin both directions, along with the bounds on digit counts, the 64-byte limit
 * and what is left in place when an input is rejected.
 */
#include "params/ScaleExpr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Windows code page numbers: 0 selects the system's ANSI code page, 65001 is UTF-8.
constexpr unsigned kAnsi = 0;
constexpr unsigned kUtf8 = 65001;

// Fills in the texts only. The coefficients stay neutral (a = 1, b = 0) until Calculate runs.
ScaleExpr SlopeOffset(const wchar_t* a, const wchar_t* b) {
    ScaleExpr e;
    e.mode = ScaleExpr::kModeSlopeOffset;
    e.aText = a;
    e.bText = b;
    return e;
}

ScaleExpr TwoPoints(const wchar_t* x1, const wchar_t* y1, const wchar_t* x2, const wchar_t* y2) {
    ScaleExpr e;
    e.mode = ScaleExpr::kModeTwoPoints;
    e.x1Text = x1;
    e.y1Text = y1;
    e.x2Text = x2;
    e.y2Text = y2;
    return e;
}

// A unit text as the unit keeps it: the lines, then NUL bytes up to 64.
std::string UnitBlock(const std::string& lines) {
    // resize pads a short text with NUL bytes, but it also cuts one longer than 64, so a test of
    // overlong text must pass its bytes directly.
    std::string block = lines;
    block.resize(64, '\0');
    return block;
}

// With 5 digits, 123.456 is first rounded to 1.2346e+02, then the last digit is dropped, not
// rounded again, which leaves 1.234e+02. The cut always costs one digit, so a setting of 5 shows
// four. trimZeros affects only the display text: 1.5 reads "1.5" with it and "1.5000" without,
// while the exponent text is the same.
TEST(ScaleValue, UpdateRoundsThenCutsTheLastDigit) {
    struct Case {
        double value;
        int digits;
        int trim;
        double wantValue;
        const wchar_t* wantExponent;
        const wchar_t* wantDisplay;
    };
    const Case cases[] = {
        {123.456, 5, 1, 123.4, L"+1.234e+02", L"123.4"},
        {0.0, 5, 1, 0.0, L"+0.000e+00", L"0"},
        {1.0, 5, 1, 1.0, L"+1.000e+00", L"1"},
        {12345.6, 5, 1, 12340.0, L"+1.234e+04", L"12340"},
        {0.123456, 5, 1, 0.1234, L"+1.234e-01", L"0.1234"},
        {-2.5, 5, 1, -2.5, L"-2.500e+00", L"-2.5"},
        {1.99996, 5, 1, 2.0, L"+2.000e+00", L"2"},  // rounds up to 2.0000 before the cut
        {1e-5, 5, 1, 1e-5, L"+1.000e-05", L"0.00001"},
        {1e20, 5, 1, 1e20, L"+1.000e+20", L"100000000000000000000"},
        {1.2, 2, 1, 1.0, L"+1e+00", L"1"},  // "+1.2" loses its 2 and then the point
        {1.5, 5, 0, 1.5, L"+1.500e+00", L"1.5000"},
        {100.0, 5, 0, 100.0, L"+1.000e+02", L"100.00"},
        {-0.000123456, 9, 1, -0.000123456, L"-1.2345600e-04", L"-0.000123456"},
        // Digit counts from outside are bounded: below 2 the cut would leave no digit at all.
        {123.0, 1, 1, 100.0, L"+1e+02", L"100"},
        {123.0, 0, 1, 100.0, L"+1e+02", L"100"},
        {123.0, -7, 1, 100.0, L"+1e+02", L"100"},
        {2.0, 1000000, 1, 2.0, L"+2.000000000000000e+00", L"2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " digits " << c.digits);
        ScaleValue v(c.value, c.digits);
        // Has to be set before Update, which builds the texts from it.
        v.trimZeros = c.trim;
        v.Update();
        // Update writes the rounded number back into value, so later arithmetic uses what the user
        // sees, not the number first given.
        EXPECT_DOUBLE_EQ(v.value, c.wantValue);
        EXPECT_EQ(v.exponentText, c.wantExponent);
        EXPECT_EQ(v.displayText, c.wantDisplay);
        EXPECT_EQ(v.digits, c.digits);  // the setting itself is kept as given
    }
}

TEST(ScaleValue, UpdateOfAValueThatIsNotFinite) {
    // Infinity has no digits to round or cut, so both texts carry the plain word instead of a
    // damaged number.
    ScaleValue v(1.0 / 0.0, 5);
    v.Update();
    EXPECT_EQ(v.displayText, L"inf");
    EXPECT_EQ(v.exponentText, L"inf");
}

// The whole text must match: an optional sign, digits, an optional fraction with digits on both
// sides of the point, and an optional exponent. A leading zero passes in a whole number ("01") but
// not before a point ("01.5"). The value must also be finite, so 1e999 fails although its form is
// right.
TEST(ScaleExprNumbers, IsNumberText) {
    struct Case {
        const wchar_t* text;
        bool want;
    };
    const Case cases[] = {
        {L"0", true},       {L"-1.5e-3", true}, {L"+2", true},     {L"0.5", true},
        {L"10.5", true},    {L"01", true},      {L"1E5", true},    {L"1e+05", true},
        {L"-0.0", true},    {L"1e-400", true},  // underflows to 0: still a finite value
        {L"", false},       {L".5", false},     {L"1.", false},    {L"01.5", false},
        {L"00.5", false},   {L"+", false},      {L"-", false},     {L"1e", false},
        {L"1e+", false},    {L"1.5.2", false},  {L" 1", false},    {L"1 ", false},
        {L"abc", false},    {L"1x", false},     {L"1e5.5", false}, {L"1e999", false},
        {L"-1e999", false}, {L"\xFF11", false},  // a full-width digit
        {L"1,5", false},    {L"0x10", false},   {L"inf", false},   {L"nan", false},
    };
    for (const Case& c : cases) {
        // Narrows each wide character to a char, which is good enough for a trace label but
        // garbles the full-width digit.
        SCOPED_TRACE(testing::Message()
                     << '"' << std::string(c.text, c.text + wcslen(c.text)) << '"');
        EXPECT_EQ(IsNumberText(c.text), c.want);
    }
}

TEST(ScaleExprCalculate, DefaultIsTheNeutralExpression) {
    const ScaleExpr e;
    EXPECT_EQ(e.mode, 1);
    EXPECT_EQ(e.set, 0);
    // This count is separate from the one in each coefficient: it goes into the stored text and
    // FormatScaleValue, while a and b are rounded with their own 5 digits.
    EXPECT_EQ(e.coefficients.digits, 9);
    EXPECT_EQ(e.coefficients.exponentForm, 0);
    EXPECT_EQ(e.coefficients.a.displayText, L"1");
    EXPECT_EQ(e.coefficients.b.displayText, L"0");
    EXPECT_EQ(e.GetText(), L"y=x");
    EXPECT_EQ(e.flag1, 1);
    EXPECT_EQ(e.flag2, 1);
}

// The text leaves out a slope of 1 and an offset of 0, but writes a slope of -1 or 0 in full. The
// decision rests on the value, not the typing, so "1.0" and "0.00" also give y=x. A positive
// offset gets a plus sign, and 123.456 appears as 123.4 after the usual rounding and cut.
TEST(ScaleExprCalculate, SlopeAndOffset) {
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        const wchar_t* want;
    };
    const Case cases[] = {
        {L"2", L"-3", L"y=2x-3"},
        {L"1", L"0", L"y=x"},
        {L"1", L"2", L"y=x+2"},
        {L"-1", L"0", L"y=-1x"},
        {L"0.5", L"-0.25", L"y=0.5x-0.25"},
        {L"1.0", L"0.00", L"y=x"},
        {L"0", L"7", L"y=0x+7"},
        {L"123.456", L"1e3", L"y=123.4x+1000"},
        {L"-2.5e-3", L"+4", L"y=-0.0025x+4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::wstring(c.a).size());
        ScaleExpr e = SlopeOffset(c.a, c.b);
        EXPECT_EQ(e.Calculate(), 0);
        EXPECT_EQ(e.GetText(), c.want);
        EXPECT_EQ(e.coefficients.GetText(), c.want);
    }
}

TEST(ScaleExprCalculate, ExponentForm) {
    ScaleExpr e = SlopeOffset(L"2", L"-3");
    ASSERT_EQ(e.Calculate(), 0);
    // Switched after Calculate on purpose: GetText picks the exponent texts at the time of the
    // call, so no new calculation is needed. Those texts carry their own sign, hence the plus
    // right after "y=".
    e.coefficients.exponentForm = 1;
    EXPECT_EQ(e.GetText(), L"y=+2.000e+00x-3.000e+00");
}

TEST(ScaleExprCalculate, TwoPoints) {
    ScaleExpr e = TwoPoints(L"0", L"32", L"100", L"212");
    ASSERT_EQ(e.Calculate(), 0);
    // (212 - 32) / (100 - 0) = 1.8, and the offset is 32 - 1.8 * 0 = 32.
    EXPECT_DOUBLE_EQ(e.coefficients.a.value, 1.8);
    EXPECT_DOUBLE_EQ(e.coefficients.b.value, 32.0);
    EXPECT_EQ(e.GetText(), L"y=1.8x+32");

    // The slope is rounded to its digits like every other value (5: four kept).
    e = TwoPoints(L"0", L"0", L"3", L"1");
    ASSERT_EQ(e.Calculate(), 0);
    EXPECT_EQ(e.GetText(), L"y=0.3333x");

    // Falling line through (4, 20) and (8, 10): a = -2.5, b = 30.
    e = TwoPoints(L"4", L"20", L"8", L"10");
    ASSERT_EQ(e.Calculate(), 0);
    EXPECT_EQ(e.GetText(), L"y=-2.5x+30");
}

TEST(ScaleExprCalculate, RejectsLeaveTheCoefficientsAsTheyWere) {
    struct Case {
        ScaleExpr expr;
        int want;
    };
    // The code tells the caller which text is wrong: -110 and -120 for slope and offset, -210 to
    // -240 for x1, y1, x2 and y2, and -250 when the texts are valid but give no usable line. The x
    // values are compared as numbers, so "1", "1.0" and "1e0" are the same point, as are "-0" and
    // "0".
    const Case cases[] = {
        {SlopeOffset(L"x", L"0"), -110},
        {SlopeOffset(L"", L"0"), -110},
        {SlopeOffset(L"1", L""), -120},
        {SlopeOffset(L"1", L"1e999"), -120},
        {TwoPoints(L"a", L"0", L"1", L"1"), -210},
        {TwoPoints(L"0", L"", L"1", L"1"), -220},
        {TwoPoints(L"0", L"0", L"1.", L"1"), -230},
        {TwoPoints(L"0", L"0", L"1", L".1"), -240},
        // Equal points: no slope, and no division by zero.
        {TwoPoints(L"1", L"0", L"1", L"5"), -250},
        {TwoPoints(L"1", L"0", L"1.0", L"5"), -250},
        {TwoPoints(L"1e0", L"0", L"1", L"5"), -250},
        {TwoPoints(L"-0", L"0", L"0", L"5"), -250},
        // A line a double cannot hold is as unusable.
        {TwoPoints(L"0", L"-1e308", L"1e-300", L"1e308"), -250},
    };
    for (const Case& c : cases) {
        ScaleExpr e = c.expr;
        SCOPED_TRACE(c.want);
        // Coefficients from an earlier successful calculation.
        e.coefficients.a = ScaleValue(2.0);
        e.coefficients.a.Update();
        e.coefficients.b = ScaleValue(-3.0);
        e.coefficients.b.Update();
        // Taken after the old coefficients are in place, so the comparison below catches a
        // rejected calculation that has written even one field.
        const ScaleExpr before = e;
        EXPECT_EQ(e.Calculate(), c.want);
        EXPECT_EQ(e, before);
        EXPECT_EQ(e.GetText(), L"y=2x-3");
    }
    // Mode 0 with x1 = x2 = 1 on a fresh expression keeps a = 1, b = 0.
    ScaleExpr e = TwoPoints(L"1", L"1", L"1", L"1");
    EXPECT_EQ(e.Calculate(), -250);
    EXPECT_DOUBLE_EQ(e.coefficients.a.value, 1.0);
    EXPECT_DOUBLE_EQ(e.coefficients.b.value, 0.0);
}

TEST(ScaleExprFormat, ValuesThroughTheExpression) {
    struct Case {
        int digits;
        double value;
        const wchar_t* want;
    };
    // Trailing zeros are kept here, so the width follows the digit count: 3 digits turn 123.456
    // into 1.23e+02, the cut leaves 1.2e+02, and the text is "120". A count of 1 is raised to 2,
    // which gives "7.0".
    const Case cases[] = {
        {5, 1.5, L"1.5000"},
        {9, 1.5, L"1.50000000"},
        {3, 123.456, L"120"},
        {5, -0.001234, L"-0.0012340"},
        {5, 0.0, L"0.0000"},
        {1, 7.0, L"7.0"},
        {1000, 1.5, L"1.5000000000000000"},  // bounded digits, not a thousand of them
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.digits << " " << c.value);
        ScaleCoefficients k;
        k.digits = c.digits;
        EXPECT_EQ(FormatScaleValue(k, c.value), c.want);
    }
}

TEST(ScaleExprText, FourLinesStoredAndParsedBack) {
    ScaleExpr e = SlopeOffset(L"2.0", L"-3");
    // Without this mark ToUnitText would write four empty lines, whatever the coefficients hold.
    e.set = 1;
    e.coefficients.digits = 5;
    e.unit = L"degC";
    ASSERT_EQ(e.Calculate(), 0);
    const std::string text = e.ToUnitText();
    // The slope was typed as "2.0" but is stored as "2": the lines come from the calculated
    // coefficients, not from the typed texts.
    EXPECT_EQ(text, "2\n-3\n5\ndegC\n");

    ScaleExpr back;
    ParseScaleExprText(UnitBlock(text), back, kAnsi);
    EXPECT_EQ(back.set, 1);
    EXPECT_EQ(back.mode, 1);
    EXPECT_EQ(back.aText, L"2");
    EXPECT_EQ(back.bText, L"-3");
    EXPECT_EQ(back.coefficients.digits, 5);
    EXPECT_EQ(back.unit, L"degC");
    // Parsing also calculates, so the coefficients are ready without a separate call to Calculate.
    EXPECT_DOUBLE_EQ(back.coefficients.a.value, 2.0);
    EXPECT_DOUBLE_EQ(back.coefficients.b.value, -3.0);
    EXPECT_EQ(back.GetText(), L"y=2x-3");
    EXPECT_EQ(back.ToUnitText(), text);  // and stored again unchanged

    ScaleExpr none;
    // An expression that is not set still takes up four line feeds, so that in a list of groups
    // those after it keep their position.
    EXPECT_EQ(none.ToUnitText(), "\n\n\n\n");
}

TEST(ScaleExprText, UnitInTheCallersCodePage) {
    ScaleExpr e = SlopeOffset(L"1", L"0");
    e.set = 1;
    e.unit = L"℃";
    ASSERT_EQ(e.Calculate(), 0);
    // ToUnitText takes no code page, so these bytes are right only where the system's ANSI code
    // page is 932.
    EXPECT_EQ(e.ToUnitText(), "1\n0\n9\n\x81\x8e\n");  // CP932, the ANSI code page

    // The same sign takes two bytes in CP932 and three in UTF-8, and nothing in the stored text
    // says which was used; the caller has to know.
    ScaleExpr ansi, utf8;
    ParseScaleExprText(UnitBlock("1\n0\n9\n\x81\x8e\n"), ansi, kAnsi);
    EXPECT_EQ(ansi.unit, L"℃");
    ParseScaleExprText(UnitBlock("1\n0\n9\n\xE2\x84\x83\n"), utf8, kUtf8);  // a Bluetooth unit
    EXPECT_EQ(utf8.unit, L"℃");
}

TEST(ScaleExprText, TextsThatAreNoExpression) {
    const char* cases[] = {
        "\n\n\n\n",
        "\n\n\n",    // three line feeds
        "2\n-3\n5",  // two
        "",
        "2\n-3\n0\ndegC\n",       // digits 0 means no expression although the lines are filled
        "2\n-3\nabc\ndegC\n",     // digits that are no number read as 0
        "\n\n\n\n2\n-3\n5\nu\n",  // begins with four line feeds
    };
    for (const char* text : cases) {
        SCOPED_TRACE(testing::Message() << '"' << text << '"');
        // The target starts out filled, so that leftovers from an earlier expression would show
        // up.
        ScaleExpr e = SlopeOffset(L"9", L"9");
        e.set = 1;
        e.label = L"old";
        ParseScaleExprText(UnitBlock(text), e, kAnsi);
        EXPECT_EQ(e.set, 0);
        EXPECT_EQ(e.label, L"");  // reset to the defaults
        EXPECT_EQ(e.GetText(), L"y=x");
        // Not the 9 of a newly constructed expression: a parse that finds no expression leaves 5.
        EXPECT_EQ(e.coefficients.digits, 5);
    }
}

TEST(ScaleExprText, WhatTheUnitSaysIsTakenAsItIs) {
    // A slope the unit holds that is no number leaves the neutral coefficients.
    ScaleExpr e;
    ParseScaleExprText(UnitBlock("abc\n0\n5\nu\n"), e, kAnsi);
    // The parser does not turn down a bad slope: the expression counts as set and keeps the text,
    // unlike Calculate, which reports -110.
    EXPECT_EQ(e.set, 1);
    EXPECT_EQ(e.aText, L"abc");
    EXPECT_EQ(e.GetText(), L"y=x");

    // Digit counts beyond reason are kept for the unit but bounded in every text made with them.
    ParseScaleExprText(UnitBlock("1\n0\n999999999\nu\n"), e, kAnsi);
    EXPECT_EQ(e.set, 1);
    EXPECT_EQ(e.coefficients.digits, 999999999);
    EXPECT_EQ(e.ToUnitText(), "1\n0\n999999999\nu\n");
    EXPECT_LT(FormatScaleValue(e.coefficients, 1.5).size(), 20u);
    ParseScaleExprText(UnitBlock("1\n0\n-3\nu\n"), e, kAnsi);
    EXPECT_EQ(e.coefficients.digits, -3);
    // The -3 is treated as 2 digits: 1.5 stays 1.5 when rounded, the cut leaves 1, and the text is
    // filled up to two digits again.
    EXPECT_EQ(FormatScaleValue(e.coefficients, 1.5), L"1.0");  // as with 2 digits
}

TEST(ScaleExprText, ReadsNoMoreThanSixtyFourBytesAndNothingBeyondTheSource) {
    // The unit line runs past byte 64: the text ends there.
    const std::string longUnit = "2\n-3\n5\n" + std::string(70, 'u') + "\n";
    ScaleExpr e;
    ParseScaleExprText(longUnit, e, kAnsi);
    EXPECT_EQ(e.set, 1);
    // The first three lines take 7 bytes, which leaves 57 for the unit. Its line feed lies beyond
    // the limit, so the end of the 64 bytes closes the last line just as well.
    EXPECT_EQ(e.unit, std::wstring(64 - 7, L'u'));

    // A source shorter than 64 bytes without a terminator (exactly sized, so that the sanitizer
    // sees a read past it).
    const std::string lines = "2\n-3\n5\nV\n";
    const std::vector<char> exact(lines.begin(), lines.end());
    ParseScaleExprText(std::string_view(exact.data(), exact.size()), e, kAnsi);
    EXPECT_EQ(e.set, 1);
    EXPECT_EQ(e.unit, L"V");
    // Five bytes hold only the slope and offset lines; with no digits line the earlier expression
    // is replaced by one that is not set.
    ParseScaleExprText(std::string_view(exact.data(), 5), e, kAnsi);  // cut inside: no text
    EXPECT_EQ(e.set, 0);
}

TEST(ScaleExprText, ListOfConsecutiveGroups) {
    struct Case {
        std::string bytes;
        std::vector<std::wstring> want;  // GetText of each set expression, "-" for set 0
    };
    // 6 + 60 + 1 = 67 bytes, just over the limit for one expression. The list must step on to the
    // group's real end, not to byte 64, or the next group would begin with leftover unit letters.
    const std::string longGroup = "1\n1\n5\n" + std::string(60, 'u') + "\n";
    // A group of four bare line feeds yields an entry that is not set instead of being skipped, so
    // an index keeps its meaning. The case with the NUL is written as two literals because "\01"
    // would be read as a single octal escape.
    const Case cases[] = {
        {"2\n-3\n5\ndegC\n\n\n\n\n", {L"y=2x-3", L"-"}},
        {"\n\n\n\n2\n-3\n5\ndegC\n", {L"-", L"y=2x-3"}},
        {"2\n-3\n5\ndegC\n1\n2\n", {L"y=2x-3"}},  // a last group without four line feeds
        {std::string("2\n-3\n5\nA\n\0"
                     "1\n1\n1\nB\n",
                     18),
         {L"y=2x-3"}},  // ends at NUL
        {"", {}},
        {longGroup + "2\n-3\n5\nA\n", {L"y=x+1", L"y=2x-3"}},  // > 64 bytes: cut, next found
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        const std::vector<char> exact(c.bytes.begin(), c.bytes.end());
        std::vector<ScaleExpr> list(3);  // emptied first
        ParseScaleExprList(std::string_view(exact.data(), exact.size()), list, kAnsi);
        // Must stop the test on a mismatch, since the loop below indexes both lists by the same
        // counter.
        ASSERT_EQ(list.size(), c.want.size());
        for (std::size_t i = 0; i < list.size(); ++i)
            EXPECT_EQ(list[i].set ? list[i].GetText() : L"-", c.want[i]) << i;
    }
}

TEST(ScaleExprRecord, EqualityComparesEveryField) {
    const ScaleExpr base;
    EXPECT_EQ(base, ScaleExpr());
    // One copy for each change below. When adding a field, raise the count too; an entry left
    // unchanged equals the base and fails the first check.
    std::vector<ScaleExpr> changed(12, base);
    changed[0].label = L"x";
    changed[1].unit = L"x";
    changed[2].coefficients.digits = 8;
    // Only the number changes, without Update, so the texts still match and the comparison has to
    // look at the value itself.
    changed[3].coefficients.a.value = 2.0;
    changed[4].coefficients.b.trimZeros = 0;
    changed[5].mode = 0;
    changed[6].aText = L"1";
    changed[7].y2Text = L"1";
    changed[8].flag1 = 0;
    changed[9].flag2 = 0;
    changed[10].set = 1;
    changed[11].coefficients.exponentForm = 1;
    for (std::size_t i = 0; i < changed.size(); ++i) {
        EXPECT_FALSE(changed[i] == base) << i;
        // Also shows that copying carries the changed field along.
        const ScaleExpr copy = changed[i];
        EXPECT_EQ(copy, changed[i]) << i;
    }
}

}  // namespace
