#pragma once
// The diagnostic log, which exists only when a file "FileOutput" lies in the host program's
// folder. Log lines go as datagrams to the flight socket (a Unix datagram socket in the runtime
// folder, in place of a mailslot), which the first process to use it creates; a process that
// cannot create it drops its lines. Once a second the lines are drained into "DllLog.txt", a
// ring of 100-byte text records; every ten seconds the handle table goes to
// "Debug_ManagementTable"; each receive leaves its bytes in a "Debug_Recv_..." file.
//
// DllLog.txt:
//   offset       size  content
//   0            100   header "FLIT <capacity> <count> <last, %04d>", blank-padded, CR LF
//   100 * (i+1)  100   line i: "%04d  <message>", blank-padded, CR LF in the last two bytes
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "nq/fd.h"

namespace nqkvx844 {

inline constexpr std::size_t kLogRecordSize = 100;
inline constexpr int kLogCapacity = 5000;
// A message this long or longer is cut to kLogCutBytes and " .... ".
inline constexpr std::size_t kLogCutAt = 70;
inline constexpr std::size_t kLogCutBytes = 60;

// The message as the ring keeps it: cut when too long, never inside a double-byte character.
std::string CutLogMessage(const std::string& message);

// Adds one message to the ring file at path (created when missing). False when the file cannot
// be used or its header is not a ring's.
bool AppendToLogRing(const std::string& path, const std::string& message);

class DiagLog {
  public:
    // folder: where the files go; flightSocket: the socket's path.
    DiagLog(std::string folder, std::string flightSocket);
    ~DiagLog();  // stops the timer thread (after a last drain)
    DiagLog(const DiagLog&) = delete;
    DiagLog& operator=(const DiagLog&) = delete;

    // Sends one line, stamped with the local time; dropped when the socket cannot be had.
    void line(const std::string& text);
    // Moves every waiting line into DllLog.txt.
    void drain();
    void writeTable(std::span<const std::uint8_t> records);
    // "Debug_Recv_<name>"; the name is made safe to be a file name.
    void writeReceiveDump(const std::string& name, std::span<const std::uint8_t> bytes);

    // Starts the thread that drains every second and calls tableSource every ten seconds.
    void startTimers(std::function<std::vector<std::uint8_t>()> tableSource);

    const std::string& folder() const { return folder_; }

  private:
    bool ensureSocket();
    void run();
    void writeFileReplacing(const std::string& name, std::span<const std::uint8_t> bytes);

    std::string folder_;
    std::string socketPath_;
    std::mutex socketMutex_;
    nq::UniqueFd socket_;
    bool ownsSocket_ = false;

    std::function<std::vector<std::uint8_t>()> tableSource_;
    std::mutex timerMutex_;
    std::condition_variable timerWake_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace nqkvx844
