// Filling texts from a string table or a resource library: the conversions the tables use, and
// texts that ask for more, fewer or other arguments than they are given.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "nq/textformat.h"

namespace {

using nq::text::Arg;
using nq::text::format;

struct Case {
    const wchar_t* pattern;
    std::vector<Arg> args;
    const wchar_t* want;
};

void Check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.pattern)));
        EXPECT_EQ(format(c.pattern, std::span<const Arg>(c.args)), c.want);
    }
}

TEST(TextFormat, TheTablesConversions) {
    const std::wstring name = L"EWSTW";
    Check({
        {L"この子機はKVX-844DCに対応していません。\n子機のシリアル番号 = %08X",
         {0x00C20005u},
         L"この子機はKVX-844DCに対応していません。\n子機のシリアル番号 = 00C20005"},
        {L"%s = %d", {name, 20000}, L"EWSTW = 20000"},
        {L"%d min.", {5}, L"5 min."},
        {L"Ch.%d 上限値 %s", {1, L""}, L"Ch.1 上限値 "},
        {L"100%%", {}, L"100%"},
        {L"%02d:%02d", {9, 5}, L"09:05"},
        {L"%X|%08X|%#X|%x", {255, -1, 26}, L"FF|FFFFFFFF|0X1A|%x"},
        {L"%u %u", {-1, static_cast<long long>(-1)}, L"4294967295 18446744073709551615"},
        {L"%5d|%-5d|%+d|% d|%05d", {42, 42, 42, 42, -42}, L"   42|42   |+42| 42|-0042"},
        {L"%.3d|%8.3d|%08.3d|%.0d", {7, 7, 7, 0}, L"007|     007|     007|"},
        {L"%.2s|%5s|%-5s|", {L"abcdef", L"ab", L"ab"}, L"ab|   ab|ab   |"},
        {L"%*d|%-*d|%.*s", {4, 1, 4, 2, 1, L"xyz"}, L"   1|2   |x"},
        {L"%*d", {-3, 1}, L"1  "},
        // Length modifiers say what a C caller passed; the argument carries its own type.
        {L"%ld %lld %I64d %hd %ls %hs %S %i",
         {1, 2, 3, 4, L"a", L"b", L"c", 5},
         L"1 2 3 4 a b c 5"},
        {L"%llu", {ULLONG_MAX}, L"18446744073709551615"},
        {L"%d", {LLONG_MIN}, L"-9223372036854775808"},
        {L"%08X", {std::uint32_t{0xDEADBEEF}}, L"DEADBEEF"},
    });
}

TEST(TextFormat, WhatCannotBeFilledStandsAsWritten) {
    Check({
        // Missing arguments: the conversion stays whole, flags and width too.
        {L"%s %s %s", {L"a"}, L"a %s %s"},
        {L"= %08X", {}, L"= %08X"},
        {L"%d / %d", {3}, L"3 / %d"},
        // Extra arguments are not shown.
        {L"%d", {1, 2, L"x"}, L"1"},
        {L"no conversion", {1}, L"no conversion"},
        // Kinds the formatter does not fill take no argument.
        {L"%n%p%x%f%c%s", {L"a"}, L"%n%p%x%f%ca"},
        {L"%s%s%s%s%s%s%s%s %n", {L"a", L"b"}, L"ab%s%s%s%s%s%s %n"},
        {L"trailing %", {1}, L"trailing %"},
        {L"%-", {1}, L"%-"},
        {L"%5", {1}, L"%5"},
        {L"%.", {1}, L"%."},
        {L"%l", {1}, L"%l"},
        // A "*" needs a number.
        {L"%*d", {L"w", 1}, L"%*d"},
        {L"%*d", {4}, L"%*d"},
        {L"%.*s", {L"p", L"x"}, L"%.*s"},
        // Wrong kinds: a number for "%s" shows its digits, a text for a number shows as it is.
        {L"%s", {-12}, L"-12"},
        {L"%d|%08X|%-5d|", {L"text", L"ab", L"ab"}, L"text|      ab|ab   |"},
        {L"%s", {static_cast<const wchar_t*>(nullptr)}, L""},
    });
    // A width or precision is layout, never a way to make a huge text.
    EXPECT_EQ(format(L"%999999999999999999999d", {1}).size(), 4096u);
    EXPECT_EQ(format(L"%.999999999d", {1}).size(), 4096u);
    EXPECT_EQ(format(L"%*d", {INT_MIN, 1}).size(), 4096u);
}

}  // namespace
