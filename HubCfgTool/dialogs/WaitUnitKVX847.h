#pragma once
// The watcher of a remote unit placed on a base unit: asks each base unit on USB (those under
// 0x0500, then the collectors) for the unit placed on it, and reads its serial, settings block
// and firmware version through the base unit; for a KVX-848 also its scale expressions, for a
// Bluetooth unit its device name and advertising information. The commands and what they
// answered stay in the watcher for the creator of the wait (UnitConnection.h).
//
// Firmware query, relayed in EISOH (or, when the base unit answers 2/0001, in KENSA "28"): a
// USB-logger frame whose answer carries the version as the u16 at offset 5.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CmdRegistration.h"
#include "CmdRunner.h"
#include "dialogs/WaitUnitImpl.h"

class WaitUnit_KVX847 : public WaitUnit_Impl {
  public:
    bool Check(unsigned& serial) override;
    // Stops a running search.
    void Cancel() override;

    // One base unit: EISER (ending the list when it fails), EISET read and the firmware query;
    // true with the remote unit's serial when all of them succeeded.
    bool DoSearchRemoteUnit(unsigned baseSerial, unsigned& remoteSerial);
    // "%04X" of the version in the firmware answer; empty without a sound answer.
    std::wstring GetFirmwareVersionText() const;

    unsigned expectedBaseSerial = 0;  // 0: any base unit
    unsigned foundBaseSerial = 0;
    CmdThreadParam cmdParam;
    std::shared_ptr<CmdEISER> eiser;
    std::shared_ptr<CmdEISET> eiset;
    std::shared_ptr<CmdEISOH> eisoh;
    std::shared_ptr<CmdKENSA> kensa;            // only after EISOH answered 2/0001
    std::shared_ptr<CmdEISCL> eiscl;            // only for a KVX-848
    std::vector<std::uint8_t> advertisingInfo;  // Bluetooth units
    std::string deviceName;                     // Bluetooth units, UTF-8

    // The frame of the firmware query.
    static const std::vector<std::uint8_t> kFirmwareQuery;

  private:
    bool Cancelled() const;
    bool SearchAll(std::uint16_t productId, unsigned& serial);
    bool ReadBluetoothInfo(unsigned baseSerial);
};
