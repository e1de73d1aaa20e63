#pragma once
// A collector's parameter set on a simulated base unit: it answers the unit information
// (RUINF, WUINF), the group reads (RNETP, RNSRV, RWLAN, RWARP, RCURP, RSUCP, RPRXY, RENCD),
// the base-unit status (EBSTS), the clock (RDTIM, WDTIM, with "busy" answers on request) and
// the registration data, served and taken in chunks (RSETF and WSETF with SIZE and OFFSET).
//
//     nqsim::BaseUnit unit({.serial = 0x52001234});
//     nqsim::ParamUnit params(unit, {.registration = bytes});
//     params.queueBusy(2);          // the next two clock answers are 3/0090
//     ... host reads and writes ...
//     params.registration();        // what the last complete WSETF sequence left
//
// The state lives as long as the unit's answers need it, also when the ParamUnit goes first.
// A written block becomes the registration when its records are complete (the unit follows the
// record structure itself); chunks out of order are refused with STATUS 0002/0001.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "nqsim/TFrameUnit.h"
#include "nqsim/UnitClock.h"

namespace nqsim {

struct ParamUnitOptions {
    // Parameters of each group by its name ("UINF", "NETP", ...). UINF's answer also carries
    // SER, the unit's serial.
    std::map<std::string, TFrameParams> groups{};
    TFrameBytes registration{};
    // The clock: the unit's time is the host's plus clockOffset; BIAS, DIFF and ZONE as the
    // unit reports them. DTIME is the unit's local time: UTC plus bias minutes. A WDTIM sets it.
    int clockOffset = 0;
    int biasMinutes = 540;
    std::string diff = "+0900";
    std::string zone = "Tokyo";
    int battery = 5;
    // When set, the clock answers come from this clock (a collector's own, which keeps running
    // after the ParamUnit is gone) and the four clock fields above are not used.
    std::shared_ptr<UnitClock> clock{};
};

// One WSETF request as the unit took it.
struct SetfWrite {
    std::size_t offset = 0;
    std::size_t size = 0;
    bool accepted = false;
};

class ParamUnit {
  public:
    ParamUnit(TFrameUnit& unit, ParamUnitOptions options = {});

    void setGroup(const std::string& group, TFrameParams params);
    TFrameParams group(const std::string& group) const;
    void setRegistration(TFrameBytes bytes);
    TFrameBytes registration() const;
    // Every WSETF request so far.
    std::vector<SetfWrite> writes() const;
    // The next `count` clock answers (RDTIM or WDTIM) are "busy", 3/0090.
    void queueBusy(int count);
    // DTIME and DIFF of the last WDTIM taken; empty before one.
    std::string writtenTime() const;
    std::string writtenDiff() const;
    // The unit's clock (the one of the options, or its own).
    UnitClock& clock() const;
    int swout() const;  // SWOUT of the last EBSTS that carried one; -1 before

    struct State;

  private:
    std::shared_ptr<State> state_;
};

// Whether bytes are a complete registration block: header, groups, their repeaters and remote
// units, every record whole. The unit's own reading of the records, kept apart from the host's.
bool IsCompleteRegistration(const TFrameBytes& bytes);

}  // namespace nqsim
