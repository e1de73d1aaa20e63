/*
 * Builds base-unit commands for a USB or LAN connection and judges a registration write together
 * with its read-back. The Make functions pass through one template, which sets the link handle
 * and, for LAN, the login. MakeRegistrationCommands prepares the pair but does not send it;
 * CheckWriteAndReadBack expects both to have been run and reads their judgements.
 */
#include "app/ConnectionCommands.h"

#include "app/MessageHelpers.h"
#include "app/SettingsBackup.h"
#include "nq/codepage.h"
#include "params/PrmBase.h"
#include "params/PrmBaseRegInfo.h"

namespace {

using norvaq::com::ConnectionInfo;

// The command made with the handle the connection gives, and for LAN the login besides.
template <class Cmd, class... Args>
std::shared_ptr<Cmd> Bound(const ConnectionInfo& connection, Args... args) {
    // The handle is the first constructor argument and args follow it, so a command type used here
    // must take them in that order and, for LAN, have the three login members.
    if (connection.kind == ConnectionInfo::Usb)
        return std::make_shared<Cmd>(connection.usb.serial, args...);
    // Callers must test for the empty pointer before they use the command.
    if (connection.kind != ConnectionInfo::Lan) return nullptr;
    auto cmd = std::make_shared<Cmd>(0, args...);
    cmd->lanHost = nq::codepage::wideToAnsi(connection.lan.host);
    cmd->lanPort = connection.lan.port;
    cmd->lanPassword = nq::codepage::wideToAnsi(connection.lan.password);
    return cmd;
}

}  // namespace

std::shared_ptr<CmdEBSTS> MakeCmdEBSTS(const ConnectionInfo& connection) {
    return Bound<CmdEBSTS>(connection, 0);
}

std::shared_ptr<CmdWSETF> MakeCmdWSETF(const ConnectionInfo& connection) {
    return Bound<CmdWSETF>(connection);
}

std::shared_ptr<CmdRSETF> MakeCmdRSETF(const ConnectionInfo& connection, int retries) {
    return Bound<CmdRSETF>(connection, retries);
}

std::shared_ptr<CmdEWSTWValid> MakeCmdEWSTWValid(const ConnectionInfo& connection) {
    return Bound<CmdEWSTWValid>(connection);
}

std::shared_ptr<CmdEISER> MakeCmdEISER(const ConnectionInfo& connection) {
    return Bound<CmdEISER>(connection);
}

std::shared_ptr<CmdEWLRU> MakeCmdEWLRU(const ConnectionInfo& connection) {
    return Bound<CmdEWLRU>(connection);
}

std::shared_ptr<CmdEWLEX> MakeCmdEWLEX(const ConnectionInfo& connection) {
    return Bound<CmdEWLEX>(connection);
}

std::shared_ptr<CmdWUINF> MakeCmdWUINF(const ConnectionInfo& connection) {
    return Bound<CmdWUINF>(connection);
}

std::shared_ptr<CmdRUINF> MakeCmdRUINF(const ConnectionInfo& connection) {
    // One retry makes the two attempts.
    return Bound<CmdRUINF>(connection, 1);
}

std::shared_ptr<CmdWDTIM> MakeCmdWDTIM(const ConnectionInfo& connection) {
    return Bound<CmdWDTIM>(connection);
}

std::shared_ptr<CmdRDTIM> MakeCmdRDTIM(const ConnectionInfo& connection) {
    return Bound<CmdRDTIM>(connection, 0);
}

bool MakeRegistrationCommands(const ConnectionInfo& connection, const PrmBase& registration,
                              const std::wstring& caption, int noWriteCode, int noReadCode,
                              std::shared_ptr<CmdWSETF>& write, std::shared_ptr<CmdRSETF>& read) {
    // Cleared first and set only at the very end, so each false return leaves both empty and a
    // caller cannot send half of the pair.
    write.reset();
    read.reset();
    auto w = MakeCmdWSETF(connection);
    if (!w) {
        ShowErrorCode(caption, noWriteCode);
        return false;
    }
    w->chunkSize = 512;
    w->stopOnFailure = true;
    // Build encodes the registration straight into the write command's block; a result other than
    // 0 means the block must not be sent.
    PrmBaseRegInfo codec;
    // Data that could not be built would replace the collector's whole registration.
    if (codec.Build(registration, &w->block) != 0) {
        ShowErrorCode(caption, kRegistrationNotBuilt);
        return false;
    }
    // No retries are asked for, unlike MakeCmdRUINF, which passes 1.
    auto r = MakeCmdRSETF(connection, 0);
    if (!r) {
        ShowErrorCode(caption, noReadCode);
        return false;
    }
    r->chunkSize = 2048;
    r->useStreamCheck = true;
    write = w;
    read = r;
    return true;
}

bool CheckWriteAndReadBack(const std::shared_ptr<PrmBase>& base, const std::wstring& caption,
                           const std::shared_ptr<CmdBase>& write,
                           const std::shared_ptr<CmdBase>& read) {
    // Nothing to judge counts as success. A false from MakeRegistrationCommands also leaves both
    // empty, so the caller has to act on that result itself.
    if (!write || !read) return true;
    // Looked at before the write, because data that arrived shows what the collector holds even
    // when the write was judged a failure. Without a parameter set only the storing is skipped.
    if (CmdJudgement(*read) == kCmdBaseUnitDone && base) {
        base->SetCommand(read);
        // A failed backup is reported; the collector holds the change all the same.
        SaveSettingsFile(*base, caption);
    }
    // The write's failure is shown first and ends the check, so one call reports at most one of
    // the two commands.
    if (CmdJudgement(*write) != kCmdBaseUnitDone) {
        ShowCommError(caption, write);
        return false;
    }
    if (CmdJudgement(*read) != kCmdBaseUnitDone) {
        ShowCommError(caption, read);
        return false;
    }
    return true;
}
