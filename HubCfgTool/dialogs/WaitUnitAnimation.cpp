#include "dialogs/WaitUnitAnimation.h"

#include "dialogs/WaitUnitWindow.h"

void WaitUnit_Animation::NextFrame(std::uint32_t now) {
    if (controlId == -1 || frames.empty() || !parent) return;
    // The tick wraps after 49 days; the unsigned difference stays right across the wrap.
    if (index != -1 && now - lastTick < intervalMs) return;
    if (!parent->HasControl(controlId)) return;
    index = index + 1 >= static_cast<int>(frames.size()) ? 0 : index + 1;
    parent->SetPicture(controlId, frames[static_cast<std::size_t>(index)]);
    lastTick = now;
}
