#pragma once
// What differs between the builds of the USB logger library: one value of this per build, handed
// to the shared link, command and download code. The builds' values are all here, so that the
// differences between the KVX-832, KVX-835 and LK-32Ui libraries can be read in one place; each
// build's export file picks its own and exports the commands its logger has.
#include <cstdint>

#include "CP210xRuntime/Loader.h"

namespace nq::logger {

// How identification reads the bridge's latch byte.
using LatchReader = cp210x::LatchRead (*)(int portHandle, std::uint8_t& latch);

// How identification hands the names out.
enum class NameForm {
    Whole8,  // group and device name, 8 bytes each, a double-byte character cut off dropped
    Raw8,    // group and device name, the table's 8 bytes each as they stand
    Halves,  // one 32-byte device name from two 16-byte halves (table offsets 146 and 128)
};

struct LoggerVariant {
    const char* module;       // the library's name, for its log lines
    std::uint16_t productId;  // USB product id of the build's logger
    bool checksModel;         // whether identification requires modelCode
    std::uint16_t modelCode;  // model code at table offset 62
    int noSensorCode;         // what a reply status 0x35 gives
    int wrongModelCode;       // identification found another model
    int noRuntimeCode;        // no CP210x runtime library, or no latch function in it
    LatchReader readLatch;    // the runtime by name at each use, or the one linked in
    NameForm names;
    int channels;                      // i16 values per recorded record
    std::uint32_t historyWriteIdleMs;  // the logger's time to store a calibration history
};

// The LK-32Ui build links the runtime and imports its latch function (NqLK32UICom).
cp210x::LatchRead ReadLinkedLatch(int portHandle, std::uint8_t& latch);

inline constexpr LoggerVariant kKvx832Variant{
    .module = "NqKVX832Com",
    .productId = 0x0575,
    .checksModel = true,
    .modelCode = 1127,
    .noSensorCode = -14,
    .wrongModelCode = -22,
    .noRuntimeCode = -23,
    .readLatch = &cp210x::readLatch,
    .names = NameForm::Whole8,
    .channels = 4,
    .historyWriteIdleMs = 10000,
};

inline constexpr LoggerVariant kKvx835Variant{
    .module = "NqKVX835Com",
    .productId = 0x0577,
    .checksModel = true,
    .modelCode = 1152,
    .noSensorCode = -10,  // no sensor status of its own: any other status
    .wrongModelCode = -23,
    .noRuntimeCode = -24,
    .readLatch = &cp210x::readLatch,
    .names = NameForm::Raw8,
    .channels = 3,
    .historyWriteIdleMs = 3000,
};

inline constexpr LoggerVariant kLk32UiVariant{
    .module = "NqLK32UICom",
    .productId = 0x0574,
    .checksModel = false,
    .modelCode = 0,
    .noSensorCode = -14,
    .wrongModelCode = 0,   // never: no model is refused
    .noRuntimeCode = -21,  // the linked runtime is always there; a failed read is all it can do
    .readLatch = &ReadLinkedLatch,
    .names = NameForm::Halves,
    .channels = 4,
    .historyWriteIdleMs = 10000,
};

}  // namespace nq::logger
