#pragma once
// The base of every fault the newer command layer throws: a main code and a detail code, with a
// message for what(). Executor::execute (Executor.h) turns each into an ExecResult, so none of
// them reaches a window.
#include <stdexcept>
#include <string>

namespace norvaq::com {

class ComLibException : public std::runtime_error {
  public:
    // m_subcode 0.
    ComLibException(int code, const std::string& message);
    // The message is "ComLibException (code)", or "ComLibException (code,subcode)" when the
    // subcode is not 0. The T-frame parser throws these with its stage and detail.
    ComLibException(int code, int subcode);
    ComLibException(const ComLibException&) = default;
    ComLibException(ComLibException&&) = default;
    ComLibException& operator=(const ComLibException&) = default;
    ComLibException& operator=(ComLibException&&) = default;
    ~ComLibException() override = default;

    // "ComLibException m_code=<code> m_subcode=<subcode>", for the diagnostic log.
    virtual std::string describe() const;

    int code() const { return m_code; }
    int subcode() const { return m_subcode; }

  protected:
    int m_code;
    int m_subcode;
};

}  // namespace norvaq::com
