// The latch read of the build that links the CP210x runtime instead of loading it by name: the
// library does not load without the runtime, so the runtime is always there and a failure can
// only be the read's own.
#include "CP210xRuntime/CP210xRuntime.h"
#include "NqLoggerCore/LoggerVariant.h"

namespace nq::logger {

cp210x::LatchRead ReadLinkedLatch(int portHandle, std::uint8_t& latch) {
    std::uint8_t value = 0;
    if (CP210xRT_ReadLatch(portHandle, &value) != CP210XRT_SUCCESS)
        return cp210x::LatchRead::Failed;
    latch = value;
    return cp210x::LatchRead::Ok;
}

}  // namespace nq::logger
