#pragma once
// The repeaters page of the settings sheet: the repeaters registered in the collector and three
// operations, register a repeater connected by USB, delete the selected ones, show one
// repeater's properties. A unit-list page like the remote-units page; its window sits beside it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pages/UnitListPage.h"
#include "params/PrmBase.h"

enum RepeatersButton : int {
    kRepeatersRegister = kUnitListRegister,
    kRepeatersDelete = kUnitListDelete,
    kRepeatersProperties = kUnitListProperties,
};

class RepeatersPageView : public virtual UnitListView {
  public:
    virtual void FillList(const PrmBase& prmBase) = 0;
};

class PageRepeater844DC : public UnitListPage {
  public:
    PageRepeater844DC();

    void SetView(RepeatersPageView* view) {
        view_ = view;
        SetListView(view);
    }

    void Help() override;
    void OnProperties() override;

  private:
    void FillList(const std::shared_ptr<PrmBase>& base) override;
    bool ListShowsOtherThan(const PrmBase& base) const override;
    int UnitLimit() const override;
    bool Register(std::uint32_t& serial) override;
    void RemoveFromCopy(PrmBase& copy, std::uint32_t serial) const override;
    void ReloadAfterFailedDelete() override { Reload(); }

    RepeatersPageView* view_ = nullptr;
    std::vector<PrmRepeater> shown_;  // what the list shows
};
