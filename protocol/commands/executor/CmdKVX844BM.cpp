/*
 * Limits the direct relay commands to the two ACT values and holds the DATA of EISCL to one exact
 * size.
 */
#include "CmdKVX844BM.h"

namespace norvaq::com::KVX844BM {

CmdEISET::CmdEISET() : Tcmd("EISET") {}

void CmdEISET::validate() {
    CheckIntArg(*this, "ACT", 0, 1);
}

CmdEISCL::CmdEISCL() : Tcmd("EISCL") {}

void CmdEISCL::validate() {
    CheckIntArg(*this, "ACT", 0, 1);
    CheckBytesArg(*this, "DATA", kDataSize, kDataSize);
}

}  // namespace norvaq::com::KVX844BM
