#include "nq/strformat.h"

#include <cstdio>

namespace nq::text {

std::string vprintfText(const char* fmt, va_list args) {
    // Most texts are short: one pass into a buffer on the stack, a second only for a long one.
    char small[256];
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(small, sizeof small, fmt, args);
    std::string text;
    if (n > 0 && static_cast<std::size_t>(n) < sizeof small) {
        text.assign(small, static_cast<std::size_t>(n));
    } else if (n > 0) {
        text.assign(static_cast<std::size_t>(n), '\0');
        // The string's own terminator makes room for the one vsnprintf writes.
        std::vsnprintf(text.data(), text.size() + 1, fmt, again);
    }
    va_end(again);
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
