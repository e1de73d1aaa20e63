#pragma once
// Argument checks shared by the newer layer's T-frame commands. Each looks at one optional
// parameter of the command's request: an absent parameter passes. A faulty one is thrown
// through ThrowUnless as an ArgException named by the command's name, a point and the key
// ("WRUST.NUM").
#include <cstddef>
#include <string>

#include "Tcmd.h"

namespace norvaq::com {

// A decimal integer (TcmdPrms::getInt; else IllegalType) from lowest to highest (else
// IllegalValue).
void CheckIntArg(const Tcmd& command, const std::string& key, int lowest, int highest);
// Between fewest and most bytes (IllegalValue).
void CheckBytesArg(const Tcmd& command, const std::string& key, std::size_t fewest,
                   std::size_t most);
// Text of fewest to most bytes up to its first NUL (IllegalValue).
void CheckTextArg(const Tcmd& command, const std::string& key, std::size_t fewest,
                  std::size_t most);
// Text that is exactly `want` up to its first NUL (IllegalValue).
void CheckTextIsArg(const Tcmd& command, const std::string& key, const std::string& want);
// At least 4 bytes, read as a little-endian 32-bit number (TcmdPrms::getUInt32; else
// IllegalType).
void CheckUInt32Arg(const Tcmd& command, const std::string& key);

}  // namespace norvaq::com
