#pragma once
// Base-unit commands bound to a connection: for USB the base unit's serial as the link handle,
// for LAN handle 0 with the host, port and password of the LAN part. Each gives an empty pointer
// for a connection of another kind.
#include <memory>

#include "CmdDTIM.h"
#include "CmdEWSTWValid.h"
#include "CmdRegistration.h"
#include "CmdSETF.h"
#include "CmdUnitInfo.h"
#include "ConnectionInfo.h"

// EBSTS with 0 retries.
std::shared_ptr<CmdEBSTS> MakeCmdEBSTS(const norvaq::com::ConnectionInfo& connection);
// WSETF, the registration data written.
std::shared_ptr<CmdWSETF> MakeCmdWSETF(const norvaq::com::ConnectionInfo& connection);
// RSETF with that number of retries, the registration data read back.
std::shared_ptr<CmdRSETF> MakeCmdRSETF(const norvaq::com::ConnectionInfo& connection, int retries);
// The verifying EWSTW: a remote unit's settings block over the radio.
std::shared_ptr<CmdEWSTWValid> MakeCmdEWSTWValid(const norvaq::com::ConnectionInfo& connection);
// EISER with 0 retries: the serial of the unit placed on the base unit.
std::shared_ptr<CmdEISER> MakeCmdEISER(const norvaq::com::ConnectionInfo& connection);
// The collector's unit information written, and read back (two attempts).
std::shared_ptr<CmdWUINF> MakeCmdWUINF(const norvaq::com::ConnectionInfo& connection);
std::shared_ptr<CmdRUINF> MakeCmdRUINF(const norvaq::com::ConnectionInfo& connection);
// Its clock written, and read back (one attempt).
std::shared_ptr<CmdWDTIM> MakeCmdWDTIM(const norvaq::com::ConnectionInfo& connection);
std::shared_ptr<CmdRDTIM> MakeCmdRDTIM(const norvaq::com::ConnectionInfo& connection);
