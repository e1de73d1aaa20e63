#pragma once
// Base-unit commands bound to a connection: for USB the base unit's serial as the link handle,
// for LAN handle 0 with the host, port and password of the LAN part. Each gives an empty pointer
// for a connection of another kind.
#include <memory>
#include <string>

#include "CmdDTIM.h"
#include "CmdEWSTWValid.h"
#include "CmdRegistration.h"
#include "CmdSETF.h"
#include "CmdUnitInfo.h"
#include "CmdWireless.h"
#include "ConnectionInfo.h"

class PrmBase;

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
// The two radio-link tests of the signal-strength test.
std::shared_ptr<CmdEWLRU> MakeCmdEWLRU(const norvaq::com::ConnectionInfo& connection);
std::shared_ptr<CmdEWLEX> MakeCmdEWLEX(const norvaq::com::ConnectionInfo& connection);
// The collector's unit information written, and read back (two attempts).
std::shared_ptr<CmdWUINF> MakeCmdWUINF(const norvaq::com::ConnectionInfo& connection);
std::shared_ptr<CmdRUINF> MakeCmdRUINF(const norvaq::com::ConnectionInfo& connection);
// Its clock written, and read back (one attempt).
std::shared_ptr<CmdWDTIM> MakeCmdWDTIM(const norvaq::com::ConnectionInfo& connection);
std::shared_ptr<CmdRDTIM> MakeCmdRDTIM(const norvaq::com::ConnectionInfo& connection);

// The registration data of `registration` written (WSETF in 512-byte chunks, stopping the list
// on failure) and read back (RSETF, no retries, 2048-byte chunks to the end of the record
// stream). False, both empty and the step's code shown under the caption, when a command cannot
// be made (the codes given) or the data cannot be built (310).
inline constexpr int kRegistrationNotBuilt = 310;
bool MakeRegistrationCommands(const norvaq::com::ConnectionInfo& connection,
                              const PrmBase& registration, const std::wstring& caption,
                              int noWriteCode, int noReadCode, std::shared_ptr<CmdWSETF>& write,
                              std::shared_ptr<CmdRSETF>& read);

// A write and its read-back judged apart: a read-back that arrived is stored in the parameter
// set (and backed up under the caption) whatever the write did; then the write's outcome, then
// the read's, each shown under the caption. True for a missing command.
bool CheckWriteAndReadBack(const std::shared_ptr<PrmBase>& base, const std::wstring& caption,
                           const std::shared_ptr<CmdBase>& write,
                           const std::shared_ptr<CmdBase>& read);
