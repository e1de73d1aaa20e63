#pragma once
// What the settings utility's search for a placed remote unit asks of it beyond the relay
// commands of WirelessRelay: its firmware query, a USB-logger frame with command 0x72 carried in
// EISOH, which the base unit relays, or refuses with 2/0001 as base units do that cannot relay
// it, so that the host sends it again in the inspection command KENSA "28". Every other EISOH
// frame goes on to a Bluetooth unit (RelayBluetoothUnit) when one is attached.
//
//   command  request                    what the simulated unit answers          STATUS
//   EISOH    DATA starting 01 72        DATA = firmwareFrame (relayFirmware)     5/0000
//                                       nothing (relayFirmware false)            2/0001
//            other DATA                 the Bluetooth unit's answer              5/0000
//                                       (no Bluetooth unit attached)             kRelayRefused
//   KENSA    CMD "28"                   DATA = firmwareFrame                     kensaStatus
//            other CMD                  nothing                                  2/0000
// Install it after a WirelessRelay on the same unit: it takes over EISOH. The state lives as
// long as the unit answers with it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "nqsim/RelayBluetoothUnit.h"
#include "nqsim/TFrameUnit.h"
#include "nqsim/WirelessRelay.h"

namespace nqsim {

struct WaitsRemoteOptions {
    TFrameBytes firmwareFrame{};  // the unit's answer to its firmware query, as it stands
    bool relayFirmware = true;
    std::string kensaStatus = kStatusDone;
    std::optional<BluetoothUnitState> bluetooth{};
};

class WaitsRemoteUnit {
  public:
    WaitsRemoteUnit(TFrameUnit& unit, WaitsRemoteOptions options);

    // The KENSA requests so far.
    std::vector<Request> inspections() const;
    // The Bluetooth unit's state (none attached: nullopt), and a fault for its next answer.
    std::optional<BluetoothUnitState> bluetoothState() const;
    void queueBluetoothFault(BluetoothFault fault);

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace nqsim
