#pragma once
/*
 * CP210xRuntime: reads the GPIO latch of the USB-to-serial bridge behind an open port.
 *
 * Built twice, as libCP210xRuntime.so and libCP210xRuntime6.so; the device libraries load it by
 * name at each use (the first, else the second) and look the function up by name.
 *
 * Where the latch comes from:
 *  - a port whose store entry (HKLM\SYSTEM\CurrentControlSet\Control\SerialPorts\COMn) has a
 *    Latch value: that value (simulated devices, ports without a real bridge);
 *  - otherwise the bridge's GPIO lines through the kernel driver's GPIO chip: bit n is line n
 *    (lines 0..7). The lines are read as they are set up, never reconfigured. Lines the driver
 *    does not offer read as 0, except line 3, which the callers test: without it the read fails.
 *
 * Any thread may call, each on its own port.
 */
#include <stdint.h>

#include "nq/export.h"

enum CP210xRTResult {
    CP210XRT_SUCCESS = 0,
    CP210XRT_INVALID_ARGUMENT = 1, /* no port descriptor, or no place for the latch */
    CP210XRT_UNKNOWN_DEVICE = 2,   /* the descriptor leads to no device */
    CP210XRT_NO_GPIO = 3,          /* the device has no GPIO chip (not a bridge with GPIOs) */
    CP210XRT_READ_FAILED = 4,      /* the GPIO chip did not give the lines */
};

/* The bit that is set while the device behind the bridge is powered and usable. */
#define CP210XRT_LATCH_POWERED 0x08

/* fd: an open port (as Nq844UsbSerialEx_OpenComm hands it out). On success *latch holds the
 * latch byte and the result is 0; any other result is a failure and *latch is unchanged. */
NQ_EXTERN_C NQ_EXPORT int CP210xRT_ReadLatch(int fd, uint8_t* latch);

/* The function's type, for callers that look it up by name. */
typedef int (*CP210xRT_ReadLatchFn)(int fd, uint8_t* latch);
