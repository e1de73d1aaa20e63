#pragma once
// The failures that carry a step's outcome to the command runner's loop. They never leave the
// runner: it records each one in its command (CmdRunner.h).
#include <memory>
#include <stdexcept>
#include <string>

class CmdBase;

// Link-library results the runner treats as a lost connection: the answer did not come in time,
// or the LAN connection failed.
inline constexpr int kCmdLinkTimeout = -28;
inline constexpr int kCmdLinkConnectFailed = -20;

class CmdException : public std::runtime_error {
  public:
    CmdException(std::shared_ptr<CmdBase> command, short phase, const std::string& what)
        : std::runtime_error(what), command_(std::move(command)), phase_(phase) {}

    const std::shared_ptr<CmdBase>& Command() const { return command_; }
    short Phase() const { return phase_; }

  private:
    std::shared_ptr<CmdBase> command_;
    short phase_;
};

// A virtual operation of the command gave a nonzero result.
class CmdExceptionError : public CmdException {
  public:
    CmdExceptionError(std::shared_ptr<CmdBase> command, short phase, int code)
        : CmdException(std::move(command), phase, "command step failed"), code_(code) {}
    int Code() const { return code_; }

  private:
    int code_;
};

// A call of the link library failed; the command records 1000 minus the library's result as
// its minor STATUS number (1028 for a receive time-out).
class CmdExceptionDllError : public CmdException {
  public:
    CmdExceptionDllError(std::shared_ptr<CmdBase> command, short phase, int dllResult)
        : CmdException(std::move(command), phase, "link library call failed"),
          minorCode_(1000 - dllResult),
          dllResult_(dllResult) {}
    int MinorCode() const { return minorCode_; }
    int DllResult() const { return dllResult_; }
    // Such a failure is not retried: the run ends.
    bool IsConnectionLost() const {
        return dllResult_ == kCmdLinkTimeout || dllResult_ == kCmdLinkConnectFailed;
    }

  private:
    int minorCode_;
    int dllResult_;
};

// The starter asked to cancel.
class CmdExceptionCancel : public CmdException {
  public:
    CmdExceptionCancel(std::shared_ptr<CmdBase> command, short phase)
        : CmdException(std::move(command), phase, "cancelled") {}
};

// The command ran past the runner's bound: the base unit kept it going (still running, no
// answer) for longer than any command takes.
class CmdExceptionTimeout : public CmdException {
  public:
    CmdExceptionTimeout(std::shared_ptr<CmdBase> command, short phase, int minorCode)
        : CmdException(std::move(command), phase, "command ran too long"), minorCode_(minorCode) {}
    int MinorCode() const { return minorCode_; }

  private:
    int minorCode_;
};
