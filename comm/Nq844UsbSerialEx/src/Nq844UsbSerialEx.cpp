#include "Nq844UsbSerialEx/Nq844UsbSerialEx.h"

#include <termios.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "nq/exportguard.h"
#include "nq/log.h"
#include "nq/pump.h"
#include "nq/registry.h"
#include "nq/serial.h"
#include "nq/usbports.h"
#include "nq/wait.h"

namespace {

constexpr const char* kModule = "Nq844UsbSerialEx";
constexpr auto kWriteTimeout = std::chrono::milliseconds(1000);
// The id text is converted into at most this many bytes, as into the original's buffer.
constexpr std::size_t kIdTextBytes = 32;
// Longer narrow texts cannot have the form; the scan stops there instead of running on.
constexpr std::size_t kNarrowScanLimit = 64;
constexpr std::size_t kInstanceNameMax = 1024;
constexpr std::size_t kPortNameBuffer = 64;

// The id text arrives as narrow or wide text. It always starts with a hex digit, so a 0 as its
// second byte can only be the high part of a wide character.
std::string idTextOf(const void* text) {
    const auto* bytes = static_cast<const unsigned char*>(text);
    if (bytes[0] != 0 && bytes[1] == 0) {
        std::string converted;
        for (std::size_t i = 0; converted.size() < kIdTextBytes; ++i) {
            wchar_t ch;
            std::memcpy(&ch, bytes + i * sizeof(wchar_t), sizeof ch);  // may be unaligned
            if (ch == 0) break;
            // What a code-page conversion does with a character it cannot map.
            converted += (ch > 0 && ch < 0x80) ? static_cast<char>(ch) : '?';
        }
        if (!converted.empty()) return converted;
    }
    const char* narrow = static_cast<const char*>(text);
    return std::string(narrow, ::strnlen(narrow, kNarrowScanLimit));
}

bool allHex(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isxdigit(c); });
}

int32_t checkPort(const void* idText, uint8_t* portMap) {
    std::string text = idTextOf(idText);
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    auto minus = text.find('-');
    if (minus == std::string::npos) return NQ844USB_BAD_ID_TEXT;
    std::string vendor = text.substr(0, minus), product = text.substr(minus + 1);
    if (vendor.size() != 4 || product.size() != 4) return NQ844USB_BAD_ID_TEXT;
    // Only hex digits can name a registered id; anything else (a "\" above all) would lead the
    // key path somewhere else in the store.
    if (!allHex(vendor) || !allHex(product)) return NQ844USB_NO_ENTRY;

    try {
        nq::usbports::refreshFromSystem();
    } catch (const std::exception& e) {
        // What is already registered still counts.
        nq::log::write(nq::log::Level::Warning, kModule, "refreshing the USB ports failed: %s",
                       e.what());
    }

    const std::string keyPath =
        "SYSTEM\\CurrentControlSet\\Enum\\USB\\Vid_" + vendor + "&Pid_" + product;
    auto key = nq::reg::Key::open(nq::reg::Hive::LocalMachine, keyPath);
    if (!key) return NQ844USB_NO_ENTRY;
    for (const auto& instance : key->subkeys()) {
        if (instance.size() > kInstanceNameMax) continue;
        auto params = key->openSubkey(instance + "\\Device Parameters");
        if (!params) continue;
        auto portName = params->getString("PortName");
        if (!portName) continue;
        std::string name = portName->substr(0, kPortNameBuffer - 1);
        int number = 0;
        if (std::sscanf(name.c_str(), "COM%d", &number) == 1 && number >= 1 &&
            number <= NQ_SERIAL_PORT_MAP_SIZE)
            portMap[number - 1] = 1;
    }
    return NQ844USB_OK;
}

}  // namespace

NQ_EXTERN_C NQ_EXPORT int32_t Nq844UsbSerialEx_CheckPort(const void* idText, uint8_t* portMap) {
    if (portMap) std::memset(portMap, 0, NQ_SERIAL_PORT_MAP_SIZE);
    if (!idText || !portMap) return NQ844USB_BAD_ID_TEXT;
    const int32_t result = nq::guardExport(kModule, "Nq844UsbSerialEx_CheckPort",
                                           {NQ844USB_NO_ENTRY, NQ844USB_NO_ENTRY},
                                           [&] { return checkPort(idText, portMap); });
    // A scan that failed half-way leaves no ports behind (the other failures marked none yet).
    if (result != NQ844USB_OK) std::memset(portMap, 0, NQ_SERIAL_PORT_MAP_SIZE);
    return result;
}

NQ_EXTERN_C NQ_EXPORT int32_t Nq844UsbSerialEx_OpenComm(int32_t portNumber, int32_t /*inQueueSize*/,
                                                        int32_t /*outQueueSize*/, int32_t baudRate,
                                                        Nq844PortHandle* handle) {
    if (!handle) return NQ844USB_OPEN_ERR;
    *handle = NQ844USB_INVALID_HANDLE;
    if (portNumber < 1 || baudRate <= 0) return NQ844USB_OPEN_ERR;
    return nq::guardExport(kModule, "Nq844UsbSerialEx_OpenComm",
                           {NQ844USB_OPEN_ERR, NQ844USB_OPEN_ERR}, [&]() -> int32_t {
                               // "COM9" and "\\.\COM10" are two spellings of one thing here: the
                               // port's store entry.
                               nq::serial::Port port;
                               auto r = nq::serial::open(portNumber,
                                                         static_cast<uint32_t>(baudRate), port);
                               if (r.status == nq::serial::OpenStatus::Busy) return NQ844USB_BUSY;
                               if (r.status != nq::serial::OpenStatus::Ok) return NQ844USB_OPEN_ERR;
                               *handle = port.release();
                               return NQ844USB_OK;
                           });
}

NQ_EXTERN_C NQ_EXPORT int32_t Nq844UsbSerialEx_CloseComm(Nq844PortHandle handle) {
    if (handle < 0) return 0;
    ::tcflush(handle, TCIOFLUSH);
    return nq::serial::closeDescriptor(handle) ? 1 : 0;
}

NQ_EXTERN_C NQ_EXPORT int32_t Nq844UsbSerialEx_FlushComm(Nq844PortHandle handle, int32_t which) {
    if (handle < 0) return 0;
    switch (which) {
        case NQ844USB_OUTPUT_QUEUE:
            return nq::serial::purge(handle, nq::serial::Queue::Output);
        case NQ844USB_INPUT_QUEUE:
            return nq::serial::purge(handle, nq::serial::Queue::Input);
        default:
            return 0;
    }
}

NQ_EXTERN_C NQ_EXPORT int32_t Nq844UsbSerialEx_WriteComm(Nq844PortHandle handle,
                                                         const uint8_t* bytes, int32_t length) {
    if (handle < 0 || length < 0 || (!bytes && length > 0)) return NQ844USB_WRITE_ERR;
    return nq::guardExport(kModule, "Nq844UsbSerialEx_WriteComm",
                           {NQ844USB_WRITE_ERR, NQ844USB_WRITE_ERR}, [&]() -> int32_t {
                               // Wait for the previous request to leave the driver, so that this
                               // one goes out whole within its own time-out. A device that never
                               // drains would keep the caller here for good, so the wait ends with
                               // the write time-out too; a port whose state cannot be read goes on
                               // to the write, which then tells.
                               nq::waitUntil(
                                   [&] {
                                       nq::pump::DispatchPending();
                                       const auto empty = nq::serial::outputQueueEmpty(handle);
                                       return !empty || *empty;
                                   },
                                   kWriteTimeout, std::chrono::milliseconds(1));
                               auto n = nq::serial::writeFor(
                                   handle, bytes, static_cast<std::size_t>(length), kWriteTimeout);
                               return n < 0 ? NQ844USB_WRITE_ERR : static_cast<int32_t>(n);
                           });
}

NQ_EXTERN_C NQ_EXPORT int32_t Nq844UsbSerialEx_ReadComm(Nq844PortHandle handle, uint8_t* buffer,
                                                        int32_t length) {
    if (handle < 0 || length < 0 || (!buffer && length > 0)) return NQ844USB_READ_ERR;
    auto n = nq::serial::readSome(handle, buffer, static_cast<std::size_t>(length));
    return n < 0 ? NQ844USB_READ_ERR : static_cast<int32_t>(n);
}

NQ_EXTERN_C NQ_EXPORT int32_t Nq844UsbSerialEx_ReadCommWait(Nq844PortHandle handle,
                                                            uint32_t idleTimeoutMs, uint8_t* buffer,
                                                            int32_t length, uint32_t pollMs) {
    int32_t total = 0;
    uint32_t idle = 0;
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
        idle += pollMs;
        int32_t n =
            Nq844UsbSerialEx_ReadComm(handle, buffer ? buffer + total : nullptr, length - total);
        if (n > 0) {
            total += n;
            if (total >= length) return total;
            idle -= pollMs;  // rounds that bring data do not count
        }
        if (idle >= idleTimeoutMs) return total;
    }
}
