#include "CreateRemoteUnitDialog.h"

#include "DlgRemoteUnits.h"
#include "SerialNumber/SerialNumber.h"

std::shared_ptr<DlgRemoteSettings> CreateRemoteUnitDialog(const PrmRemote& remote) {
    std::shared_ptr<DlgRemoteSettings> dialog;
    std::shared_ptr<ComRemote> strategy;
    switch (norvaq::serial::ModelLetter(remote.serial)) {
        case 0x40:
        case 'A':
        case '\\':
        case ']':
            dialog = std::make_shared<DlgRemoteKVX847>();
            strategy = std::make_shared<ComRemote844DC>();
            break;
        case 'B':
        case '^':
        case 'c':
            dialog = std::make_shared<DlgRemoteKVX846>();
            strategy = std::make_shared<ComRemote844DC>();
            break;
        case 0x60:
            dialog = std::make_shared<DlgRemoteKVX832>();
            strategy = std::make_shared<ComRemote844DCKVX832>();
            break;
        case 'b':
            dialog = std::make_shared<DlgRemoteKVX835>();
            strategy = std::make_shared<ComRemote844DCKVX835>();
            break;
        default:
            // The KVX-848 family's input-module dialogs are not part of this program yet; like a
            // unit without a module (160) it has no dialog.
            return nullptr;
    }
    dialog->SetComRemote(strategy);
    dialog->variant = 2;
    dialog->helpFunctor = std::make_shared<ShowHelpRemote>();
    return dialog;
}
