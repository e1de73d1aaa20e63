/*
 * Implements the USB link interface by passing each call to the NqKVX844 function of the same
 * name, with arguments and return values unchanged. No connection is kept here: after the serial
 * numbers have been listed, the caller names the device by its serial number in each call.
 */
#include "NqKVX844Comm/NqKVX844Comm.h"
#include "collector/CollectorLibrary.h"

int NqKVX844Link::GetConnectNum(std::uint8_t* status, int statusSize, std::uint16_t productId,
                                int noLatch) {
    return NqKVX844_GetConnectNum(status, statusSize, productId, noLatch);
}
int NqKVX844Link::GetSerial(std::uint32_t* serials, int maxEntries, std::uint16_t productId,
                            int noLatch) {
    return NqKVX844_GetSerial(serials, maxEntries, productId, noLatch);
}
int NqKVX844Link::ClearCommBuf(std::uint32_t serial, int which) {
    return NqKVX844_ClearCommBuf(serial, which);
}
int NqKVX844Link::OpenUSBComm(std::uint32_t serial) {
    return NqKVX844_OpenUSBComm(serial);
}
int NqKVX844Link::SendComm(std::uint32_t serial, const std::uint8_t* bytes, int length) {
    return NqKVX844_SendComm(serial, bytes, length);
}
int NqKVX844Link::RecvComm(std::uint32_t serial, std::uint8_t* buffer, int maxLength,
                           int timeoutSec) {
    // The buffer belongs to the caller and must hold maxLength bytes.
    return NqKVX844_RecvComm(serial, buffer, maxLength, timeoutSec);
}
int NqKVX844Link::CloseComm(std::uint32_t serial) {
    return NqKVX844_CloseComm(serial);
}
