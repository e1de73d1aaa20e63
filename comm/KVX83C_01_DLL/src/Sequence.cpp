// The exports of the command sequence and the port primitives.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>

#include "CollectorError.h"
#include "KVX83C_01_DLL/KVX83C_01_DLL.h"
#include "Link.h"
#include "Record.h"
#include "State.h"
#include "nq/serial.h"

using kvx::Guarded;
using kvx::Lib;
using kvx::LibraryState;

namespace {

// The rates the collector family speaks, for the line-settings exports.
constexpr std::uint32_t kRates[] = {2400, 4800, 9600, 19200, 38400, 57600, 115200};

bool CollectorRate(std::uint32_t baud) {
    return std::find(std::begin(kRates), std::end(kRates), baud) != std::end(kRates);
}

}  // namespace

NQ_EXTERN_C NQ_EXPORT int DllInitFunc(int port, int baudRate) {
    LibraryState& lib = Lib();
    // A port left open by the previous sequence (the block download and the header read
    // without close leave it so) would otherwise stay held by this process, and the next open
    // would find its own lock.
    kvx::ClosePortQuietly();
    std::memset(&lib.record, 0, sizeof lib.record);
    lib.download = nullptr;
    lib.downloadSize = 0;
    lib.errState = KVX_ERR_NONE;
    lib.cancel = 0;
    lib.portNumber = port;
    lib.baud = static_cast<std::uint32_t>(baudRate);
    lib.handle = KVX_HANDLE_NONE;
    return port;
}

NQ_EXTERN_C NQ_EXPORT void DllEndFunc(void) {
    LibraryState& lib = Lib();
    kvx::ClosePortQuietly();
    lib.buffers.releaseAll();
    lib.download = nullptr;
    lib.downloadSize = 0;
    lib.record.dataSetList = 0;
    lib.record.downloadBuffer = 0;
    // The unit lists live in the same buffers: their addresses go with them.
    kvx::StoreU32(lib.record, NQRECV_AT_GROUP_LIST, 0);
    kvx::StoreU32(lib.record, NQRECV_AT_MACHINE_LIST, 0);
}

NQ_EXTERN_C NQ_EXPORT int GetLastErrState(void) {
    return Lib().errState;
}
NQ_EXTERN_C NQ_EXPORT void ClearError(void) {
    Lib().errState = KVX_ERR_NONE;
}
NQ_EXTERN_C NQ_EXPORT void ClearCancellFlag(void) {
    Lib().cancel = 0;
}
NQ_EXTERN_C NQ_EXPORT NqRecvAllData* GetRecvAllData(void) {
    return &Lib().record;
}

NQ_EXTERN_C NQ_EXPORT int BaudRateSet(int code) {
    static constexpr std::uint32_t kByCode[] = {19200, 9600, 4800, 2400};
    if (code >= 0 && code < 4) Lib().baud = kByCode[code];
    return code;
}

NQ_EXTERN_C NQ_EXPORT int BaudRateSetA(int baudRate) {
    Lib().baud = static_cast<std::uint32_t>(baudRate);
    return baudRate;
}

NQ_EXTERN_C NQ_EXPORT int CloseComm(void) {
    return Guarded("CloseComm", 0, [] { return kvx::ClosePort() ? 1 : 0; });
}

NQ_EXTERN_C NQ_EXPORT int Wr_Send_BreakCommand(void) {
    return Guarded("Wr_Send_BreakCommand", 0, [] {
        if (!kvx::PortOpen()) return 0;
        const std::uint8_t b = kvx::kBreakByte;
        return kvx::WriteToPort(std::span(&b, 1)) == 1 ? 1 : 0;
    });
}

NQ_EXTERN_C NQ_EXPORT KVXHandle KVXOpenComm(int port, int, int) {
    return Guarded("KVXOpenComm", KVX_HANDLE_CLOSED, [port] { return kvx::OpenPort(port); });
}

NQ_EXTERN_C NQ_EXPORT int KVXCloseComm(KVXHandle* handle) {
    return Guarded("KVXCloseComm", 0, [handle] {
        // Only the port this library opened: any other descriptor is not ours to close.
        if (!handle || !kvx::IsLibraryPort(*handle)) kvx::Fail(KVX_ERR_CLOSE);
        *handle = KVX_HANDLE_CLOSED;
        kvx::ClosePort();
        return 1;
    });
}

NQ_EXTERN_C NQ_EXPORT int KVXWriteComm(KVXHandle handle, const uint8_t* bytes, int length) {
    const int written = Guarded("KVXWriteComm", int{KVX_ERR_WRITE}, [=] {
        if (!kvx::IsLibraryPort(handle) || length < 0 || (!bytes && length > 0))
            kvx::Fail(KVX_ERR_WRITE);
        return static_cast<int>(
            kvx::WriteToPort(std::span(bytes, static_cast<std::size_t>(length))));
    });
    return written;
}

NQ_EXTERN_C NQ_EXPORT int KVXReadComm(KVXHandle handle, uint8_t* buffer, int length) {
    return Guarded("KVXReadComm", int{KVX_ERR_READ}, [=] {
        if (!kvx::IsLibraryPort(handle) || length < 0 || (!buffer && length > 0))
            kvx::Fail(KVX_ERR_READ);
        const std::ptrdiff_t n =
            nq::serial::readSome(handle, buffer, static_cast<std::size_t>(length));
        if (n < 0) kvx::Fail(KVX_ERR_READ);
        return static_cast<int>(n);
    });
}

NQ_EXTERN_C NQ_EXPORT int KVXFlushComm(KVXHandle handle, int which) {
    if (!kvx::IsLibraryPort(handle)) return 0;
    if (which == 0) return nq::serial::purge(handle, nq::serial::Queue::Output) ? 1 : 0;
    if (which == 1) return nq::serial::purge(handle, nq::serial::Queue::Input) ? 1 : 0;
    return 1;
}

NQ_EXTERN_C NQ_EXPORT int KVXGetStatus(KVXHandle handle, KVXLineSettings* settings) {
    if (!settings || !kvx::IsLibraryPort(handle)) return 0;
    const std::optional<nq::serial::LineSettings> line = nq::serial::lineSettings(handle);
    if (!line) return 0;
    // A rate outside the family's (set by someone else) reads as the one the library was given.
    settings->baudRate = line->baud && CollectorRate(*line->baud) ? *line->baud : Lib().baud;
    settings->byteSize = line->dataBits == 8 ? 8 : 7;
    settings->parity = line->parity == nq::serial::Parity::Odd    ? 1
                       : line->parity == nq::serial::Parity::Even ? 2
                                                                  : 0;
    settings->stopBits = line->stopBits == 2 ? 2 : 0;
    settings->reserved = 0;
    return 1;
}

NQ_EXTERN_C NQ_EXPORT int KVXSetStatus(KVXHandle handle, const KVXLineSettings* settings) {
    if (!settings || !kvx::IsLibraryPort(handle)) return 0;
    // The collector speaks 8N1 only; the rate is all a caller may change.
    if (settings->byteSize != 8 || settings->parity != 0 || settings->stopBits != 0) return 0;
    if (!CollectorRate(settings->baudRate)) return 0;
    return nq::serial::setBaud(handle, settings->baudRate) ? 1 : 0;
}
