#pragma once
// The main frame's rules apart from its window: where it opens and what it stores of its
// placement, its close protocol with a running collector operation, the visual style it keeps,
// what the detailed settings do to the view's polling, and when its menu commands are enabled.
#include <cstdint>
#include <span>

#include "helpers/AppFlags.h"
#include "nq/profile.h"

// Screen coordinates of the frame's outer rectangle, right and bottom exclusive.
struct FrameRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const FrameRect&) const = default;
};

struct FramePlacement {
    FrameRect rect;
    bool maximized = false;
    bool operator==(const FramePlacement&) const = default;
};

inline constexpr int kFrameDefaultWidth = 1200;
inline constexpr int kFrameDefaultHeight = 384;

// "MainFrame" "left", "top", "right", "bottom" and "Max"; 100, 100, 1200, 384 and 0 when absent.
FramePlacement ReadFramePlacement(const nq::Profile& profile);
void WriteFramePlacement(nq::Profile& profile, const FramePlacement& placement);

// Where the frame opens: the stored rectangle while its top-left corner lies on one of the
// desktop's screens, else the same size at 10, 10 on the first screen (a screen since removed,
// or a profile from another desktop, would open the frame where nobody sees it).
FrameRect KeptOnScreen(const FrameRect& stored, std::span<const FrameRect> screens);

// What the frame stores as it goes: a maximized frame its rectangle and Max 1; a minimized
// frame, or one with a corner off the primary screen (screenWidth x screenHeight), the default
// rectangle 10, 10, 1210, 394; any other its rectangle.
FramePlacement PlacementToStore(const FrameRect& window, bool maximized, bool minimized,
                                int screenWidth, int screenHeight);

// The frame's close. A close while no operation holds the collector (or once one has stopped
// for it) goes ahead; otherwise the user is asked first and, after Yes, the running operation is
// asked to stop: a check every second sees when it has, and two seconds later the frame closes.
//
// viewBusy: an operation of the view is under way (its data-information read or delete). It
// counts as holding the collector from its first command on, so that the window never goes
// while the operation still runs on the stack; and an operation that ends without having seen
// the request (it was past its last data set, or the collector held none) lets the close go
// ahead as well as one that stopped for it.
class CloseProtocol {
  public:
    static constexpr int kWaitTimerId = 20993;
    static constexpr int kWaitIntervalMs = 1000;
    static constexpr int kCloseTimerId = 20994;
    static constexpr int kCloseDelayMs = 2000;

    explicit CloseProtocol(AppFlags& flags) : flags_(flags) {}

    // True: close now. False: ask the user (string 5016) first.
    bool MayCloseNow(bool viewBusy) const;
    // The user answered Yes: ask the operation to stop; the caller starts the wait timer.
    void Confirmed();
    // The wait timer's tick: true when the operation has stopped or ended, so that the caller
    // stops the wait timer and starts the close timer.
    bool OperationHasStopped(bool viewBusy) const;

  private:
    AppFlags& flags_;
};

// The visual style: its command id, 214 (Visual Studio 2005) unless the profile keeps another.
// The desktop's theme draws the windows here; the choice is kept all the same, so that the menu
// marks it and the next start offers it again.
inline constexpr int kLookFirst = 210;
inline constexpr int kLookLast = 218;
inline constexpr int kLookDefault = 214;
int ReadApplicationLook(const nq::Profile& profile);
void WriteApplicationLook(nq::Profile& profile, int look);

// The view's poll for a newly connected collector after the detailed settings changed
// "AutoGetInfo": off stops it; switched on starts it, but only while the list is empty.
enum class PollChange { None, Stop, Start };
PollChange PollAfterSettings(int autoGetInfoBefore, int autoGetInfoAfter, bool listEmpty);

// Download: at least one selected data set of a model the download handles.
bool DownloadEnabled(std::span<const std::uint16_t> selectedModels);
// Delete: at least one selected row.
bool DeleteEnabled(std::size_t selectedRows);
// Remote-unit registration starts the settings utility, which needs the collector.
bool RegistrationEnabled(const AppFlags& flags);
