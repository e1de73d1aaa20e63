#pragma once
// The link operations the command runner needs, in the form of the base-unit link library
// (NqKVX844Comm): results below 0 are that library's error codes. The product uses the library
// itself; tests put a scripted link in its place.
#include <cstdint>
#include <string>

class CmdLink {
  public:
    virtual ~CmdLink() = default;

    // Opens the USB link of the base unit with this serial number: 0, or a negative code.
    virtual int OpenUSB(int serial) = 0;
    // Opens a LAN link and logs in: 0 with handle written, or a negative code.
    virtual int OpenLAN(const std::string& host, std::uint16_t port, const std::string& password,
                        int& handle) = 0;
    virtual int Close(int handle) = 0;
    // which: 1 the receive side, 0 the transmit side.
    virtual int ClearBuf(int handle, int which) = 0;
    // 0 when sent; anything else is a failure.
    virtual int Send(int handle, const std::uint8_t* bytes, int length) = 0;
    // The length of the frame received (> 0), or a negative code (-28: no answer in time).
    virtual int Recv(int handle, std::uint8_t* buffer, int capacity, int timeoutSec) = 0;
};

// The base-unit link library. One object for the program; safe to use from any thread, as the
// library is (calls on one handle must not overlap).
CmdLink& NqKVX844CmdLink();
