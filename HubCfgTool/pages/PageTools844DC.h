#pragma once
// The tools page of the settings sheet: eight one-shot operations on a device, each waiting for
// the device it needs, asking before it changes one, and reporting "成功": a remote unit's or a
// repeater's information, the initialisation of a remote unit, a repeater or the base unit, a
// remote unit's recording stopped, and the collector's registration saved to a file or sent
// back from one. It is the only page without a collector.
//
// This is the page's logic; its window (the buttons and the base unit's wait dialog) sits
// beside it and forwards the clicks here.
#include <cstdint>
#include <memory>
#include <string>

#include "app/PageSettings.h"

class FuncInitializeKVX844DC;
class PrmBase;

enum ToolsButton : int {
    kToolsRemoteInfo = 1001,
    kToolsInitRemote = 1002,
    kToolsRepeaterInfo = 1003,
    kToolsInitRepeater = 1004,
    kToolsInitBaseUnit = 1005,
    kToolsRecStop = 1006,
    kToolsSaveRegistration = 1007,
    kToolsSendRegistration = 1008,
};

// The buttons in the order the page creates them.
inline constexpr int kToolsButtons[] = {
    kToolsRemoteInfo,   kToolsInitRemote, kToolsRepeaterInfo,     kToolsInitRepeater,
    kToolsInitBaseUnit, kToolsRecStop,    kToolsSaveRegistration, kToolsSendRegistration};

// What the page's window does for the logic.
class ToolsPageView {
  public:
    virtual ~ToolsPageView() = default;
    virtual void EnableButton(int id, bool enable) = 0;
    virtual bool IsButtonEnabled(int id) const = 0;
    // Runs the base unit's initialisation under its wait dialog (caption and message); true
    // when the dialog ended with OK.
    virtual bool RunInitBaseUnit(FuncInitializeKVX844DC& operation, const std::wstring& caption,
                                 const std::wstring& message) = 0;
};

// The base unit's initialisation as its wait dialog shows it: 95 % spread over the first 18
// seconds, then held until the operation ends.
int InitBaseUnitProgress(unsigned elapsedMs);

// Disables the eight buttons while an operation runs and gives each its state back.
class ToolsButtonsGuard {
  public:
    explicit ToolsButtonsGuard(ToolsPageView* view);
    ~ToolsButtonsGuard();
    ToolsButtonsGuard(const ToolsButtonsGuard&) = delete;
    ToolsButtonsGuard& operator=(const ToolsButtonsGuard&) = delete;

  private:
    ToolsPageView* view_;
    bool enabled_[std::size(kToolsButtons)] = {};
};

class PageTools844DC : public PageSettings {
  public:
    PageTools844DC();

    void SetView(ToolsPageView* view);
    void Help() override;
    // The registration buttons follow the sheet's connection, known once the page is shown.
    bool OnSetActive() override;

    // The registration buttons need a known collector.
    bool RegistrationAvailable() const;

    void OnButton(int id);
    void OnRemoteInfo();
    void OnInitRemote();
    void OnRepeaterInfo();
    void OnInitRepeater();
    void OnInitBaseUnit();
    void OnRecStop();
    void OnSaveRegistration();
    void OnSendRegistration();

    // A repeater back to its defaults: a Bluetooth one by EINIT "FACTORY", another by WRUST
    // built from its RRUST answer.
    bool InitializeRepeater(std::uint32_t serial);

  private:
    std::uint32_t ConnectionSerial() const;
    ToolsPageView* view_ = nullptr;
};
