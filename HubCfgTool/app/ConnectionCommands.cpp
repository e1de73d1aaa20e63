#include "ConnectionCommands.h"

#include "nq/codepage.h"

namespace {

using norvaq::com::ConnectionInfo;

// The command made with the handle the connection gives, and for LAN the login besides.
template <class Cmd, class... Args>
std::shared_ptr<Cmd> Bound(const ConnectionInfo& connection, Args... args) {
    if (connection.kind == ConnectionInfo::Usb)
        return std::make_shared<Cmd>(connection.usb.serial, args...);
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

std::shared_ptr<CmdWUINF> MakeCmdWUINF(const ConnectionInfo& connection) {
    return Bound<CmdWUINF>(connection);
}

std::shared_ptr<CmdRUINF> MakeCmdRUINF(const ConnectionInfo& connection) {
    return Bound<CmdRUINF>(connection, 1);
}

std::shared_ptr<CmdWDTIM> MakeCmdWDTIM(const ConnectionInfo& connection) {
    return Bound<CmdWDTIM>(connection);
}

std::shared_ptr<CmdRDTIM> MakeCmdRDTIM(const ConnectionInfo& connection) {
    return Bound<CmdRDTIM>(connection, 0);
}
