#pragma once
// What every device operation of a unit-list page holds for its run: the sheet busy, the list's
// own commands off and the page's buttons disabled; on the way out each button gets its state
// back, the first one last, and the list its commands.
#include <cstddef>
#include <span>
#include <vector>

#include "app/SheetSettings.h"
#include "pages/UnitListPage.h"

class UnitListFrame {
  public:
    UnitListFrame(SheetSettings* sheet, UnitListView& view, std::span<const int> buttons)
        : guard_(sheet),
          view_(view),
          busy_(view.ListBusy()),
          buttons_(buttons.begin(), buttons.end()) {
        view_.SetListBusy(1);
        for (int id : buttons_) {
            enabled_.push_back(view_.IsButtonEnabled(id));
            view_.EnableButton(id, false);
        }
    }
    ~UnitListFrame() {
        for (std::size_t i = buttons_.size(); i-- > 0;)
            view_.EnableButton(buttons_[i], enabled_[i]);
        view_.SetListBusy(busy_);
    }
    UnitListFrame(const UnitListFrame&) = delete;
    UnitListFrame& operator=(const UnitListFrame&) = delete;

  private:
    SheetBusyGuard guard_;
    UnitListView& view_;
    int busy_;
    std::vector<int> buttons_;
    std::vector<bool> enabled_;
};
