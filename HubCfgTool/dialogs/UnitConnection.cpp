/*
 * Waits in a modal dialog until a repeater or remote unit is connected, and can turn what the unit
 * answered into the caller's record. Watchers are added to the dialog, which yields the serial
 * found; for a remote unit the serial's block layout then selects the conversion, and the watcher
 * that found it supplies the data. A return of 0 means that the wait was cancelled or the unit
 * could not be used, and the caller's record is then unchanged.
 */
#include "dialogs/UnitConnection.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include "SerialNumber/SerialNumber.h"
#include "TextHelpers.h"
#include "app/MessageHelpers.h"
#include "app/UiHelpers.h"
#include "dialogs/WaitUnitCmds.h"
#include "dialogs/WaitUnitDlg.h"
#include "dialogs/WaitUnitKVX832.h"
#include "dialogs/WaitUnitKVX835.h"
#include "dialogs/WaitUnitKVX844.h"
#include "dialogs/WaitUnitKVX847.h"
#include "nq/codepage.h"
#include "nq/textformat.h"
#include "params/PrmRemoteBlock.h"
#include "params/PrmRemoteLoggerInfo.h"
#include "text/LoadText.h"

using hubcfgtool::LoadText;

namespace {

using norvaq::serial::BlockLayout;

constexpr unsigned kTextConnectRepeater = 2605;
constexpr unsigned kTextReadingSettings = 2625;
constexpr unsigned kTextUnsupportedUnit = 2433;
constexpr unsigned kTextNoScaleRelay = 2808;
constexpr unsigned kTextKVX835NoPower = 2860;

constexpr std::uint32_t kAnimationMs = 3000;

// Gives 0, the waiting functions' failure result, so that a caller can show the message and leave
// in one return statement.
unsigned Unsupported(const std::wstring& caption, unsigned serial) {
    ShowInfoMessage(caption, nq::text::format(LoadText(kTextUnsupportedUnit), {serial}));
    return 0;
}

// Both bytes are printed in hex, not decimal: 0x0123 gives Ver.01.23.
std::wstring VersionText(std::uint16_t word) {
    return FormatWString(L"Ver.%02X.%02X", word >> 8, word & 0xFF);
}

// The block a placed unit answered to the EISET read.
SettingsBlock PlacedBlock(const WaitUnit_KVX847& placed) {
    // Without an EISET command the block is a default one; the conversion that receives it decides
    // whether that is an error.
    return placed.eiset ? placed.eiset->GetData() : SettingsBlock{};
}

// The KVX-848's scale expressions from its EISCL read: false (message shown) when the base unit
// could not relay them.
bool TakeScaleExpressions(const WaitUnit_KVX847& placed, unsigned serial, PrmRemote& record) {
    if (CmdEndedWith(placed.eiscl, kCmdRelayDone)) {
        TFrameBytes text = placed.eiscl->GetData();
        // The list gets a closing zero, and the view below counts it: 5 bytes of answer are parsed
        // as 6.
        text.push_back(0);
        std::vector<ScaleExpr> parsed;
        ParseScaleExprList(
            std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), parsed,
            norvaq::serial::UnitTextCodePage(serial));
        // Bounded by both lists, because slots are never added here. WaitForRemoteUnit prepares
        // two when a record is wanted, so a third expression would be dropped.
        for (std::size_t i = 0; i < parsed.size() && i < record.scaleExprs.size(); ++i)
            record.scaleExprs[i] = parsed[i];
        return true;
    }
    // This answer is no failure: the record keeps the expressions it already has and the unit is
    // accepted. Any other ending shows the message and refuses the unit.
    if (CmdAnsweredWith(placed.eiscl, kCmdRelayNotThisWay)) return true;
    const unsigned base = placed.foundBaseSerial;
    const std::wstring model = GetModelName(base, 0);
    ShowInfoMessage(WaitUnitCaption(nullptr),
                    nq::text::format(LoadText(kTextNoScaleRelay), {model, base, model}));
    return false;
}

}  // namespace

int GetRemoteUnitSlotCount(std::uint32_t serial) {
    return norvaq::serial::RemoteUnitSlotCount(serial);
}

unsigned WaitForRepeater(const wchar_t* caption, unsigned expectedSerial, PrmRepeater* out) {
    WaitUnit_Dlg dlg(kWaitTemplatePlain);
    auto watcher = std::make_shared<WaitUnit_KVX844>();
    // Of the acceptance switches set here only acceptMPlus stays on, which narrows this general
    // watcher to the repeater.
    watcher->acceptO = watcher->acceptQ = watcher->acceptN = watcher->acceptP = 0;
    watcher->acceptCollector = 0;
    watcher->acceptMPlus = 1;
    watcher->SetExpectedSerial(expectedSerial);
    // The settings are read only when the caller wants them; without out the wait yields just the
    // serial, and no reading text is set.
    watcher->readFlag = out != nullptr;
    if (out) watcher->readingText = LoadText(kTextReadingSettings);
    dlg.AddWaitUnit(watcher);
    dlg.caption = WaitUnitCaption(caption);
    dlg.message = LoadText(kTextConnectRepeater);

    if (dlg.DoModal() != kIdOk) return 0;
    if (out) *out = watcher->prmRepeater;
    return dlg.FoundSerial();
}

UnitReading UnitReadingOf(std::uint32_t serial) {
    // KVX848 is kept apart from layouts A and B because its block has a conversion of its own and
    // its scale expressions have to be taken over too.
    switch (norvaq::serial::SettingsBlockLayout(serial)) {
        case BlockLayout::A:
        case BlockLayout::B:
            return UnitReading::PlacedUnit;
        case BlockLayout::KVX848:
            return UnitReading::PlacedKVX848;
        case BlockLayout::KVX832:
            return UnitReading::KVX832Cable;
        case BlockLayout::KVX835:
            return UnitReading::KVX835Cable;
        case BlockLayout::Refused:
            break;
    }
    return UnitReading::Unsupported;
}

// All three watchers wait at once in one dialog, so the user need not say beforehand how the unit
// will be connected.
unsigned WaitForRemoteUnit(const wchar_t* caption, PrmRemote* out, unsigned* baseSerialOut) {
    WaitUnit_Dlg dlg(kWaitTemplateRemote);
    auto placed = std::make_shared<WaitUnit_KVX847>();
    auto kvx832 = std::make_shared<WaitUnit_KVX832>();
    auto kvx835 = std::make_shared<WaitUnit_KVX835>();
    dlg.AddWaitUnit(placed);
    dlg.AddWaitUnit(kvx832);
    dlg.AddWaitUnit(kvx835);
    dlg.animation.controlId = kWaitPictureControl;
    dlg.animation.intervalMs = kAnimationMs;
    dlg.animation.frames = {kWaitBitmapConnect, kWaitBitmapPlace, kWaitBitmapCable};
    dlg.caption = WaitUnitCaption(caption);

    if (dlg.DoModal() != kIdOk) return 0;
    const unsigned serial = dlg.FoundSerial();
    // The serial says which data is needed, the finder which watcher has it. Each case below
    // compares the two, because a watcher that did not find the unit has no answer from it to
    // convert.
    const std::shared_ptr<WaitUnit_Impl> finder = dlg.FoundUnit();
    // The record is filled in a copy: a unit that fails half-way leaves the caller's as it was.
    PrmRemote record = out ? *out : PrmRemote();

    switch (UnitReadingOf(serial)) {
        case UnitReading::PlacedUnit: {
            if (finder != placed) return Unsupported(dlg.caption, serial);
            if (out) {
                // A block that cannot be converted shows its code and ends with 0; only the local
                // record may have been touched by then.
                if (const int r = PrmRemoteFromUnitBlock(PlacedBlock(*placed), &record); r != 0) {
                    ShowErrorCode(dlg.caption, r);
                    return 0;
                }
                record.versionTexts[0] = placed->GetFirmwareVersionText();
            }
            if (baseSerialOut) *baseSerialOut = placed->foundBaseSerial;
            break;
        }
        case UnitReading::PlacedKVX848: {
            if (finder != placed) return Unsupported(dlg.caption, serial);
            if (out) {
                if (const int r = PrmRemoteFromKVX848Block(PlacedBlock(*placed), &record); r != 0) {
                    ShowErrorCode(dlg.caption, r);
                    return 0;
                }
                record.versionTexts[0] = placed->GetFirmwareVersionText();
                // Must come before TakeScaleExpressions, which only fills existing slots. It also
                // clears expressions that came in with the caller's record.
                record.scaleExprs.assign(2, ScaleExpr());
            }
            // Runs even when no record is wanted, so a base unit that cannot relay the expressions
            // also ends a wait for the serial alone.
            if (!TakeScaleExpressions(*placed, serial, record)) return 0;
            if (baseSerialOut) *baseSerialOut = placed->foundBaseSerial;
            break;
        }
        case UnitReading::KVX832Cable: {
            // A logger letter read through a base unit has no table to fill the record from.
            if (finder != kvx832) return Unsupported(dlg.caption, serial);
            if (out) {
                PrmRemoteFromKVX832Info(kvx832->table, &record);
                // The first three words are shown as versions, the fourth as four bare hex digits:
                // 0x01A2 gives 01A2.
                for (std::size_t i = 0; i < 3; ++i)
                    record.versionTexts[i] = VersionText(kvx832->firmwareVersions[i]);
                record.versionTexts[3] = FormatWString(L"%04X", kvx832->firmwareVersions[3]);
            }
            break;
        }
        case UnitReading::KVX835Cable: {
            if (finder != kvx835) return Unsupported(dlg.caption, serial);
            // Tested before out, so it also refuses a wait for the serial alone. Past this point
            // -1 cannot reach the cast to an unsigned byte below, where it would become 255.
            if (kvx835->autoCalibration == -1) {
                ShowInfoMessage(dlg.caption, LoadText(kTextKVX835NoPower));
                return 0;
            }
            if (out) {
                PrmRemoteFromKVX835Info(kvx835->table, &record);
                record.versionTexts[0] = VersionText(kvx835->firmwareVersion);
                record.atmosphericPressure = static_cast<std::uint16_t>(kvx835->airPressure);
                record.autoCalibration = static_cast<std::uint8_t>(kvx835->autoCalibration);
            }
            break;
        }
        case UnitReading::Unsupported:
            return Unsupported(dlg.caption, serial);
    }

    // Each failure has returned by now, so the caller's record changes only together with a
    // returned serial.
    if (out) {
        if (IsBluetoothModel(serial)) {
            record.name = nq::codepage::utf8ToWide(placed->deviceName);
            const auto& advertising = placed->advertisingInfo;
            // The size is tested first, so a short answer is not read past its end. A third byte
            // of 0 gives 1; any other value, or only two bytes, gives 0.
            record.bluetoothEnable = advertising.size() >= 3 && advertising[2] == 0 ? 1 : 0;
        }
        *out = std::move(record);
    }
    return serial;
}
