/*
 * Checks conversions between wide strings, ANSI bytes, UTF-8 and UTF-16LE, and how the ANSI code
 * page is chosen. The tests run literals or tables through a conversion and compare the exact
 * result, several of them in both directions. The ANSI functions take their page from the
 * environment variable NQ_ANSI_CODEPAGE, which the whole process shares, so the fixture clears it
 * around each test. Characters that cannot be converted are expected to give a substitute, not an
 * error. The expected values count a character above U+FFFF as one wide element, as with the
 * 32-bit wchar_t of Linux.
 */
#include "nq/codepage.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace cp = nq::codepage;

namespace {

// Clearing the variable before a test keeps a value from the caller's shell out of it; clearing it
// afterwards keeps a test that sets it from changing the next one.
class Codepage : public ::testing::Test {
  protected:
    void SetUp() override { unsetenv("NQ_ANSI_CODEPAGE"); }
    void TearDown() override { unsetenv("NQ_ANSI_CODEPAGE"); }
};

TEST_F(Codepage, Cp932RoundTripsJapaneseAndKeepsAsciiBytes) {
    struct Case {
        std::wstring wide;
        std::string bytes;
    };
    const Case cases[] = {
        {L"\\~", "\x5C\x7E"},  // backslash and tilde, not yen sign and overline
        {L"温度", "\x89\xB7\x93\x78"},
        {L"\u2460", "\x87\x40"},  // circled one, NEC row 13
        {L"\u9AD9", "\xFB\xFC"},  // IBM extension kanji
        {L"ｱ", "\xB1"},           // half-width katakana
        {L"C:\\データ\\a~1.lkx", "C:\\\x83\x66\x81\x5B\x83\x5E\\a~1.lkx"},  // 0x5C trail bytes
        {L"表示", "\x95\x5C\x8E\xA6"},                                      // 0x5C as a trail byte
    };
    for (const auto& c : cases) {
        // The trace prints the text as UTF-8, since a failure in a loop would otherwise not say
        // which case it came from.
        SCOPED_TRACE(cp::wideToUtf8(c.wide));
        EXPECT_EQ(cp::wideToAnsi(c.wide), c.bytes);
        EXPECT_EQ(cp::ansiToWide(c.bytes), c.wide);
        // With the variable unset, the explicit page and the ANSI default must agree byte for
        // byte.
        EXPECT_EQ(cp::fromWide(c.wide, cp::kCp932), c.bytes);
        EXPECT_EQ(cp::toWide(c.bytes, cp::kCp932), c.wide);
    }
    // The NEC-selected IBM extensions decode to the same characters as the IBM ones.
    EXPECT_EQ(cp::ansiToWide("\xED\x40"), L"\u7E8A");
}

TEST_F(Codepage, UnmappableWideCharacterBecomesQuestionMark) {
    bool usedDefault = false;
    // The emoji is one wchar_t here, so it gives one question mark; with 16-bit units it would be
    // a surrogate pair.
    EXPECT_EQ(cp::wideToAnsi(L"a\u00E9b\U0001F600c", &usedDefault), "a?b?c");
    EXPECT_TRUE(usedDefault);
    // The flag is still true from the call above, so this also proves that a clean conversion
    // writes false and does not merely leave the flag alone.
    EXPECT_EQ(cp::wideToAnsi(L"abc", &usedDefault), "abc");
    EXPECT_FALSE(usedDefault);
    EXPECT_FALSE(cp::canEncode(L"caf\u00E9", cp::kCp932));
    EXPECT_TRUE(cp::canEncode(L"カフェ①", cp::kCp932));
    // A lone surrogate value in a wide string cannot be encoded anywhere.
    EXPECT_EQ(cp::wideToAnsi(std::wstring(1, static_cast<wchar_t>(0xD800))), "?");
    // UTF-8 can hold U+FFFD, so the substitute here is its three bytes EF BF BD instead of a
    // question mark.
    EXPECT_EQ(cp::wideToUtf8(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xEF\xBF\xBD");
}

TEST_F(Codepage, InvalidBytesBecomeReplacementCharacter) {
    struct Case {
        const char* name;
        std::string bytes;
        unsigned codepage;
        std::wstring want;
    };
    // How many U+FFFD come out depends on how far the bytes were a valid start. E6 B8 begins a
    // three-byte character, so the pair gives one. C0 can start nothing and A0 may not follow ED,
    // so there each byte gives its own: two for C0 AF, three for ED A0 80. The byte that breaks a
    // sequence, such as the blank after 0x81, is kept. The embedded zero needs an explicit length,
    // or the string would end at it.
    const Case cases[] = {
        {"cp932 lead byte at the end", std::string("ab\x82"), cp::kCp932, L"ab\uFFFD"},
        {"cp932 lead byte before a blank", std::string("\x81 A"), cp::kCp932, L"\uFFFD A"},
        {"cp932 unused byte", std::string("\xA0z"), cp::kCp932, L"\uFFFDz"},
        {"utf8 lone continuation", std::string("a\x80z"), cp::kUtf8, L"a\uFFFDz"},
        {"utf8 truncated at the end", std::string("a\xE6\xB8"), cp::kUtf8, L"a\uFFFD"},
        {"utf8 broken in the middle", std::string("\xE6\xB8z"), cp::kUtf8, L"\uFFFDz"},
        {"utf8 overlong", std::string("\xC0\xAF"), cp::kUtf8, L"\uFFFD\uFFFD"},
        {"utf8 surrogate", std::string("\xED\xA0\x80"), cp::kUtf8, L"\uFFFD\uFFFD\uFFFD"},
        {"utf8 above U+10FFFF", std::string("\xF4\x90\x80\x80"), cp::kUtf8,
         L"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"utf8 valid", std::string("\xE6\xB8\xA9\xF0\x9F\x98\x80"), cp::kUtf8, L"温\U0001F600"},
        {"embedded zero kept", std::string("a\0b", 3), cp::kCp932, std::wstring(L"a\0b", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cp::toWide(c.bytes, c.codepage), c.want);
    }
}

TEST_F(Codepage, EmptyInputGivesEmptyOutput) {
    EXPECT_EQ(cp::ansiToWide(""), L"");
    EXPECT_EQ(cp::wideToAnsi(L""), "");
    EXPECT_EQ(cp::utf8ToWide(""), L"");
    EXPECT_EQ(cp::wideToUtf8(L""), "");
    EXPECT_EQ(cp::utf16leToWide(std::u16string_view()), L"");
    EXPECT_TRUE(cp::wideToUtf16leBytes(L"").empty());
}

TEST_F(Codepage, Utf16leFieldsAndSurrogatePairs) {
    // Low byte first: 29 6E is U+6E29. 3D D8 00 DE is the pair D83D DE00, which makes 0x10000 +
    // (0x3D << 10) + 0x200 = U+1F600.
    const std::uint8_t bytes[] = {0x29, 0x6E, 0x3D, 0xD8, 0x00, 0xDE, 0x41, 0x00};
    const std::wstring want = L"温\U0001F600A";
    EXPECT_EQ(cp::utf16leToWide(std::span<const std::uint8_t>(bytes)), want);
    EXPECT_EQ(cp::wideToUtf16leBytes(want), std::vector<std::uint8_t>(bytes, bytes + 8));
    EXPECT_EQ(cp::wideToUtf16le(want), u"温\U0001F600A");
    EXPECT_EQ(cp::utf16leToWide(cp::wideToUtf16le(want)), want);
    // The length is passed because the bytes contain zeros, which would end a C string early.
    EXPECT_EQ(cp::toWide(std::string(reinterpret_cast<const char*>(bytes), 8), cp::kUtf16le), want);

    // An odd last byte cannot be a code unit; a lone surrogate stays as it is.
    EXPECT_EQ(cp::utf16leToWide(std::span<const std::uint8_t>(bytes, 3)), L"温\uFFFD");
    EXPECT_EQ(cp::utf16leToWide(std::u16string(1, u'\xD83D')),
              std::wstring(1, static_cast<wchar_t>(0xD83D)));
}

TEST_F(Codepage, AnsiCodePageIsASettingNotTheLocale) {
    EXPECT_EQ(cp::ansiCodePage(), cp::kCp932);
    // The setting may change while the process runs, and the next call must already follow it.
    setenv("NQ_ANSI_CODEPAGE", "1252", 1);
    EXPECT_EQ(cp::ansiCodePage(), 1252u);
    EXPECT_EQ(cp::wideToAnsi(L"caf\u00E9"), "caf\xE9");
    setenv("NQ_ANSI_CODEPAGE", "UTF-8", 1);
    EXPECT_EQ(cp::wideToAnsi(L"温"), "\xE6\xB8\xA9");
    setenv("NQ_ANSI_CODEPAGE", "CP932", 1);
    EXPECT_EQ(cp::ansiCodePage(), cp::kCp932);
    // Text that names no code page falls back to 932. The setting is still in place for the last
    // check, so kAnsi resolves through the same fallback.
    setenv("NQ_ANSI_CODEPAGE", "not a code page", 1);
    EXPECT_EQ(cp::ansiCodePage(), cp::kCp932);
    EXPECT_EQ(cp::iconvName(cp::kAnsi), "CP932");
}

TEST_F(Codepage, ConvertsBetweenCodePages) {
    EXPECT_EQ(cp::convert("\x89\xB7\x93\x78", cp::kCp932, cp::kUtf8), "温度");
    EXPECT_EQ(cp::convert("温度", cp::kUtf8, cp::kCp932), "\x89\xB7\x93\x78");
    // A code page this system does not know converts to nothing rather than failing loudly.
    EXPECT_EQ(cp::toWide("abc", 59999), L"");
}

TEST_F(Codepage, LongTextCrossesInternalBufferBoundaries) {
    std::wstring wide;
    // Mixes a two-byte, a one-byte and an unmappable character. Each round of three takes 2 + 1 +
    // 1 = 4 bytes, so 2000 characters become 2667 bytes.
    for (int i = 0; i < 2000; ++i) wide += (i % 3 == 0) ? L"温" : (i % 3 == 1 ? L"a" : L"\u00E9");
    std::string narrow = cp::wideToAnsi(wide);
    std::wstring back = cp::ansiToWide(narrow);
    // Must stop the test on a mismatch, because the loop below indexes back by the length of wide.
    ASSERT_EQ(back.size(), wide.size());
    for (size_t i = 0; i < wide.size(); ++i)
        ASSERT_EQ(back[i], wide[i] == L'\u00E9' ? L'?' : wide[i]) << i;
}

}  // namespace
