#pragma once
// The communication log: while it is switched on, every exchange with the collector appends one
// line. The lines stay in memory for the life of the process (switching the log off keeps them)
// and the view writes them to KVX844DC_CommLog.txt when the program ends with the log on.
//
// Appends come from the window thread and from collector workers, including a worker that
// outlived its wait, so they are serialised here.
#include <mutex>
#include <string>
#include <vector>

class CommLog {
  public:
    bool IsOn() const;
    void SetOn(bool on);
    // Appends the line when the log is on.
    void Add(const std::wstring& line);
    // printf-style; the format and its arguments are plain ASCII.
    void Addf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    std::vector<std::wstring> Lines() const;

  private:
    mutable std::mutex mutex_;
    bool on_ = false;
    std::vector<std::wstring> lines_;
};

// The program's one log, alive from first use to process exit.
CommLog& CommLogLines();
