/*
 * Collects log lines from several threads under one mutex and writes them to the file in one go.
 */
#include "log/UpdateLog.h"

#include <fstream>

#include "nq/codepage.h"

void UpdateLog::AddLogLine(const std::wstring& line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
}

std::vector<std::wstring> UpdateLog::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

void UpdateLog::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

bool UpdateLog::WriteLogFile(const std::string& path) const {
    std::string bytes;
    {
        // The lock covers only the conversion into bytes, so a slow disk does not hold up threads
        // that log.
        std::lock_guard lock(mutex_);
        for (const std::wstring& line : lines_) {
            bytes += nq::codepage::wideToAnsi(line);
            bytes += "\r\n";
        }
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing here brings out errors of buffered writes, which the stream's state then reports.
    return static_cast<bool>(file.flush());
}

UpdateLog& TheUpdateLog() {
    static UpdateLog log;
    return log;
}

std::string LogFilePath(const UpdateControlValues& values) {
    if (values.logFileName.empty()) return {};
    return values.programDir + "/" + nq::codepage::wideToUtf8(values.logFileName);
}
