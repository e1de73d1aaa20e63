#pragma once
/*
 * Nq844UsbSerialEx: the USB virtual-COM transport of the device libraries.
 *
 * Finds the COM numbers registered for a USB vendor and product id, and opens, configures,
 * purges, writes, reads and closes such a port. The library keeps no state: every call works on
 * a port handle that the caller owns, from a successful Nq844UsbSerialEx_OpenComm until
 * Nq844UsbSerialEx_CloseComm on it.
 *
 * Ports are exclusive: a second open of an open port, in this process or another, gives
 * NQ844USB_BUSY until the holder closes it.
 *
 * Concurrency: any thread may call, each on its own handles; calls on one handle must not
 * overlap. Nq844UsbSerialEx_WriteComm dispatches the calling thread's pending window events
 * (nq/pump.h) while it waits, so event handlers of that thread may run inside it.
 */
#include <stdint.h>

#include "nq/export.h"

/* The system handle of an open port (a file descriptor here); -1 is the invalid value. */
typedef int32_t Nq844PortHandle;
#define NQ844USB_INVALID_HANDLE ((Nq844PortHandle)-1)

/* Element n-1 is 1 when COMn is registered for the USB id, otherwise 0. */
#define NQ_SERIAL_PORT_MAP_SIZE 256

enum Nq844UsbResult {
    NQ844USB_OK = 0,
    NQ844USB_BAD_ID_TEXT = -2, /* the id text is not "vvvv-pppp" */
    NQ844USB_NO_ENTRY = -3,    /* the system has no entry for that USB id */
    NQ844USB_OPEN_ERR = -4,    /* the port could not be opened or configured */
    NQ844USB_READ_ERR = -5,
    NQ844USB_WRITE_ERR = -6,
    NQ844USB_BUSY = -7, /* the port is in use */
};

enum Nq844UsbQueue { NQ844USB_OUTPUT_QUEUE = 0, NQ844USB_INPUT_QUEUE = 1 };

/*
 * Lists the COM ports registered for a USB id. idText: four hexadecimal digits of the vendor id,
 * "-", four of the product id, any case ("1a2b-dc01"); narrow text, or wide (wchar_t) text, told
 * apart by its second byte (0 for wide). portMap: 256 bytes, always zeroed first, then element
 * n-1 set for every registered COMn (n 1..256). The registration outlives the device: a port in
 * the map need not be present; opening it tells.
 * Result: 0; -2 the text has not that form; -3 nothing is registered for that id.
 */
NQ_EXTERN_C NQ_EXPORT int32_t Nq844UsbSerialEx_CheckPort(const void* idText, uint8_t* portMap);

/*
 * Opens COMn (n from 1) at baud with 8 data bits, no parity and one stop bit; flow control and
 * DTR/RTS handling stay as the driver has them. Reads return at once with what is waiting;
 * writes end after at most 1000 ms. Both queues are discarded. The queue sizes are accepted for
 * the interface's sake: the tty driver's buffers have fixed sizes.
 * Result: 0 with *handle written; -7 the port is in use; -4 any other failure (no such port, no
 * permission, settings refused), *handle then NQ844USB_INVALID_HANDLE and the port left free.
 */
NQ_EXTERN_C NQ_EXPORT int32_t Nq844UsbSerialEx_OpenComm(int32_t portNumber, int32_t inQueueSize,
                                                        int32_t outQueueSize, int32_t baudRate,
                                                        Nq844PortHandle* handle);

/* Discards both queues and closes the handle. Nonzero when the close succeeded. */
NQ_EXTERN_C NQ_EXPORT int32_t Nq844UsbSerialEx_CloseComm(Nq844PortHandle handle);

/*
 * Discards the output queue (which 0) or the input queue (which 1): nonzero when discarded, 0
 * when the purge failed. Any other value does nothing; its result means nothing.
 */
NQ_EXTERN_C NQ_EXPORT int32_t Nq844UsbSerialEx_FlushComm(Nq844PortHandle handle, int32_t which);

/*
 * Waits until the driver's output queue is empty (dispatching pending window events, for at
 * most the 1000 ms write time-out), then writes the bytes, ending after at most 1000 ms.
 * Result: the count written (short after the time-out), or -6 when the write failed.
 */
NQ_EXTERN_C NQ_EXPORT int32_t Nq844UsbSerialEx_WriteComm(Nq844PortHandle handle,
                                                         const uint8_t* bytes, int32_t length);

/* One read of up to length bytes, returning at once: the count (0 when nothing was waiting), or
 * -5 when the read failed (the device is gone, a bad handle). */
NQ_EXTERN_C NQ_EXPORT int32_t Nq844UsbSerialEx_ReadComm(Nq844PortHandle handle, uint8_t* buffer,
                                                        int32_t length);

/*
 * Reads until length bytes have arrived or idleTimeoutMs of empty rounds have passed: each round
 * sleeps pollMs and reads what is waiting. Only rounds that bring nothing count towards the
 * time-out, so a device that keeps trickling bytes keeps the call going. A failed read counts
 * as an empty round. Does not dispatch window events. Result: the count received, 0..length.
 */
NQ_EXTERN_C NQ_EXPORT int32_t Nq844UsbSerialEx_ReadCommWait(Nq844PortHandle handle,
                                                            uint32_t idleTimeoutMs, uint8_t* buffer,
                                                            int32_t length, uint32_t pollMs);
