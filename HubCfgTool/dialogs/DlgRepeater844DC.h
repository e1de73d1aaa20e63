#pragma once
// The repeater dialog: one repeater's settings in the property grid, and in the register mode
// the registration itself. Register writes the repeater's own radio settings over its USB link
// (and sets a Bluetooth repeater up), adds it to a copy of the collector's registration data,
// writes that, reads it back into the shared parameter set and backs the set up. The
// properties and information modes only show values.
//
// It runs on the settings dialogs' window and host, and shares their channel, BAND and
// Bluetooth rules; the record it shows stands in a remote-unit record's place where those
// rules read it.
#include <cstdint>
#include <memory>

#include "CmdRegistration.h"
#include "CmdSETF.h"
#include "dialogs/DlgRemoteSettings.h"
#include "params/PrmBase.h"

class PGPVersion;
class PUPGPNumber;

// Step codes of a registration.
enum : int {
    kRepeaterNoWRUST = 100,
    kRepeaterIdRefused = 110,
    kRepeaterNumRefused = 120,
    kRepeaterChRefused = 130,
    kRepeaterBandRefused = 140,
    kRepeaterNoWrite = 300,
    kRepeaterNotBuilt = 310,
    kRepeaterNoRead = 400,
};

// The lowest repeater number from 1 up that the group does not use yet.
int LowestFreeRepeaterNumber(const PrmBase& prmBase, const std::wstring& group);

class DlgRepeater844DC : public DlgRemoteSettings {
  public:
    DlgRepeater844DC(norvaq::com::ConnectionInfo connection, std::shared_ptr<PrmBase> prmBase,
                     const PrmRepeater& repeater, int mode);

    const PrmRepeater& Record() const { return record_; }
    bool AlreadyRegistered() const { return alreadyRegistered_; }
    void OnPropertyChanged(PUPGPBase* item) override;

    // The registration's two commands over the working copy of the parameter set; false (shown)
    // when one cannot be made or the data cannot be built.
    bool FillRegInfo(const PrmBase& working, std::shared_ptr<CmdWSETF>& write,
                     std::shared_ptr<CmdRSETF>& read);
    // WRUST for the repeater with the group's ID, the number, channel and BAND; false (shown)
    // when refused.
    bool MakeWrust(const PrmGroup& group, const PrmRepeater& repeater,
                   std::shared_ptr<CmdWRUST>& wrust);

    PUPGPNumber* numberItem = nullptr;
    PUPGPNumber* batteryItem = nullptr;
    PGPVersion* versionItem = nullptr;

  protected:
    bool InitWindow() override;
    bool SetCaption() override;
    bool CreateButtons() override;
    bool AddProperties() override;
    bool RestorePlacement() override { return true; }
    void LoadValues() override;
    bool FinishInit() override;
    bool Register() override;
    bool Update() override { return true; }
    void OnGroupChanged() override;

  private:
    bool Run();
    // The Bluetooth repeater's own set-up over its USB link; false (shown) on a failure.
    bool SetUpBluetooth();
    // The shared rules read these of a remote-unit record.
    void MirrorRecord();

    PrmRepeater record_;
    PrmRepeater newRecord_;
    PrmGroup groupRecord_;
    bool alreadyRegistered_ = false;
};
