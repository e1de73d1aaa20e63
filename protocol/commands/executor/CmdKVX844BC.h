#pragma once
// Settings written into a Bluetooth base unit that serves as a repeater, connected by USB, in
// the newer layer. All three succeed with STATUS 2/0000 (judgement value 20000). Every
// parameter is optional and set with Tcmd::setPrm (numbers as decimal text); validate checks
// those present, in the order below, and names the first faulty one as "WRUST.NUM" and so on
// (IllegalType: not of the form, IllegalValue: out of range).
//
//   WRUST  ID        8 bytes
//          NUM       0 .. 250        CH    0 .. 255
//          BAND      0 .. 7          MODE  0 or 1
//          ABBR      exactly 3 characters (setAbbr pads with blanks)
//   WUINF  NAME      at most 26 bytes (UTF-8)
//          DESC      at most 64 bytes
//          PASC      at least 4 bytes: the passcode, u32 little-endian (IllegalType)
//          REGC      at least 4 bytes: the registration code, as PASC (IllegalType)
//          REQ       "RESET"
//   WBLEP  ENABLE    0 or 1          SECURITY  0 or 1
// Texts count up to their first NUL byte.
#include <string>

#include "Tcmd.h"

namespace norvaq::com::KVX844BC {

inline constexpr int kBaseUnitDone = 20000;

// The repeater's radio settings: ID, NUM, CH, BAND, MODE and ABBR.
class CmdWRUST : public Tcmd {
  public:
    CmdWRUST();
    void validate() override;
    bool isOk() const override { return judgement() == kBaseUnitDone; }

    // ABBR = the text, padded with blanks when shorter than 3 bytes; a longer one is kept whole
    // and refused by validate.
    void setAbbr(const std::string& text);
};

// The unit's name, description, passcode and registration code, and its reset request.
class CmdWUINF : public Tcmd {
  public:
    CmdWUINF();
    void validate() override;
    bool isOk() const override { return judgement() == kBaseUnitDone; }
};

// Bluetooth on or off, and its security.
class CmdWBLEP : public Tcmd {
  public:
    CmdWBLEP();
    void validate() override;
    bool isOk() const override { return judgement() == kBaseUnitDone; }
};

}  // namespace norvaq::com::KVX844BC
