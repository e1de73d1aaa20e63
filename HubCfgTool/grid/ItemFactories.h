#pragma once
// The settings utility's item factories and value setters: items made with the texts of the
// string table, and values loaded so that a freshly loaded item is drawn unchanged.
#include <cstdint>
#include <string>

#include <memory>

#include "grid/PUPGPBool.h"
#include "grid/PUPGPNumber.h"
#include "grid/PUPGPString.h"

class PGPAlarmCondition;
class PGPBand;
class PGPBlePasscode;
class PGPChValue;
class PGPChValueEx;
class PGPDateFormat;
class PGPDownloadData;
class PGPFreq;
class PGPGroup;
class PGPKVX832Display;
class PGPKVX835Atmos;
class PGPKVX835Display;
class PGPScaleExpr;
class PGPMeasurementMode;
class PGPRecInterval;
class PGPRecMode;
class PGPRemoteUnitNumber;
class PGPSerialNumber;
class PrmBase;

// A text item named by string nameId (also its data word) with the tips of the string table;
// full-width characters are not allowed until the dialog says otherwise.
PUPGPString* NewPUPGPString(int byteLimit, const std::wstring& forbiddenChars, unsigned nameId,
                            unsigned descriptionId);
// An item offering "ON" (1) and "OFF" (0).
PUPGPBool* NewOnOffItem(unsigned nameId, unsigned descriptionId);
PUPGPBool* NewPUPGPBool(unsigned nameId, unsigned descriptionId);
// A number from INT_MIN to INT_MAX.
PUPGPNumber* NewPUPGPNumber(unsigned nameId, unsigned descriptionId);
// The group item over the parameter set's groups: as NewPUPGPString with a blank trimmed, 8
// bytes, the forbidden characters of string 1023 and an empty entry refused.
PGPGroup* NewPGPGroup(unsigned nameId, unsigned descriptionId, std::shared_ptr<PrmBase> prmBase);
// The recording interval: one option "1 sec." (1), or the list of string 1028.
PGPRecInterval* NewPGPRecIntervalItem(unsigned descriptionId);
PGPRecInterval* NewPGPRecInterval(unsigned descriptionId);
PGPDateFormat* NewPGPDateFormat();

// The alarm limits (name and description set by their adaptors): temperature type 13 with
// its spin over 0-65535, and the converter item of type 146.
PGPChValue* NewPGPChValue();
PGPChValueEx* NewPGPChValueEx();
// "警報判定時間" (2306), filled with the default list.
PGPAlarmCondition* NewPGPAlarmCondition(unsigned descriptionId);
PGPMeasurementMode* NewPGPMeasurementMode(unsigned descriptionId);
// "吸い上げ" (2308), OFF/ON with ON = 1.
PGPDownloadData* NewPGPDownloadData();
PGPFreq* NewPGPFreq(unsigned nameId, unsigned descriptionId);
PGPBand* NewPGPBand();
PGPSerialNumber* NewPGPSerialNumber(unsigned nameId, unsigned descriptionId);
PGPRemoteUnitNumber* NewPGPRemoteUnitNumber();
PGPRecMode* NewPGPRecMode(unsigned descriptionId);
PGPBlePasscode* NewPGPBlePasscode();
PGPKVX835Display* NewPGPKVX835Display(unsigned descriptionId);
// "気圧補正" (2845), 0 hPa, opening its popup.
PGPKVX835Atmos* NewPGPKVX835Atmos(unsigned descriptionId);
// "巡回表示チャンネル" (2427), Ch.1 shown, opening its popup.
PGPKVX832Display* NewPGPKVX832Display(unsigned descriptionId);
// A scale-expression item named by nameId (also its data word).
PGPScaleExpr* NewPGPScaleExpr(unsigned nameId, unsigned descriptionId);

// Set the value, make it the reference value and redraw.
void SetPGPValueInt(PUPGPBase* item, int value);
void SetPGPValueUShort(PUPGPBase* item, std::uint16_t value);
void SetPGPValueUInt(PUPGPBase* item, unsigned value);
void SetPGPValueBool(PUPGPBase* item, bool value);
void SetPGPValueText(const std::wstring& text, PUPGPBase* item, bool redraw);
void SetPGPValueVariant(const PropValue& value, PUPGPBase* item, bool redraw);
