// The shared helpers' tables, path rules, ANSI fields and scale-expression readers.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "helpers/ByteFields.h"
#include "helpers/ChannelTypes.h"
#include "helpers/ModelTexts.h"
#include "helpers/PathHelpers.h"
#include "helpers/ScaleText.h"

namespace {

// Pins down small lookup and conversion helpers with tables of inputs and expected results. The
// model and channel tests fix which codes map to which texts; the path and field tests fix how
// text is cut or cleaned. The scale tests build on each other: numbers become 16-bit values with a
// digit count, decimals are read to a number of significant digits, and a channel's four text
// lines are then turned into both. Many checks load the outputs with marker values first, because
// what a failing call leaves behind is part of the contract.
TEST(ModelTexts, NamesWithAndWithoutTheBVariant) {
    struct Case {
        std::uint16_t model;
        std::uint8_t variant;
        const wchar_t* plain;
        const wchar_t* withVariant;
    } cases[] = {
        {92, 130, L"KVX-847", L"KVX847B"},
        {92, 10, L"KVX-847", L"KVX-847"},
        {85, 199, L"KVX-843", L"KVX843B"},
        {165, 195, L"KVX-848-P", L"KVX848B-P"},
        {165, 134, L"KVX-848-P", L"KVX-848-P"},
        {166, 0, L"KVX848B-Lx", L"KVX848B-Lx"},
        {166, 130, L"KVX848B-Lx", L"KVX848B-Lx"},
        {175, 130, L"KVX-848-HP", L"KVX-848-HP"},
        {1127, 130, L"KVX-832", L"KVX-832"},
        {21775, 0, L"LK-88i-HTH", L"LK-88i-HTH"},
        {1234, 130, L"", L""},
    };
    // The variant changes a name only for models that have a second form. Model 92 with 130 turns
    // from KVX-847 into KVX847B, but 166 already carries the B and 175 and 1127 have no such form,
    // so their names stay the same. An unknown model gives an empty text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        EXPECT_EQ(ModelName(c.model), c.plain);
        EXPECT_EQ(ModelNameWithVariant(c.model, c.variant), c.withVariant);
    }
    // Runs through the whole byte range: 128 to 133, 195 and 199 mark the variant, so neighbours
    // such as 134 must stay out.
    for (int v = 0; v < 256; ++v) {
        const bool b = (v >= 128 && v <= 133) || v == 195 || v == 199;
        EXPECT_EQ(IsVariantB(static_cast<std::uint8_t>(v)), b) << v;
    }
}

TEST(ModelTexts, SupportedModelsShortCodesAndExtensions) {
    // The three answers are independent. Model 175 is unsupported and still has an extension, and
    // 163 is supported but has a short code of 0. Some models share a smaller code, such as 1060
    // with 83 and 1127 with 87, while others keep their own number.
    struct Case {
        std::uint16_t model;
        bool supported;
        std::uint16_t shortCode;
        const wchar_t* extension;
    } cases[] = {
        {85, true, 85, L"lkx"},      {94, true, 94, L"lkx"},    {161, true, 161, L"lkx"},
        {163, true, 0, L"xmx"},      {166, true, 0, L"xmx"},    {175, false, 0, L"xmx"},
        {1060, false, 83, L"lkx"},   {1061, false, 84, L"lkx"}, {1077, false, 88, L"lkx"},
        {1111, false, 1111, L"iur"}, {1127, true, 87, L"iur"},  {1152, true, 0, L"thc"},
        {21763, false, 0, L"xmx"},   {21775, false, 0, L"lkx"}, {95, false, 0, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        EXPECT_EQ(IsSupportedModel(c.model), c.supported);
        EXPECT_EQ(ShortModelCode(c.model), c.shortCode);
        EXPECT_EQ(DataFileExtension(c.model), c.extension);
    }
}

TEST(ModelTexts, UnitTextsByTheTypeCodesLowByte) {
    struct Case {
        int code;
        const wchar_t* unit;
    } cases[] = {
        {13, L"℃"},     {269, L"℃"},    {14, L"゜F"},    {65, L"hPa"}, {66, L"ppm"},
        {69, L"E"},     {72, L"H"},     {73, L"lx"},     {329, L"lx"}, {76, L"L"},
        {77, L"pulse"}, {78, L"pulse"}, {85, L"mW/cm2"}, {86, L"V"},   {118, L"v"},
        {128, L"mA"},   {132, L"mA"},   {133, L""},      {143, L""},   {144, L"V"},
        {148, L"V"},    {208, L"%"},    {209, L"%"},     {219, L"dB"}, {0, L""},
    };
    // Only the low byte counts: 269 is 256 + 13 and gives the same unit as 13, and 329 is 256 + 73
    // and gives that of 73. Case matters too, as 86 is V and 118 is v.
    for (const Case& c : cases) EXPECT_EQ(UnitText(c.code), c.unit) << c.code;

    // Filled with a marker, so the comparison also proves that a terminator was written behind the
    // two bytes.
    char fits[4] = {'x', 'x', 'x', 'x'};
    EXPECT_TRUE(UnitTextAnsi(13, fits));
    EXPECT_STREQ(fits, "\x81\x8E");  // "℃" in CP932
    // hPa needs four bytes with its terminator. When it does not fit, the buffer becomes an empty
    // string rather than a cut unit.
    char small[2] = {'x', 'x'};
    EXPECT_FALSE(UnitTextAnsi(65, small));
    EXPECT_EQ(small[0], '\0');
}

TEST(ModelTexts, StartMethodAndRecordingModeTexts) {
    EXPECT_EQ(StartMethodText(0), L"即時");
    EXPECT_EQ(StartMethodText(1), L"予約");
    EXPECT_EQ(StartMethodText(2), L"マニュアル");
    EXPECT_EQ(StartMethodText(3), L"");
    // 0x80 and 0x81 give the one-time text and 0x7F the endless one, so the change lies at the top
    // bit of the byte.
    EXPECT_EQ(RecordingModeText(0x80), L"ワンタイム");
    EXPECT_EQ(RecordingModeText(0x81), L"ワンタイム");
    EXPECT_EQ(RecordingModeText(0x7F), L"エンドレス");
}

TEST(ModelTexts, SaveDialogTextsByModelAndKind) {
    // Model 175 gets lkx here although DataFileExtension gives it xmx, so the two lookups cannot
    // replace each other. Kinds 1 and 4 have extensions that none of the listed models produce,
    // and unknown models and kinds give three empty texts.
    struct Case {
        SaveFileTexts got;
        const wchar_t* extension;
        const wchar_t* name;
        const wchar_t* filter;
    } cases[] = {
        {SaveFileTextsForModel(85), L"lkx", L"*.lkx", L"lkx file||"},
        {SaveFileTextsForModel(175), L"lkx", L"*.lkx", L"lkx file||"},
        {SaveFileTextsForModel(166), L"xmx", L"*.xmx", L"xmx file||"},
        {SaveFileTextsForModel(21765), L"xmx", L"*.xmx", L"xmx file||"},
        {SaveFileTextsForModel(1111), L"iur", L"*.iur", L"iur file||"},
        {SaveFileTextsForModel(1152), L"thc", L"*.thc", L"thc file||"},
        {SaveFileTextsForModel(2), L"", L"", L""},
        {SaveFileTextsForKind(0), L"lkx", L"*.lkx", L"lkx file||"},
        {SaveFileTextsForKind(1), L"xm8", L"*.xm8", L"xm8 file||"},
        {SaveFileTextsForKind(4), L"zd3", L"*.zd3", L"zd3 file||"},
        {SaveFileTextsForKind(7), L"iur", L"*.iur", L"iur file||"},
        {SaveFileTextsForKind(8), L"xmx", L"*.xmx", L"xmx file||"},
        {SaveFileTextsForKind(9), L"thc", L"*.thc", L"thc file||"},
        {SaveFileTextsForKind(2), L"", L"", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got.extension, c.extension);
        EXPECT_EQ(c.got.fileName, c.name);
        EXPECT_EQ(c.got.filter, c.filter);
    }
}

TEST(ChannelTypes, TheCollectorManagersCodesAndNullForTheRest) {
    // Raw 1250 stands for (1250 - 1000) / 10 = 25.0; the last argument decides whether the unit is
    // appended.
    EXPECT_EQ(ChannelText(13, 1250, true), L"25.0 °C");
    EXPECT_EQ(ChannelText(13, 1250, false), L"25.0");
    // Codes the master build knows but the collector manager's does not are plain numbers.
    EXPECT_EQ(CollectorChType(154), &norvaq::detail::NqChTypeNull::instance);
    // UnitText would reduce 269 to 13, but this lookup takes the code whole. It finds nothing, so
    // the value is printed raw as 1250. Unknown codes share one null object, which makes comparing
    // addresses enough.
    EXPECT_EQ(CollectorChType(269), &norvaq::detail::NqChTypeNull::instance);
    EXPECT_EQ(ChannelText(269, 1250, true), L"1250");
    EXPECT_NE(CollectorChType(590), &norvaq::detail::NqChTypeNull::instance);
}

TEST(PathHelpers, FolderAndFileParts) {
    struct Case {
        const wchar_t* path;
        const wchar_t* folder;
        const wchar_t* file;
    } cases[] = {
        {L"C:\\data\\a.lkx", L"C:\\data", L"a.lkx"},
        {L"/home/u/data/a.lkx", L"/home/u/data", L"a.lkx"},
        {L"/home/u\\mixed/a.lkx", L"/home/u\\mixed", L"a.lkx"},
        {L"a.lkx", L"", L""},
        {L"C:\\data\\", L"C:\\data", L""},
        {L"", L"", L""},
    };
    // The cut is at the last separator of either kind, so a backslash earlier in a mixed path
    // stays in the folder. A bare name without a separator gives two empty parts, not a file name.
    for (const Case& c : cases) {
        EXPECT_EQ(FolderPart(c.path), c.folder) << c.path;
        EXPECT_EQ(FileNamePart(c.path), c.file) << c.path;
    }
}

TEST(PathHelpers, DeviceTextsBecomeSafeFileNames) {
    // Replacement is one for one, so the length never changes in these cases: ../etc becomes three
    // underscores and etc. A single dot inside a name survives, since extensions need it, but a
    // name that is just a dot, or dots in a row, are replaced. The \x7F literal is split because a
    // and b would otherwise be read as further hex digits.
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"Room 1", L"Room 1"},
        {L"a/b", L"a_b"},
        {L"a\\b", L"a_b"},
        {L"..", L"__"},
        {L".", L"_"},
        {L"../etc", L"___etc"},
        {L"a..b", L"a__b"},
        {L"a.b", L"a.b"},
        {L"x\ty\n", L"x_y_"},
        {L"\x7F"
         L"ab",
         L"_ab"},
        {L"...", L"___"},
        {L"倉庫A", L"倉庫A"},
    };
    for (const Case& c : cases) EXPECT_EQ(SafeFileNamePart(c.in), c.out) << c.in;
}

TEST(PathHelpers, AnsiFieldsTakeTheTextWithoutTerminatorAndKeepTheRest) {
    std::array<std::uint8_t, 8> field;
    // A marker other than zero shows which bytes were touched: the two characters take four bytes,
    // and byte 4 keeps 0xAA because no terminator is written.
    field.fill(0xAA);
    EXPECT_TRUE(CopyToAnsiField(L"倉庫", field));
    EXPECT_EQ(std::memcmp(field.data(), "\x91\x71\x8C\xC9", 4), 0);
    EXPECT_EQ(field[4], 0xAA);

    // Too long: cut at a character boundary, the last byte left as the writer cleared it.
    field.fill(0);
    // Three letters and two double-byte characters fill 7 of the 8 bytes. The D would still fit
    // into the last one but is not written, and the result says that text was lost.
    EXPECT_FALSE(CopyToAnsiField(L"ABC倉庫DEF", field));
    EXPECT_EQ(std::memcmp(field.data(), "ABC\x91\x71\x8C\xC9\0", 8), 0);
    field.fill(0);
    // This text is exactly 8 bytes long and is still too long, because 7 is the limit. The second
    // character would need bytes 6 and 7, so it is dropped whole and both keep the zero from the
    // fill.
    EXPECT_FALSE(CopyToAnsiField(L"ABCD倉庫", field));
    EXPECT_EQ(std::memcmp(field.data(), "ABCD\x91\x71\0\0", 8), 0);
}

TEST(ScaleText, RawValueRanges) {
    // Each kind has its own range. Kind 0 reads the 16 bits as signed, so -1000 arrives as 64536
    // and is still valid. Kind 1 excludes both of its ends, 1000 and 2000. Kind 2 reaches 65000
    // but rejects 0xEEEE, which is 61166 and lies inside that range. Kinds outside 0 to 6 accept
    // nothing in this table.
    struct Case {
        int raw;
        int kind;
        bool valid;
    } cases[] = {
        {-1000, 0, true},   {-1001, 0, false}, {31000, 0, true},  {31001, 0, false},
        {1000, 1, false},   {1001, 1, true},   {1999, 1, true},   {2000, 1, false},
        {0xEEEE, 2, false}, {65000, 2, true},  {65001, 2, false}, {0, 2, true},
        {32000, 3, true},   {32001, 3, false}, {55885, 4, true},  {55886, 4, false},
        {16038, 5, true},   {16039, 5, false}, {10691, 6, true},  {10692, 6, false},
        {0, 7, false},      {100, -1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsRawValueValid(static_cast<std::uint16_t>(c.raw), c.kind), c.valid)
            << c.raw << " kind " << c.kind;
}

TEST(ScaleText, NumbersAsSixteenBitValuesWithDigits) {
    // The value gets as many decimals as it needs, up to four, while it still fits 16 bits. 12.345
    // becomes 12345 with 3 digits, 1.23456 becomes 12346 with 4, and 25000.5 is rounded to 25001
    // because ten times as much would not fit. 0.00009 is refused when zero is not allowed, even
    // though it would round to 1 at four digits.
    struct Case {
        bool zeroAllowed;
        double number;
        bool ok;
        int value;
        int digits;
    } cases[] = {
        {false, 12.345, true, 12345, 3},  {false, 0.0001, true, 1, 4},
        {false, 1.23456, true, 12346, 4}, {false, 25000.5, true, 25001, 0},
        {false, 0, false, 0, 0},          {true, 0, true, 0, 0},
        {false, 40000, false, 0, 0},      {false, -12.5, true, -125, 1},
        {true, -32768, true, -32768, 0},  {false, 0.00009, false, 0, 0},
        {false, 3276.75, true, 3277, 0},  // ten times would leave 16 bits
        {true, 0.00004, true, 0, 0},      // rounds to 0: no digits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        // 77 is the marker that shows a refused number leaves the outputs untouched.
        std::int16_t value = 77;
        std::uint8_t digits = 77;
        ASSERT_EQ(ToScaled16(c.zeroAllowed, c.number, value, digits), c.ok);
        if (!c.ok) {
            EXPECT_EQ(value, 77);
            continue;
        }
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(digits, c.digits);
    }
}

TEST(ScaleText, SignificantDecimals) {
    double n = 0;
    // Five significant digits are kept by cutting, not by rounding, which gives 123.45. The result
    // also carries a tiny addition away from zero, negative for negative numbers, and its size
    // varies with the input.
    ASSERT_EQ(ParseSignificantDecimal("123.4567", 5, n), 0);
    EXPECT_DOUBLE_EQ(n, 123.45 + 1e-9);
    ASSERT_EQ(ParseSignificantDecimal("-0.00123456", 5, n), 0);
    EXPECT_DOUBLE_EQ(n, -0.0012345 - 1e-13);  // leading zeros are not significant
    ASSERT_EQ(ParseSignificantDecimal("+25", 5, n), 0);
    EXPECT_DOUBLE_EQ(n, 25 + 1e-5);
    ASSERT_EQ(ParseSignificantDecimal("0", 5, n), 0);
    // Zero gets no addition, so it can be compared exactly.
    EXPECT_EQ(n, 0);
    ASSERT_EQ(ParseSignificantDecimal("1.2.3", 5, n), 0);  // reading stops at the second point
    EXPECT_DOUBLE_EQ(n, 1.2 + 1e-8);
    n = 42;
    // The single blank and the plus with a blank are the texts that ParseScaleTextFields gives for
    // an empty slope and an empty offset. Refusing them here is how an absent expression is
    // noticed later.
    for (const char* bad : {"", "1e3", " ", "+ ", "12a", "1,5"}) {
        EXPECT_EQ(ParseSignificantDecimal(bad, 5, n), -1) << bad;
        EXPECT_EQ(n, 42);
    }
}

std::array<std::uint8_t, 64> Field(const char* text) {
    std::array<std::uint8_t, 64> field{};
    // Longer text is clipped to the 64 bytes; shorter text is followed by zeros, which end it for
    // the readers.
    std::memcpy(field.data(), text, std::min<std::size_t>(std::strlen(text), field.size()));
    return field;
}

TEST(ScaleText, ChannelLinesAsTexts) {
    // Each channel owns four lines: slope, offset, digits and unit. Channel 2 is four empty lines,
    // so channel 3 starts at the ninth line with 0.5.
    const auto field = Field("2.5\n-10\n3\nkPa\n\n\n\n\n0.5\n1\n4\nV");
    std::wstring slope, offset, unit;
    int digits = -9;
    ASSERT_EQ(ParseScaleTextFields(field, 1, slope, offset, digits, unit), 0);
    EXPECT_EQ(slope, L"2.5");
    EXPECT_EQ(offset, L"-10");
    EXPECT_EQ(digits, 3);
    EXPECT_EQ(unit, L"kPa");
    // Channel 2 has no expression: its four lines are empty and read as blanks.
    EXPECT_EQ(ParseScaleTextFields(field, 2, slope, offset, digits, unit), -1);
    EXPECT_EQ(slope, L" ");
    EXPECT_EQ(offset, L"+ ");
    EXPECT_EQ(digits, 0);
    ASSERT_EQ(ParseScaleTextFields(field, 3, slope, offset, digits, unit), 0);
    // An offset without a sign gets a plus, so 1 becomes +1, while -10 above stayed as it was.
    EXPECT_EQ(offset, L"+1");
    EXPECT_EQ(unit, L"V");
    // Past the text: outputs untouched.
    slope = L"keep";
    EXPECT_EQ(ParseScaleTextFields(field, 4, slope, offset, digits, unit), -1);
    EXPECT_EQ(slope, L"keep");
    // The last channel's empty unit is lost to the final line break, and still read.
    const auto noUnit = Field("1.5\n0\n2\n");
    ASSERT_EQ(ParseScaleTextFields(noUnit, 1, slope, offset, digits, unit), 0);
    EXPECT_EQ(slope, L"1.5");
    EXPECT_EQ(unit, L" ");
    EXPECT_EQ(ParseScaleTextFields(Field(""), 1, slope, offset, digits, unit), -1);
    EXPECT_EQ(ParseScaleTextFields(Field("\n\n\n\n"), 1, slope, offset, digits, unit), -1);
}

TEST(ScaleText, ChannelExpressionsAsSixteenBitValues) {
    // On a channel measured in V or mV the slope is multiplied by 1000, so 0.5 becomes 500 with no
    // digits; with mA it stays 5 with one digit. 1.23456 gives 12345 here and not the 12346 of
    // ToScaled16, because the text is first cut to five digits. An offset of 0 is accepted, a
    // slope of 0 is not.
    struct Case {
        const char* text;
        int channel;
        const char* channelUnit;
        int result;
        int slope, slopeDigits, offset, offsetDigits;
        const char* unit;
    } cases[] = {
        {"2.5\n-10\n3\nkPa\n", 1, "mA", 0, 25, 1, -10, 0, "kPa"},
        {"0.5\n0\n3\nmm\n", 1, "V", 0, 500, 0, 0, 0, "mm"},  // per millivolt
        {"0.5\n0\n3\nmm\n", 1, "mV", 0, 500, 0, 0, 0, "mm"},
        {"0.5\n0\n3\nmm\n", 1, "mA", 0, 5, 1, 0, 0, "mm"},
        {"1.23456\n0.001\n5\nx\n", 1, "", 0, 12345, 4, 1, 3, "x"},  // five digits kept
        {"0\n1\n3\nx\n", 1, "", -1, 0, 0, 0, 0, "x"},               // a slope of 0 is none
        {"40000\n1\n3\nx\n", 1, "", -1, 0, 0, 0, 0, "x"},
        {"\n\n\n\n", 1, "", -1, 0, 0, 0, 0, " "},
        {"1\n \n3\nx\n", 1, "", -1, 0, 0, 0, 0, "x"},  // "+ " is no number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char unit[8] = "old";
        std::int16_t sv = 7, ov = 7;
        std::uint8_t sd = 7, od = 7;
        ASSERT_EQ(
            ParseScaleTextScaled16(Field(c.text), c.channel, c.channelUnit, unit, sv, sd, ov, od),
            c.result);
        // Checked before the result is looked at, because the unit is delivered even when the
        // numbers are refused.
        EXPECT_STREQ(unit, c.unit);
        if (c.result != 0) {
            EXPECT_EQ(sv, 7);
            continue;
        }
        EXPECT_EQ(sv, c.slope);
        EXPECT_EQ(sd, c.slopeDigits);
        EXPECT_EQ(ov, c.offset);
        EXPECT_EQ(od, c.offsetDigits);
    }
    // A unit line the buffer cannot hold is refused, not cut.
    char tiny[3] = "ab";
    std::int16_t sv = 7, ov = 7;
    std::uint8_t sd = 7, od = 7;
    EXPECT_EQ(ParseScaleTextScaled16(Field("1\n0\n3\nkPa\n"), 1, "", tiny, sv, sd, ov, od), -1);
    EXPECT_STREQ(tiny, "ab");
}

// A block cut short reads its fields as far as it goes: each byte past its end reads as zero,
// so a field that straddles the end keeps the bytes it has, and an offset however far past the
// end never wraps round to the start.
TEST(ByteFields, FieldsReadLittleEndianAndZeroPastTheEnd) {
    const std::array<std::uint8_t, 5> block{0x01, 0x82, 0x03, 0xF4, 0x05};
    const Bytes b(block);
    struct Case {
        std::size_t at;
        std::uint16_t u16;
        std::uint32_t u32;
    };
    // At offset 2 the bytes are 03, F4, 05 and one past the end, which gives 0x0005F403. For the
    // largest offset, adding 1 comes out as 0, so a bounds check made on the sum would let it
    // through and read the start of the block.
    for (const Case& c :
         {Case{0, 0x8201, 0xF4038201}, Case{1, 0x0382, 0x05F40382}, Case{2, 0xF403, 0x0005F403},
          Case{3, 0x05F4, 0x000005F4}, Case{4, 0x0005, 0x00000005}, Case{5, 0, 0},
          Case{~std::size_t{0}, 0, 0}}) {
        EXPECT_EQ(b.U16(c.at), c.u16) << c.at;
        EXPECT_EQ(b.U32(c.at), c.u32) << c.at;
    }
    // The same bytes taken as signed: 0x8201 is 33281 unsigned and -32255 here.
    EXPECT_EQ(b.S16(0), static_cast<std::int16_t>(0x8201));
    EXPECT_EQ(b.S32(0), static_cast<std::int32_t>(0xF4038201));
}

}  // namespace
