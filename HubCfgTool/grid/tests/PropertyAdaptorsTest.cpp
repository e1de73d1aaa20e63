/*
 * Checks how adaptors carry a device record into grid items: the flags, visibility, text and value
 * an item has after Create and after Load. The usual path is Create, which builds the adaptor's
 * item for a mode, then Keep, which hands the raw item pointer to the fixture, then Load or
 * LoadLimit, which fills the item from the record. Create has to come first, since the later steps
 * work on the item it makes. The fixture is built anew for each test, so a test may change the
 * record or the base unit without affecting the next one.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/AppStartup.h"
#include "grid/AlarmItems.h"
#include "grid/ChValueItems.h"
#include "grid/ChoiceItems.h"
#include "grid/DisplayAtmosItems.h"
#include "grid/IdentityItems.h"
#include "grid/PUPGPBool.h"
#include "grid/PropertyAdaptors.h"
#include "grid/tests/ShippedLimits.h"
#include "params/PrmBase.h"

namespace {

// The adaptors' items, owned here as a grid would own them.
class Adaptors : public ::testing::Test {
  protected:
    // The values are picked so that a conversion shows up in the result: 600 seconds must read "10
    // min.", and the passcode 0x123456 must read as its hex digits.
    void SetUp() override {
        unit_.serial = 0xC061AB01;
        unit_.groupName = L"Group1";
        unit_.name = L"Unit01";
        unit_.unitNumber = 3;
        unit_.channel = 5;
        unit_.band = 0;
        unit_.recordingMode = 128;
        unit_.recordingInterval = 600;
        unit_.alarmMonitoring = 2;
        unit_.autoDownload = 1;
        unit_.alarms[0].judgementTime = 120;
        unit_.bluetoothEnable = 1;
        unit_.bluetoothPasscode = 0x123456;
        unit_.display835 = 2;
        unit_.downloadOption835 = 0x05;
        unit_.keyLock835 = 1;
        unit_.atmosphericPressure = 1013;
        unit_.autoCalibration = 1;
    }
    // Moves ownership of the item into items_ while the adaptor goes on using its raw pointer, so
    // the adaptor stays usable for the rest of the test. Call it once per created item, as a
    // second call would delete the same item twice. A null item is skipped, which the group
    // adaptor needs in mode 2.
    template <class A>
    A& Keep(A& adaptor) {
        if (adaptor.item) items_.emplace_back(adaptor.item);
        return adaptor;
    }
    PrmRemote unit_;
    std::shared_ptr<PrmBase> base_ = std::make_shared<PrmBase>();
    // Declared after base_, so the items are destroyed while the base unit they may refer to still
    // exists.
    std::vector<std::unique_ptr<PUPGPBase>> items_;
    ShippedLimits limits_;
};

TEST_F(Adaptors, ModesDecideReadOnlyEmphasisAndVisibility) {
    struct Want {
        bool nameReadOnly, nameEmphasis, groupExists, alarmVisible, downloadVisible;
        bool everyReadOnly;
    };
    // One row per mode, 0 to 2. Mode 0 leaves the name editable and emphasized, mode 1 locks the
    // name but not the interval or frequency, and mode 2 locks them all, hides alarm and download,
    // and has no group item.
    const Want wants[3] = {{false, true, true, true, true, false},
                           {true, false, true, true, true, false},
                           {true, false, false, false, false, true}};
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode);
        const Want& w = wants[mode];
        PropertyName name;
        PropertyGroup group;
        PropertyAlarm alarm;
        PropertyDownload download;
        PropertyRecInterval interval;
        PropertyFreq freq;
        PropertySerialNumber serial;
        ASSERT_TRUE(name.Create(mode));
        EXPECT_FALSE(name.Create(mode));  // once only
        ASSERT_TRUE(group.Create(mode, base_));
        ASSERT_TRUE(alarm.Create(mode));
        ASSERT_TRUE(download.Create(mode));
        ASSERT_TRUE(interval.Create(mode));
        ASSERT_TRUE(freq.Create(mode));
        ASSERT_TRUE(serial.Create(mode));
        Keep(name), Keep(group), Keep(alarm), Keep(download), Keep(interval), Keep(freq),
            Keep(serial);
        EXPECT_EQ(name.item->readOnly, w.nameReadOnly);
        EXPECT_EQ(name.item->emphasis, w.nameEmphasis);
        EXPECT_FALSE(name.item->allowEmpty);
        // In mode 2 the group's Create still returns true but leaves item null, and its Load
        // further down must return true without an item.
        EXPECT_EQ(group.item != nullptr, w.groupExists);
        if (group.item) {
            EXPECT_EQ(group.item->readOnly, w.nameReadOnly);
        }
        EXPECT_EQ(alarm.item->IsVisible(), w.alarmVisible);
        EXPECT_EQ(download.item->IsVisible(), w.downloadVisible);
        EXPECT_EQ(interval.item->readOnly, w.everyReadOnly);
        EXPECT_EQ(freq.item->readOnly, w.everyReadOnly);
        EXPECT_TRUE(serial.item->readOnly);
        EXPECT_EQ(interval.item->emphasis, mode == 0);

        EXPECT_TRUE(name.Load(unit_));
        EXPECT_TRUE(group.Load(unit_));
        alarm.Load(unit_), download.Load(unit_), interval.Load(unit_), freq.Load(unit_),
            serial.Load(unit_);
        EXPECT_EQ(name.item->GetValue().text, L"Unit01");
        // Loading from the record must not count as a user's change.
        EXPECT_FALSE(name.item->IsModified());
        // The record's alarmMonitoring is 2 while the item reads 1, so the stored number is not
        // copied as it is.
        EXPECT_EQ(alarm.item->GetValue(), PropValue::Int(1));
        EXPECT_EQ(interval.item->FormatProperty(), L"10 min.");
        EXPECT_EQ(freq.item->GetValue(), PropValue::Int(5));
        EXPECT_EQ(serial.item->FormatProperty(), L"C061AB01");
    }
}

TEST_F(Adaptors, LoadsTheRecordsValues) {
    PropertyRemoteUnitNumber number;
    PropertyRecMode mode;
    PropertyAlarmCondition condition;
    PropertyBluetoothEnable ble;
    PropertyBluetoothPasscode passcode;
    // The braced list is evaluated from left to right before the loop body runs, so the five items
    // exist before the first check.
    for (bool ok :
         {number.Create(1), mode.Create(1), condition.Create(1), ble.Create(1), passcode.Create(1)})
        EXPECT_TRUE(ok);
    Keep(number), Keep(mode), Keep(condition), Keep(ble), Keep(passcode);
    number.Load(unit_), mode.Load(unit_), condition.Load(unit_), ble.Load(unit_);
    passcode.Load(unit_);
    EXPECT_EQ(number.item->FormatProperty(), L"3");
    EXPECT_EQ(mode.item->FormatProperty(), L"ワンタイム");
    EXPECT_EQ(condition.item->FormatProperty(), L"2 min.");
    EXPECT_EQ(ble.item->FormatProperty(), L"ON");
    // The passcode is stored as hex digits and padded to eight places: 0x123456 gives 00123456,
    // where a decimal reading would give 01193046.
    EXPECT_EQ(passcode.item->GetValue().text, L"00123456");
    // A stored passcode of zero is still shown in full as eight zeros; only typed zeros are
    // refused by the item.
    unit_.bluetoothPasscode = 0;
    passcode.Load(unit_);
    EXPECT_EQ(passcode.item->GetValue().text, L"00000000");
    EXPECT_FALSE(passcode.item->IsModified());
}

TEST_F(Adaptors, BandShowsOnlyForANonZeroBand) {
    PropertyBand band;
    ASSERT_TRUE(band.Create(0));
    Keep(band);
    EXPECT_FALSE(band.item->IsVisible());
    EXPECT_TRUE(band.Load(unit_));
    EXPECT_FALSE(band.item->IsVisible());
    unit_.band = 3;
    // The false return does not mean the load was dropped: the item becomes visible and shows 3.
    // For band 0 the same call returns true and the item stays hidden.
    EXPECT_FALSE(band.Load(unit_));
    EXPECT_TRUE(band.item->IsVisible());
    EXPECT_EQ(band.item->FormatProperty(), L"3");
}

TEST_F(Adaptors, TheKVX835Settings) {
    PropertyChTypeKVX835 type(2700, 2706, 2830);
    PropertyDisplayKVX835 display;
    PropertyDownloadKVX835 download;
    PropertyBtnLockKVX835 lock;
    PropertyAtmosphericPressureCompensationKVX835 pressure;
    PropertyAutoCalibrationKVX835 calibration;
    EXPECT_TRUE(type.Create(0));
    EXPECT_TRUE(display.Create(0));
    EXPECT_TRUE(download.Create(0, true));
    EXPECT_TRUE(lock.Create(0));
    EXPECT_TRUE(pressure.Create(0));
    EXPECT_TRUE(calibration.Create(0));
    Keep(type), Keep(display), Keep(download), Keep(lock), Keep(pressure), Keep(calibration);
    EXPECT_EQ(type.item->GetName(), L"Ch.1");
    // This text is there straight after Create; the type adaptor is never loaded from the record
    // in this test.
    EXPECT_EQ(type.item->GetValue().text, L"CO2");
    EXPECT_TRUE(type.item->readOnly);
    EXPECT_TRUE(type.item->fullWidthAllowed);
    EXPECT_EQ(pressure.item->GetData(), 2845u);
    EXPECT_FALSE(calibration.item->emphasis);

    display.Load(unit_), lock.Load(unit_), pressure.Load(unit_), calibration.Load(unit_);
    EXPECT_EQ(display.item->FormatProperty(), L"CO2 / 湿度");
    EXPECT_EQ(lock.item->GetValue(), PropValue::Int(1));
    EXPECT_EQ(pressure.item->FormatProperty(), L"1013 hPa");
    EXPECT_EQ(calibration.item->GetValue(), PropValue::Int(1));
    // The cases fit a mask in which bit 0 or 1 adds 1 and bit 2 or 3 adds 2. So 0x05 has one bit
    // of each pair and gives 3, 0x0C has only the upper pair and gives 2, and 0x02 gives 1. The
    // same adaptor is loaded again for each case, so each load must replace the value before it.
    struct Case {
        std::uint8_t option;
        int want;
    } cases[] = {{0x05, 3}, {0x0C, 2}, {0x02, 1}, {0x00, 0}};
    for (const Case& c : cases) {
        unit_.downloadOption835 = c.option;
        download.Load(unit_);
        EXPECT_EQ(download.item->GetValue(), PropValue::Int(c.want));
    }
}

TEST_F(Adaptors, AlarmLimits) {
    unit_.alarms[2].upperEnabled = 1;
    // Humidity is held in tenths of a percent with 1000 added: (1800 - 1000) / 10 = 80. The range
    // of 1000 to 2000 checked below is therefore 0 to 100 %.
    unit_.alarms[2].upperLimit = 1800;  // 80 %
    PropertyChAlarmLimitHumidity humidity;
    // The second argument is a channel index from zero, so 2 is named Ch.3, and true selects the
    // upper limit.
    ASSERT_TRUE(humidity.Create(1, 2, true, 208));
    Keep(humidity);
    EXPECT_EQ(humidity.item->GetName(), L"Ch.3 上限値 (湿度)");
    EXPECT_EQ(humidity.item->Minimum(), 1000);
    EXPECT_EQ(humidity.item->Maximum(), 2000);
    // LoadLimit takes one channel's alarm entry, not the whole record; upperEnabled sets the check
    // box and upperLimit the value.
    humidity.LoadLimit(unit_.alarms[2]);
    EXPECT_TRUE(humidity.item->checked);
    EXPECT_EQ(humidity.item->GetValue(), PropValue::Int(1800));
    EXPECT_FALSE(humidity.item->IsModified());

    // The base unit and the record are given different temperature units on purpose, so that
    // chType tells which of the two was used: 14 from the base unit in mode 0, 13 from the record
    // in mode 2.
    base_->uinf->params["UNITS"] = {'1'};
    unit_.temperatureUnit = 0;
    PropertyChAlarmLimitTemperature upper, info;
    ASSERT_TRUE(upper.Create(0, 1, true, base_, unit_));
    ASSERT_TRUE(info.Create(2, 1, false, base_, unit_));
    Keep(upper), Keep(info);
    EXPECT_EQ(upper.item->chType, 14);  // the base unit's unit
    EXPECT_EQ(info.item->chType, 13);   // in the information mode the record's
    EXPECT_TRUE(info.item->readOnly);
    EXPECT_EQ(info.item->GetDescription(), L"警報監視に使用する下限値です。");

    PropertyChAlarmLimitCO2 co2;
    ASSERT_TRUE(co2.Create(0, 0, false));
    Keep(co2);
    EXPECT_EQ(co2.item->GetName(), L"Ch.1 下限値 (CO2)");
    EXPECT_EQ(co2.item->converter->TypeCode(), 66);
    EXPECT_EQ(co2.item->Maximum(), 6596);
}

}  // namespace
