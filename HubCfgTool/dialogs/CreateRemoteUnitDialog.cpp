/*
 * Pairs a remote unit's record with the settings dialog and the command strategy that fit it. The
 * layout of the settings block, taken from the serial number, decides first; for the KVX848 layout
 * the reported input module then picks the dialog, while all its modules share one strategy. The
 * common tail joins the two, so a case either fills both pointers or returns empty. When the
 * result is empty, the second function words the reason from the same record.
 */
#include "dialogs/CreateRemoteUnitDialog.h"

#include "SerialNumber/SerialNumber.h"
#include "TextHelpers.h"
#include "dialogs/DlgRemoteKVX848.h"
#include "dialogs/DlgRemoteUnits.h"
#include "nq/textformat.h"
#include "text/LoadText.h"

using hubcfgtool::LoadText;

using norvaq::serial::BlockLayout;
using norvaq::serial::kInputMilliAmpere;
using norvaq::serial::kInputNone;
using norvaq::serial::kInputPt;
using norvaq::serial::kInputPulse;
using norvaq::serial::kInputTC;
using norvaq::serial::kInputVolt;

std::shared_ptr<DlgRemoteSettings> CreateRemoteUnitDialog(const PrmRemote& remote) {
    std::shared_ptr<DlgRemoteSettings> dialog;
    std::shared_ptr<ComRemote> strategy;
    // By the layout of the unit's settings block.
    switch (norvaq::serial::SettingsBlockLayout(remote.serial)) {
        case BlockLayout::A:
            dialog = std::make_shared<DlgRemoteKVX847>();
            // Layouts A and B differ in their dialog but talk to the unit through the same
            // strategy class.
            strategy = std::make_shared<ComRemote844DC>();
            break;
        case BlockLayout::B:
            dialog = std::make_shared<DlgRemoteKVX846>();
            strategy = std::make_shared<ComRemote844DC>();
            break;
        case BlockLayout::KVX832:
            dialog = std::make_shared<DlgRemoteKVX832>();
            strategy = std::make_shared<ComRemote844DCKVX832>();
            break;
        case BlockLayout::KVX835:
            dialog = std::make_shared<DlgRemoteKVX835>();
            strategy = std::make_shared<ComRemote844DCKVX835>();
            break;
        case BlockLayout::KVX848:
            // By the input module; a unit without one (160) has no dialog.
            switch (remote.inputType) {
                case kInputTC:
                    dialog = std::make_shared<DlgRemoteKVX848TC>();
                    break;
                case kInputPt:
                    dialog = std::make_shared<DlgRemoteKVX848PT>();
                    break;
                case kInputMilliAmpere:
                    dialog = std::make_shared<DlgRemoteKVX848CU>();
                    break;
                case kInputVolt:
                    // The noise and vibration module also reports the voltage input, so lx has to
                    // separate them: kInputVolt with lx 1 opens the QZB dialog, with lx 0 the VT
                    // one.
                    if (remote.lx != 0)
                        dialog = std::make_shared<DlgRemoteKVX848QZB>();
                    else
                        dialog = std::make_shared<DlgRemoteKVX848VT>();
                    break;
                case kInputPulse:
                    dialog = std::make_shared<DlgRemoteKVX848PL>();
                    break;
                default:
                    // Leaves before the shared tail, which dereferences the dialog without a test.
                    return nullptr;
            }
            strategy = std::make_shared<ComRemote844DCKVX848>();
            break;
        default:
            return nullptr;
    }
    dialog->SetComRemote(strategy);
    dialog->variant = 2;
    dialog->helpFunctor = std::make_shared<ShowHelpRemote>();
    return dialog;
}

std::wstring NoRemoteUnitDialogText(const PrmRemote& remote) {
    enum : unsigned { kTextUnsupportedUnit = 2433, kTextConnectSensor = 2807 };
    // The family test guards the sensor text: a unit of another model with inputType 0 still gets
    // the unsupported text with its serial.
    if (norvaq::serial::IsKVX848(remote.serial) &&
        (remote.inputType == kInputNone || remote.inputType == 0))
        return LoadText(kTextConnectSensor);
    return nq::text::format(LoadText(kTextUnsupportedUnit), {remote.serial});
}
