#pragma once
/*
 * NqTcpCom844: the TCP transport of the base-unit link.
 *
 * Each thread of the process has at most one connection of its own; every call works on the
 * calling thread's connection. The usual order, all on one thread:
 *
 *     NqTcpCom_SetHWND(&owner, 1424);          // where the connection result goes
 *     NqTcpCom_Connect("192.0.2.7", 5001);     // 0: started, the result follows on owner
 *     ... owner receives (1424, 0, 0): connected, or (1424, -13, 0): the connect failed ...
 *     NqTcpCom_Send / NqTcpCom_Recv             // non-blocking, as often as needed
 *     NqTcpCom_DisConnect();                    // also after a failed connect
 *
 * A connection that the peer closed ends by itself once NqTcpCom_Recv has delivered the last
 * bytes: later receives give 0 and NqTcpCom_Connect may start a new one without a disconnect.
 * A connection still open when its thread ends is closed then.
 *
 * Concurrency: threads never share a connection, so any number of threads may use the library
 * at once, each for its own connection. The owner's post function is called on a thread of the
 * library (see NqTcpComOwner).
 */
#include <stdint.h>

#include "nq/export.h"

/*
 * The owner that the connection result is posted to: the stand-in of a window handle. post() is
 * called once per connection attempt, on a thread of the library, with the message number given
 * to NqTcpCom_SetHWND, wParam NQTCPCOM_CONNECTED or NQTCPCOM_CONNECT_FAILED, and lParam 0; it
 * must only queue the message for the owner's own thread (a mailbox) and return, and must not
 * call this library. The owner must stay valid until NqTcpCom_DisConnect has returned (or the
 * thread has ended); no post happens after that.
 */
typedef struct NqTcpComOwner NqTcpComOwner;
struct NqTcpComOwner {
    void (*post)(void* context, uint32_t message, intptr_t wParam, intptr_t lParam);
    void* context;
};

/* The connection result's wParam. */
enum NqTcpComConnectResult {
    NQTCPCOM_CONNECTED = 0,
    NQTCPCOM_CONNECT_FAILED = -13,
};

/* Results of NqTcpCom_Connect. */
enum NqTcpComResult {
    NQTCPCOM_OK = 0,           /* connection started; the result follows on the owner */
    NQTCPCOM_IN_USE = -10,     /* this thread has a connection (or a failed one not yet
                                  disconnected) */
    NQTCPCOM_START_ERR = -12,  /* empty, too long or unresolvable host; no socket; refused at
                                  once by the system */
    NQTCPCOM_STATUS_ERR = -13, /* the library could not set up its watch of the connection */
};

/* The host text holds at most this many bytes (narrow, or after conversion from wide text). */
#define NQTCPCOM_HOST_MAX 127

/*
 * Sets the owner and the message number of the calling thread's connection results. A null
 * owner posts nothing. Takes effect for the result of a connection already under way too.
 */
NQ_EXTERN_C NQ_EXPORT void NqTcpCom_SetHWND(const NqTcpComOwner* owner, uint32_t message);

/*
 * Starts a TCP connection of the calling thread to host (an IPv4 address or a name, resolved to
 * its first IPv4 address) and port. host is narrow text in the ANSI code page, or wide (wchar_t)
 * text, told apart by its second byte (0 for wide; a narrow name therefore needs at least two
 * characters). The name resolution runs on the calling thread; the connect itself does not
 * wait: its result is posted to the owner.
 * Result: 0 started; -10 the thread has a connection already; -12 the start failed (nothing is
 * left to disconnect); -13 the watch of the connection could not be set up.
 */
NQ_EXTERN_C NQ_EXPORT int32_t NqTcpCom_Connect(const void* host, uint16_t port);

/*
 * Closes the calling thread's connection (also one that failed or is still connecting), then
 * dispatches the thread's pending window events and sleeps 1 ms, fifty times (nq/pump.h).
 * Without a connection it only does the latter.
 */
NQ_EXTERN_C NQ_EXPORT void NqTcpCom_DisConnect(void);

/*
 * One non-blocking send of up to length bytes (any length; never cut to 16 bits).
 * Result: the count the system took (possibly fewer than length: send the rest later); 0 when
 * the socket would block (or length is 0); -1 on any error, also without a connection, with a
 * null buffer or a negative length.
 */
NQ_EXTERN_C NQ_EXPORT int32_t NqTcpCom_Send(const uint8_t* bytes, int32_t length);

/*
 * One non-blocking receive of up to size bytes into buffer.
 * Result: the count received; 0 when nothing was waiting, on an error, without a connection, and
 * when the peer has closed (the connection then ends, see above).
 */
NQ_EXTERN_C NQ_EXPORT int32_t NqTcpCom_Recv(uint8_t* buffer, int32_t size);
