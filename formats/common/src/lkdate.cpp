#include "nqfmt/lkdate.h"

#include <cstdio>
#include <cstring>

namespace nqfmt {

bool formatLkDate(const std::tm& tm, char* out) {
    if (tm.tm_wday < 0 || tm.tm_wday > 6) return false;
    char text[64];
    int n = std::snprintf(text, sizeof text, "%4d/%2d/%2d(%s)%2d:%2d'%2d", tm.tm_year + 1900,
                          tm.tm_mon + 1, tm.tm_mday, kWeekdays[tm.tm_wday], tm.tm_hour, tm.tm_min,
                          tm.tm_sec);
    // A field wider than its place would shift every later one: refuse rather than overrun.
    if (n != kLkDateTextSize) return false;
    std::memcpy(out, text, kLkDateTextSize + 1);
    return true;
}

bool formatLkDate(long long t, char* out) {
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    if (localtime_r(&tt, &tm) == nullptr) return false;
    return formatLkDate(tm, out);
}

}  // namespace nqfmt
