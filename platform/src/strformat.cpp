#include "nq/strformat.h"

#include <cstdio>

namespace nq::text {

std::string vprintfText(const char* fmt, va_list args) {
    va_list measure;
    va_copy(measure, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, measure);
    va_end(measure);
    if (n <= 0) return {};
    std::string text(static_cast<std::size_t>(n), '\0');
    // The string's own terminator makes room for the one vsnprintf writes.
    std::vsnprintf(text.data(), text.size() + 1, fmt, args);
    return text;
}

std::string printfText(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = vprintfText(fmt, args);
    va_end(args);
    return text;
}

}  // namespace nq::text
