#pragma once
// The one failure type inside the library: it carries the error state that the failing step
// leaves for GetLastErrState. Exports turn it into their result at the boundary (Guarded).
#include <cstdint>
#include <optional>
#include <stdexcept>

#include "KVX83C_01_DLL/KVX83C_01_DLL.h"
#include "nq/exportguard.h"

namespace kvx {

class CollectorError : public std::runtime_error {
  public:
    explicit CollectorError(std::int32_t state)
        : std::runtime_error("collector error"), state_(state) {}
    std::int32_t state() const { return state_; }

  private:
    std::int32_t state_;
};

[[noreturn]] inline void Fail(std::int32_t state) {
    throw CollectorError(state);
}

// Sets the library's error state (State.cpp).
void SetErrState(std::int32_t state);

inline constexpr const char* kModule = "KVX83C_01_DLL";

// Runs a command body at the C boundary: a CollectorError leaves its state and gives `failed`
// (logged only for debugging: the caller reads the state), running out of memory leaves
// KVX_ERR_NO_MEMORY, anything else leaves KVX_ERR_BAD_REPLY (both logged); nothing escapes.
template <typename Result, typename Body>
Result Guarded(const char* what, Result failed, Body body) noexcept {
    std::optional<Result> done;
    const std::int32_t state = nq::guardExport<CollectorError>(
        kModule, what, {KVX_ERR_NO_MEMORY, KVX_ERR_BAD_REPLY},
        [](const CollectorError& e) { return e.state(); },
        [&]() -> std::int32_t {
            done = body();
            return KVX_ERR_NONE;
        },
        nq::log::Level::Debug);
    if (done) return *done;
    SetErrState(state);
    return failed;
}

}  // namespace kvx
