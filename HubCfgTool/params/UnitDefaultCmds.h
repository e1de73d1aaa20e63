#pragma once
// The command sets of the tools page that put a remote unit or a repeater back to its defaults
// through the base unit. They only prepare the commands; the caller runs them in order (the
// command runner) and judges them.
#include <cstdint>
#include <memory>

#include "CmdBase.h"
#include "CmdRegistration.h"
#include "params/PrmRemoteBlock.h"

// Results: 0, or the code of the first step that failed.
enum : int {
    kDefaultsBaseNotSupported = 10,    // the base unit cannot relay to a remote unit
    kDefaultsRemoteNotSupported = 20,  // not a unit of layout A or B
    kDefaultsNoEIREG = 100,
    kDefaultsIdRefused = 110,
    kDefaultsNameRefused = 120,
    kDefaultsNumRefused = 130,
    kDefaultsChRefused = 140,
    kDefaultsNoEISET = 200,
    kDefaultsActRefused = 210,
    kDefaultsDataRefused = 220,
    kDefaultsNoEIWRS = 300,
};
enum : int {
    kRepeaterInitNoWRUST = 100,
    kRepeaterInitIdRefused = 110,
    kRepeaterInitNumRefused = 120,
    kRepeaterInitChRefused = 130,
    kRepeaterInitBandRefused = 140,
};

// The settings block a unit of layout A or B gets back, as the factory leaves it: recording
// every 600 s, a 10-minute minute interval, 5-minute judgement times, no limits. The serial's
// top four bits say whether the unit is a Fahrenheit one (3) or works in band 1 (5).
SettingsBlock DefaultsSettingsBlock(std::uint32_t remoteSerial);

// EIREG (registration under the group "GROUP###", name "Sr001", number 1, channel 0), EISET
// (the defaults block) and EIWRS (MODE "0") that return the remote unit placed on the base
// unit to its defaults. The first two stop the list when they fail. The holders keep what was
// made before a failing step.
int MakeCmdEIWRSDefaults(std::uint32_t baseSerial, std::uint32_t remoteSerial,
                         std::shared_ptr<CmdEIREG>& eireg, std::shared_ptr<CmdEISET>& eiset,
                         std::shared_ptr<CmdEIWRS>& eiwrs);

// WRUST that resets the repeater on the base unit to ID 0, number 0 and channel 0, and band 0
// when `earlier` (the read of its settings that came before, or nullptr) succeeded with a BAND
// in its answer: a repeater without bands is not sent one.
int MakeCmdWRUSTInit(int handle, const CmdBase* earlier, std::shared_ptr<CmdWRUST>& wrust);
