#pragma once
// A KVX-848 family unit as it shows itself with an input module fitted, or with none (type 160):
// its own settings block (600 s, serial, name, unit number, channel 12, the module type in byte
// 62, the pulse module's channel-1 type 78 in byte 42, the noise-and-vibration option's fields
// in bytes 27 and 28 for a voltage module of the Bluetooth variant), as the base unit relays it
// (EISET) once the unit lies on it.
#include <cstdint>
#include <string>

#include "nqsim/TFrameUnit.h"

namespace nqsim {

enum class Kvx848Module : int {
    NoSensor = 160,  // no module fitted: the settings utility asks for one
    Thermocouple = 161,
    Pt = 162,
    Current = 163,
    Voltage = 164,
    Pulse = 165,
    Noise = 0x1A4,  // the voltage module with the Lx option
};

// The module by its command-line word (tc, pt, ma, v, p, lx, none); false for another word.
bool Kvx848ModuleFromWord(const std::string& word, Kvx848Module& out);

TFrameBytes Kvx848ModuleBlock(std::uint32_t serial, Kvx848Module module,
                              const std::string& name = "UNIT", int number = 1);

}  // namespace nqsim
