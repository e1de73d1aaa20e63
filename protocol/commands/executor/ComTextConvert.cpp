/*
 * Converts text between wide strings and code pages, and formats narrow text, by handing the work
 * to the nq helpers.
 */
#include "ComTextConvert.h"

#include <cstdio>
#include <cwchar>

#include "nq/codepage.h"
#include "nq/strformat.h"

namespace norvaq::com {

std::string WideToMultiByte(const wchar_t* text, unsigned codepage) {
    if (!text) return {};
    return nq::codepage::fromWide(std::wstring_view(text, std::wcslen(text)), codepage);
}

std::string WStringToAnsi(const std::wstring& text) {
    // Passing c_str() makes the length end at the first NUL, so anything behind an embedded NUL is
    // dropped.
    return WideToMultiByte(text.c_str(), nq::codepage::kAnsi);
}

std::string WStringToUtf8(const std::wstring& text) {
    return WideToMultiByte(text.c_str(), nq::codepage::kUtf8);
}

void StdStringToCString(const std::string& text, std::wstring& out, unsigned codepage) {
    // The view is built from c_str() for its length to stop at the first NUL.
    out = nq::codepage::toWide(std::string_view(text.c_str()), codepage);
}

std::string FormatStdStringV(const char* format, va_list args) {
    if (!format) return {};
    return nq::text::vprintfText(format, args);
}

std::string FormatStdString(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatStdStringV(format, args);
    // The argument list must be ended before returning, hence the local copy of the text.
    va_end(args);
    return text;
}

}  // namespace norvaq::com
