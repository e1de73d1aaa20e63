/*
 * Pins what the text helpers return for wide formatting, conversion between wide and ANSI text,
 * splitting, Base64 and file titles. The tests call the free functions directly and share one
 * piece of state, the environment variable for the ANSI code page, which a common fixture clears
 * before the formatting and conversion tests. Cases of one shape sit in tables walked by a loop,
 * and buffers are prefilled where a test must show what was or was not written. Unusable input is
 * expected to give an empty result or 0.
 */
#include "TextHelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <numeric>

namespace {

// The ANSI code page is a setting; these tests are about CP932.
class AnsiIsCp932 : public ::testing::Test {
  protected:
    // Runs before each formatting and conversion test, so a code page set in the caller's
    // environment cannot change the expected bytes.
    void SetUp() override { unsetenv("NQ_ANSI_CODEPAGE"); }
};

using FormatWStringTest = AnsiIsCp932;

TEST_F(FormatWStringTest, ResourceFormatsReadWideStringsAndCharacters) {
    // "%s" in a resource format is a wide string, as the Windows wide printf reads it.
    EXPECT_EQ(FormatWString(L"( %s = %d )", L"受信", 1028), L"( 受信 = 1028 )");
    EXPECT_EQ(FormatWString(L"[%c%c]", L'温', L'x'), L"[温x]");
    EXPECT_EQ(FormatWString(L"%ls/%ws/%lc", L"a", L"b", L'c'), L"a/b/c");
    // "%S", "%hs", "%C" and "%hc" are narrow, in the ANSI code page (CP932).
    EXPECT_EQ(FormatWString(L"%S|%hs", "\x83\x65\x83\x58\x83\x67", "RUINF"), L"テスト|RUINF");
    // In CP932 a single byte such as 0xB1 is a whole character, so it needs no second byte to
    // convert.
    EXPECT_EQ(FormatWString(L"%C%hc", 'A', '\xB1'), L"Aｱ");  // 0xB1: half-width katakana
}

TEST_F(FormatWStringTest, FieldsAndNumbers) {
    struct Case {
        std::wstring got, want;
    };
    // The formatting calls run while this table is built; the loop only compares. 70000 does not
    // fit 16 bits, so both %hd and %hu give 70000 - 65536 = 4464. 18000000000000000000 is above
    // the signed 64-bit maximum and shows that %I64u reads unsigned. A * takes its width from the
    // arguments, ahead of the value: 4 for L"x", 3 for 7.
    const Case cases[] = {
        {FormatWString(L"%08X", 0xDC01u), L"0000DC01"},
        {FormatWString(L"%-5s|%5s|", L"ab", L"cd"), L"ab   |   cd|"},
        {FormatWString(L"%.2s|%*s|%-*d|", L"abcdef", 4, L"x", 3, 7), L"ab|   x|7  |"},
        {FormatWString(L"%.3f %e", 1.23456, 1500.0), L"1.235 1.500000e+03"},
        {FormatWString(L"%I64d %I64u %I32d", -1234567890123LL, 18000000000000000000ULL, -5),
         L"-1234567890123 18000000000000000000 -5"},
        {FormatWString(L"%hd %hu %ld", 70000, 70000, -9L), L"4464 4464 -9"},
        {FormatWString(L"100%% %d%%", 5), L"100% 5%"},
        {FormatWString(L"%s", static_cast<const wchar_t*>(nullptr)), L"(null)"},
        {FormatWString(L"no conversions"), L"no conversions"},
        {FormatWString(L""), L""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

// The result has 1 + 100000 + 3 = 100004 characters, so a fixed buffer or a cap on the length
// would show here.
TEST_F(FormatWStringTest, LongResultsAreNotCut) {
    std::wstring big(100000, L'字');
    const std::wstring got = FormatWString(L"<%s>%d", big.c_str(), 42);
    EXPECT_EQ(got, L"<" + big + L">42");
}

TEST_F(FormatWStringTest, UnusableFormatsGiveEmptyText) {
    // Had %n been carried out, count would be 3 after "abc". The text before the bad conversion is
    // dropped too: the result is empty, not "abc".
    int count = 0;
    EXPECT_EQ(FormatWString(L"abc%n", &count), L"");
    EXPECT_EQ(count, 0);
    EXPECT_EQ(FormatWString(L"%y", 1), L"");
    EXPECT_EQ(FormatWString(L"trailing %"), L"");
    // A valid conversion, but its width asks for almost a billion characters; it is refused like a
    // malformed one.
    EXPECT_EQ(FormatWString(L"%999999999d", 1), L"");
    EXPECT_EQ(FormatWString(nullptr), L"");
}

using TextConversion = AnsiIsCp932;

TEST_F(TextConversion, RoundTripsThroughCp932) {
    // 0x5C stays a backslash in CP932 (Shift_JIS would make it a yen sign), and the vendor
    // extensions (circled digits, NEC row 13) exist.
    const wchar_t* texts[] = {L"C:\\data\\温度.txt", L"①②③ ㈱", L"ｱｲｳ ABC ~", L""};
    // Code page 0 stands for the ANSI code page, so with the variable cleared it must read the
    // bytes just as 932 does.
    for (const wchar_t* t : texts) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(t)));
        EXPECT_EQ(MultiByteToWString(WideToAnsi(t).c_str(), 932), t);
        EXPECT_EQ(MultiByteToWString(WideToAnsi(t).c_str(), 0), t);
    }
    // A round trip alone would pass with any matching pair of conversions; the literal bytes tie
    // the result to CP932.
    EXPECT_EQ(WideToAnsi(L"温度"), "\x89\xb7\x93\x78");
}

TEST_F(TextConversion, CharactersOutsideCp932BecomeQuestionMarks) {
    // The emoji lies outside the Basic Multilingual Plane but still counts as one character,
    // giving one question mark and not two.
    EXPECT_EQ(WideToAnsi(L"a€b😀c"), "a?b?c");
    EXPECT_EQ(MultiByteToWString(WideToAnsi(L"Ä温").c_str(), 932), L"?温");
    // UTF-8 texts (Bluetooth models) convert with the code page given.
    EXPECT_EQ(MultiByteToWString("\xE2\x82\xAC\xF0\x9F\x98\x80", 65001), L"€😀");
    EXPECT_EQ(MultiByteToWString(nullptr, 932), L"");
    EXPECT_EQ(WideToAnsi(nullptr), "");
}

TEST(SplitCharString, KeepsEmptyPieces) {
    struct Case {
        const char* text;
        std::vector<std::string> want;
    };
    // Text with n separators gives n + 1 pieces, so "a," has an empty last piece and "," has two.
    // Empty text is the exception: no pieces instead of one empty piece.
    const Case cases[] = {
        {"a,,b", {"a", "", "b"}}, {"a,", {"a", ""}},
        {",", {"", ""}},          {"", {}},
        {"abc", {"abc"}},         {"1,2,5,10", {"1", "2", "5", "10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SplitCharString(c.text, ','), c.want);
    }
    EXPECT_TRUE(SplitCharString(nullptr, ',').empty());
}

TEST(Base64W, EncodesInLinesOf64WithCrLf) {
    std::vector<std::uint8_t> bytes(48);
    std::iota(bytes.begin(), bytes.end(), 0);
    wchar_t out[80];
    std::fill(std::begin(out), std::end(out), L'#');
    // 48 bytes make 64 characters, and the CR LF brings the count to 66; the NUL is written but
    // not counted. The '#' fill leaves no stray zero in the buffer that could hide a missing
    // terminator.
    ASSERT_EQ(Base64EncodeW(bytes.data(), bytes.size(), out, 80), 66);
    EXPECT_EQ(std::wstring(out),
              L"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4v\r\n");

    std::vector<std::uint8_t> longer(100, 0xFF);
    wchar_t two[200];
    const int n = Base64EncodeW(longer.data(), longer.size(), two, 200);
    // 100 bytes are 34 groups of three, the last one padded, hence 34 * 4 = 136. The short last
    // line ends in CR LF as well.
    ASSERT_EQ(n, 136 + 3 * 2);  // 136 characters in lines of 64, 64 and 8
    EXPECT_EQ(std::wstring(two).substr(64, 2), L"\r\n");
    EXPECT_EQ(std::wstring(two).substr(130, 2), L"\r\n");
    EXPECT_EQ(std::wstring(two).substr(n - 2), L"\r\n");
}

TEST(Base64W, RefusesTooSmallBuffersWithoutWriting) {
    std::vector<std::uint8_t> bytes(48, 7);
    wchar_t out[80];
    std::fill(std::begin(out), std::end(out), L'#');
    EXPECT_EQ(Base64EncodeW(bytes.data(), bytes.size(), out, 10), 0);
    EXPECT_EQ(Base64EncodeW(bytes.data(), bytes.size(), out, 66), 0);  // no room for the NUL
    // The buffer must still be untouched after both refusals, even the one short by a single
    // place, so the size has to be checked before the first character is stored.
    EXPECT_TRUE(std::all_of(std::begin(out), std::end(out), [](wchar_t c) { return c == L'#'; }));
    EXPECT_EQ(Base64EncodeW(bytes.data(), bytes.size(), out, 67), 66);
    // Empty input also returns 0, so the return value alone does not tell it from a refusal.
    EXPECT_EQ(Base64EncodeW(bytes.data(), 0, out, 67), 0);

    std::uint8_t small[4] = {9, 9, 9, 9};
    // Eight characters decode to six bytes, too many for four; nothing is stored, not even the
    // part that would fit.
    EXPECT_EQ(Base64DecodeW(L"AAECAwQF", 8, small, 4), 0);
    EXPECT_EQ(small[0], 9);
}

TEST(Base64W, DecodesAcrossLineBreaks) {
    std::vector<std::uint8_t> bytes(200);
    std::iota(bytes.begin(), bytes.end(), 0);
    wchar_t text[400];
    // 200 bytes make 268 characters in five lines, 278 with the line breaks, so the decoder has to
    // skip CR LF between groups and handle the padding at the end.
    const int n = Base64EncodeW(bytes.data(), bytes.size(), text, 400);
    ASSERT_GT(n, 0);
    std::vector<std::uint8_t> back(200);
    EXPECT_EQ(Base64DecodeW(text, static_cast<std::size_t>(n), back.data(), back.size()), 200);
    EXPECT_EQ(back, bytes);
    // A length of 0 reads up to the terminator.
    std::fill(back.begin(), back.end(), 0);
    EXPECT_EQ(Base64DecodeW(text, 0, back.data(), back.size()), 200);
    EXPECT_EQ(back, bytes);
    // Only the given length counts.
    std::uint8_t three[3] = {};
    // "AAEC" is 0, 1, 2. Reading on into the slashes would give three more bytes than the buffer
    // holds.
    EXPECT_EQ(Base64DecodeW(L"AAEC////", 4, three, 3), 3);
    EXPECT_EQ(three[2], 2);
    // One character outside the alphabet refuses the whole text.
    EXPECT_EQ(Base64DecodeW(L"AA!C", 4, three, 3), 0);
}

TEST(FileTitleOf, TakesTheLastComponentWithoutItsLastExtension) {
    struct Case {
        const wchar_t* path;
        const wchar_t* want;
    };
    // Both kinds of slash separate, even mixed in one path, and only the last dot of the last
    // component counts: "set.tar.gz" keeps "set.tar", and the dot in "dir.v2" cuts nothing from
    // "file".
    const Case cases[] = {
        {L"C:\\Settings\\0052A1B3.dat", L"0052A1B3"},
        {L"/home/user/data/set.tar.gz", L"set.tar"},
        {L"mixed/dir\\name.xml", L"name"},
        {L"folder\\", L""},
        {L"folder/", L""},
        {L"noext", L"noext"},
        {L"dir.v2/file", L"file"},
        {L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.path)));
        EXPECT_EQ(FileTitleOf(c.path), c.want);
    }
    EXPECT_EQ(FileTitleOf(nullptr), L"");
}

}  // namespace
