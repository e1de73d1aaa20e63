/*
 * Checks the conversions between wide text and the bytes of a code page, in both directions, and
 * the printf-style formatter. The expected bytes are written out as escapes, so they do not depend
 * on the encoding of the source. The functions are called independently of each other and share no
 * state.
 */
#include <gtest/gtest.h>

#include <string>

#include "ComTextConvert.h"
#include "nq/codepage.h"

namespace {

using namespace norvaq::com;

TEST(ComTextConvert, Utf8OfJapaneseIsItsThreeByteSequences) {
    EXPECT_EQ(WStringToUtf8(L"温度"), "\xE6\xB8\xA9\xE5\xBA\xA6");
    EXPECT_EQ(WStringToUtf8(L""), "");
    EXPECT_EQ(WStringToUtf8(L"KVX848B"), "KVX848B");
}

TEST(ComTextConvert, AnsiIsCp932WithTheDefaultCharacterForWhatItLacks) {
    EXPECT_EQ(WStringToAnsi(L"通信"), "\x92\xCA\x90\x4D");
    EXPECT_EQ(WStringToAnsi(L"a\u00E9b"), "a?b");  // é has no CP932 form
    EXPECT_EQ(WStringToAnsi(L"\\~"), "\\~");       // the bytes 0x5C and 0x7E stay themselves
}

TEST(ComTextConvert, WideToMultiByteStopsAtTheTerminatorAndKeepsNoNul) {
    const wchar_t text[] = L"ab\0cd";
    EXPECT_EQ(WideToMultiByte(text, nq::codepage::kUtf8), "ab");
    EXPECT_EQ(WideToMultiByte(nullptr, nq::codepage::kUtf8), "");
    EXPECT_EQ(WideToMultiByte(L"ab", 4711), "");  // no such code page
}

TEST(ComTextConvert, StdStringToCStringReadsTheCodePageUpToItsNul) {
    std::wstring out = L"old";
    // The explicit length 6 keeps the NUL and the "x" in the string; without it the constructor
    // itself would stop at the NUL and the test would prove nothing.
    StdStringToCString(std::string("\x92\xCA\x90\x4D\0x", 6), out, nq::codepage::kCp932);
    EXPECT_EQ(out, L"通信");
    StdStringToCString("\xE6\xB8\xA9", out, nq::codepage::kUtf8);
    EXPECT_EQ(out, L"温");
    StdStringToCString("", out, nq::codepage::kAnsi);
    EXPECT_EQ(out, L"");
}

TEST(ComTextConvert, FormatStdStringMeasuresThenFormats) {
    EXPECT_EQ(FormatStdString("%s : %s(%d)", "NqKVX844_RecvComm", "TIMEOUT_ERR", -28),
              "NqKVX844_RecvComm : TIMEOUT_ERR(-28)");
    EXPECT_EQ(FormatStdString("%s", std::string(5000, 'x').c_str()).size(), 5000u);
    EXPECT_EQ(FormatStdString("%s", ""), "");
}

}  // namespace
