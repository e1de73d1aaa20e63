#pragma once
// The settings utility's image of one base unit (in practice the collector): one command per
// parameter group, holding the group's parameters as last read from the unit or a file, and the
// registration lists, which say which groups exist, which repeaters and remote units belong to
// each and over which repeater each is reached. Pages and dialogs share one through
// std::shared_ptr and change deep copies, which are assigned back when every step worked.
//
// No lock: one thread uses a PrmBase at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CmdBase.h"
#include "CmdDTIM.h"
#include "CmdSETF.h"
#include "CmdUnitInfo.h"
#include "params/PrmRemote.h"

// A group of the radio network; the same layout is the UnitIdent head of a repeater.
struct PrmGroup {
    GroupId groupId{};
    std::wstring name;  // the key of the group
    std::uint8_t channel = 0;
    std::uint8_t band = 0;  // 0 to 7
    bool operator==(const PrmGroup&) const = default;
};
using UnitIdent = PrmGroup;

struct PrmRepeater {
    std::uint32_t serial = 0;
    UnitIdent ident;                 // its group's ID, name, channel and band
    std::uint8_t number = 0;         // within the group
    std::uint8_t route = 0;          // repeater it is reached through; 0 = the base unit
    std::wstring firmwareText;       // FWV of a repeater read
    std::wstring radioFirmwareText;  // RFV
    int battery = -1;                // BATT
    int bluetoothEnable = 0;
    bool operator==(const PrmRepeater&) const = default;
};

// Signal strengths seen by one node (the base unit or a repeater) of a group's radio tree,
// filled by the signal test.
struct SignalTable {
    std::vector<std::uint16_t> byRepeater;    // repeater numbers 0 .. highest of the group
    std::vector<std::uint16_t> byRemoteUnit;  // unit numbers 0 .. highest of the group
    std::wstring groupName;
    std::uint32_t nodeSerial = 0;
    bool operator==(const SignalTable&) const = default;
};

class PrmBase {
  public:
    // Results of SetCommand besides the registration parser's codes (PrmBaseRegInfo.h).
    enum : int {
        kStored = 0,
        kNoRegistrationData = 1,  // a SETF command without DATA: nothing changed
        kNotAGroupCommand = 2,    // of no group's class: ignored
    };

    // Every slot but GSMP holds a new read command of its group (handle 0, no retries).
    PrmBase();
    PrmBase(const PrmBase& other);
    // A deep copy: the lists, and a clone of every command but GSMP's (an empty slot stays
    // empty). The GSMP slot keeps what it held.
    PrmBase& operator=(const PrmBase& other);
    ~PrmBase();

    // Puts a finished command into its group's slot, sharing it. A SETF command (either
    // direction) replaces the registration lists from its DATA: 0 when stored (an empty DATA
    // stores an empty registration); when DATA is absent or does not parse, the slot and the
    // lists stay as they were and the parser's code (or kNoRegistrationData) is returned, so
    // that a garbled read never turns into an empty registration a later write would send.
    // Other commands: 0 when stored, kNotAGroupCommand when of no group's class.
    int SetCommand(const std::shared_ptr<CmdBase>& cmd);

    // Replaces the group, repeater and remote-unit lists from registration data; 0 or the
    // parser's code, with all three lists empty after a failure.
    int LoadRegistration(const std::vector<std::uint8_t>& bytes);

    std::uint32_t GetSerial() const;  // SER of UINF; 0 when absent
    // "(GMT+09:00) Tokyo" from ZONE and DIFF of the clock group; a zone text that already
    // starts with "(GMT" or "(UTC" as it stands.
    std::wstring GetTimeZoneText() const;

    PrmGroup AddGroup(const PrmGroup& g);
    void RemoveGroup(const std::wstring& name);
    // Adds the repeater, creating its group when there is none; std::logic_error when its
    // group exists with another ID, channel or band (nothing changes then).
    PrmRepeater AddRepeater(const PrmRepeater& r);
    // Detaches the repeater: what was reached through it is then reached directly.
    void RemoveRepeater(std::uint32_t serial);
    // Adds the unit, creating its group when there is none; std::logic_error when its group
    // exists with another ID or channel (nothing changes then).
    PrmRemote AddRemoteUnit(const PrmRemote& u);

    bool FindGroup(const std::wstring& name, PrmGroup** out);
    bool FindGroup(const std::wstring& name, const PrmGroup** out) const;
    using RepeaterRun =
        std::pair<std::vector<PrmRepeater>::iterator, std::vector<PrmRepeater>::iterator>;
    using RemoteRun = std::pair<std::vector<PrmRemote>::iterator, std::vector<PrmRemote>::iterator>;
    using ConstRepeaterRun = std::pair<std::vector<PrmRepeater>::const_iterator,
                                       std::vector<PrmRepeater>::const_iterator>;
    using ConstRemoteRun =
        std::pair<std::vector<PrmRemote>::const_iterator, std::vector<PrmRemote>::const_iterator>;
    // The run of a list that belongs to the group; valid until the list changes.
    RepeaterRun RepeatersOfGroup(const std::wstring& name);
    ConstRepeaterRun RepeatersOfGroup(const std::wstring& name) const;
    RemoteRun RemoteUnitsOfGroup(const std::wstring& name);
    ConstRemoteRun RemoteUnitsOfGroupConst(const std::wstring& name) const;

    int LastRemoteUnitNumber(const std::wstring& group) const;
    bool IsRemoteUnitNameUsed(const std::wstring& name) const;
    // The lowest run of count (1 to 4) free unit numbers in the group, packed one per byte
    // from bit 0; 0 when no such run ends at or below limit (the group's highest number; 0 for
    // none).
    int GetFreeUnitNumbers(const std::wstring& group, int count, int limit = 0) const;
    std::vector<PrmRepeater> ChildRepeaters(const std::wstring& group, std::uint32_t node) const;
    std::vector<PrmRemote> ChildRemoteUnits(const std::wstring& group, std::uint32_t node) const;
    // The hops from the base unit to repeater `number`: 0, then each repeater on the way;
    // 0, or -2 when a hop names no repeater of the group or the route runs in a circle.
    int GetRelayRoute(int number, std::vector<std::uint8_t>& out, const std::wstring& group) const;
    SignalTable* FindSignalTable(const std::wstring& group);
    void RebuildSignalTables();

    // The XML settings file; 0 or the failing step's code. lastResult holds the HRESULT-style
    // code of the failing (or last) platform step: 0 on success.
    int SaveXml(const std::wstring& path, const std::wstring& encoding,
                std::int32_t& lastResult) const;
    int LoadXml(const std::wstring& path, std::int32_t& lastResult);
    // The same document in memory, for callers that write it elsewhere and for tests.
    int SaveXmlToBuffer(const std::wstring& encoding, std::string& out,
                        std::int32_t& lastResult) const;
    int LoadXmlFromBuffer(const std::string& document, std::int32_t& lastResult);

    // Group slots.
    std::shared_ptr<CmdUINF> uinf;
    std::shared_ptr<CmdNETP> netp;
    std::shared_ptr<CmdNSRV> nsrv;
    std::shared_ptr<CmdWLAN> wlan;
    std::shared_ptr<CmdWARP> warp;
    std::shared_ptr<CmdCURP> curp;
    std::shared_ptr<CmdSUCP> sucp;
    std::shared_ptr<CmdDTIM> dtim;
    std::shared_ptr<CmdEBSTS> ebsts;
    std::shared_ptr<CmdSETF> setf;
    std::shared_ptr<CmdBase> gsmp;  // empty in this system
    std::shared_ptr<CmdKVX844Prm> kvx844Prm;
    std::shared_ptr<CmdPRXY> prxy;
    std::shared_ptr<CmdENCD> encd;

    // Registration lists, kept in their orders.
    std::vector<PrmGroup> groups;           // by group name
    std::vector<PrmRepeater> repeaters;     // by group name, then number
    std::vector<PrmRemote> remoteUnits;     // by group name, then unit number (low byte)
    std::vector<SignalTable> signalTables;  // rebuilt from the three lists

  private:
    std::uint32_t BaseSerial() const { return GetSerial(); }
    std::uint8_t ParentNumber(const std::wstring& group, std::uint32_t node) const;
};
