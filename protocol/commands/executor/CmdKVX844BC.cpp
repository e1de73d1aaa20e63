/*
 * Checks the parameters of the repeater's setting commands before they are sent. Each validate
 * runs its checks in a fixed order, so the first faulty parameter decides the error reported.
 */
#include "CmdKVX844BC.h"

#include "TcmdArgChecks.h"

namespace norvaq::com::KVX844BC {
namespace {

constexpr std::size_t kIdSize = 8;
constexpr int kMaxNum = 250;
constexpr int kMaxCh = 255;
constexpr int kMaxBand = 7;
constexpr std::size_t kAbbrSize = 3;
constexpr std::size_t kMaxName = 26;
constexpr std::size_t kMaxDesc = 64;

}  // namespace

CmdWRUST::CmdWRUST() : Tcmd("WRUST") {}

void CmdWRUST::validate() {
    // Equal lower and upper limits demand the exact length.
    CheckBytesArg(*this, "ID", kIdSize, kIdSize);
    CheckIntArg(*this, "NUM", 0, kMaxNum);
    CheckIntArg(*this, "CH", 0, kMaxCh);
    CheckIntArg(*this, "BAND", 0, kMaxBand);
    CheckIntArg(*this, "MODE", 0, 1);
    CheckTextArg(*this, "ABBR", kAbbrSize, kAbbrSize);
}

void CmdWRUST::setAbbr(const std::string& text) {
    std::string abbr = text;
    // Only a shorter text is resized, because resize would cut a longer one and hide it from
    // validate. "AB" becomes "AB" plus one blank, and an empty text three blanks.
    if (abbr.size() < kAbbrSize) abbr.resize(kAbbrSize, ' ');
    setPrm("ABBR", abbr);
}

CmdWUINF::CmdWUINF() : Tcmd("WUINF") {}

void CmdWUINF::validate() {
    CheckTextArg(*this, "NAME", 0, kMaxName);
    CheckTextArg(*this, "DESC", 0, kMaxDesc);
    CheckUInt32Arg(*this, "PASC");
    CheckUInt32Arg(*this, "REGC");
    CheckTextIsArg(*this, "REQ", "RESET");
}

CmdWBLEP::CmdWBLEP() : Tcmd("WBLEP") {}

void CmdWBLEP::validate() {
    CheckIntArg(*this, "ENABLE", 0, 1);
    CheckIntArg(*this, "SECURITY", 0, 1);
}

}  // namespace norvaq::com::KVX844BC
