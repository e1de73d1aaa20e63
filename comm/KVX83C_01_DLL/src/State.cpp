#include "State.h"

#include <thread>

#include "CollectorError.h"

namespace kvx {
namespace {

LibraryState g_state;
TimingHooks g_hooks;
PortHooks g_portHooks;

}  // namespace

LibraryState& Lib() {
    return g_state;
}

void SetTimingHooks(TimingHooks hooks) {
    g_hooks = std::move(hooks);
}

void SetPortHooks(PortHooks hooks) {
    g_portHooks = std::move(hooks);
}
const PortHooks& CurrentPortHooks() {
    return g_portHooks;
}

void WaitFor(Wait kind, std::chrono::milliseconds duration) {
    if (g_hooks.sleep)
        g_hooks.sleep(kind, duration);
    else
        std::this_thread::sleep_for(duration);
}

void NoteReadBegins(int timingClass) {
    if (g_hooks.readBegins) g_hooks.readBegins(timingClass);
}

void SetErrState(std::int32_t state) {
    g_state.errState = state;
}

}  // namespace kvx
