#pragma once
// Result codes of the USB logger library, shared by its builds (a build's header names them
// under its own prefix with the same values), and the one failure type inside it.
#include <stdexcept>

namespace nq::logger {

inline constexpr int kOk = 0;
inline constexpr int kNotIdentified = -2;     // serial unknown (or no port for it), port not opened
inline constexpr int kBusy = -3;              // port in use over three attempts
inline constexpr int kSendFailed = -4;        // purge or write failed
inline constexpr int kBadLength = -5;         // reply length differs from the expected length
inline constexpr int kNoReply = -6;           // reply does not start with 0x01, or nothing came
inline constexpr int kOtherCommand = -7;      // reply to another command
inline constexpr int kRefused = -8;           // status 0x15
inline constexpr int kRecording = -9;         // status 0x09
inline constexpr int kBadStatus = -10;        // any other status
inline constexpr int kLengthMismatch = -11;   // length field disagrees with the bytes received
inline constexpr int kBadSum = -12;           // byte sum wrong
inline constexpr int kBadSequence = -13;      // download block out of sequence
inline constexpr int kCancelled = -15;        // download cancelled
inline constexpr int kSwitchedOff = -20;      // latch bit 3 clear
inline constexpr int kLatchFailed = -21;      // latch read failed
inline constexpr int kBadModbusAnswer = -22;  // KVX-835: the CO2 sensor's Modbus answer is wrong
inline constexpr int kBadArgument = -30;      // argument out of range or null
inline constexpr int kNoData = -31;           // nothing recorded
inline constexpr int kNoMemory = -32;         // no memory (node, download buffer); download status
                                              // and cancel: logger not identified
inline constexpr int kNotRunning = -33;       // no download running
inline constexpr int kInternal = -99;         // anything else; never expected

class LoggerError : public std::runtime_error {
  public:
    explicit LoggerError(int code) : std::runtime_error("logger error"), code_(code) {}
    int code() const { return code_; }

  private:
    int code_;
};

}  // namespace nq::logger
