#pragma once
// What every device operation of a unit-list page holds for its run: the sheet busy, the list's
// own commands off and the page's buttons disabled; on the way out each button gets its state
// back, the first one last, and the list its commands.
#include <array>
#include <cstddef>

#include "app/SheetSettings.h"

template <class View, std::size_t N>
class UnitListFrame {
  public:
    UnitListFrame(SheetSettings* sheet, View& view, const int (&buttons)[N])
        : guard_(sheet), view_(view), busy_(view.ListBusy()) {
        view_.SetListBusy(1);
        for (std::size_t i = 0; i < N; ++i) {
            buttons_[i] = buttons[i];
            enabled_[i] = view_.IsButtonEnabled(buttons[i]);
            view_.EnableButton(buttons[i], false);
        }
    }
    ~UnitListFrame() {
        for (std::size_t i = N; i-- > 0;) view_.EnableButton(buttons_[i], enabled_[i]);
        view_.SetListBusy(busy_);
    }
    UnitListFrame(const UnitListFrame&) = delete;
    UnitListFrame& operator=(const UnitListFrame&) = delete;

  private:
    SheetBusyGuard guard_;
    View& view_;
    int busy_;
    std::array<int, N> buttons_{};
    std::array<bool, N> enabled_{};
};
