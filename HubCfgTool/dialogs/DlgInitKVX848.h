#pragma once
// Returning a KVX-848-family unit to its starting settings through the base unit it lies on: a
// settings block that carries only the module type and the initialise flag, an empty
// scale-expression block, and both read back. The operation has no window of its own; the
// remote-unit initialisation runs it directly.
#include <cstdint>
#include <vector>

class DlgInitKVX848 {
  public:
    // Byte 30 asks the unit to initialise itself, byte 31 is its complement, byte 62 the module
    // type (160 no module, 161 to 165).
    static std::vector<std::uint8_t> InitBlock(int moduleType);

    // EISET and EISCL written (ACT 0) and read back (ACT 1), each to end with 5/0000; the first
    // that does not, judged from the last read back, is shown with an empty caption. Window
    // thread.
    bool Initialize(unsigned baseHandle, int moduleType);
};
