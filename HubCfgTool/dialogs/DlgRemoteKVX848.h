#pragma once
// The settings dialogs of the KVX-848 family, one remote unit that takes exchangeable input
// modules: 4-20 mA, voltage, the noise-and-vibration input (a voltage module with the Lx option),
// pulses, thermocouples and Pt sensors. DlgRemoteKVX848 holds what every module shares (channel
// type, recording interval and method, scale expressions, automatic download, the module word in
// the caption, the alarm section's parts, the checks before Apply and the shared storing); each
// module dialog assembles its items from these and adds its own. The factory creates them by the
// record's module type.
#include <array>
#include <memory>

#include "SerialNumber/SerialNumber.h"
#include "dialogs/DlgRemoteSettings.h"
#include "grid/AlarmItems.h"
#include "grid/ChValueItems.h"
#include "grid/ChoiceItems.h"
#include "grid/IdentityItems.h"
#include "grid/PUPGPBool.h"
#include "grid/PropertyAdaptors.h"
#include "grid/ScaleExprItems.h"

// The read-only measured quantity of channel 1 or 2, by the record's module.
class PropertyChTypeKVX848 : public PropertyChType {
  public:
    // False for a channel other than 0 and 1, or when the item exists.
    bool Create(int mode, const PrmRemote& unit, int channel);
    bool Load(const PrmRemote& unit) override;
    int channel = 0;
};

// The recording method: instantaneous (0) or average (1).
class PropertyMeasurementMode : public PropertyInterface<PGPMeasurementMode> {
  public:
    virtual ~PropertyMeasurementMode() = default;
    virtual bool Create(int mode);
    virtual bool Load(const PrmRemote& unit);
};

// A channel's scale expression.
class PropertyScaleExpr : public PropertyInterface<PGPScaleExpr> {
  public:
    virtual ~PropertyScaleExpr() = default;
    virtual bool Create(int mode, int channel);
    virtual bool Load(const PrmRemote& unit);
    int channel = 0;
};

// The voltage module's channel-1 expression, edited in V against the unit's mV.
class PropertyScaleExprVT : public PropertyScaleExpr {
  public:
    bool Create(int mode, int channel) override;
};

class DlgRemoteKVX848 : public DlgRemoteSettings {
  public:
    void OnPropertyChanged(PUPGPBase* item) override;

  protected:
    DlgRemoteKVX848();

    bool SetCaption() override;
    bool AddProperties() override;
    void LoadValues() override;
    void ShowAlarmItems() override { OnAlarmChanged(); }

    virtual bool AddChannelType(int channel);
    virtual bool AddScaleExpr(int channel);
    virtual void LoadScaleExpr(int channel);
    virtual bool AddDownload();
    virtual bool CopyRecord(PrmRemote& out);

    // The alarm section's parts (the switch and the judgement time are the base's adaptors; the
    // modules make their own judgement-time item).
    virtual void LoadAlarm();
    virtual bool AddAlarmCondition();
    virtual void LoadAlarmCondition();
    virtual bool AddUpperLimit() { return AddLimit(true); }
    virtual void LoadUpperLimit();
    virtual bool AddLowerLimit() { return AddLimit(false); }
    virtual void LoadLowerLimit();
    // A converter limit of the module's type, raw range and quantity text.
    bool AddConverterLimit(bool upper, int chType, int highest, unsigned quantityId);
    virtual bool AddLimit(bool upper) = 0;

    // Change handlers, routed by the changed item's data.
    virtual void OnScaleExprChanged();
    virtual void OnAlarmChanged();
    virtual void OnIntervalChanged() {}
    virtual void OnMeasurementModeChanged() {}
    virtual void OnPreheatChanged() {}
    virtual void OnSamplingChanged() {}
    virtual void OnAlarmMonitoredChanged() {}

    // The checks before Apply, in their order; false after the message.
    bool NameIsFree(bool alsoWhenChanged) const;
    bool LimitsAreSet() const;
    bool ScaleChangeConfirmed(bool skip) const;
    bool ScaleUnitsRepresentable() const;

    // What every module stores: interval (the second word at least `minuteFloor` seconds),
    // recording mode, alarm block, recording method, scale expressions, download.
    void StoreShared(PrmRemote& r, int minuteFloor) const;
    int Interval() const { return ItemInt(recInterval_.item); }
    // The record's expression of a channel, made to exist.
    static ScaleExpr& ExprOf(PrmRemote& r, std::size_t channel);
    // Sets the proposed unit of both expressions and gives an unused expression without unit
    // text the unit.
    void ProposeUnit(unsigned unitId);
    // A new unit's channel-1 alarm block.
    void NewAlarmBlock(std::uint16_t judgement);
    // A new unit: instantaneous recording with the sample setting, the alarm block, no
    // expression on channel 1.
    void PrimeNewUnit(std::uint8_t sampleSetting, std::uint16_t judgement);
    // Alarm switch, judgement time, upper and lower limit from the record.
    void LoadAlarmSection();
    bool IsLx() const { return prmRemote_ && prmRemote_->lx != 0; }

    std::array<PropertyChTypeKVX848, 2> chTypes_;
    PropertyMeasurementMode measurementMode_;
    std::array<std::unique_ptr<PropertyScaleExpr>, 2> scaleExprs_;
    PropertyDownload download_;

    ChValueCheck* upper_ = nullptr;
    ChValueCheck* lower_ = nullptr;
};

class DlgRemoteKVX848CU : public DlgRemoteKVX848 {
  public:
    DlgRemoteKVX848CU() = default;

  protected:
    bool AddProperties() override;
    bool RestorePlacement() override;
    void LoadValues() override;
    bool FinishInit() override;
    bool Validate() override;
    bool StoreToRecord(PrmRemote& r) override;
    bool AddAlarmCondition() override;
    bool AddLimit(bool upper) override;
};

class DlgRemoteKVX848VT : public DlgRemoteKVX848 {
  public:
    DlgRemoteKVX848VT() = default;

  protected:
    bool AddProperties() override;
    bool RestorePlacement() override;
    void LoadValues() override;
    bool FinishInit() override;
    bool Validate() override;
    bool StoreToRecord(PrmRemote& r) override;
    bool AddScaleExpr(int channel) override;
    bool AddAlarmCondition() override;
    bool AddLimit(bool upper) override;
    void OnIntervalChanged() override { OnPreheatChanged(); }
    void OnMeasurementModeChanged() override { OnPreheatChanged(); }
    void OnPreheatChanged() override;

    virtual bool AddPreheat();
    virtual void LoadPreheat();
    virtual bool AddPreheatTime();
    virtual void LoadPreheatTime();
    virtual bool AddMeasurementRange();
    virtual void LoadMeasurementRange();

    PUPGPBool* preheat_ = nullptr;
    PGPPreheatTime* preheatTime_ = nullptr;
    PGPMeasurementRange* range_ = nullptr;
};

class DlgRemoteKVX848QZB : public DlgRemoteKVX848 {
  public:
    DlgRemoteKVX848QZB() = default;

  protected:
    bool AddProperties() override;
    bool RestorePlacement() override;
    void LoadValues() override;
    bool FinishInit() override;
    bool Validate() override;
    bool StoreToRecord(PrmRemote& r) override;
    bool AddAlarmCondition() override;
    bool AddLimit(bool upper) override;
    void OnSamplingChanged() override;

    virtual bool AddSampling();
    virtual void LoadSampling();
    virtual bool AddCalcMode();
    virtual void LoadCalcMode();
    virtual bool AddCalcInterval();
    virtual void LoadCalcInterval();

    PGPQZBSampling* sampling_ = nullptr;
    PGPQZBCalcMode* calcMode_ = nullptr;
    PGPQZBCalcInterval* calcInterval_ = nullptr;
};

class DlgRemoteKVX848PL : public DlgRemoteKVX848 {
  public:
    DlgRemoteKVX848PL() = default;

  protected:
    bool AddProperties() override;
    bool RestorePlacement() override;
    void LoadValues() override;
    bool FinishInit() override;
    bool Validate() override;
    bool StoreToRecord(PrmRemote& r) override;
    bool AddScaleExpr(int channel) override;
    bool AddAlarmCondition() override;
    bool AddLimit(bool upper) override;
    void OnIntervalChanged() override;
    void OnAlarmChanged() override;
    void OnAlarmMonitoredChanged() override;

    virtual bool AddPulseKind();
    virtual void LoadPulseKind();
    virtual bool AddChatteringFilter();
    virtual void LoadChatteringFilter();
    virtual bool AddDisplay();
    virtual void LoadDisplay();
    virtual bool AddAlarmMonitored();
    virtual void LoadAlarmMonitored();
    // The alarm watches the pulse count (not an event).
    bool MonitorsPulses() const { return ItemInt(monitored_) == 0; }

    PGPPolarity* pulseKind_ = nullptr;
    PUPGPBool* chattering_ = nullptr;
    PGPKVX848PLDisplay* display_ = nullptr;
    PGPAlarmMonitored* monitored_ = nullptr;
};

class DlgRemoteKVX848TC : public DlgRemoteKVX848 {
  public:
    DlgRemoteKVX848TC() = default;

  protected:
    bool AddProperties() override;
    bool RestorePlacement() override;
    void LoadValues() override;
    bool FinishInit() override;
    bool Validate() override;
    bool StoreToRecord(PrmRemote& r) override;
    bool AddLimit(bool upper) override;

    virtual bool AddSensorType();
    virtual void LoadSensorType();
    // The sensor code in bits 1 to 3, bit 0 set when the base unit measures in °F.
    virtual int GetModuleSetting() const;

    PUPGPDropDownList* sensorType_ = nullptr;
    std::array<PropertyChAlarmLimitTemperature, 2> limits_;  // upper, lower
};

class DlgRemoteKVX848PT : public DlgRemoteKVX848TC {
  public:
    DlgRemoteKVX848PT() = default;

  protected:
    bool AddSensorType() override;
    void LoadSensorType() override;
    int GetModuleSetting() const override;
};

// The module word of the caption ("熱電対", ..., "騒音振動(L5, L10)" with the Lx option).
std::wstring Kvx848ModuleWord(const PrmRemote& unit);
// The pulse module's alarm-monitored code from the choice and the pulse kind (0 rising).
std::uint8_t AlarmMonitoredCode(int choice, int pulseKind);
