#pragma once
// The text conversions the newer command layer and its callers share. Narrow strings hold the
// bytes of a code page (a Windows code-page number, nq/codepage.h; 0 is the ANSI code page).
#include <cstdarg>
#include <string>

namespace norvaq::com {

// Wide text up to its terminating NUL in `codepage`. A character the code page cannot hold
// becomes its default character ('?'); the result holds no NUL; a null text or a code page that
// cannot be used gives "".
std::string WideToMultiByte(const wchar_t* text, unsigned codepage);
std::string WStringToAnsi(const std::wstring& text);  // the ANSI code page
std::string WStringToUtf8(const std::wstring& text);  // UTF-8

// Narrow text of `codepage`, up to its first NUL (the C string it stands for), into out.
void StdStringToCString(const std::string& text, std::wstring& out, unsigned codepage);

// printf formatting into a narrow string; "" when the format cannot be formatted.
std::string FormatStdString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatStdStringV(const char* format, va_list args);

}  // namespace norvaq::com
