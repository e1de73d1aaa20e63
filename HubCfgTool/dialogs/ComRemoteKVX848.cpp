/*
 * Sends changed settings to a KVX-848 unit and then records them with the collector. ChangePhaze
 * first asks which unit lies on the base unit; a changed scale expression, a missing old record or
 * a placed unit leads to ChangeDirect, the rest to ChangeByRadio. Both build commands that may
 * come out empty when no change is flagged, run them and judge them, and an empty one counts as
 * success. Success ends in StoreAndWrite. A failed settings command that was verified and read
 * back ends in StoreReadBack, so the record follows the read-back although the change is still
 * returned as failed.
 */
#include <algorithm>
#include <cstring>

#include "CmdEISETValid.h"
#include "CmdRegistrationFactory.h"
#include "CmdRunner.h"
#include "SerialNumber/SerialNumber.h"
#include "app/ConnectionCommands.h"
#include "app/MessageHelpers.h"
#include "dialogs/ComRemote.h"
#include "dialogs/WaitForDataCollector.h"
#include "nq/codepage.h"
#include "params/PrmRemoteBlock.h"
#include "text/LoadText.h"

using hubcfgtool::LoadText;

namespace {

using norvaq::com::ConnectionInfo;
using norvaq::serial::IsBluetoothModel;
using norvaq::serial::IsKVX848;

enum : unsigned {
    kTextWrongUnit = 2217,
    kTextScaleUnitTooLong = 2947,  // "スケール変換式の単位を短くして下さい"
};

enum : int {
    kJudgementRelayDone = 50000,
    kStepEisclMade = 200,
};

// Offsets in the settings block of the changed-flags byte and its bitwise complement; code that
// alters byte 30 has to rewrite byte 31 as well.
constexpr std::size_t kChangedFlags = 30;
constexpr std::size_t kChangedComplement = 31;

// Module types.
enum : int {
    kNoModule = 160,
    kThermocouple = 161,
    kPt = 162,
    kCurrent = 163,
    kVoltage = 164,
    kPulse = 165
};

// A record may hold fewer than two expressions; a missing one reads as a default ScaleExpr, so
// comparing and building need no size checks. The fallback is static because a reference to it is
// returned.
const ScaleExpr& Expr(const PrmRemote& r, std::size_t i) {
    static const ScaleExpr none;
    return i < r.scaleExprs.size() ? r.scaleExprs[i] : none;
}

bool ExprsDiffer(const PrmRemote& a, const PrmRemote& b, bool both) {
    if (!(Expr(a, 0) == Expr(b, 0))) return true;
    return both && !(Expr(a, 1) == Expr(b, 1));
}

}  // namespace

// Scale expressions travel in the separate EISCL command, which ChangeDirect sends and
// ChangeByRadio does not, so a change in one forces the direct way. Without an old record there is
// nothing to compare and the direct way is taken too.
bool ComRemote844DCKVX848::NeedsDirectChange(const PrmRemote& newRemote,
                                             const PrmRemote* oldRemote) const {
    if (!oldRemote) return true;
    switch (newRemote.inputType) {
        case kCurrent:
        case kVoltage:
            return ExprsDiffer(newRemote, *oldRemote, false);
        case kPulse:
            return ExprsDiffer(newRemote, *oldRemote, true);
        default:
            return false;
    }
}

// The XOR leaves the bits that differ and 6 keeps bits 1 and 2 of them: going from 1 to 3 gives 2,
// a change, while 0 to 1 gives 1 & 6 = 0, no change.
bool ComRemote844DCKVX848::MeasurementChanged(const PrmRemote& newRemote,
                                              const PrmRemote* oldRemote) const {
    if (newRemote.inputType != kThermocouple && newRemote.inputType != kPt) return false;
    // Bits 1-2 of the unit's UNITS value choose the measurement range.
    return !oldRemote || ((newRemote.temperatureUnit ^ oldRemote->temperatureUnit) & 6) != 0;
}

void ComRemote844DCKVX848::MarkMeasurement(const PrmRemote& newRemote, const PrmRemote* oldRemote,
                                           Bytes& block) const {
    // A block of 31 bytes or fewer has no byte 31 and is left as it is.
    if (block.size() <= kChangedComplement || !MeasurementChanged(newRemote, oldRemote)) return;
    // Bit 0 joins the flags already set, and the complement is then taken from the result: flags
    // 0x04 become 0x05 and byte 31 becomes 0xFA.
    block[kChangedFlags] |= 1;
    block[kChangedComplement] = static_cast<std::uint8_t>(~block[kChangedFlags]);
}

bool ComRemote844DCKVX848::BuildSettingsBlock(const PrmRemote& newRemote,
                                              const PrmRemote* oldRemote, Bytes& block) const {
    if (BuildKVX848Block(newRemote, oldRemote, block) != 0) return false;
    // Marking has to follow the build, because it adds to the flags byte of the finished block.
    MarkMeasurement(newRemote, oldRemote, block);
    return true;
}

bool ComRemote844DCKVX848::BuildRecStartBlock(const PrmBase& base, const PrmRemote& newRemote,
                                              const PrmRemote* oldRemote, Bytes& block) const {
    if (BuildRemoteSettingsBlock(base, newRemote, oldRemote, block) != 0) return false;
    MarkMeasurement(newRemote, oldRemote, block);
    return true;
}

bool ComRemote844DCKVX848::MakeSettingsCommand(unsigned handle, const PrmRemote& newRemote,
                                               const PrmRemote* oldRemote, Cmd& out) const {
    if (!ComRemote::MakeSettingsCommand(handle, newRemote, oldRemote, out)) return false;
    const TFrameBytes data = out->GetData();
    // Nothing flagged as changed: the unit has nothing to take over.
    if (data.size() > kChangedFlags && data[kChangedFlags] == 0) {
        // Empty with true lets ChangeDirect go on: CheckSettingsResult passes the empty pointer,
        // and the extra command can still be sent.
        out.reset();
        return true;
    }
    // With verify set, ChangeDirect may store the command's read-back when its judgement fails.
    if (MeasurementChanged(newRemote, oldRemote))
        if (auto eiset = std::dynamic_pointer_cast<CmdEISETValid>(out)) eiset->verify = true;
    return true;
}

bool ComRemote844DCKVX848::MakeRecStartCommand(const ConnectionInfo& ci, const PrmBase& base,
                                               const PrmRemote& newRemote,
                                               const PrmRemote* oldRemote,
                                               std::shared_ptr<CmdEWSTWValid>& out) const {
    if (!ComRemote::MakeRecStartCommand(ci, base, newRemote, oldRemote, out)) return false;
    if (!out) return true;
    if (MeasurementChanged(newRemote, oldRemote)) out->verify = true;
    // CheckRecStartResult passes the emptied pointer, so ChangeByRadio still stores the new record
    // and writes the registration.
    if (out->block.size() > kChangedFlags && out->block[kChangedFlags] == 0) out.reset();
    return true;
}

bool ComRemote844DCKVX848::MakeExtraCommand(unsigned handle, const PrmRemote& newRemote,
                                            const PrmRemote* oldRemote, Cmd& out) const {
    out.reset();
    if (!IsKVX848(newRemote.serial)) return true;
    const int type = newRemote.inputType;
    if (type == kNoModule || type == kThermocouple || type == kPt) return true;
    // Compares the same expressions as NeedsDirectChange, both for pulse and otherwise the first,
    // so a change that forced the direct way also yields a command here.
    if (oldRemote && !ExprsDiffer(newRemote, *oldRemote, type == kPulse)) return true;
    auto eiscl = MakeCmdEISCL(static_cast<int>(handle));
    if (!eiscl) {
        ShowErrorCode(caption, kStepEisclMade);
        return false;
    }
    eiscl->act = 0;
    // Text too long for the block is the one failure BuildExtraBlock has, hence the fixed message.
    // out is set after the build and so stays empty on failure.
    if (!BuildExtraBlock(newRemote, eiscl->data)) {
        ShowInfoMessage(caption, LoadText(kTextScaleUnitTooLong));
        return false;
    }
    out = eiscl;
    return true;
}

// Lays out the text of expression 0, for pulse directly followed by that of expression 1, and
// fills the rest of the block with zeros.
bool ComRemote844DCKVX848::BuildExtraBlock(const PrmRemote& newRemote, Bytes& block) const {
    std::string text = Expr(newRemote, 0).ToUnitText();
    if (newRemote.inputType == kPulse) text += Expr(newRemote, 1).ToUnitText();
    if (IsBluetoothModel(newRemote.serial))
        text = nq::codepage::convert(text, nq::codepage::kAnsi, nq::codepage::kUtf8);
    // Measured after the conversion, since UTF-8 can need more room: a kanji of two bytes in
    // Shift_JIS takes three. A text of exactly kRemoteBlockSize bytes fits but leaves no zero
    // behind it. On failure block is untouched.
    if (text.size() > kRemoteBlockSize) return false;
    block.assign(kRemoteBlockSize, 0);
    std::copy(text.begin(), text.end(), block.begin());
    return true;
}

// ChangeDirect judges the EISCL command with CheckSettingsResult itself, so a different rule put
// here would not reach it.
bool ComRemote844DCKVX848::CheckExtraResult(const Cmd& extra) const {
    return CheckSettingsResult(extra);
}

bool ComRemote844DCKVX848::ChangePhaze(const ConnectionInfo& ci, PrmBase& base,
                                       const PrmRemote& newRemote,
                                       const PrmRemote* oldRemote) const {
    // Stays 0, no unit placed, when the command cannot be made or has another judgement; a serial
    // that cannot be read is set back to 0.
    unsigned placed = 0;
    if (auto eiser = MakeCmdEISER(ci)) {
        RunCmds1(eiser);
        if (CmdJudgement(*eiser) == kJudgementRelayDone && GetParamSerial(*eiser, placed) != 0)
            placed = 0;
    }
    if (placed == 0 &&
        WaitForDataCollector(caption.c_str(), static_cast<unsigned>(ci.usb.serial), nullptr) == 0)
        return false;
    // A placed unit takes the direct way even when no expression changed; ChangeDirect turns it
    // down if it is not the unit being edited.
    if (NeedsDirectChange(newRemote, oldRemote) || placed != 0)
        return ChangeDirect(ci, base, newRemote, oldRemote, placed);
    return ChangeByRadio(ci, base, newRemote, oldRemote);
}

bool ComRemote844DCKVX848::ChangeDirect(const ConnectionInfo& ci, PrmBase& base,
                                        const PrmRemote& newRemote, const PrmRemote* oldRemote,
                                        unsigned placedSerial) const {
    if (placedSerial != 0 && placedSerial != newRemote.serial) {
        ShowInfoMessage(caption, LoadText(kTextWrongUnit));
        return false;
    }
    const unsigned handle = ConnectionSerial(ci);
    Cmd eiset, extra;
    if (!MakeSettingsCommand(handle, newRemote, oldRemote, eiset)) return false;
    // Both commands are built before either runs, so a scale text that is too long ends the change
    // before anything is sent.
    if (!MakeExtraCommand(handle, newRemote, oldRemote, extra)) return false;
    for (const Cmd& c : {eiset, extra})
        if (c) c->stopOnFailure = true;
    RunCmds2(eiset, extra);
    const bool ok1 = CheckSettingsResult(eiset);
    // Judged even when the first check failed, so that each failure gets its message.
    const bool ok2 = CheckSettingsResult(extra);
    if (ok1 && ok2) return StoreAndWrite(ci, base, newRemote);
    // When the settings passed and the scale text alone failed, nothing is stored and base keeps
    // the old record.
    if (!ok1) {
        if (auto valid = std::dynamic_pointer_cast<CmdEISETValid>(eiset);
            valid && valid->verify && !valid->readBlock.empty())
            StoreReadBack(ci, base, newRemote.serial, valid->readBlock);
    }
    return false;
}

bool ComRemote844DCKVX848::ChangeByRadio(const ConnectionInfo& ci, PrmBase& base,
                                         const PrmRemote& newRemote,
                                         const PrmRemote* oldRemote) const {
    if (WaitForDataCollector(caption.c_str(), static_cast<unsigned>(ci.usb.serial), nullptr) == 0)
        return false;
    std::shared_ptr<CmdEWSTWValid> ewstw;
    if (!MakeRecStartCommand(ci, base, newRemote, oldRemote, ewstw)) return false;
    if (ewstw) RunCmds1(ewstw);
    if (CheckRecStartResult(ewstw)) return StoreAndWrite(ci, base, newRemote);
    // An empty pointer would have passed the check above, so ewstw is set here and can be
    // dereferenced.
    if (ewstw->verify && !ewstw->readBlock.empty())
        StoreReadBack(ci, base, newRemote.serial, ewstw->readBlock);
    return false;
}

bool ComRemote844DCKVX848::StoreAndWrite(const ConnectionInfo& ci, PrmBase& base,
                                         const PrmRemote& newRemote) const {
    // If no record has the serial, nothing is written and the result is false without a message
    // from here.
    for (PrmRemote& u : base.remoteUnits) {
        if (u.serial == newRemote.serial) {
            u = newRemote;
            return WriteRegistration(ci, base);
        }
    }
    return false;
}

// Both callers ignore the result: their change has already failed, and this merely brings the
// record and the registration into line with the read-back.
bool ComRemote844DCKVX848::StoreReadBack(const ConnectionInfo& ci, PrmBase& base, unsigned serial,
                                         const Bytes& block) const {
    for (PrmRemote& u : base.remoteUnits) {
        if (u.serial == serial) {
            PrmRemoteFromKVX848Block(block, &u);
            return WriteRegistration(ci, base);
        }
    }
    return false;
}
