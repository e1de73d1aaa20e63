#pragma once
// The boundary of a library's exported C functions: nothing thrown inside an export crosses back
// into its caller. Every failure is logged under the library's module and the export's name and
// becomes the result the library's header gives for its kind. The libraries' codes differ, so
// each export hands its own in.
#include <exception>
#include <new>
#include <type_traits>
#include <utility>

#include "nq/log.h"

namespace nq {

// What an export returns when its body ran out of memory or threw anything unforeseen.
template <class R>
struct ExportFailures {
    R outOfMemory;
    R unexpected;
};

namespace detail {
// Stands for the library error of a library that has none: nothing throws it.
struct NoLibraryError {};
}  // namespace detail

// Runs `body` for an export of a library whose own failures are thrown as `Error`: one of them
// gives `resultOf(error)` (which may also leave the library's error state) and is logged at
// `errorLevel`, running out of memory gives `failures.outOfMemory`, anything else
// `failures.unexpected` (both logged as errors). `resultOf` must not throw. A library whose
// errors are everyday answers (no device on a port) logs them at Debug.
template <class Error, class ResultOf, class Body, class R = std::invoke_result_t<Body>>
R guardExport(const char* module, const char* function,
              std::type_identity_t<ExportFailures<R>> failures, ResultOf&& resultOf, Body&& body,
              log::Level errorLevel = log::Level::Warning) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (const Error& e) {
        R result = resultOf(e);
        if constexpr (std::is_base_of_v<std::exception, Error> && std::is_integral_v<R>)
            log::write(errorLevel, module, "%s: %s (%lld)", function, e.what(),
                       static_cast<long long>(result));
        else if constexpr (std::is_base_of_v<std::exception, Error>)
            log::write(errorLevel, module, "%s: %s", function, e.what());
        else if constexpr (std::is_integral_v<R>)
            log::write(errorLevel, module, "%s: failed with %lld", function,
                       static_cast<long long>(result));
        else
            log::write(errorLevel, module, "%s: failed", function);
        return result;
    } catch (const std::bad_alloc&) {
        log::write(log::Level::Error, module, "%s: out of memory", function);
        return failures.outOfMemory;
    } catch (const std::exception& e) {
        log::write(log::Level::Error, module, "%s: %s", function, e.what());
        return failures.unexpected;
    } catch (...) {
        log::write(log::Level::Error, module, "%s: unknown failure", function);
        return failures.unexpected;
    }
}

// The same for a library without an error type of its own.
template <class Body, class R = std::invoke_result_t<Body>>
R guardExport(const char* module, const char* function,
              std::type_identity_t<ExportFailures<R>> failures, Body&& body) noexcept {
    return guardExport<detail::NoLibraryError>(
        module, function, failures,
        [&](const detail::NoLibraryError&) { return failures.unexpected; },
        std::forward<Body>(body));
}

// An export without a result: a failure is logged and the call returns.
template <class Body>
void guardExport(const char* module, const char* function, Body&& body) noexcept {
    guardExport(module, function, {0, 0}, [&] {
        std::forward<Body>(body)();
        return 0;
    });
}

}  // namespace nq
