#pragma once
// The repeater watcher: finds a repeater on USB and, with the read flag set, reads its record
// (unit information, repeater settings, status and, on a Bluetooth model, its Bluetooth
// settings) into its own PrmRepeater.
#include <string>

#include "CmdRunner.h"
#include "dialogs/WaitUnitBaseUnit.h"
#include "params/PrmBase.h"

class WaitUnit_KVX844 : public WaitUnit_BaseUnit {
  public:
    // Stops a running read.
    void Cancel() override;
    // RUINF, RRUST, EBSTS (2 retries each) and, for a Bluetooth model, RBLEP; each must
    // succeed, else the first that did not is reported with ShowCommError and the read fails.
    // On success prmRepeater holds serial, firmware texts, number, channel, band, battery and
    // (with RBLEP) the Bluetooth switch; an absent parameter reads as 0.
    bool ReadSettings(unsigned serial) override;

    CmdThreadParam cmdParam;
    PrmRepeater prmRepeater;
    std::wstring readingText;  // shown in the dialog while the read runs
};
