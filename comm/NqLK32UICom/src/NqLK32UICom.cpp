// The exports of the LK-32Ui build: each runs the shared command with this build's variant and
// turns every failure into its code.
#include "NqLK32UICom/NqLK32UICom.h"

#include <array>

#include "NqLogger/NqLoggerTable.h"
#include "NqLoggerCore/Lk32UiCommands.h"
#include "NqLoggerCore/LoggerCodecs.h"
#include "NqLoggerCore/LoggerCommands.h"
#include "NqLoggerCore/LoggerDownload.h"
#include "NqLoggerCore/LoggerError.h"
#include "NqLoggerCore/LoggerGuard.h"
#include "NqLoggerCore/exports/ExportPrefix.h"

namespace {

using namespace nq::logger;
// The variant carries what sets this logger apart, including some of its result codes, and every
// export below hands it to the shared command.
constexpr const LoggerVariant& kV = kLk32UiVariant;

// The shared code returns these numbers itself, so the build must stop if the public header and
// the variant disagree.
static_assert(NQLK32UICOM_NO_SENSOR == kLk32UiVariant.noSensorCode &&
              NQLK32UICOM_LATCH_FAILED == kLk32UiVariant.noRuntimeCode &&
              NQLK32UICOM_MAC_NAME_SIZE == kMacNameSize);

}  // namespace

// Both macros must be defined before the includes below, whose text is expanded with them.
#define NQ_LOGGER_PREFIX NqLk32UiCom_
#define NQ_LOGGER_CODE_PREFIX NQLK32UICOM_
#include "NqLoggerCore/exports/AllBuilds.inc"
#include "NqLoggerCore/exports/IlluminanceBuilds.inc"

int NqLk32UiCom_GetConctMachInfo(int port, uint32_t* serial, uint16_t* modelCode, char* name) {
    return Run("GetConctMachInfo",
               [&] { return IdentifyLk32Ui(kV, port, serial, modelCode, name); });
}

int NqLk32UiCom_GetMacName(uint32_t serial, char* name) {
    return Run("GetMacName", [&] { return GetMacName(kV, serial, name); });
}

int NqLk32UiCom_SetMacName(uint32_t serial, const char* name) {
    return Run("SetMacName", [&] { return SetMacName(kV, serial, name); });
}

int NqLk32UiCom_GetBattery(uint32_t serial, int16_t* b0, int16_t* b1) {
    return Run("GetBattery", [&] {
        // The shared command takes its outputs as one array, so the order here decides which
        // caller's pointer gets which value.
        std::int16_t* out[2] = {b0, b1};
        return GetBatteryLk32Ui(kV, serial, out);
    });
}

// The lock value goes through unchecked; the shared command refuses anything but 0 and 1.
int NqLk32UiCom_SwitchLock(uint32_t serial, uint8_t lock) {
    return Run("SwitchLock", [&] { return SwitchLockLk32Ui(kV, serial, lock); });
}
