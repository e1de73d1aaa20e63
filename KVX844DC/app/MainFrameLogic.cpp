/*
 * Holds the frame's decisions as functions of plain values, the profile and the shared AppFlags,
 * with no window call among them. Placement makes a round trip: PlacementToStore picks what
 * WriteFramePlacement saves at the close, and ReadFramePlacement hands it to KeptOnScreen at the
 * next start. CloseProtocol keeps no state but its reference to the flags, so its answers change
 * as the running operation changes them.
 */
#include "app/MainFrameLogic.h"

#include <algorithm>

#include "helpers/AppSettings.h"
#include "helpers/ModelTexts.h"

namespace {

constexpr const wchar_t* kLeft = L"left";
constexpr const wchar_t* kTop = L"top";
constexpr const wchar_t* kRight = L"right";
constexpr const wchar_t* kBottom = L"bottom";
constexpr const wchar_t* kMax = L"Max";

// The limit itself counts as inside because right and bottom are exclusive edges: on a screen 1920
// wide, a frame flush with its right side has right 1920.
bool Within(int v, int limit) {
    return v >= 0 && v <= limit;
}

}  // namespace

FramePlacement ReadFramePlacement(const nq::Profile& profile) {
    const wchar_t* s = settings::kFrameSection;
    return {{profile.getInt(s, kLeft, 100), profile.getInt(s, kTop, 100),
             profile.getInt(s, kRight, 1200), profile.getInt(s, kBottom, 384)},
            profile.getInt(s, kMax, 0) == 1};
}

void WriteFramePlacement(nq::Profile& profile, const FramePlacement& p) {
    const wchar_t* s = settings::kFrameSection;
    profile.writeInt(s, kMax, p.maximized ? 1 : 0);
    profile.writeInt(s, kLeft, p.rect.left);
    profile.writeInt(s, kTop, p.rect.top);
    profile.writeInt(s, kRight, p.rect.right);
    profile.writeInt(s, kBottom, p.rect.bottom);
}

FrameRect KeptOnScreen(const FrameRect& r, std::span<const FrameRect> screens) {
    for (const FrameRect& s : screens)
        if (r.left >= s.left && r.left < s.right && r.top >= s.top && r.top < s.bottom) return r;
    if (screens.empty()) return r;
    const FrameRect& first = screens.front();
    // The size survives and only the corner moves: 2000, 100, 3200, 484 with a single screen at 0,
    // 0, 1920, 1080 becomes 10, 10, 1210, 394.
    return {first.left + 10, first.top + 10, first.left + 10 + (r.right - r.left),
            first.top + 10 + (r.bottom - r.top)};
}

FramePlacement PlacementToStore(const FrameRect& r, bool maximized, bool minimized, int screenWidth,
                                int screenHeight) {
    // Tested before the corners, since a maximized frame may reach past the screen's edges and
    // would otherwise be stored as the default rectangle.
    if (maximized) return {r, true};
    const bool onScreen = Within(r.left, screenWidth) && Within(r.right, screenWidth) &&
                          Within(r.top, screenHeight) && Within(r.bottom, screenHeight);
    if (minimized || !onScreen)
        return {{10, 10, kFrameDefaultWidth + 10, kFrameDefaultHeight + 10}, false};
    return {r, false};
}

bool CloseProtocol::MayCloseNow(bool viewBusy) const {
    // A busy view refuses the close even after Confirmed; once it is idle, closeRequested lets the
    // close through although communicating may still be set.
    return !viewBusy && (flags_.closeRequested != 0 || flags_.communicating == 0);
}

void CloseProtocol::Confirmed() {
    flags_.closeRequested = 1;
    // Cleared so that a stop left from an earlier operation does not end the wait at its first
    // tick.
    flags_.operationStopped = 0;
}

bool CloseProtocol::OperationHasStopped(bool viewBusy) const {
    return flags_.operationStopped == 1 || (!viewBusy && flags_.communicating == 0);
}

int ReadApplicationLook(const nq::Profile& profile) {
    return profile.getInt(settings::kWorkspaceSection, settings::kApplicationLook, kLookDefault);
}

void WriteApplicationLook(nq::Profile& profile, int look) {
    profile.writeInt(settings::kWorkspaceSection, settings::kApplicationLook, look);
}

PollChange PollAfterSettings(int before, int after, bool listEmpty) {
    // Stop is also the answer when the setting was off before; a change from 0 to 1 with a filled
    // list gives None.
    if (after == 0) return PollChange::Stop;
    if (before == 0 && listEmpty) return PollChange::Start;
    return PollChange::None;
}

bool DownloadEnabled(std::span<const std::uint16_t> selectedModels) {
    return std::any_of(selectedModels.begin(), selectedModels.end(), IsSupportedModel);
}

bool DeleteEnabled(std::size_t selectedRows) {
    return selectedRows > 0;
}

bool RegistrationEnabled(const AppFlags& flags) {
    return flags.communicating == 0;
}
