#pragma once
// How the settings utility reaches a base unit, shared between its pages and dialogs. The
// settings utility itself only ever builds USB connections; the LAN part is carried for the
// dialogs and for the older commands, which choose their LAN or USB form by the kind.
#include <string>

namespace norvaq::com {

struct LanConnection {
    int serial = 0;         // the base unit's serial number word
    std::wstring host;      // host name or address
    int port = 0;           // TCP port
    std::wstring password;  // login password; never logged or shown
};

struct UsbConnection {
    int serial = 0;  // the base unit's serial number
    std::wstring name;
    std::wstring description;
    int handle = 0;
};

struct ConnectionInfo {
    enum Kind : int { Lan = 0, Usb = 1 };

    ConnectionInfo() = default;
    explicit ConnectionInfo(const UsbConnection& usbPart) : kind(Usb), usb(usbPart) {}

    int kind = Usb;
    LanConnection lan;
    UsbConnection usb;
};

}  // namespace norvaq::com
