#pragma once
// The base unit's settings are read as parameter groups, one read command per group; the
// answer's parameters are the group's settings, which the parameter set keeps, saves and
// hands to the settings pages without interpreting them here. Also: the unit information
// (RUINF, WUINF), the base-unit status (EBSTS) and the holder of the program's own monitor and
// download settings, which the parameter set keeps like a group.
//
// Each group has a base class that is the type of its slot in the parameter set, and a read
// command. The reads of PRXY and ENCD clone into their base class, which still fits the slot.
#include <memory>
#include <string>

#include "CmdBase.h"

// A group's slot type: the behaviour of CmdBase (name alone, minor 0 accepted, params taken
// from the answer), cloning into its own class.
#define NQ_CMD_GROUP_CLASS(Group)                                    \
    class Cmd##Group : public CmdBase {                              \
      public:                                                        \
        Cmd##Group(const std::string& name, int handle, int retries) \
            : CmdBase(name, handle, retries) {}                      \
        std::unique_ptr<CmdBase> Clone() const override {            \
            return std::make_unique<Cmd##Group>(*this);              \
        }                                                            \
    }

// The group's read command, named "R" and the group.
#define NQ_CMD_GROUP_READ(Group)                              \
    class CmdR##Group : public Cmd##Group {                   \
      public:                                                 \
        explicit CmdR##Group(int handle = 0, int retries = 0) \
            : Cmd##Group("R" #Group, handle, retries) {}      \
        std::unique_ptr<CmdBase> Clone() const override {     \
            return std::make_unique<CmdR##Group>(*this);      \
        }                                                     \
    }

// The unit information: SER, NAME, DESC, FWV, RFV and further keys.
class CmdUINF : public CmdBase {
  public:
    CmdUINF(const std::string& name, int handle, int retries) : CmdBase(name, handle, retries) {}
    std::unique_ptr<CmdBase> Clone() const override { return std::make_unique<CmdUINF>(*this); }

    // NAME, DESC, FWV (firmware version) and RFV (radio firmware version) as wide text from
    // the ANSI code page; empty when absent. (GetName of the base class is the command's own
    // name, so the unit's name has an accessor of its own name.)
    std::wstring GetUnitName() const;
    std::wstring GetDesc() const;
    std::wstring GetFWV() const;
    std::wstring GetRFV() const;
};

class CmdRUINF : public CmdUINF {
  public:
    CmdRUINF(int handle, int retries) : CmdUINF("RUINF", handle, retries) {}
    std::unique_ptr<CmdBase> Clone() const override { return std::make_unique<CmdRUINF>(*this); }
};

// Writes the base unit's NAME and DESC: sends params.
class CmdWUINF : public CmdUINF {
  public:
    explicit CmdWUINF(int handle) : CmdUINF("WUINF", handle, 0) {}
    std::unique_ptr<CmdBase> Clone() const override { return std::make_unique<CmdWUINF>(*this); }
    int BuildRequest(int phase, TFrameBytes& request) override;
};

NQ_CMD_GROUP_CLASS(NETP);  // network settings of LAN base units
NQ_CMD_GROUP_CLASS(NSRV);
NQ_CMD_GROUP_CLASS(WLAN);
NQ_CMD_GROUP_CLASS(WARP);
NQ_CMD_GROUP_CLASS(CURP);
NQ_CMD_GROUP_CLASS(SUCP);
NQ_CMD_GROUP_CLASS(PRXY);  // proxy settings
NQ_CMD_GROUP_CLASS(ENCD);

NQ_CMD_GROUP_READ(NETP);
NQ_CMD_GROUP_READ(NSRV);
NQ_CMD_GROUP_READ(WLAN);
NQ_CMD_GROUP_READ(WARP);
NQ_CMD_GROUP_READ(CURP);
NQ_CMD_GROUP_READ(SUCP);

// Cloning gives a CmdPRXY.
class CmdRPRXY : public CmdPRXY {
  public:
    explicit CmdRPRXY(int handle = 0, int retries = 0) : CmdPRXY("RPRXY", handle, retries) {}
};

// Cloning gives a CmdENCD.
class CmdRENCD : public CmdENCD {
  public:
    explicit CmdRENCD(int handle = 0, int retries = 0) : CmdENCD("RENCD", handle, retries) {}
};

#undef NQ_CMD_GROUP_CLASS
#undef NQ_CMD_GROUP_READ

// The base-unit status (BATT and further keys); with swout set it switches the unit's output.
class CmdEBSTS : public CmdBase {
  public:
    CmdEBSTS(int handle, int retries) : CmdBase("EBSTS", handle, retries) {}
    std::unique_ptr<CmdBase> Clone() const override { return std::make_unique<CmdEBSTS>(*this); }
    // swout -1: the name alone. Otherwise params is cleared and the request carries exactly
    // SWOUT = swout.
    int BuildRequest(int phase, TFrameBytes& request) override;

    int swout = -1;
};

// The settings utility's own monitor and download settings, kept and saved with the base
// unit's groups. Never sent to a device.
class CmdKVX844Prm : public CmdBase {
  public:
    CmdKVX844Prm();
    std::unique_ptr<CmdBase> Clone() const override {
        return std::make_unique<CmdKVX844Prm>(*this);
    }

    // Each sets the key of its name to the text in the ANSI code page; 0.
    int SetDateTimeFormat(const std::wstring& text);
    int SetMonitoringSaveDir(const std::wstring& text);
    int SetDownloadSaveDir(const std::wstring& text);
    int SetDownloadSaveTextDir(const std::wstring& text);

  private:
    int SetText(const char* key, const std::wstring& text);
};
