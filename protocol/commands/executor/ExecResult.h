#pragma once
// The outcome of one operation of the newer command layer. A value that callers keep and
// compare, and at the same time what the layer throws to end a command early; the executor
// catches it and hands it back unchanged.
//
// kind: 0 success, 1 link not open, 3 time-out, 4 cancelled, 5 error (2 is never used).
// codes: detail codes in the order they were added; 0 is never stored. For link-library
//   failures the library's code (1010..1030, 1099) then the step (101 open, 102 send,
//   103 receive); for a faulty T-frame answer its stage (1..4); 9999 for a fault nobody knew.
// message: text in the ANSI code page, shown to the user when there are no codes.
#include <string>
#include <vector>

#include "ComLibException.h"

namespace norvaq::com {

class ExecResult : public ComLibException {
  public:
    enum Kind : int {
        Success = 0,
        NotOpen = 1,
        Timeout = 3,
        Cancelled = 4,
        Error = 5,
    };

    // Success: kind 0, no codes, no message.
    ExecResult();
    // Kind 5 with no message; the code is kept unless it is 0.
    explicit ExecResult(int code);
    // The given kind and message; each code is appended unless it is 0.
    ExecResult(int kind, const std::string& message, int firstCode, int secondCode);
    ExecResult(const ExecResult&) = default;
    ExecResult(ExecResult&&) = default;
    ExecResult& operator=(const ExecResult&) = default;
    ExecResult& operator=(ExecResult&&) = default;
    ~ExecResult() override = default;

    int kind() const { return m_code; }
    bool isSuccess() const { return m_code == Success; }
    const std::vector<int>& codes() const { return codes_; }
    const std::string& message() const { return message_; }

  private:
    std::vector<int> codes_;
    std::string message_;
};

}  // namespace norvaq::com
