#pragma once
// The updater's diagnostic log: lines kept in memory for the whole run and written whole, in the
// ANSI code page with CR LF after each line, to the log file the control file names ("#LOG=")
// in the program folder. Every close of a check rewrites the file.
#include <mutex>
#include <string>
#include <vector>

#include "control/UpdateControlValues.h"

class UpdateLog {
  public:
    // May be called from any thread: the transfer's worker logs too.
    void AddLogLine(const std::wstring& line);
    std::vector<std::wstring> Lines() const;
    void Clear();

    // Creates or truncates path and writes every line. False when the file cannot be written;
    // a log that cannot be written is no reason to tell the user anything.
    bool WriteLogFile(const std::string& path) const;

  private:
    mutable std::mutex mutex_;
    std::vector<std::wstring> lines_;
};

// The program's one log.
UpdateLog& TheUpdateLog();

// "<program folder>/<log file name>", or empty when the control file names no log file.
std::string LogFilePath(const UpdateControlValues& values);
