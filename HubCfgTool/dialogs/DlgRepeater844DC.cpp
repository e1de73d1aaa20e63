/*
 * Runs the dialog that shows a repeater's settings and, in register mode, registers a new one. The
 * constructor picks a group and number, the items are then built and filled, and a change of group
 * recalculates channel, band and number. Registration first programs the repeater, then its
 * Bluetooth settings where the model has them, and last writes the extended registration to the
 * data collector and reads it back. Each stage needs the one before it to succeed. The mode
 * decides which items exist, which can be edited and whether the register button shows.
 */
#include "dialogs/DlgRepeater844DC.h"

#include <ctime>
#include <stdexcept>

#include "CmdKVX844BC.h"
#include "CmdRegistrationFactory.h"
#include "CmdRunner.h"
#include "Executor844.h"
#include "TextHelpers.h"
#include "app/AppHelp844DC.h"
#include "app/AppStartup.h"
#include "app/AppStuff.h"
#include "app/BlePasscodes.h"
#include "app/ConnectionCommands.h"
#include "app/ExecResultText.h"
#include "app/MessageHelpers.h"
#include "app/UiHelpers.h"
#include "dialogs/UnitConnection.h"
#include "dialogs/WaitForDataCollector.h"
#include "grid/ClockItems.h"
#include "grid/IdentityItems.h"
#include "grid/ItemFactories.h"
#include "grid/PUPGPNumber.h"
#include "nq/bytes.h"
#include "nq/codepage.h"
#include "text/LoadText.h"

using hubcfgtool::LoadText;

namespace {

using norvaq::serial::IsBluetoothModel;

// String table numbers for LoadText. Changing one changes the text shown, so they must stay in
// step with the table.
enum : unsigned {
    kNameSerial = 2347,
    kDescSerial = 2348,
    kNameVersion = 2350,
    kDescVersion = 2351,
    kNameRfVersion = 2492,
    kDescRfVersion = 2493,
    kNameGroup = 2343,
    kDescGroupRegister = 2344,
    kDescGroupShown = 2540,
    kNameNumber = 2345,
    kDescNumber = 2346,
    kDescNumberInformation = 2542,
    kNameChannel = 2341,
    kDescChannelRegister = 2342,
    kDescChannelShown = 2541,
    kNameBattery = 2339,
    kDescBattery = 2340,
    kTextRegister = 2327,
    kTextCancel = 2024,
    kTextClose = 2025,
    kTextHelp = 2027,
    kWordRegister = 2274,
    kWordProperties = 2336,
    kWordInformation = 2329,
    kTextNoBand = 2873,
    kTextRepeatersPerGroup = 1021,
    kTextLocale = 1016,
};

// Item data values by which OnPropertyChanged recognises the changed item. They have to equal what
// GetData returns for the group, band and Bluetooth items.
enum : std::uintptr_t {
    kDataGroup = 2343,
    kDataBand = 2870,
    kDataBluetooth = 2935,
};

// The CmdJudgement result that counts as success; Run treats any other value as a failure.
constexpr int kJudgementDone = 20000;
constexpr int kWaitCancelled = 0;

// Lays out the two id words in order, each with its low byte first: a first word of 0x11223344
// gives 44 33 22 11 in bytes 0 to 3.
std::array<std::uint8_t, 8> IdBytes(const GroupId& id) {
    std::array<std::uint8_t, 8> bytes{};
    for (std::size_t w = 0; w < 2; ++w) nq::le::put32(bytes, w * 4, id[w]);
    return bytes;
}

class ShowHelpRepeater : public ShowHelpFunctor {
  public:
    void Show() override {
        if (const std::shared_ptr<AppHelp844DC> help = TheAppHelp()) help->ShowRepeaterHelp();
    }
};

// Turns both kinds of failure into an exception, so a sequence stops at its first failing step: a
// failed execution throws the ExecResult, a command that is not ok throws the command itself.
template <typename Command>
void RunOrThrow(norvaq::com::Executor& executor, Command& command) {
    if (norvaq::com::ExecResult r = executor.execute(command); !r.isSuccess()) throw r;
    if (!command.isOk()) throw command;
}

}  // namespace

// Finds the first gap in the numbers of a group, counting from 1. An empty group gives 1, and a
// group without gaps gives the number after its last.
int LowestFreeRepeaterNumber(const PrmBase& prmBase, const std::wstring& group) {
    const auto run = prmBase.RepeatersOfGroup(group);
    int number = 1;
    // The group's run is sorted by number.
    for (auto it = run.first; it != run.second; ++it) {
        // With 1, 2 and 4 in use, number grows to 2 and 3, then 4 is greater and ends the search
        // with 3 free. A duplicate matches neither test and is passed over.
        if (it->number > number) break;
        if (it->number == number) ++number;
    }
    return number;
}

// In register mode the group, route and number of the given record are replaced by proposals: the
// first group of the registration, or a newly made name when there is none, and the lowest free
// number in it.
DlgRepeater844DC::DlgRepeater844DC(norvaq::com::ConnectionInfo connection,
                                   std::shared_ptr<PrmBase> prmBase, const PrmRepeater& repeater,
                                   int dialogMode)
    : DlgRemoteSettings(L"DlgRepeater"), record_(repeater) {
    connectionInfo = std::move(connection);
    mode = dialogMode;
    SetPrmBase(prmBase);
    helpFunctor = std::make_shared<ShowHelpRepeater>();
    if (mode == kRegister) {
        if (prmBase_ && !prmBase_->groups.empty()) {
            record_.ident = prmBase_->groups.front();
        } else {
            record_.ident = PrmGroup{};
            record_.ident.name = prmBase_ ? MakeNewGroupName(*prmBase_) : L"";
        }
        record_.route = 0;
        record_.number = static_cast<std::uint8_t>(
            prmBase_ ? LowestFreeRepeaterNumber(*prmBase_, record_.ident.name) : 1);
    }
    // Looks for the serial number among the registered repeaters; the information mode skips this.
    if (mode != kInformation && prmBase_)
        for (const PrmRepeater& r : prmBase_->repeaters)
            if (r.serial == record_.serial) alreadyRegistered_ = true;
    MirrorRecord();
}

// The base class works on a PrmRemote, so the fields it shares with a repeater are copied into
// one. It is a snapshot: later changes to record_ do not reach it.
void DlgRepeater844DC::MirrorRecord() {
    auto mirror = std::make_shared<PrmRemote>();
    mirror->serial = record_.serial;
    mirror->groupName = record_.ident.name;
    mirror->channel = record_.ident.channel;
    mirror->band = record_.ident.band;
    mirror->bluetoothEnable = static_cast<std::uint8_t>(record_.bluetoothEnable);
    mirror->optionFlag = 1;  // BAND follows its own rules here
    SetPrmRemote(mirror);
}

bool DlgRepeater844DC::InitWindow() {
    return SetCaption();
}

bool DlgRepeater844DC::SetCaption() {
    const unsigned word = mode == kRegister     ? kWordRegister
                          : mode == kProperties ? kWordProperties
                                                : kWordInformation;
    View()->SetCaptionText(LoadText(word) + L" " + GetModelName(record_.serial, 0));
    return true;
}

bool DlgRepeater844DC::CreateButtons() {
    RemoteSettingsView* v = View();
    v->SetControlText(kRemoteSettingsApply, LoadText(kTextRegister));
    v->ShowControl(kRemoteSettingsApply, mode == kRegister);
    v->SetControlText(kRemoteSettingsClose, LoadText(mode == kRegister ? kTextCancel : kTextClose));
    v->SetControlText(kRemoteSettingsHelp, LoadText(kTextHelp));
    return true;
}

// Items appear in the order they are added, and the first failure ends the build. Group, channel
// and band can be edited in register mode; in the other modes they are read-only.
bool DlgRepeater844DC::AddProperties() {
    serialNumber_.item = NewPGPSerialNumber(kNameSerial, kDescSerial);
    serialNumber_.item->readOnly = true;
    if (!Add(serialNumber_.item)) return false;

    versionItem = new PGPVersion(LoadText(kNameVersion), kNameVersion);
    versionItem->SetDescription(LoadText(kDescVersion));
    versionItem->readOnly = true;
    versionItem->AddEntry(LoadText(kNameVersion), record_.firmwareText, LoadText(kDescVersion));
    versionItem->AddEntry(LoadText(kNameRfVersion), record_.radioFirmwareText,
                          LoadText(kDescRfVersion));
    if (!versionItem->SubItems().empty()) versionItem->SubItems().front()->Show(false);
    versionItem->Show(mode == kInformation);
    if (!Add(versionItem)) return false;

    // In information mode, or without a registration, no group item is created. LoadValues,
    // OnGroupChanged and Run therefore test it for null.
    if (mode != kInformation && prmBase_) {
        group_.item = NewPGPGroup(
            kNameGroup, mode == kRegister ? kDescGroupRegister : kDescGroupShown, prmBase_);
        group_.item->readOnly = mode != kRegister;
        group_.item->emphasis = mode == kRegister;
        if (LoadText(kTextLocale) == L"Japanese") group_.item->fullWidthAllowed = true;
        if (!Add(group_.item)) return false;
    }

    numberItem =
        NewPUPGPNumber(kNameNumber, mode == kInformation ? kDescNumberInformation : kDescNumber);
    numberItem->readOnly = true;
    if (!Add(numberItem)) return false;

    freq_.item =
        NewPGPFreq(kNameChannel, mode == kRegister ? kDescChannelRegister : kDescChannelShown);
    freq_.item->readOnly = mode != kRegister;
    if (!Add(freq_.item)) return false;

    band_.item = NewPGPBand();
    band_.item->readOnly = mode != kRegister;
    // The band item is created hidden but always exists, because loading, group changes and
    // registration use its value whether or not it is visible.
    band_.item->Show(false);
    if (!Add(band_.item)) return false;

    batteryItem = NewPUPGPNumber(kNameBattery, kDescBattery);
    batteryItem->readOnly = true;
    batteryItem->Show(mode == kInformation);
    if (!Add(batteryItem)) return false;

    if (!AddBluetoothEnable()) return false;
    if (!bluetoothPasscode_.Create(mode) || !Add(bluetoothPasscode_.item)) return false;
    return true;
}

void DlgRepeater844DC::LoadValues() {
    SetPGPValueUInt(serialNumber_.item, record_.serial);
    if (group_.item) SetPGPValueText(record_.ident.name, group_.item, true);
    SetPGPValueInt(numberItem, record_.number);
    SetPGPValueInt(freq_.item, record_.ident.channel);
    SetPGPValueInt(band_.item, record_.ident.band);
    // A negative battery value is shown as 0.
    SetPGPValueInt(batteryItem, record_.battery < 0 ? 0 : record_.battery);
    if (bluetoothEnable_.item) SetPGPValueBool(bluetoothEnable_.item, record_.bluetoothEnable != 0);
}

// Black replaces the special colours of read-only items in information mode and of modified items
// in register mode, where nearly every item would otherwise stand out.
bool DlgRepeater844DC::FinishInit() {
    // The window's last steps, without the remote units' band rule of the information mode.
    for (PUPGPBase* item : View()->TopLevelItems()) {
        if (mode == kInformation) {
            item->readOnlyNameColor = kBlack;
            item->readOnlyValueColor = kBlack;
        } else if (mode == kRegister) {
            item->modifiedNameColor = kBlack;
            item->modifiedValueColor = kBlack;
        }
    }
    // Loading values does not raise the grid's change event, so the handlers are called once here
    // to bring the dependent items in line.
    OnGroupChanged();
    OnBandChanged();
    OnBluetoothEnableChanged();
    View()->RedrawGrid();
    return true;
}

void DlgRepeater844DC::OnPropertyChanged(PUPGPBase* item) {
    if (!item) return;
    switch (item->GetData()) {
        case kDataGroup:
            OnGroupChanged();
            break;
        case kDataBand:
            OnBandChanged();
            break;
        case kDataBluetooth:
            OnBluetoothEnableChanged();
            break;
        default:
            break;
    }
}

// A known group dictates channel and band, so both are copied from it and locked. For a new name
// they keep their current values and become editable.
void DlgRepeater844DC::OnGroupChanged() {
    if (mode != kRegister || !group_.item || !prmBase_) return;
    const std::wstring name = ItemText(group_.item);
    const PrmGroup* found = nullptr;
    const bool existing = prmBase_->FindGroup(name, &found);
    if (existing) {
        SetPGPValueInt(freq_.item, found->channel);
        SetPGPValueInt(band_.item, found->band);
    }
    for (PUPGPBase* item :
         {static_cast<PUPGPBase*>(freq_.item), static_cast<PUPGPBase*>(band_.item)}) {
        item->readOnly = existing;
        item->emphasis = !existing;
    }
    const int number = LowestFreeRepeaterNumber(*prmBase_, name);
    SetPGPValueInt(numberItem, number);
    int limit = TheAppLimits().maxRepeatersPerGroup;
    // A limit of zero or less means none is set, and the string table supplies the number instead.
    if (limit <= 0)
        limit =
            static_cast<int>(std::wcstol(LoadText(kTextRepeatersPerGroup).c_str(), nullptr, 10));
    // The number may exceed the limit because it is the lowest free one. With a limit of 4 and 1
    // to 4 taken it becomes 5, and the register button goes off until another group is chosen.
    View()->EnableControl(kRemoteSettingsApply, number <= limit);
    View()->RedrawGrid();
}

// Builds the command that programs the repeater. The first refused value decides the error code;
// the user sees it, and wrust is left null on failure.
bool DlgRepeater844DC::MakeWrust(const PrmGroup& group, const PrmRepeater& repeater,
                                 std::shared_ptr<CmdWRUST>& wrust) {
    const std::wstring caption = Caption();
    wrust = MakeCmdWRUST(static_cast<int>(repeater.serial));
    int code = 0;
    if (!wrust) {
        code = kRepeaterNoWRUST;
    } else {
        const auto id = IdBytes(group.groupId);
        wrust->SetID(id.data());
        if (wrust->SetNum(repeater.number) != 0)
            code = kRepeaterNumRefused;
        else if (wrust->SetCh(group.channel) != 0)
            code = kRepeaterChRefused;
        else if (wrust->SetBand(group.band) != 0)
            code = kRepeaterBandRefused;
    }
    if (code == 0) return true;
    ShowErrorCode(caption, code);
    wrust.reset();
    return false;
}

bool DlgRepeater844DC::FillRegInfo(const PrmBase& working, std::shared_ptr<CmdWSETF>& write,
                                   std::shared_ptr<CmdRSETF>& read) {
    return MakeRegistrationCommands(connectionInfo, working, Caption(), kRepeaterNoWrite,
                                    kRepeaterNoRead, write, read);
}

bool DlgRepeater844DC::Register() {
    // The controls are off while the run goes on (the base's Apply holds them).
    if (mode != kRegister || !prmBase_) return false;
    return Run();
}

// Both wireless settings and registration come from one group record, so repeater and collector
// agree. prmBase_ is not touched before the last step; a failure before that leaves the
// registration in memory as it was.
bool DlgRepeater844DC::Run() {
    const std::wstring caption = Caption();
    newRecord_ = record_;
    newRecord_.ident.name = group_.item ? ItemText(group_.item) : record_.ident.name;
    newRecord_.ident.channel = static_cast<std::uint8_t>(ItemInt(freq_.item));
    // Keeps the low three bits, so the band is within 0 to 7.
    newRecord_.ident.band = static_cast<std::uint8_t>(ItemInt(band_.item) & 7);
    newRecord_.number = static_cast<std::uint8_t>(ItemInt(numberItem));
    const PrmGroup* existing = nullptr;
    // An existing group is taken over whole, with its id, so the repeater joins it. A new group
    // gets an id made of the repeater's serial number and the current time in seconds.
    if (prmBase_->FindGroup(newRecord_.ident.name, &existing)) {
        groupRecord_ = *existing;
    } else {
        groupRecord_ = PrmGroup{};
        groupRecord_.groupId = {newRecord_.serial, static_cast<std::uint32_t>(std::time(nullptr))};
        groupRecord_.name = newRecord_.ident.name;
        groupRecord_.channel = newRecord_.ident.channel;
        groupRecord_.band = newRecord_.ident.band;
    }
    // From here the record carries the complete group data, which replaces the channel and band
    // read from the items above.
    newRecord_.ident = groupRecord_;

    std::shared_ptr<CmdWRUST> wrust;
    // Built before the wait, so a refused value is reported before the user is asked for the
    // repeater.
    if (!MakeWrust(groupRecord_, newRecord_, wrust)) return false;
    const unsigned found = WaitForRepeater(caption.c_str(), newRecord_.serial, nullptr);
    if (found == kWaitCancelled) return false;
    TFrameBytes band;
    // With band 0 the repeater's current settings are read first, and BAND is dropped from the
    // command if the answer has none. A non-zero band is sent without this check.
    if (wrust->GetParam("BAND", band) != 0 || band == TFrameBytes{'0'}) {
        // A repeater without bands is not sent BAND 0.
        std::shared_ptr<CmdRRUST> rrust = MakeCmdRRUST(static_cast<int>(found), 0);
        if (!rrust) return false;
        RunCmds1(rrust);
        if (CmdJudgement(*rrust) != kJudgementDone) {
            ShowCommError(caption, rrust);
            return false;
        }
        if (TFrameBytes answer; rrust->GetParam("BAND", answer) != 0) wrust->RemoveParam("BAND");
    }
    const bool bluetooth = IsBluetoothModel(newRecord_.serial);
    if (bluetooth) wrust->params["MODE"] = TFrameBytes{'0'};
    RunCmds1(wrust);
    if (CmdJudgement(*wrust) != kJudgementDone) {
        // If a non-zero band was sent, the failure is explained as a repeater without bands;
        // otherwise the communication error is shown.
        int sentBand = 0;
        if (GetParamInt(*wrust, "BAND", sentBand) == 0 && sentBand != 0)
            ShowInfoMessage(caption, LoadText(kTextNoBand));
        else
            ShowCommError(caption, wrust);
        return false;
    }
    // Has to come before the wait for the data collector, since it talks to the repeater over USB.
    if (bluetooth && !SetUpBluetooth()) return false;

    const auto& ci = connectionInfo;
    // The collector's serial number lies in a different member for USB than for the other
    // connection kinds.
    const unsigned baseSerial = static_cast<unsigned>(
        ci.kind == norvaq::com::ConnectionInfo::Usb ? ci.usb.serial : ci.lan.serial);
    // The repeater is added to a copy, from which the registration commands are made. prmBase_
    // goes to the read-back check below instead.
    PrmBase working(*prmBase_);
    try {
        working.AddRepeater(newRecord_);
    } catch (const std::logic_error&) {
        ShowErrorCode(caption, kRepeaterNotBuilt);
        return false;
    }
    std::shared_ptr<CmdWSETF> write;
    std::shared_ptr<CmdRSETF> read;
    if (!FillRegInfo(working, write, read)) return false;
    // The wait must return exactly this serial number; any other result ends the run without
    // writing the registration.
    if (WaitForDataCollector(caption.c_str(), baseSerial, nullptr) != baseSerial) return false;
    RunCmds2(write, read);
    // A read-back that arrived is stored and backed up even when the backup fails: the
    // collector holds the repeater, and a second run would register it twice.
    if (!CheckWriteAndReadBack(prmBase_, caption, write, read)) return false;
    // Reached after every stage has succeeded. On the failure paths the dialog stays open.
    View()->PostEnd(kRemoteSettingsOk);
    return true;
}

// Turns Bluetooth off, then sets name and passcode, then sends the last command, all over one USB
// connection. The first failure skips the rest, and its text is shown to the user.
bool DlgRepeater844DC::SetUpBluetooth() {
    using namespace norvaq::com;
    KVX844::Executor844 executor;
    KVX844BC::CmdWBLEP off;
    off.setPrm("ENABLE", "0");
    KVX844BC::CmdWUINF info;
    // The name is the model, an underscore and the serial number as eight hex digits, so 0x1A2B
    // ends in _00001A2B.
    info.setPrm("NAME", nq::codepage::wideToUtf8(GetModelName(newRecord_.serial, 0)) + "_" +
                            nq::codepage::wideToUtf8(FormatWString(L"%08X", newRecord_.serial)));
    const std::uint32_t pass = RepeaterBlePasscode();
    std::string passcode(4, '\0');
    // The passcode goes out as four raw bytes, low byte first, not as digits: 0x04030201 becomes
    // 01 02 03 04. The string is sized beforehand, so zero bytes are kept.
    for (std::size_t i = 0; i < 4; ++i) passcode[i] = static_cast<char>(pass >> (8 * i));
    info.setPrm("PASC", passcode);
    KVX844BC::CmdWRUST abbr;
    abbr.setAbbr("   ");
    const unsigned handle = newRecord_.serial;
    // The lambda uses the local commands by reference, which works because the call returns its
    // result before they go out of scope.
    const ExecResult result = AppStuff::ExecuteInOtherThread([&] {
        if (ExecResult r = executor.openUsb(handle); !r.isSuccess()) throw r;
        RunOrThrow(executor, off);
        RunOrThrow(executor, info);
        RunOrThrow(executor, abbr);
    });
    // Closes the connection after success and failure alike, before the result is looked at.
    executor.close();
    if (result.isSuccess()) return true;
    ShowInfoMessage(Caption(), ExecResultText(result));
    return false;
}
