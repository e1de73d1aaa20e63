#pragma once
// The library's list of identified loggers, keyed by serial number. A serial enters the list by
// identification only and stays until the library is unloaded; identifying it again only moves it
// to the new port. The list is guarded, as the download status calls may read it from another
// thread; entries are never removed, so a found node stays valid.
//
// The download fields are atomics: GetRcvStatus and CancelDownload read the counters and set the
// cancel flag from another thread (or from an event handler that the transport's write runs)
// while GetRecData works on them.
#include <atomic>
#include <cstdint>

namespace nq::logger {

struct LoggerNode {
    explicit LoggerNode(std::uint32_t s) : serial(s) {}
    LoggerNode(const LoggerNode&) = delete;
    LoggerNode& operator=(const LoggerNode&) = delete;

    const std::uint32_t serial;
    int port = 0;  // COM number 1..256, set by identification (under the list's lock)
    std::atomic<bool> downloadRunning{false};
    std::atomic<std::uint16_t> totalBlocks{0};
    std::atomic<std::uint16_t> receivedBlocks{0};
    std::atomic<bool> cancel{false};
};

LoggerNode* FindLoggerNode(std::uint32_t serial);
// Adds an all-zero node for the serial (newest first): 0, or -1 when memory runs out.
int AddLoggerNode(std::uint32_t serial);
// The node's port, or -1 when the serial is unknown.
int LoggerPortOf(std::uint32_t serial);
// Records the port of a known serial.
void SetLoggerPort(std::uint32_t serial, int port);
// Finds the serial's node, adding it when it is new, and records its port: 0, or -1 when memory
// runs out (the list is then as it was).
int RecordLogger(std::uint32_t serial, int port);

}  // namespace nq::logger
