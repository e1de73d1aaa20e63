#pragma once
// The collector watcher: finds the data collector and, with the read flag set, reads its whole
// parameter set (unit information, clock, registration data, status) into its own PrmBase.
#include <string>

#include "CmdRunner.h"
#include "dialogs/WaitUnitBaseUnit.h"
#include "params/PrmBase.h"

class WaitUnit_KVX844DC : public WaitUnit_BaseUnit {
  public:
    // Stops a running read.
    void Cancel() override;
    // RUINF, RDTIM, RSETF and EBSTS, each with 2 retries, stored into prmBase. The first command
    // that did not succeed is reported with ShowCommError and the read fails; so does
    // registration data that the parameter set cannot take (prmBase keeps its lists then).
    bool ReadSettings(unsigned serial) override;

    CmdThreadParam cmdParam;
    PrmBase prmBase;
    std::wstring readingText;  // shown in the dialog while the read runs
};
