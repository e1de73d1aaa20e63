#pragma once
// Filling the program's message texts. The texts come from the string table or from a
// resource library, so a text is data: the platform's formatter (nq/textformat.h) fills "%d",
// "%s", "%u", "%X" (with flags, a width, a precision or "*") and "%%", in order, from the
// arguments given; a conversion without an argument, or of a kind it does not fill, stays as
// it is written. No text can make the formatter read what it was not given.
#include <initializer_list>
#include <string>
#include <variant>

using TextArg = std::variant<long long, std::wstring>;

std::wstring FormatText(const std::wstring& format, std::initializer_list<TextArg> args);
