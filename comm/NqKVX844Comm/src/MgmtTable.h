#pragma once
// The handle table: one entry per link handle, a singly linked list with new entries at the
// front. Entries stay until the library unloads, so a pointer to one stays valid.
//
// The calling thread and a network link's worker share an entry's fields: the caller writes a
// request and sets a state to 10, the worker sets it to 11 (or writes the result) when done.
// Each field has one writer at a time; the scalar fields are atomics so that the other side
// (and the diagnostic dump) sees them whole.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "NqKVX844Comm/NqKVX844Comm.h"

namespace nqkvx844 {

enum Transport : std::int32_t { kNotOpen = 0, kUsb = 1, kLan = 2 };

inline constexpr std::size_t kHostBytes = 128;
inline constexpr std::size_t kPasswordBytes = 128;

struct MgmtNode {
    explicit MgmtNode(std::uint32_t h) : handle(h) {}

    const std::uint32_t handle;
    std::atomic<std::int32_t> transport{kNotOpen};
    std::atomic<std::int32_t> recvCapacity{0};
    std::vector<std::uint8_t> sendBuffer;              // network: the request being sent
    std::atomic<std::uintptr_t> sendBufferAddress{0};  // for the dump only
    std::atomic<std::int32_t> sendLength{0};
    std::vector<std::uint8_t> recvBuffer;  // the frame of the receive under way
    std::atomic<std::uintptr_t> recvBufferAddress{0};
    std::atomic<std::int32_t> recvLength{0};
    // Last receive or network operation: 0 pending, 1 success, else a negative code.
    std::atomic<std::int32_t> result{0};
    std::atomic<std::int32_t> timeoutSec{0};
    std::atomic<std::int32_t> portHandle{-1};
    std::atomic<std::uint32_t> portNumber{0};
    std::atomic<std::int32_t> portAssigned{0};
    // Network link (set by the open before its connect state goes to 10).
    std::atomic<NqOwnerWindow> owner{nullptr};
    std::atomic<void*> worker{nullptr};  // the link's worker, while it runs
    std::atomic<std::uintptr_t> workerThreadId{0};
    std::array<char, kHostBytes> host{};
    std::atomic<std::uint16_t> tcpPort{0};
    std::array<char, kPasswordBytes> password{};
    std::atomic<std::int32_t> connectState{0};
    std::atomic<std::int32_t> sendState{0};
    std::atomic<std::int32_t> recvState{0};
    std::atomic<std::int32_t> closeState{0};

    MgmtNode* next = nullptr;

    void clearLanStates() {
        connectState = 0;
        sendState = 0;
        recvState = 0;
        closeState = 0;
    }
};

// One record of "Debug_ManagementTable", the entry's fields in order, little-endian, pointers
// and handles as their low 32 bits:
//   offset  size  field
//   0       4     handle
//   4       4     transport
//   8       4     receive capacity
//   12      4     send buffer (address)
//   16      4     send length
//   20      4     receive buffer (address)
//   24      4     received length
//   28      4     result
//   32      4     time-out (s)
//   36      4     port handle
//   40      4     port number
//   44      4     port assigned
//   48      4     owner window
//   52      4     worker window
//   56      4     worker thread
//   60      128   host
//   188     4     TCP port
//   192     128   password: always written as zeros, so the dump never discloses it
//   320     16    connect, send, receive and close states
//   336     12    reserved, zero
//   348     4     next entry (address)
inline constexpr std::size_t kMgmtRecordSize = 352;
namespace record {
inline constexpr std::size_t kHost = 60;
inline constexpr std::size_t kTcpPort = 188;
inline constexpr std::size_t kPassword = 192;
inline constexpr std::size_t kStates = 320;
inline constexpr std::size_t kNext = 348;
}  // namespace record

std::array<std::uint8_t, kMgmtRecordSize> EncodeMgmtRecord(const MgmtNode& node);

class MgmtTable {
  public:
    MgmtTable() = default;
    ~MgmtTable();
    MgmtTable(const MgmtTable&) = delete;
    MgmtTable& operator=(const MgmtTable&) = delete;

    MgmtNode* find(std::uint32_t handle) const;
    // The entry of handle, created at the front when missing. Throws std::bad_alloc.
    MgmtNode* findOrCreate(std::uint32_t handle);
    // Every entry, front to back.
    std::vector<MgmtNode*> entries() const;
    // The records of every entry in list order.
    std::vector<std::uint8_t> dump() const;

  private:
    mutable std::mutex mutex_;
    MgmtNode* head_ = nullptr;
};

}  // namespace nqkvx844
