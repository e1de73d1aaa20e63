#pragma once
// Settings chosen from a short fixed list: each class fixes its options (texts from the string
// table, values of the device) and its data word; a few add one rule of their own. The list
// orders are the device's, not the value order.
#include <vector>

#include "grid/PUPGPDropDownList.h"

// A fixed-list item: the options are {string id, value} pairs read from the string table.
class PGPFixedChoice : public PUPGPDropDownList {
  public:
    struct Choice {
        unsigned textId;
        int value;
    };
    PGPFixedChoice(std::wstring name, std::wstring description, std::uintptr_t data,
                   const std::vector<Choice>& choices);
};

// Bytes and words read unsigned, 32-bit values as they are; any other type is taken as 1.
class PGPByteChoice : public PUPGPDropDownList {
  public:
    using PUPGPDropDownList::PUPGPDropDownList;
    void SetValue(const PropValue& v) override;
};

class PGPBand : public PGPByteChoice {
  public:
    PGPBand(std::wstring name, std::wstring description);
};

// The frequency channels of string 1004, one option per comma-separated piece.
class PGPFreq : public PGPByteChoice {
  public:
    PGPFreq(std::wstring name, std::wstring description, std::uintptr_t data);
};

class PGPDownloadData : public PGPByteChoice {
  public:
    PGPDownloadData(std::wstring name, std::wstring description, std::uintptr_t data);
    // By the unit's model letter: the KVX-832 (0x60) and KVX-835 (0x62) offer their channel
    // groups when detailed, ON = 3; every other letter OFF/ON with ON = 1.
    void SetChoices(int modelLetter, bool detailed);
};

class PGPQZBCalcMode : public PGPFixedChoice {
  public:
    PGPQZBCalcMode(std::wstring name, std::wstring description);
};

class PGPQZBSampling : public PGPFixedChoice {
  public:
    PGPQZBSampling(std::wstring name, std::wstring description);
};

class PGPQZBCalcInterval : public PUPGPDropDownList {
  public:
    PGPQZBCalcInterval(std::wstring name, std::wstring description, std::uintptr_t data);
    // The minutes a sampling code allows (values are list positions); a value beyond them is
    // lowered to the highest kept first.
    void SetChoices(int samplingCode);
};

class PGPMeasurementMode : public PGPFixedChoice {
  public:
    PGPMeasurementMode(std::wstring name, std::wstring description);
};

class PGPMeasurementRange : public PGPFixedChoice {
  public:
    PGPMeasurementRange(std::wstring name, std::wstring description);
};

class PGPPolarity : public PGPFixedChoice {
  public:
    PGPPolarity(std::wstring name, std::wstring description);
};

class PGPRecMode : public PGPFixedChoice {
  public:
    PGPRecMode(std::wstring name, std::wstring description);
};

class PGPKVX848PLDisplay : public PGPFixedChoice {
  public:
    PGPKVX848PLDisplay(std::wstring name, std::wstring description);
};

class PGPKVX835Display : public PGPFixedChoice {
  public:
    PGPKVX835Display(std::wstring name, std::wstring description);
};

class PGPSensorTypePlatinum : public PGPFixedChoice {
  public:
    PGPSensorTypePlatinum(std::wstring name, std::wstring description);
};

class PGPSensorTypeThermocouple : public PGPFixedChoice {
  public:
    PGPSensorTypeThermocouple(std::wstring name, std::wstring description);
};

class PGPTempUnit : public PGPFixedChoice {
  public:
    PGPTempUnit(std::wstring name, std::wstring description);
    // Non-zero is °F (1), zero °C (0).
    void SetValue(const PropValue& v) override;
};

// The recording interval: its options come from its factory; a value without an option is
// shown as "%d sec.".
class PGPRecInterval : public PUPGPDropDownList {
  public:
    PGPRecInterval(std::wstring name, std::wstring description, std::uintptr_t data);
    std::wstring FormatProperty() const override;
    // An int is kept; any other type becomes 600.
    void SetValue(const PropValue& v) override;
};
