// The exports of the KVX-832 build: each runs the shared command with this build's variant and
// turns every failure into its code.
#include "NqKVX832Com/NqKVX832Com.h"

#include <array>

#include "NqLogger/NqLoggerTable.h"
#include "NqLoggerCore/LoggerCodecs.h"
#include "NqLoggerCore/LoggerCommands.h"
#include "NqLoggerCore/LoggerDownload.h"
#include "NqLoggerCore/LoggerError.h"
#include "NqLoggerCore/LoggerGuard.h"
#include "NqLoggerCore/exports/ExportPrefix.h"

namespace {

using namespace nq::logger;
constexpr const LoggerVariant& kV = kKvx832Variant;

static_assert(NQKVX832COM_NO_SENSOR == kKvx832Variant.noSensorCode &&
              NQKVX832COM_WRONG_MODEL == kKvx832Variant.wrongModelCode &&
              NQKVX832COM_NO_RUNTIME == kKvx832Variant.noRuntimeCode);

}  // namespace

#define NQ_LOGGER_PREFIX NqKVX832Com_
#define NQ_LOGGER_CODE_PREFIX NQKVX832COM_
#include "NqLoggerCore/exports/AllBuilds.inc"
#include "NqLoggerCore/exports/ComInfoBuilds.inc"
#include "NqLoggerCore/exports/IlluminanceBuilds.inc"

int NqKVX832Com_GetBattery(uint32_t serial, int16_t* b0, int16_t* b1, int16_t* b2, int16_t* b3) {
    return Run("GetBattery", [&] {
        std::int16_t* out[4] = {b0, b1, b2, b3};
        return GetBattery(kV, serial, out);
    });
}
