#pragma once
// The repeaters page of the settings sheet: the repeaters registered in the collector and three
// operations, register a repeater connected by USB, delete the selected ones, show one
// repeater's properties. Built like the remote-units page; its window sits beside it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CmdSETF.h"
#include "app/PageSettings.h"
#include "params/PrmBase.h"

enum RepeatersButton : int {
    kRepeatersRegister = 1000,
    kRepeatersDelete = 1001,
    kRepeatersProperties = 1002,
};

class RepeatersPageView {
  public:
    virtual ~RepeatersPageView() = default;
    virtual void FillList(const PrmBase& prmBase) = 0;
    virtual int RowCount() const = 0;
    virtual std::vector<std::uint32_t> SelectedSerials() const = 0;
    virtual void SelectRow(std::uint32_t serial) = 0;
    virtual void EnableButton(int id, bool enable) = 0;
    virtual bool IsButtonEnabled(int id) const = 0;
    virtual void SetListBusy(int busy) = 0;
    virtual int ListBusy() const = 0;
    virtual void SetDescription(const std::wstring& title, const std::wstring& text) = 0;
    virtual void SaveColumns() = 0;
    virtual void LoadColumns() = 0;
};

class PageRepeater844DC : public PageSettings {
  public:
    PageRepeater844DC();

    void SetView(RepeatersPageView* view) { view_ = view; }

    void OnLeave() override;
    void RestoreLayout() override;
    void Help() override;
    void Reload() override;
    virtual void UpdateButtons();

    void OnRegister();
    void OnDelete();
    void OnProperties();
    void OnHover(int buttonId);

    // The registration data without the selected repeaters, and its read-back; false (shown)
    // when a command cannot be made or the data cannot be built.
    bool BuildDeleteCommands(std::shared_ptr<CmdWSETF>& write, std::shared_ptr<CmdRSETF>& read);

  private:
    class Frame;
    std::shared_ptr<PrmBase> Base() const;
    bool Register(std::uint32_t& serial);
    bool Delete();
    // Reloads when the parameter set's repeaters are no longer what the list shows.
    void ReloadIfChanged();

    RepeatersPageView* view_ = nullptr;
    std::vector<PrmRepeater> shown_;  // what the list shows
    int described_ = 0;
};
