#pragma once
// printf into a std::string, for formats written in the code (log lines, diagnostic texts). The
// compiler checks each call's format against its arguments. A text from a string table is never
// such a format: fill it through nq::text::format (textformat.h).
#include <cstdarg>
#include <string>

namespace nq::text {

std::string printfText(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string vprintfText(const char* fmt, va_list args) __attribute__((format(printf, 1, 0)));

}  // namespace nq::text
