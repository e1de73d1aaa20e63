#pragma once
// The strategies that register a remote unit with the collector and change a registered unit's
// settings. A settings dialog holds one (shared with its opener), sets its caption to the
// dialog's title and calls RegisterPhaze for a new unit or ChangePhaze for changed settings.
//
// Both phases make sure the right collector (and unit) are plugged in, send the unit's settings
// with commands of the older layer on the command runner, judge every answer and only when all
// of it worked write the new registration data to the collector, read it back, store the
// read-back in the caller's parameter set and back the set up on the PC. A phase works on a copy
// of the caller's parameter set and assigns it back only at its successful end (the KVX-848's
// own changes are the exception, see ComRemote844DCKVX848). Every failure is reported to the
// user under the caption before the phase gives up. Call on the window thread: the commands run
// on the runner's worker while the thread's events keep being dispatched.
//
// Step codes shown with "エラーが発生しました。 ( code = %d )":
//   100-140  EIREG not made, or its ID, NAME (9 bytes or more), NUM, CH refused
//   200 210  EISET (or the KVX-848's EISCL) not made, its settings block not built
//   300 310  WSETF not made, the registration data not built
//   400 500  RSETF, EBSTS not made
//   600-660  EWSTW not made, BAND above 7 (631), no relay route (640), RELAY refused (650), the
//            settings block not built (660)
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CmdBase.h"
#include "CmdEWSTWValid.h"
#include "ConnectionInfo.h"
#include "params/PrmBase.h"
#include "params/PrmRemote.h"

// The radio ID parameter of a group: its two words, low word first, each little-endian.
std::array<std::uint8_t, 8> GroupIdBytes(const GroupId& id);

class ComRemote {
  public:
    using Bytes = std::vector<std::uint8_t>;
    using Cmd = std::shared_ptr<CmdBase>;

    virtual ~ComRemote() = default;

    // 1 when the unit was registered and the new parameter set stored into base, else 0
    // (cancelled, wrong unit, a failure that was shown); base is unchanged on 0.
    virtual int RegisterPhaze(const norvaq::com::ConnectionInfo& ci, PrmBase& base,
                              const PrmRemote& remote) const = 0;
    // True when the changed settings were sent and the new parameter set stored.
    virtual bool ChangePhaze(const norvaq::com::ConnectionInfo& ci, PrmBase& base,
                             const PrmRemote& newRemote, const PrmRemote* oldRemote) const = 0;

    // The commands and their judgements. A Make operation empties out first, and either gives
    // true with out set (or left empty where nothing is to be sent), or shows its step code and
    // gives false. A Check operation is true for an empty pointer and the expected STATUS, else
    // shows the command's failure and gives false.
    virtual bool MakeRegisterCommand(unsigned handle, const PrmRemote& remote, Cmd& out) const;
    virtual bool CheckRegisterResult(const Cmd& eireg, const Cmd& eiset) const;
    virtual bool MakeSettingsCommand(unsigned handle, const PrmRemote& newRemote,
                                     const PrmRemote* oldRemote, Cmd& out) const;
    virtual bool BuildSettingsBlock(const PrmRemote& newRemote, const PrmRemote* oldRemote,
                                    Bytes& block) const;
    virtual bool CheckSettingsResult(const Cmd& eiset) const;
    virtual bool MakeExtraCommand(unsigned handle, const PrmRemote& newRemote,
                                  const PrmRemote* oldRemote, Cmd& out) const;
    virtual bool BuildExtraBlock(const PrmRemote& newRemote, Bytes& block) const;
    virtual bool CheckExtraResult(const Cmd& extra) const;
    virtual bool MakeRecStartCommand(const norvaq::com::ConnectionInfo& ci, const PrmBase& base,
                                     const PrmRemote& newRemote, const PrmRemote* oldRemote,
                                     std::shared_ptr<CmdEWSTWValid>& out) const;
    virtual bool BuildRecStartBlock(const PrmBase& base, const PrmRemote& newRemote,
                                    const PrmRemote* oldRemote, Bytes& block) const;
    virtual bool CheckRecStartResult(const Cmd& ewstw) const;

    std::wstring caption;  // the title of every message and wait the strategy shows

  protected:
    // True for an empty command and for one whose judgement is expected; else the failure is
    // shown and false.
    bool CheckJudgement(const Cmd& cmd, int expected) const;
};

class ComRemote844DC : public ComRemote {
  public:
    int RegisterPhaze(const norvaq::com::ConnectionInfo& ci, PrmBase& base,
                      const PrmRemote& remote) const override;
    bool ChangePhaze(const norvaq::com::ConnectionInfo& ci, PrmBase& base,
                     const PrmRemote& newRemote, const PrmRemote* oldRemote) const override;

    virtual bool MakeWsetfCommand(const norvaq::com::ConnectionInfo& ci, const PrmBase& base,
                                  Cmd& out) const;
    virtual bool CheckWsetfResult(const Cmd& wsetf) const;
    virtual bool MakeRsetfCommand(const norvaq::com::ConnectionInfo& ci, Cmd& out) const;
    virtual bool CheckRsetfResult(const Cmd& rsetf) const;
    virtual bool MakeEbstsCommand(const norvaq::com::ConnectionInfo& ci, Cmd& out) const;
    virtual bool CheckEbstsResult(const Cmd& ebsts) const;

    // Writes prm's registration data to the collector, reads it back and stores the read-back
    // (and the collector's status) in prm, then backs prm up. True once the read-back is stored:
    // a backup that fails is reported and does not undo what the collector already holds.
    bool WriteRegistration(const norvaq::com::ConnectionInfo& ci, PrmBase& prm) const;

  protected:
    // The collector the connection names: the LAN part's serial for LAN, else the USB part's.
    static unsigned ConnectionSerial(const norvaq::com::ConnectionInfo& ci);
    // The Bluetooth settings a new Bluetooth unit is given through the base unit with that
    // serial: its Bluetooth switch, passcode and device name. False after the failure was shown.
    bool RegisterBluetooth(unsigned handle, const PrmRemote& remote) const;
    // A copy of base with the unit added; false (shown) when its group contradicts the unit.
    bool AddToCopy(const PrmBase& base, const PrmRemote& remote, PrmBase& copy) const;
    // After a logger was set up over its own cable: the collector's wait, then the unit added
    // to a copy of base and the registration written; 1 with base = that copy, else 0.
    int RegisterWithCollector(const norvaq::com::ConnectionInfo& ci, PrmBase& base,
                              const PrmRemote& remote) const;
    // The copy of base with the unit of newRemote's serial replaced by newRemote; false when the
    // copy holds no such unit.
    static bool ReplaceInCopy(const PrmBase& base, const PrmRemote& newRemote, PrmBase& copy);
};

// The KVX-848 input-module units: scale expressions and a changed-flags byte in the settings
// block, and two ways to change them, directly through the base unit the unit lies on, or over
// the radio. Its changes replace the unit's record in the caller's parameter set itself before
// the registration data is written, so a failed write leaves the new record there.
class ComRemote844DCKVX848 : public ComRemote844DC {
  public:
    bool ChangePhaze(const norvaq::com::ConnectionInfo& ci, PrmBase& base,
                     const PrmRemote& newRemote, const PrmRemote* oldRemote) const override;
    bool MakeSettingsCommand(unsigned handle, const PrmRemote& newRemote,
                             const PrmRemote* oldRemote, Cmd& out) const override;
    bool BuildSettingsBlock(const PrmRemote& newRemote, const PrmRemote* oldRemote,
                            Bytes& block) const override;
    bool MakeExtraCommand(unsigned handle, const PrmRemote& newRemote, const PrmRemote* oldRemote,
                          Cmd& out) const override;
    bool BuildExtraBlock(const PrmRemote& newRemote, Bytes& block) const override;
    bool CheckExtraResult(const Cmd& extra) const override;
    bool MakeRecStartCommand(const norvaq::com::ConnectionInfo& ci, const PrmBase& base,
                             const PrmRemote& newRemote, const PrmRemote* oldRemote,
                             std::shared_ptr<CmdEWSTWValid>& out) const override;
    bool BuildRecStartBlock(const PrmBase& base, const PrmRemote& newRemote,
                            const PrmRemote* oldRemote, Bytes& block) const override;

    // placedSerial: the unit EISER found on the base unit (0: none). A unit placed that is not
    // this one gets nothing: its settings block would go to another unit.
    virtual bool ChangeDirect(const norvaq::com::ConnectionInfo& ci, PrmBase& base,
                              const PrmRemote& newRemote, const PrmRemote* oldRemote,
                              unsigned placedSerial) const;
    virtual bool ChangeByRadio(const norvaq::com::ConnectionInfo& ci, PrmBase& base,
                               const PrmRemote& newRemote, const PrmRemote* oldRemote) const;
    virtual bool NeedsDirectChange(const PrmRemote& newRemote, const PrmRemote* oldRemote) const;
    virtual bool StoreAndWrite(const norvaq::com::ConnectionInfo& ci, PrmBase& base,
                               const PrmRemote& newRemote) const;
    virtual bool StoreReadBack(const norvaq::com::ConnectionInfo& ci, PrmBase& base,
                               unsigned serial, const Bytes& block) const;
    virtual bool MeasurementChanged(const PrmRemote& newRemote, const PrmRemote* oldRemote) const;

  private:
    // Marks a changed measurement in bytes 30 and 31 of a built block.
    void MarkMeasurement(const PrmRemote& newRemote, const PrmRemote* oldRemote,
                         Bytes& block) const;
};

// The KVX-832 logger: configured over its own USB cable, then registered with the collector.
// Its changes go over the radio as for every unit.
class ComRemote844DCKVX832 : public ComRemote844DC {
  public:
    int RegisterPhaze(const norvaq::com::ConnectionInfo& ci, PrmBase& base,
                      const PrmRemote& remote) const override;
    // The recording table, then recording: the library's first result that is not 0.
    int StartRecording(const PrmRemote& remote) const;
};

// The KVX-835 logger: as the KVX-832, and its CO2 sensor's automatic calibration, which it
// takes only over USB and after a power cycle.
class ComRemote844DCKVX835 : public ComRemote844DC {
  public:
    int RegisterPhaze(const norvaq::com::ConnectionInfo& ci, PrmBase& base,
                      const PrmRemote& remote) const override;
    bool ChangePhaze(const norvaq::com::ConnectionInfo& ci, PrmBase& base,
                     const PrmRemote& newRemote, const PrmRemote* oldRemote) const override;
    int StartRecording(const PrmRemote& remote) const;
    bool ChangeAutoCalibration(const PrmRemote& remote) const;
    bool ApplyUsbSettings(const PrmRemote& newRemote, const PrmRemote* oldRemote) const;

  private:
    // Waits for the logger on USB; false (shown) when cancelled or another unit is plugged in.
    bool WaitForSameLogger(const PrmRemote& remote, unsigned wrongUnitText) const;
};
