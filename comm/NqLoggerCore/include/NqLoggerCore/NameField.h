#pragma once
// Names in fixed-width fields of the ANSI code page (CP932 by default), as the loggers keep them.
#include <cstddef>
#include <cstdint>

namespace nq::logger {

// True when `b` starts a double-byte character in the ANSI code page in force.
bool IsAnsiLeadByte(std::uint8_t b);

// Copies the whole characters of `source` (at most sourceSize bytes, ending early at a zero byte)
// that fit into `width` bytes of `target`, and fills the rest of the field with zeros. A
// double-byte character that would not fit whole, or whose second byte is missing, ends the
// name: a half character would show as garbage on the logger and in the settings utility.
void CopyNameField(const std::uint8_t* source, std::size_t sourceSize, std::uint8_t* target,
                   std::size_t width);

}  // namespace nq::logger
