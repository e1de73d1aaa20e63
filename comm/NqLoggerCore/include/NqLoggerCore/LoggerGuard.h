#pragma once
// Runs a command body at the C boundary: LoggerError gives its code, running out of memory -32,
// anything else -99 (logged); nothing escapes.
#include <exception>
#include <new>

#include "NqLoggerCore/LoggerError.h"
#include "NqLoggerCore/LoggerVariant.h"
#include "nq/log.h"

namespace nq::logger {

template <typename Body>
int Guarded(const LoggerVariant& v, const char* what, Body body) noexcept {
    try {
        return body();
    } catch (const LoggerError& e) {
        return e.code();
    } catch (const std::bad_alloc&) {
        nq::log::write(nq::log::Level::Error, v.module, "%s: out of memory", what);
        return kNoMemory;
    } catch (const std::exception& e) {
        nq::log::write(nq::log::Level::Error, v.module, "%s: %s", what, e.what());
        return kInternal;
    } catch (...) {
        nq::log::write(nq::log::Level::Error, v.module, "%s: unknown failure", what);
        return kInternal;
    }
}

// For the exports that return a value rather than a code (the value codecs): a failure, which
// only running out of memory could cause, gives `fallback`.
template <typename T, typename Body>
T GuardedValue(const LoggerVariant& v, const char* what, T fallback, Body body) noexcept {
    try {
        return body();
    } catch (...) {
        nq::log::write(nq::log::Level::Error, v.module, "%s: failed", what);
        return fallback;
    }
}

}  // namespace nq::logger
