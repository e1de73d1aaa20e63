#include "ComTextConvert.h"

#include <cstdio>
#include <cwchar>

#include "nq/codepage.h"

namespace norvaq::com {

std::string WideToMultiByte(const wchar_t* text, unsigned codepage) {
    if (!text) return {};
    return nq::codepage::fromWide(std::wstring_view(text, std::wcslen(text)), codepage);
}

std::string WStringToAnsi(const std::wstring& text) {
    return WideToMultiByte(text.c_str(), nq::codepage::kAnsi);
}

std::string WStringToUtf8(const std::wstring& text) {
    return WideToMultiByte(text.c_str(), nq::codepage::kUtf8);
}

void StdStringToCString(const std::string& text, std::wstring& out, unsigned codepage) {
    out = nq::codepage::toWide(std::string_view(text.c_str()), codepage);
}

std::string FormatStdStringV(const char* format, va_list args) {
    if (!format) return {};
    va_list measure;
    va_copy(measure, args);
    const int n = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (n < 0) return {};
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<std::size_t>(n));
    return text;
}

std::string FormatStdString(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatStdStringV(format, args);
    va_end(args);
    return text;
}

}  // namespace norvaq::com
