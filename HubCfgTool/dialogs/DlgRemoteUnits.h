#pragma once
// The settings dialogs of the units measuring temperature and humidity (KVX-847 family,
// KVX-846 family), and of the two loggers the utility also reaches by USB (KVX-832:
// illuminance, UV, temperature, humidity and the integrated values; KVX-835: CO2, temperature,
// humidity). Each adds its channels, recording interval, alarm settings and limits to the common
// items, gives a new unit its defaults, checks the limits before Apply and stores the items
// into the record its strategy sends.
#include <array>
#include <memory>

#include "dialogs/DlgRemoteSettings.h"
#include "grid/PropertyAdaptors.h"

class ChValueCheck;
class PGPChValue;

// One temperature limit of the KVX-847 family (channel 0, °C or °F as the base unit measures).
class PropertyChAlarmLimitKVX847 : public PropertyChAlarmLimitTemperature {
  public:
    // False when the item exists already.
    bool Create(int mode, int channel, bool upper, std::shared_ptr<PrmBase> prmBase,
                const PrmRemote& unit) override;
    bool Load(const PrmRemote& unit);
    int channel = 0;
};

// The KVX-832's channel names, "Ch.1" to "Ch.6", with their quantities.
class PropertyChTypeKVX832 : public PropertyChType {
  public:
    // False when the item exists or the index is above 5.
    bool Create(int mode, int index);
    bool Load(const PrmRemote& unit) override;
    int index = 0;
};

// One limit of a KVX-832 channel, with the channel's type and raw bounds.
class PropertyChAlarmLimitKVX832 : public PropertyChAlarmLimitTemperature {
  public:
    bool Create(int mode, int index, bool upper, std::shared_ptr<PrmBase> prmBase,
                const PrmRemote& unit) override;
    bool Load(const PrmRemote& unit);
    int index = 0;
};

class PropertyDownloadKVX832 : public PropertyInterface<PGPDownloadData> {
  public:
    bool Create(int mode, bool detailed);
    bool Load(const PrmRemote& unit);
};

class PropertyDisplayKVX832 : public PropertyInterface<PGPKVX832Display> {
  public:
    bool Create(int mode);
    bool Load(const PrmRemote& unit);
};

class PropertyBtnLockKVX832 : public PropertyInterface<PUPGPBool> {
  public:
    bool Create(int mode);
    bool Load(const PrmRemote& unit);
};

// True when either limit is off, or the lower limit lies below the upper one, each converted
// by its own channel type.
bool AlarmLimitsInOrder(const ChValueCheck* upper, const ChValueCheck* lower);

// The limits of a channel's alarm block from its items (either may be null).
void StoreAlarmLimits(ChannelAlarm& block, const ChValueCheck* upper, const ChValueCheck* lower);

// The download choice as the loggers' download mask: 1 illuminance and UV (or CO2), 2
// temperature and humidity, 3 both.
std::uint8_t DownloadMaskOf(int choice);

class DlgRemoteKVX847 : public DlgRemoteSettings {
  public:
    DlgRemoteKVX847();

  protected:
    bool AddProperties() override;
    bool RestorePlacement() override;
    void LoadValues() override;
    bool Validate() override;
    bool StoreToRecord(PrmRemote& r) override;

    virtual bool AddChType(int channel);
    virtual bool AddAlarmLimit(int channel, bool upper);
    virtual bool AddDownload();
    void ShowAlarmItems() override;

    PropertyChTypeKVX847 chType_{2700, 2706, 2708};
    PropertyChAlarmLimitKVX847 upper_;
    PropertyChAlarmLimitKVX847 lower_;
    PropertyDownload download_;
};

class DlgRemoteKVX846 : public DlgRemoteKVX847 {
  public:
    DlgRemoteKVX846();

  protected:
    bool AddProperties() override;
    bool RestorePlacement() override;
    void LoadValues() override;
    bool Validate() override;
    bool StoreToRecord(PrmRemote& r) override;
    void ShowAlarmItems() override;

    PropertyChTypeKVX846 chType2_{2701, 2706, 2711};
    PropertyChAlarmLimitHumidity humidityUpper_;
    PropertyChAlarmLimitHumidity humidityLower_;
};

class DlgRemoteKVX832 : public DlgRemoteSettings {
  public:
    DlgRemoteKVX832();

  protected:
    bool AddProperties() override;
    bool RestorePlacement() override;
    void LoadValues() override;
    bool Validate() override;
    bool StoreToRecord(PrmRemote& r) override;

    virtual bool AddChType(int index);
    virtual bool AddAlarmLimit(int index, bool upper);
    virtual bool AddDownload();
    void ShowAlarmItems() override;

    std::array<PropertyChTypeKVX832, 6> chTypes_;
    // Upper and lower of channels 0 to 3, then the upper limits of 4 and 5.
    std::array<PropertyChAlarmLimitKVX832, 10> limits_;
    PropertyDownloadKVX832 download_;
    PropertyDisplayKVX832 display_;
    PropertyBtnLockKVX832 lock_;
};

class DlgRemoteKVX835 : public DlgRemoteSettings {
  public:
    DlgRemoteKVX835();

  protected:
    bool AddProperties() override;
    bool RestorePlacement() override;
    void LoadValues() override;
    bool Validate() override;
    bool StoreToRecord(PrmRemote& r) override;
    void ShowAlarmItems() override;
    bool AddDownload();

    std::array<PropertyChTypeKVX835, 3> chTypes_{PropertyChTypeKVX835{2700, 2706, 2830},
                                                 PropertyChTypeKVX835{2701, 2706, 2831},
                                                 PropertyChTypeKVX835{2702, 2706, 2832}};
    PropertyChAlarmLimitCO2 co2Upper_, co2Lower_;
    PropertyChAlarmLimitTemperature temperatureUpper_, temperatureLower_;
    PropertyChAlarmLimitHumidity humidityUpper_, humidityLower_;
    PropertyDownloadKVX835 download_;
    PropertyDisplayKVX835 display_;
    PropertyBtnLockKVX835 lock_;
    PropertyAtmosphericPressureCompensationKVX835 atmos_;
    PropertyAutoCalibrationKVX835 autoCalibration_;
};
