#pragma once
// The settings utility's record of one remote unit: identity and place in the radio network,
// recording and alarm settings, the options of the KVX-832, KVX-835 and KVX-848 families, its
// two scale expressions and a copy of its raw 64-byte settings block. The parameter set keeps a
// list of these ordered by group name, then unit number; dialogs and strategies work on copies
// and compare them to see whether anything changed.
#include <array>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "params/ScaleExpr.h"

// One channel's alarm settings, 8 bytes in this order.
struct ChannelAlarm {
    std::uint8_t upperEnabled = 0;
    std::uint8_t lowerEnabled = 0;
    std::uint16_t judgementTime = 0;  // seconds a value must stay outside before it counts
    std::int16_t upperLimit = 0;      // raw codes of the channel's type
    std::int16_t lowerLimit = 0;
    bool operator==(const ChannelAlarm&) const = default;
};
static_assert(sizeof(ChannelAlarm) == 8);
static_assert(std::is_trivially_copyable_v<ChannelAlarm>);

// A group's radio identity: two 32-bit words, low word first.
using GroupId = std::array<std::uint32_t, 2>;

inline constexpr std::size_t kRemoteChannels = 6;
inline constexpr std::size_t kRemoteBlockSize = 64;

class PrmRemote {
  public:
    PrmRemote();
    PrmRemote(const PrmRemote&) = default;
    PrmRemote& operator=(const PrmRemote&) = default;
    // As a copy, but the scale expressions and the raw block are taken over; the source keeps
    // everything else and is left without them.
    PrmRemote(PrmRemote&& other) noexcept;
    PrmRemote& operator=(PrmRemote&& other) noexcept;
    ~PrmRemote() = default;

    // Whether anything a user can change differs; the group ID, the channel types (but channel
    // 1's of a KVX-848 pulse unit), the version texts and the raw block are not compared.
    bool operator==(const PrmRemote& other) const;

    std::uint32_t serial = 0;
    GroupId groupId{};
    std::wstring groupName;
    // Low byte: the unit's number in its group; a unit occupying two numbers carries the next
    // one in the second byte.
    int unitNumber = 0;
    int repeaterNumber = 0;  // low byte: the repeater it is reached through, 0 = the base unit
    std::wstring name;       // at most 8 bytes in the device
    std::uint8_t channel = 0;
    std::uint8_t band = 0;
    std::uint8_t recordingMode = 0;       // 0 endless, 0x80 one-time
    std::uint16_t recordingInterval = 0;  // seconds
    int minuteInterval = 0;               // seconds
    std::uint8_t alarmMonitoring = 0;
    std::uint8_t autoDownload = 0;
    std::array<ChannelAlarm, kRemoteChannels> alarms{};
    std::uint8_t optionFlag = 0;
    int spareValue = -1;
    int temperatureUnit = 0;  // 0 Celsius, otherwise Fahrenheit
    std::array<int, kRemoteChannels> channelTypes{};
    int inputType = 0;            // KVX-848 input module (161 TC ... 165 pulse)
    std::uint32_t startTime = 0;  // KVX-848 recording start, seconds since 1970, low 32 bits
    std::array<std::wstring, 4> versionTexts;
    std::uint8_t keyLock = 0;  // KVX-832
    std::uint8_t downloadOption = 0;
    std::uint8_t displayChannels = 0;
    std::uint8_t measurementMode = 0;  // KVX-848
    std::uint8_t measurementCount = 0;
    std::uint8_t rangeOption = 0;
    std::uint8_t preheat = 0;
    std::uint16_t preheatTime = 0;
    std::uint8_t pulseDisplay = 0;
    std::uint8_t pulseOption = 0;
    std::vector<ScaleExpr> scaleExprs;  // channels 1 and 2
    std::uint8_t keyLock835 = 0;        // KVX-835
    std::uint8_t downloadOption835 = 0;
    std::uint8_t display835 = 0;
    std::uint8_t option835 = 0;
    std::uint8_t autoCalibration = 0;
    std::uint16_t atmosphericPressure = 0;  // hPa
    std::uint8_t bluetoothEnable = 0;
    std::uint32_t bluetoothPasscode = 0;
    std::uint8_t lx = 0;  // a KVX848B-Lx
    int lxField1 = 0;
    int lxField2 = 0;
    int lxField3 = 0;
    std::vector<std::uint8_t> rawBlock;  // the settings block as last read
};

// The order of group names everywhere in the parameter set: UTF-16 code unit by code unit,
// unsigned, the shorter first when one is a prefix of the other.
int CompareGroupNames(const std::wstring& a, const std::wstring& b);
inline bool GroupNameLess(const std::wstring& a, const std::wstring& b) {
    return CompareGroupNames(a, b) < 0;
}

// Whether a orders before b in a list of remote units: by group name, then by the low byte
// of the unit number.
bool RemoteUnitLess(const PrmRemote& a, const PrmRemote& b);

// The first record of the sorted range [first, last) that does not order before key.
template <class It>
It LowerBoundRemoteUnit(It first, It last, const PrmRemote& key) {
    auto count = last - first;
    while (count > 0) {
        const auto step = count / 2;
        It mid = first + step;
        if (RemoteUnitLess(*mid, key)) {
            first = mid + 1;
            count -= step + 1;
        } else {
            count = step;
        }
    }
    return first;
}
