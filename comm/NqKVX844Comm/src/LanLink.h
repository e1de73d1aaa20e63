#pragma once
// The network half of the link: each network handle has a worker thread that owns its TCP
// connection (NqTcpCom844 keeps one connection per thread) and works through a mailbox, in
// place of the hidden worker window: connect and log in, send, receive one frame, disconnect.
// The caller's thread posts a request, then dispatches its own pending window events and
// sleeps 1 ms until the worker reports back through the entry's state fields.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string_view>

#include "FrameReceiver.h"
#include "MgmtTable.h"

namespace nqkvx844 {

// An entry's connect, send, receive or close state while its worker is at it.
inline constexpr std::int32_t kLanRunning = 10;

// The transport of a login, which the worker runs over its TCP connection.
struct LoginLink {
    ReadFn read;
    std::function<std::int32_t(const std::uint8_t* bytes, std::int32_t length)> send;
    ReceiverClock clock;                     // the waits between reads, and the time-outs
    std::function<void(unsigned ms)> sleep;  // the pause before the password
};

// The login on a connected unit: its "login" prompt, the password, its "OK". 0, or
// NQKVX844_TIMEOUT_ERR (no answer within 10 s, or quit set), NQKVX844_RECVDATA_ERR (another
// prompt), NQKVX844_SEND_ERR, NQKVX844_LOGIN_ERR (the password refused).
std::int32_t LogIn(const LoginLink& link, std::string_view password, const std::atomic<bool>& quit);

std::int32_t OpenLan(const char* host, std::uint16_t port, const char* password,
                     NqOwnerWindow owner, std::uint32_t* handle);
std::int32_t SendLan(MgmtNode& node, const std::uint8_t* bytes, std::int32_t length);
std::int32_t RecvLan(MgmtNode& node, std::uint8_t* buffer);
std::int32_t CloseLan(MgmtNode& node);
// For an entry that is not open: asks its worker, if it has one, to disconnect.
void DisconnectIdle(MgmtNode& node);
// At unload: ends every worker thread.
void ShutdownLan();

}  // namespace nqkvx844
