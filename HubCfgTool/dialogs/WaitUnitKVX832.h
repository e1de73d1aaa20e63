#pragma once
// The watcher of a KVX-832 on its own USB cable: the first logger its library lists, with its
// settings table and firmware versions.
#include <array>
#include <cstdint>

#include "NqLogger/NqLoggerTable.h"
#include "dialogs/WaitUnitImpl.h"

class WaitUnit_KVX832 : public WaitUnit_Impl {
  public:
    // Only the first logger listed is looked at: its table and versions must both be read.
    bool Check(unsigned& serial) override;

    NqLoggerTable table{};
    // The first four outputs of NqKVX832Com_GetFirmVersion, in the order it gives them.
    std::array<std::uint16_t, 4> firmwareVersions{};
};
