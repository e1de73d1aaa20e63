#pragma once
// The collector manager's record of one data set held in the collector, as the row builders
// fill it from the data set's header. Copied by value between the view, its dialogs and the
// download; a reset record (a default one) has every number 0 and every text empty.
#include <array>
#include <cstdint>
#include <string>

struct DataSetRow {
    struct Limit {
        std::uint16_t upper = 0;
        std::uint16_t lower = 0;
        bool operator==(const Limit&) const = default;
    };

    std::int32_t number = 0;  // in collector order, from 1
    std::uint16_t model = 0;
    std::wstring groupName;
    std::wstring unitName;  // remote-unit name
    std::array<std::wstring, 4> channelNames;
    std::int32_t interval = 0;                   // seconds
    std::uint8_t recordMode = 0;                 // bit 7: one-time, else endless
    std::uint8_t startMethod = 0;                // 0 immediate, 1 reserved, 2 manual
    std::int32_t sampleCount = 0;                // 16-bit values, all channels together
    std::array<std::uint8_t, 4> channelTypes{};  // 0 or 0xFF: no such channel
    std::uint32_t collectionTime = 0;            // seconds since 1970
    std::wstring collectionText;
    std::uint32_t startTime = 0;
    std::wstring startText;
    std::wstring lastText;
    std::wstring savePath;
    std::int32_t downloadStatus = 0;  // 0 none, 1 done, -1 failed, -2 file name changed
    std::uint8_t namingRule = 0;      // 0 not set, 1..6 part orders, 20 free name
    std::uint8_t textDelimiter = 0;   // 0 no text export, 1 comma, 2 tab, 3 space, 4 semicolon
    std::uint8_t dateFormat = 0;      // 0 Japanese order, 1 month-day-year, 2 day-month-year
    std::uint8_t lkzOutput = 0;
    // Channels; for 1127 and 1152 also which part of the logger the data set holds.
    std::int32_t channelCount = 0;
    std::int32_t graphKind = 0;     // 0..3: which graph program shows it
    std::array<Limit, 4> limits{};  // raw values
    std::uint16_t integratedLuxUpper = 0;
    std::uint16_t integratedUvUpper = 0;
    std::uint16_t integratedLux = 0;
    std::uint16_t integratedUv = 0;
    std::uint8_t limitsFlag = 0;
    std::uint8_t averageFlag = 0;
    std::array<std::wstring, 2> channelUnits;  // the unit lines of channels 1 and 2
    std::uint32_t pulseCount = 0;
    std::uint8_t risingEdge = 0;
    std::uint8_t alarmTargets = 0;
    std::uint8_t variant = 0;  // byte 63 of the raw header, for the B model names

    bool operator==(const DataSetRow&) const = default;
};
