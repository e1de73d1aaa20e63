#pragma once
// The data sets a simulated KVX844DC collector holds: each is the header the collector sends
// for it (the data of its header reply) and its recorded bytes. The sample set covers the
// logger families the collector manager reads, each with the header layout of its family.
//
// Header (the header reply's data; little-endian), as the simulator writes it:
//   offset  size  field
//   2       2     model code
//   4       2     recording interval, seconds
//   6       8     group name, zero-padded
//   14      8     remote-unit name, zero-padded
//   22      4     recording start time, seconds since 1970
//   26      4     last data time
//   30      1     channel 2's type code (the data-set header's byte 32)
//   31      1     channel 1's type code (the data-set header's byte 33)
//   32      1     block form (model 1127: 2 = two-channel block; 1152: 3 = 192-byte table)
//   33      1     recording mode (bit 7: one-time)
//   34      1     start method
//   35      1     flags (bit 0: Fahrenheit)
//   38      8     channel 1 lower, upper, channel 2 lower, upper limit (raw u16)
//   46      8     remote-unit name again (the 8-byte form)
//   54      4     collection time
//   60      2     byte count of the recorded data
//   63      1     variant byte
//   64      ...   the family's block: a 128-byte channel block, a 192-byte logger table, or
//                 the LK-32Ui's 192 bytes; then, for the KVX-848 family, the scale text (at 192)
#include <cstddef>
#include <cstdint>
#include <vector>

namespace nqsim {

struct CollectorHeaderLayout {
    static constexpr std::size_t kModelCode = 2;
    static constexpr std::size_t kInterval = 4;
    static constexpr std::size_t kGroup = 6;
    static constexpr std::size_t kUnit = 14;
    static constexpr std::size_t kNameSize = 8;
    static constexpr std::size_t kStart = 22;
    static constexpr std::size_t kLast = 26;
    static constexpr std::size_t kChannelTypes = 30;
    static constexpr std::size_t kBlockForm = 32;
    static constexpr std::size_t kRecordMode = 33;
    static constexpr std::size_t kStartMethod = 34;
    static constexpr std::size_t kFlags = 35;
    static constexpr std::size_t kLimits = 38;
    static constexpr std::size_t kUnit8 = 46;
    static constexpr std::size_t kCollected = 54;
    static constexpr std::size_t kByteCount = 60;
    static constexpr std::size_t kVariant = 63;
    static constexpr std::size_t kBlock = 64;
    static constexpr std::size_t kScaleText = 192;
};

struct CollectorDataSet {
    std::vector<std::uint8_t> header;
    std::vector<std::uint8_t> data;

    std::uint16_t modelCode() const;
};

// The machine code a KVX844DC reports for itself.
inline constexpr std::uint16_t kCollectorMachineCode = 1144;

// Six data sets of six models, in this order: KVX-848-TC (161, 2,880 bytes), KVX-848-HP (175,
// 4,096 bytes), KVX-848-P (165, 1,026 bytes), KVX-832 (1127, 2,048 bytes, logger-table form),
// KVX-835 (1152, 1,536 bytes, 192-byte form) and LK-32Ui (1111, 3,000 bytes). The same every time.
std::vector<CollectorDataSet> CollectorSampleDataSets();

// One data set of every further family the collector manager writes files for, in this order:
// 85, 92, 93, 94 (the older temperature/humidity loggers), 162, 163, 164 (a millivolt range
// without a scale), 165 counting ('N') and 165 pulse ('M'), 166 (a 163 of a decibel channel),
// 1127 two-channel (illuminance and UV, 128-byte block), 1152 one-channel (CO2) and two-channel
// (temperature and humidity), both 128-byte blocks. A test puts them into the collector's state;
// the default six stay as they are.
std::vector<CollectorDataSet> CollectorFamilyDataSets();

// The sample set and the further families together: every family above once or more.
std::vector<CollectorDataSet> CollectorAllFamilyDataSets();

// A data set of model 161 with `bytes` recorded bytes (for the benchmarks: any size up to 65,534).
CollectorDataSet CollectorTemperatureDataSet(std::uint16_t bytes);

}  // namespace nqsim
