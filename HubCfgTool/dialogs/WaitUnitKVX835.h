#pragma once
// The watcher of a KVX-835 on its own USB cable: the first listed logger of the model that
// answers its settings table, firmware version, air pressure and automatic calibration.
#include <cstdint>

#include "NqLogger/NqLoggerTable.h"
#include "dialogs/WaitUnitImpl.h"

class WaitUnit_KVX835 : public WaitUnit_Impl {
  public:
    // A logger whose CO2 sensor has no power (the calibration read refused) is taken with the
    // setting -1.
    bool Check(unsigned& serial) override;

    NqLoggerTable table{};
    std::uint16_t firmwareVersion = 0;
    int airPressure = 0;      // hPa
    int autoCalibration = 0;  // 1 on, 0 off, -1 not reported
};
