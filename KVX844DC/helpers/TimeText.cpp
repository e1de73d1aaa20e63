/*
 * Writes times as local text and tells whether the environment asks for Japanese. The two named
 * formats pass their pattern to FormatLocalTime and take the language as a flag from the caller;
 * they do not consult SystemLanguageIsJapanese themselves.
 */
#include "helpers/TimeText.h"

#include <cstdlib>
#include <ctime>
#include <string_view>

namespace {

void Two(std::wstring& out, int v) {
    out += static_cast<wchar_t>(L'0' + (v / 10) % 10);
    out += static_cast<wchar_t>(L'0' + v % 10);
}

}  // namespace

std::wstring FormatLocalTime(std::int64_t seconds, const wchar_t* pattern) {
    static const wchar_t* const kMonths[12] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                               L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};
    const auto t = static_cast<std::time_t>(seconds);
    // Where time_t is narrower than 64 bits, a value that does not survive the cast gives an empty
    // text instead of a wrong date.
    if (static_cast<std::int64_t>(t) != seconds) return {};
    std::tm tm{};
    if (!::localtime_r(&t, &tm)) return {};
    std::wstring out;
    for (const wchar_t* p = pattern; *p; ++p) {
        // A percent sign that ends the pattern is copied as it is, so reading never passes the
        // terminator.
        if (*p != L'%' || !p[1]) {
            out += *p;
            continue;
        }
        switch (*++p) {
            case L'Y':
                out += std::to_wstring(tm.tm_year + 1900);
                break;
            case L'm':
                Two(out, tm.tm_mon + 1);
                break;
            case L'd':
                Two(out, tm.tm_mday);
                break;
            case L'H':
                Two(out, tm.tm_hour);
                break;
            case L'M':
                Two(out, tm.tm_min);
                break;
            case L'S':
                Two(out, tm.tm_sec);
                break;
            case L'b':
                out += kMonths[tm.tm_mon % 12];
                break;
            case L'%':
                out += L'%';
                break;
            default:
                out += L'%';
                out += *p;
                break;
        }
    }
    return out;
}

std::wstring DataSetTimeText(std::int64_t seconds, bool japanese) {
    return FormatLocalTime(seconds, japanese ? L"%Y/%m/%d %H:%M'%S" : L"%b-%d-%Y %H:%M'%S");
}

// Neither pattern puts a slash or a colon into the text, so it can stand in a file name.
std::wstring FileDateText(std::int64_t seconds, bool japanese) {
    return FormatLocalTime(seconds, japanese ? L"%Y-%m-%d-%H%M%S" : L"%b-%d-%Y-%H%M%S");
}

bool SystemLanguageIsJapanese() {
    // The first variable with a value decides alone: LC_ALL=C gives false even when LANG is
    // ja_JP.UTF-8. The character after "ja" is checked so that a longer language code does not
    // match.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        const std::string_view v(value);
        return v.substr(0, 2) == "ja" &&
               (v.size() == 2 || v[2] == '_' || v[2] == '.' || v[2] == '@');
    }
    return false;
}
