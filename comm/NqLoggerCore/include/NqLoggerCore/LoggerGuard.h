#pragma once
// Runs a command body at the C boundary: LoggerError gives its code (logged only for debugging:
// the caller gets the code, and identifying the ports meets one on every port without a powered
// logger of the model), running out of memory -32, anything else -99 (logged); nothing escapes.
#include "NqLoggerCore/LoggerError.h"
#include "NqLoggerCore/LoggerVariant.h"
#include "nq/exportguard.h"

namespace nq::logger {

template <typename Body>
int Guarded(const LoggerVariant& v, const char* what, Body body) noexcept {
    return nq::guardExport<LoggerError>(
        v.module, what, {kNoMemory, kInternal}, [](const LoggerError& e) { return e.code(); }, body,
        nq::log::Level::Debug);
}

// For the exports that return a value rather than a code (the value codecs): a failure, which
// only running out of memory could cause, gives `fallback`.
template <typename T, typename Body>
T GuardedValue(const LoggerVariant& v, const char* what, T fallback, Body body) noexcept {
    return nq::guardExport(v.module, what, {fallback, fallback}, [&]() -> T { return body(); });
}

}  // namespace nq::logger
