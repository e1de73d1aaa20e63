#pragma once
// The commands of the LK-32Ui build that differ from the KVX-832's: its device name of 32
// characters, kept by the logger in two halves of 16 (table offset 146 the first, 128 the
// second; sub 1 of 'a' and '`' the first, sub 0 the second), its shorter battery reply and its
// checked key lock. Same rules as LoggerCommands.h.
#include <cstddef>
#include <cstdint>

#include "NqLoggerCore/LoggerVariant.h"

namespace nq::logger {

inline constexpr std::size_t kMacNameSize = 32;
inline constexpr std::size_t kMacNameHalf = 16;

// Identification: serial, model code (any is accepted) and the 32-byte name field (each half
// zero-filled after its name, a double-byte character cut off by the half dropped).
int IdentifyLk32Ui(const LoggerVariant& v, int port, std::uint32_t* serial,
                   std::uint16_t* modelCode, char* name);
// The 32-byte name field as the logger keeps it; no terminator is added.
int GetMacName(const LoggerVariant& v, std::uint32_t serial, char* name);
// A name of 1..32 bytes (else -30).
int SetMacName(const LoggerVariant& v, std::uint32_t serial, const char* name);
int GetBatteryLk32Ui(const LoggerVariant& v, std::uint32_t serial, std::int16_t* out[2]);
// The key lock, 0 or 1 (else -30).
int SwitchLockLk32Ui(const LoggerVariant& v, std::uint32_t serial, std::uint8_t lock);

}  // namespace nq::logger
