/*
 * A switch and a line buffer behind one mutex; Lines returns a copy, so callers can go through it
 * without holding the lock.
 */
#include "collector/CommLog.h"

#include <cstdarg>

#include "nq/strformat.h"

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
    // Saves the formatting while the log is off; Add tests again under its lock.
    if (!IsOn()) return;
    va_list args;
    va_start(args, format);
    const std::string line = nq::text::vprintfText(format, args);
    va_end(args);
    Add(std::wstring(line.begin(), line.end()));
}

std::vector<std::wstring> CommLog::Lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}

CommLog& CommLogLines() {
    static CommLog log;
    return log;
}
