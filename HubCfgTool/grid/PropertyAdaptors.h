#pragma once
// One small adaptor per setting of a remote unit between the settings dialog and its grid
// item: Create makes the item once for the dialog's mode (0 register a new unit, 1 properties
// of a registered unit, 2 information: read-only), Load copies the setting from the unit's
// PrmRemote into it as an unchanged value. The dialog adds each item to its grid (which then
// owns it) and reads the values back itself when applying.
#include <memory>
#include <string>

#include "params/PrmRemote.h"

class PGPAlarmCondition;
class PGPBand;
class PGPBlePasscode;
class PGPChValue;
class PGPChValueEx;
class PGPDownloadData;
class PGPFreq;
class PGPGroup;
class PGPKVX835Atmos;
class PGPKVX835Display;
class PGPRecInterval;
class PGPRecMode;
class PGPRemoteUnitNumber;
class PGPSerialNumber;
class PUPGPBool;
class PUPGPString;
class PrmBase;

template <class T>
class PropertyInterface {
  public:
    T* item = nullptr;  // the grid's once added; never deleted here
};

// ---- Settings all remote units share

class PropertySerialNumber : public PropertyInterface<PGPSerialNumber> {
  public:
    virtual ~PropertySerialNumber() = default;
    virtual bool Create(int mode);
    virtual bool Load(const PrmRemote& unit);
};

class PropertyGroup : public PropertyInterface<PGPGroup> {
  public:
    virtual ~PropertyGroup() = default;
    // No item in the information mode (TRUE all the same).
    virtual bool Create(int mode, std::shared_ptr<PrmBase> prmBase);
    virtual bool Load(const PrmRemote& unit);
};

class PropertyName : public PropertyInterface<PUPGPString> {
  public:
    virtual ~PropertyName() = default;
    virtual bool Create(int mode);
    virtual bool Load(const PrmRemote& unit);
};

class PropertyRemoteUnitNumber : public PropertyInterface<PGPRemoteUnitNumber> {
  public:
    virtual ~PropertyRemoteUnitNumber() = default;
    virtual bool Create(int mode);
    virtual bool Load(const PrmRemote& unit);
};

class PropertyFreq : public PropertyInterface<PGPFreq> {
  public:
    virtual ~PropertyFreq() = default;
    virtual bool Create(int mode);
    virtual bool Load(const PrmRemote& unit);
};

class PropertyRecMode : public PropertyInterface<PGPRecMode> {
  public:
    virtual ~PropertyRecMode() = default;
    virtual bool Create(int mode);
    virtual bool Load(const PrmRemote& unit);
};

class PropertyRecInterval : public PropertyInterface<PGPRecInterval> {
  public:
    virtual ~PropertyRecInterval() = default;
    virtual bool Create(int mode);
    virtual bool Load(const PrmRemote& unit);
};

class PropertyAlarm : public PropertyInterface<PUPGPBool> {
  public:
    virtual ~PropertyAlarm() = default;
    virtual bool Create(int mode);
    virtual bool Load(const PrmRemote& unit);
};

class PropertyAlarmCondition : public PropertyInterface<PGPAlarmCondition> {
  public:
    virtual ~PropertyAlarmCondition() = default;
    virtual bool Create(int mode);
    virtual bool Load(const PrmRemote& unit);
};

class PropertyDownload : public PropertyInterface<PGPDownloadData> {
  public:
    virtual ~PropertyDownload() = default;
    virtual bool Create(int mode);
    virtual bool Load(const PrmRemote& unit);
};

// Hidden unless the unit's band is not 0; Load returns FALSE for such a unit.
class PropertyBand : public PropertyInterface<PGPBand> {
  public:
    virtual ~PropertyBand() = default;
    virtual bool Create(int mode);
    virtual bool Load(const PrmRemote& unit);
};

class PropertyBluetoothEnable : public PropertyInterface<PUPGPBool> {
  public:
    virtual ~PropertyBluetoothEnable() = default;
    virtual bool Create(int mode);
    virtual bool Load(const PrmRemote& unit);
};

// The passcode word is shown as its eight hexadecimal digits; it is never logged.
class PropertyBluetoothPasscode : public PropertyInterface<PGPBlePasscode> {
  public:
    virtual ~PropertyBluetoothPasscode() = default;
    virtual bool Create(int mode);
    virtual bool Load(const PrmRemote& unit);
};

// A read-only channel-type text: name, description and value are string ids the dialog sets
// before Create (the KVX-835 factory gives "Ch.1", 2706 and "CO2").
class PropertyChType : public PropertyInterface<PUPGPString> {
  public:
    PropertyChType() = default;
    PropertyChType(unsigned nameId, unsigned descriptionId, unsigned valueId)
        : nameId(nameId), descriptionId(descriptionId), valueId(valueId) {}
    virtual ~PropertyChType() = default;
    virtual bool Create(int mode);
    virtual bool Load(const PrmRemote& unit);
    unsigned nameId = 0, descriptionId = 0, valueId = 0;
};
class PropertyChTypeKVX847 : public PropertyChType {
  public:
    using PropertyChType::PropertyChType;
};
class PropertyChTypeKVX846 : public PropertyChType {
  public:
    using PropertyChType::PropertyChType;
};
class PropertyChTypeKVX835 : public PropertyChType {
  public:
    using PropertyChType::PropertyChType;
};

// ---- The KVX-835's own settings

class PropertyDisplayKVX835 : public PropertyInterface<PGPKVX835Display> {
  public:
    virtual ~PropertyDisplayKVX835() = default;
    virtual bool Create(int mode);
    virtual bool Load(const PrmRemote& unit);
};

class PropertyDownloadKVX835 : public PropertyInterface<PGPDownloadData> {
  public:
    virtual ~PropertyDownloadKVX835() = default;
    virtual bool Create(int mode, bool detailed);
    virtual bool Load(const PrmRemote& unit);
};

class PropertyBtnLockKVX835 : public PropertyInterface<PUPGPBool> {
  public:
    virtual ~PropertyBtnLockKVX835() = default;
    virtual bool Create(int mode);
    virtual bool Load(const PrmRemote& unit);
};

class PropertyAtmosphericPressureCompensationKVX835 : public PropertyInterface<PGPKVX835Atmos> {
  public:
    virtual ~PropertyAtmosphericPressureCompensationKVX835() = default;
    virtual bool Create(int mode);
    virtual bool Load(const PrmRemote& unit);
};

class PropertyAutoCalibrationKVX835 : public PropertyInterface<PUPGPBool> {
  public:
    virtual ~PropertyAutoCalibrationKVX835() = default;
    virtual bool Create(int mode);
    virtual bool Load(const PrmRemote& unit);
};

// ---- Alarm limits

template <class T>
class PropertyChAlarmLimitBase : public PropertyInterface<T> {
  public:
    virtual ~PropertyChAlarmLimitBase() = default;
    // The channel's limit block: check state and raw value of this side, drawn unchanged.
    virtual void LoadLimit(const ChannelAlarm& block);
    // Stores the side and creates a new item (read-only in mode 2).
    virtual bool Init(int mode, bool upper) = 0;
    // "Ch.%d 上限値 %s" / "Ch.%d 下限値 %s" with channel + 1 and "(" label ")".
    virtual void SetLimitName(int channel, const std::wstring& label);
    virtual void SetLimitDescription(int mode);
    int upper = 0;  // the upper limit, else the lower
};

class PropertyChAlarmLimitPGPChValue : public PropertyChAlarmLimitBase<PGPChValue> {
  public:
    bool Init(int mode, bool upper) override;
};

class PropertyChAlarmLimitPGPChValueEx : public PropertyChAlarmLimitBase<PGPChValueEx> {
  public:
    bool Init(int mode, bool upper) override;
};

// 0 to 100 % (raw 1000 to 2000) of the given humidity type.
class PropertyChAlarmLimitHumidity : public PropertyChAlarmLimitPGPChValue {
  public:
    virtual bool Create(int mode, int channel, bool upper, int typeCode);
};

// -273.0 to 999.9 °C; shown in °F when the base unit (or, in the information mode, the
// record) says so.
class PropertyChAlarmLimitTemperature : public PropertyChAlarmLimitPGPChValue {
  public:
    virtual bool Create(int mode, int channel, bool upper, std::shared_ptr<PrmBase> prmBase,
                        const PrmRemote& unit);
    virtual void SetTempType(int mode, std::shared_ptr<PrmBase> prmBase, const PrmRemote& unit);
};

// 0 to 5000 ppm.
class PropertyChAlarmLimitCO2 : public PropertyChAlarmLimitPGPChValueEx {
  public:
    virtual bool Create(int mode, int channel, bool upper);
};
