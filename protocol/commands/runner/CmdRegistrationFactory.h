#pragma once
// Factories of the older layer's relay and repeater commands (CmdRegistration.h), bound to a
// base unit's handle. Each gives an empty pointer when the command cannot be made.
#include <memory>

#include "CmdRegistration.h"

// EISCL with 0 retries and empty DATA; its users set ACT (and DATA) before it runs.
std::shared_ptr<CmdEISCL> MakeCmdEISCL(int handle);
// EISER with 0 retries: the serial number of the unit placed on the base unit.
std::shared_ptr<CmdEISER> MakeCmdEISER(int handle);
// RRUST, a repeater's settings, with that number of retries.
std::shared_ptr<CmdRRUST> MakeCmdRRUST(int handle, int retries);
