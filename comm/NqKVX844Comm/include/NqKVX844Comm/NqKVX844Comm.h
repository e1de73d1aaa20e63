#pragma once
/*
 * NqKVX844Comm: the link to the base units (the KVX844DC collector and the other base units of
 * the family), over USB (a virtual COM port behind the unit's USB-to-serial bridge) or over the
 * network. It lists the base units attached by USB, opens a link to one by its serial number
 * and moves whole T-frames over it: one request out, one reply in. It does not look inside the
 * frames and does not check a reply's checksum; that is the command protocol's business.
 *
 * T-frame envelope (requests and replies):
 *   offset  size     content
 *   0       1        "T"
 *   1       1        size code "1", "2", "4" or "E"
 *   2       1/2/4/4  payload length L, little-endian (by size code)
 *   then    L        payload
 *   then    1/2/4/0  sum of the payload bytes in the length field's width; none for "E"
 *
 * Usual order: NqKVX844_GetSerial (fills the library's port table), NqKVX844_OpenUSBComm with
 * one of the serial numbers, then per command NqKVX844_ClearCommBuf (1, then 0),
 * NqKVX844_SendComm, NqKVX844_RecvComm, and at the end NqKVX844_CloseComm.
 *
 * A link is named by an NqLinkHandle: the unit's serial number for USB, a number from 1 to
 * 99,999 for the network.
 *
 * Concurrency: calls on one handle must not overlap; the library does not serialise them. The
 * library opens one COM port at a time. Every wait dispatches the calling thread's pending
 * window events (nq/pump.h), so event handlers of that thread may run inside the calls.
 *
 * Diagnostics: only when a file "FileOutput" lies in the host program's folder (and the folder
 * is writable), the library keeps "DllLog.txt", "Debug_ManagementTable" and receive dumps there.
 */
#include <stdint.h>

#include "nq/export.h"

typedef uint32_t NqLinkHandle;
/* The caller's window for a network link: the parent of the link's worker; opaque here. */
typedef void* NqOwnerWindow;

enum NqKVX844Result {
    NQKVX844_OK = 0,
    NQKVX844_MEMORY_ERR = -10,        /* no receive buffer for a receive */
    NQKVX844_MEMORY_CREATE_ERR = -11, /* creating a handle-table entry failed */
    NQKVX844_SERIALNUM_ERR = -12,     /* handle unknown or not open */
    NQKVX844_SEARCH_ERR = -13,        /* (inside the serial scan) no usable SER in a reply */
    NQKVX844_DIALOG_ERR = -14,        /* the network link's worker could not be set up */
    NQKVX844_CREATE_THD_ERR = -15,    /* the network link's worker thread did not start */
    NQKVX844_ARGUMENT_ERR = -16,      /* null receive buffer; network arguments out of range */
    NQKVX844_CONNECT_ERR = -20,       /* network connection failed */
    NQKVX844_COMOPEN_ERR = -22,       /* serial number not in the port table, or its port failed */
    NQKVX844_COM_IN_PROGRESS = -24,   /* a network operation is still running */
    NQKVX844_SEND_ERR = -25,
    NQKVX844_RECVDATA_ERR = -26, /* the reply does not start with "T" and a size code */
    NQKVX844_RECVSIZE_ERR = -27, /* the reply frame is longer than the caller's maximum */
    NQKVX844_TIMEOUT_ERR = -28,
    NQKVX844_LOGIN_ERR = -29,    /* network password refused */
    NQKVX844_LOGIN_TR_ERR = -30, /* network login exchange failed */
    NQKVX844_NO_RUNTIME = -31,   /* the CP210x runtime or its latch function is missing */
};

/* Status bytes of NqKVX844_GetConnectNum, element n-1 for COMn. */
enum NqKVX844PortStatus {
    NQKVX844_PORT_NONE = 0,      /* not registered, or not openable */
    NQKVX844_PORT_USABLE = 1,    /* counted: opened (latch bit 3 set or not checked) or in use */
    NQKVX844_PORT_UNPOWERED = 2, /* latch bit 3 clear */
    NQKVX844_PORT_NO_LATCH = 3,  /* latch not readable */
};

/* Product ids of the base units under NqUsbVendorId. */
#define NQKVX844_PID_BASE_UNIT 0x0500 /* latch checked */
#define NQKVX844_PID_COLLECTOR 0xDC01 /* no latch check */
#define NQKVX844_PID_BASE_PLUS 0x0801 /* no latch check */

/*
 * Counts the usable base units on the COM ports registered for NqUsbVendorId and productId.
 * status: statusSize bytes (may be NULL with 0), element n-1 for COMn, bytes past statusSize
 * untouched. noLatch nonzero: a port that opens counts without reading the bridge's latch.
 * A port in use (by this process or another) counts. Result: the count; 0 also when nothing is
 * registered; -31 when the latch had to be read and no CP210x runtime loads.
 */
NQ_EXTERN_C NQ_EXPORT int32_t NqKVX844_GetConnectNum(uint8_t* status, int32_t statusSize,
                                                     uint16_t productId, int32_t noLatch);

/*
 * Lists the serial numbers of the base units that answer the unit-information query (RUINF) on
 * the registered ports, in port order, and remembers which port each was found on (the port
 * table NqKVX844_OpenUSBComm uses). serials: maxEntries elements (the first maxEntries found,
 * then zeros; at most 256 written). Result: the number found (may exceed maxEntries); 0 also
 * for a NULL array or nothing registered; -31 when the latch had to be read and no runtime (or
 * no latch function) is there.
 */
NQ_EXTERN_C NQ_EXPORT int32_t NqKVX844_GetSerial(uint32_t* serials, int32_t maxEntries,
                                                 uint16_t productId, int32_t noLatch);

/* Opens the link to the unit found with this serial number by the last NqKVX844_GetSerial.
 * Result: 0; -11; -22 not listed, or its port did not open (also when this link is open). */
NQ_EXTERN_C NQ_EXPORT int32_t NqKVX844_OpenUSBComm(NqLinkHandle serial);

/*
 * Opens a network link: TCP to host:port, then the login with the password. host and password
 * are narrow text (at most 127 and 64 characters). *handle is written 0 first, then the link's
 * number. Result: 0; -11, -14, -15, -16, -20, -24, -29 (password refused), -30 (login failed).
 */
NQ_EXTERN_C NQ_EXPORT int32_t NqKVX844_OpenLANComm(const char* host, uint16_t port,
                                                   const char* password, NqOwnerWindow owner,
                                                   NqLinkHandle* handle);

/* Sends one request frame (USB: the output queue is discarded first). Result: 0; -12; -25. */
NQ_EXTERN_C NQ_EXPORT int32_t NqKVX844_SendComm(NqLinkHandle handle, const uint8_t* bytes,
                                                int32_t length);

/*
 * Receives one reply frame into buffer (at most maxLength bytes are ever written). timeoutSec:
 * whole seconds, so the wait ends between T and T+1 s; 0 means 2 s (USB) or 10 s (network).
 * Result: the length of the whole frame (> 0); -12; -16 NULL buffer; -26 not a T-frame header;
 * -27 longer than maxLength; -28 time-out.
 */
NQ_EXTERN_C NQ_EXPORT int32_t NqKVX844_RecvComm(NqLinkHandle handle, uint8_t* buffer,
                                                int32_t maxLength, int32_t timeoutSec);

/* Discards the port's output (which 0) or input (which 1) queue. Result: 0 for any known
 * handle (nothing is done for a closed or network link); -12 for an unknown one. */
NQ_EXTERN_C NQ_EXPORT int32_t NqKVX844_ClearCommBuf(NqLinkHandle handle, int32_t which);

/* Closes the link. Result: 0; -12 unknown or not open; -24 (network) a send or receive runs. */
NQ_EXTERN_C NQ_EXPORT int32_t NqKVX844_CloseComm(NqLinkHandle handle);
