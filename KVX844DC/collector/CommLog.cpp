#include "collector/CommLog.h"

#include <cstdarg>
#include <cstdio>

bool CommLog::IsOn() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return on_;
}

void CommLog::SetOn(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    on_ = on;
}

void CommLog::Add(const std::wstring& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (on_) lines_.push_back(line);
}

void CommLog::Addf(const char* format, ...) {
    if (!IsOn()) return;
    char buffer[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    Add(std::wstring(buffer, buffer + std::char_traits<char>::length(buffer)));
}

std::vector<std::wstring> CommLog::Lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}

CommLog& CommLogLines() {
    static CommLog log;
    return log;
}
