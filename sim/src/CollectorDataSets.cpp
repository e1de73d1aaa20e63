#include "nqsim/CollectorDataSets.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>

#include "nq/bytes.h"
#include "nqsim/LoggerDevice.h"

namespace nqsim {
namespace {

using H = CollectorHeaderLayout;

// 2024-05-01 09:00:00 UTC: the first sample of the first data set.
constexpr std::uint32_t kFirstStart = 1714554000;
// The collector gathered each data set half an hour after its last sample.
constexpr std::uint32_t kCollectedAfter = 1800;
// Limits of a channel that has none.
constexpr std::uint16_t kNoLimit = 0xEEEE;

void putText(std::vector<std::uint8_t>& b, std::size_t at, std::size_t width, const char* text) {
    std::fill_n(b.begin() + static_cast<std::ptrdiff_t>(at), width, std::uint8_t{0});
    std::memcpy(&b[at], text, std::min(width, std::strlen(text)));
}

// A serial number: model letter in bits 17..23, then a running number.
constexpr std::uint32_t serialOf(char letter, std::uint16_t number) {
    return (static_cast<std::uint32_t>(letter) << 17) | number;
}

struct Recording {
    std::uint16_t modelCode;
    std::uint16_t interval;
    const char* group;
    const char* unit;
    std::uint32_t start;
    std::uint8_t types[2];
    std::uint8_t blockForm;
    std::uint16_t limits[4];  // ch1 lower, upper, ch2 lower, upper
    std::uint8_t variant;
    std::size_t headerSize;
    int channels;  // values are interleaved, one per channel per sample
    std::uint16_t bytes;
};

// The recorded values: channel c of sample i from `value`.
std::vector<std::uint8_t> samples(const Recording& r,
                                  const std::function<std::uint16_t(int c, int i)>& value) {
    std::vector<std::uint8_t> out(r.bytes, 0);
    for (std::size_t k = 0; k + 1 < out.size(); k += 2) {
        const int n = static_cast<int>(k / 2);
        nq::le::put16(out, k, value(n % r.channels, n / r.channels));
    }
    return out;
}

std::uint32_t lastSampleTime(const Recording& r) {
    const int count = r.bytes / 2 / r.channels;
    return r.start + r.interval * static_cast<std::uint32_t>(std::max(count - 1, 0));
}

// The first 64 bytes, common to every family.
std::vector<std::uint8_t> header(const Recording& r) {
    std::vector<std::uint8_t> h(r.headerSize, 0);
    nq::le::put16(h, H::kModelCode, r.modelCode);
    nq::le::put16(h, H::kInterval, r.interval);
    putText(h, H::kGroup, H::kNameSize, r.group);
    putText(h, H::kUnit, H::kNameSize, r.unit);
    nq::le::put32(h, H::kStart, r.start);
    nq::le::put32(h, H::kLast, lastSampleTime(r));
    // Channel 2's type first: the collector library moves the two bytes to the data-set
    // header's bytes 32 and 33, where the collector manager reads channel 2's type (175, the
    // older loggers) and channel 1's (the analog and pulse families).
    h[H::kChannelTypes] = r.types[1];
    h[H::kChannelTypes + 1] = r.types[0];
    h[H::kBlockForm] = r.blockForm;
    for (std::size_t i = 0; i < 4; ++i) nq::le::put16(h, H::kLimits + 2 * i, r.limits[i]);
    putText(h, H::kUnit8, H::kNameSize, r.unit);
    nq::le::put32(h, H::kCollected, lastSampleTime(r) + kCollectedAfter);
    nq::le::put16(h, H::kByteCount, r.bytes);
    h[H::kVariant] = r.variant;
    return h;
}

// The KVX-848 family's 128-byte channel block at header 64.
void channelBlock(std::vector<std::uint8_t>& h, const Recording& r, std::uint32_t serial) {
    const std::size_t b = H::kBlock;
    nq::le::put16(h, b + 0, r.interval);
    h[b + 16] = 0x01;  // measuring range
    nq::le::put16(h, b + 20, r.limits[0]);
    nq::le::put16(h, b + 22, r.limits[1]);
    nq::le::put16(h, b + 25, r.limits[2]);
    nq::le::put16(h, b + 27, r.limits[3]);
    h[b + 29] = r.limits[0] != kNoLimit ? 1 : 0;  // limits set
    nq::le::put16(h, b + 30, r.bytes);
    nq::le::put16(h, b + 34,
                  static_cast<std::uint16_t>(r.bytes / 2 / r.channels));  // last data number
    nq::le::put32(h, b + 36, serial);
    h[b + 42] = r.types[0];
    h[b + 43] = r.types[1];
    putText(h, b + 52, 8, r.unit);
    h[b + 61] = 3;  // radio channel
    h[b + 62] = static_cast<std::uint8_t>(r.modelCode & 0xFF);
}

// Temperatures as the loggers code them: tenths of a degree above -100 °C.
std::uint16_t temperatureCode(double celsius) {
    return static_cast<std::uint16_t>(std::lround((celsius + 100.0) * 10.0));
}

// Relative humidity the same way: tenths of a percent plus 1000.
std::uint16_t humidityCode(double percent) {
    return temperatureCode(percent);
}

double daily(int i, int perDay, double mean, double swing) {
    return mean + swing * std::sin(2.0 * std::numbers::pi * i / perDay);
}

CollectorDataSet temperature161(std::uint16_t bytes, std::uint32_t start) {
    const Recording r{161,      600,
                      "1F-Lab", "Office",
                      start,    {13, 0xFF},
                      0,        {temperatureCode(15.0), temperatureCode(30.0), kNoLimit, kNoLimit},
                      0,        320,
                      1,        bytes};
    CollectorDataSet s{header(r), {}};
    channelBlock(s.header, r, serialOf('a', 0x0101));
    s.data = samples(r, [](int, int i) { return temperatureCode(daily(i, 144, 23.5, 2.5)); });
    return s;
}

CollectorDataSet temperatureHumidity175(std::uint32_t start) {
    const std::uint16_t limits[4] = {temperatureCode(5.0), temperatureCode(25.0),
                                     humidityCode(20.0), humidityCode(80.0)};
    const Recording r{175,   300,       "1F-Lab", "Storage",
                      start, {13, 208}, 0,        {limits[0], limits[1], limits[2], limits[3]},
                      0,     320,       2,        4096};
    CollectorDataSet s{header(r), {}};
    channelBlock(s.header, r, serialOf('b', 0x0202));
    s.data = samples(r, [](int c, int i) -> std::uint16_t {
        if (c == 0) return temperatureCode(daily(i, 288, 18.0, 3.0));
        return humidityCode(daily(i, 288, 55.0, 10.0));
    });
    return s;
}

CollectorDataSet pulse165(std::uint32_t start) {
    const Recording r{165,   3600,       "Plant", "Meter-A",
                      start, {77, 0xFF}, 0,       {kNoLimit, 5000, kNoLimit, kNoLimit},
                      0,     320,        1,       1026};
    CollectorDataSet s{header(r), {}};
    channelBlock(s.header, r, serialOf('a', 0x0303));
    s.header[H::kBlock + 24] = 0x01;                  // alarm on channel 1
    nq::le::put32(s.header, H::kBlock + 25, 123456);  // pulse count
    // Slope, offset, digits and unit of channel 1: one count is half a cubic metre.
    const char scale[] = "0.5\n0\n1\nm3\n";
    std::memcpy(&s.header[H::kScaleText], scale, sizeof scale - 1);
    s.data = samples(r, [](int, int i) {
        return static_cast<std::uint16_t>(40 + (i * 37) % 25 +
                                          (i % 24 > 8 && i % 24 < 18 ? 60 : 0));
    });
    return s;
}

CollectorDataSet kvx832(std::uint32_t start) {
    const std::uint32_t serial = serialOf('`', 0x1234);
    const Recording r{1127,  600,      "GROUP1", "KVX-832",
                      start, {73, 85}, 0,        {kNoLimit, kNoLimit, kNoLimit, kNoLimit},
                      0,     256,      4,        2048};
    CollectorDataSet s{header(r), {}};
    LoggerOptions options;
    options.serial = serial;
    options.modelCode = 1127;
    const auto table = LoggerDevice::initialState(options).table;
    std::copy(table.begin(), table.end(), s.header.begin() + H::kBlock);
    nq::le::put16(s.header, H::kBlock + LoggerTableLayout::kInterval, r.interval);
    nq::le::put16(s.header, H::kBlock + 56, static_cast<std::uint16_t>(r.bytes / 2 / r.channels));
    nq::le::put16(s.header, H::kBlock + 58, r.bytes);
    s.data = samples(r, [](int c, int i) -> std::uint16_t {
        switch (c) {
            case 0:
                return static_cast<std::uint16_t>(std::max(0.0, daily(i, 144, 300, 600)));
            case 1:
                return static_cast<std::uint16_t>(std::max(0.0, daily(i, 144, 5, 20)));
            case 2:
                return temperatureCode(daily(i, 144, 22.0, 2.0));
            default:
                return humidityCode(daily(i, 144, 50.0, 8.0));
        }
    });
    return s;
}

CollectorDataSet kvx835(std::uint32_t start) {
    const std::uint32_t serial = serialOf('b', 0x0835);
    const Recording r{1152,  300,      "GROUP2", "CO2-Room",
                      start, {66, 13}, 3,        {400, 1500, kNoLimit, kNoLimit},
                      0,     256,      3,        1536};
    CollectorDataSet s{header(r), {}};
    LoggerOptions options;
    options.serial = serial;
    options.model = LoggerModel::Kvx835;
    options.modelCode = 1152;
    auto table = LoggerDevice::initialState(options).table;
    // CO2 alarm limits of 400 and 1500 ppm (a value below 4096 ppm codes as itself).
    nq::le::put16(table, 18, r.limits[0]);
    nq::le::put16(table, 20, r.limits[1]);
    const std::uint8_t types[4] = {66, 13, 208, 0};  // CO2, temperature, humidity
    std::memcpy(&table[LoggerTableLayout::kChannelTypes], types, 4);
    std::memset(&table[LoggerTableLayout::kName], 0, 8);
    std::memcpy(&table[LoggerTableLayout::kName], "CO2-Room", 8);
    std::copy(table.begin(), table.end(), s.header.begin() + H::kBlock);
    nq::le::put16(s.header, H::kBlock + 56, static_cast<std::uint16_t>(r.bytes / 2 / r.channels));
    nq::le::put16(s.header, H::kBlock + 58, r.bytes);
    s.data = samples(r, [](int c, int i) -> std::uint16_t {
        switch (c) {
            case 0:
                return static_cast<std::uint16_t>(std::lround(daily(i, 288, 700, 250)));
            case 1:
                return temperatureCode(daily(i, 288, 21.0, 1.5));
            default:
                return humidityCode(daily(i, 288, 45.0, 5.0));
        }
    });
    return s;
}

CollectorDataSet lk32ui(std::uint32_t start) {
    const Recording r{1111,  60,       "", "LUX-1",
                      start, {73, 85}, 0,  {kNoLimit, kNoLimit, kNoLimit, kNoLimit},
                      0,     256,      4,  3000};
    CollectorDataSet s{header(r), {}};
    auto& h = s.header;
    // The LK-32Ui's own 192 bytes; the comments give where each field lies in the 196-byte
    // block the host library spreads them into.
    nq::le::put16(h, 64, r.interval);
    h[105] = 0;                          // block 44: unit selection (Celsius)
    h[114] = 73;                         // block 53: channel 1 type
    h[115] = 85;                         // block 54: channel 2 type
    h[117] = 208;                        // block 56: channel 4 type
    putText(h, 128, 16, "Illuminance");  // block 68
    putText(h, 144, 16, "UV");           // block 84
    putText(h, 160, 16, "Temperature");  // block 100
    putText(h, 176, 16, "Humidity");     // block 116
    putText(h, 192, 16, "Window");       // block 132
    putText(h, 210, 8, "LUX-1");         // block 150
    s.data = samples(r, [](int c, int i) -> std::uint16_t {
        if (c == 2) return temperatureCode(daily(i, 1440, 21.0, 1.0));
        if (c == 3) return humidityCode(daily(i, 1440, 40.0, 5.0));
        return static_cast<std::uint16_t>(1000 * (c + 1) + (i * 13 + c * 7) % 200);
    });
    return s;
}

CollectorDataSet temperature162(std::uint32_t start) {
    CollectorDataSet s = temperature161(1400, start);
    nq::le::put16(s.header, H::kModelCode, 162);
    s.header[H::kBlock + 62] = 162;
    putText(s.header, H::kUnit, H::kNameSize, "Freezer");
    return s;
}

// The older loggers' 64-byte block at header 64 (the layout of the channel block), with the
// serial number whose letter names the logger kind.
CollectorDataSet olderLogger(std::uint16_t model, char letter, int channels, std::uint16_t bytes,
                             std::uint32_t start) {
    const Recording r{model,    300,
                      "",       channels == 2 ? "TH-Room" : "T-Room",
                      start,    {13, static_cast<std::uint8_t>(channels == 2 ? 208 : 0xFF)},
                      0,        {temperatureCode(10.0), temperatureCode(28.0), 1300, 1700},
                      0,        128,
                      channels, bytes};
    CollectorDataSet s{header(r), {}};
    channelBlock(s.header, r, serialOf(letter, model));
    // One-time recordings; the 93 was started by hand.
    s.header[H::kRecordMode] = 0x80;
    s.header[H::kStartMethod] = model == 93 ? 2 : 0;
    s.data = samples(r, [](int c, int i) -> std::uint16_t {
        if (c == 0) return temperatureCode(daily(i, 288, 20.0, 4.0));
        return static_cast<std::uint16_t>(1000 + std::lround(daily(i, 288, 50.0, 15.0) * 10.0));
    });
    return s;
}

// A KVX-848 analog data set: `kind` is the channel's type byte, `range` the measuring range,
// `scale` the scale text.
CollectorDataSet analog848(std::uint16_t model, std::uint8_t kind, std::uint8_t range,
                           const char* scale, std::uint32_t start) {
    const Recording r{model, 60,           "Line-2", "Analog",
                      start, {kind, 0xFF}, 0,        {kNoLimit, kNoLimit, kNoLimit, kNoLimit},
                      0,     320,          1,        1200};
    CollectorDataSet s{header(r), {}};
    channelBlock(s.header, r, serialOf('a', model));
    s.header[H::kBlock + 16] = range;
    s.header[H::kBlock + 29] = 3;  // both limits set
    nq::le::put16(s.header, H::kBlock + 20, 0x0100);
    nq::le::put16(s.header, H::kBlock + 22, 0x0800);
    if (kind == 'N' || kind == 'M') nq::le::put32(s.header, H::kBlock + 25, 4321);
    if (scale) std::memcpy(&s.header[H::kScaleText], scale, std::strlen(scale));
    s.data = samples(r, [](int, int i) {
        // Exponent 1, mantissa rising and falling: positive values of the loggers' coding.
        return static_cast<std::uint16_t>(0x1000 | (200 + (i * 7) % 900));
    });
    return s;
}

// The 128-byte block of the KVX-832 and KVX-835 data sets of one or two channels.
CollectorDataSet block128(std::uint16_t model, char letter, std::uint8_t form,
                          const std::uint8_t (&kinds)[2], int channels, std::uint16_t bytes,
                          std::uint32_t start) {
    const Recording r{model,    600,
                      "GROUP3", "Block",
                      start,    {kinds[0], kinds[1]},
                      form,     {kNoLimit, kNoLimit, kNoLimit, kNoLimit},
                      0,        256,
                      channels, bytes};
    CollectorDataSet s{header(r), {}};
    channelBlock(s.header, r, serialOf(letter, model));
    s.header[H::kBlock + 16] = 0;                    // Celsius
    nq::le::put16(s.header, H::kBlock + 101, 1);     // calibration value
    nq::le::put16(s.header, H::kBlock + 105, 1000);  // calibration point a of channel 1: none
    putText(s.header, H::kBlock + 44, 8, "GROUP3");
    putText(s.header, H::kBlock + 67, 16,
            kinds[0] == 'I'  ? "Lux"
            : kinds[0] == 66 ? "CO2"
                             : "Temp");
    putText(s.header, H::kBlock + 83, 16, kinds[0] == 'I' ? "UV" : "Humidity");
    s.header[H::kBlock + 62] = static_cast<std::uint8_t>(model & 0xFF);
    const std::uint8_t k0 = kinds[0];
    s.data = samples(r, [k0](int c, int i) -> std::uint16_t {
        if (k0 == 'I')
            return static_cast<std::uint16_t>((c == 0 ? 0x1000 : 0) | (100 + (i * 11) % 800));
        if (k0 == 66) return static_cast<std::uint16_t>(std::lround(daily(i, 144, 800, 200)));
        if (c == 0) return temperatureCode(daily(i, 144, 22.0, 2.0));
        return static_cast<std::uint16_t>(1000 + std::lround(daily(i, 144, 45.0, 5.0) * 10.0));
    });
    return s;
}

}  // namespace

std::vector<CollectorDataSet> CollectorFamilyDataSets() {
    constexpr std::uint32_t kDay = 86400;
    const std::uint32_t t = kFirstStart + 10 * kDay;
    return {olderLogger(85, 'B', 2, 1600, t),
            olderLogger(92, '\\', 1, 1000, t + kDay),
            olderLogger(93, ']', 1, 800, t + 2 * kDay),
            olderLogger(94, '^', 2, 1200, t + 3 * kDay),
            temperature162(t + 4 * kDay),
            analog848(163, 72, 0, "0.25\n-1\n2\nA\n", t + 5 * kDay),
            analog848(164, 86, 1, nullptr, t + 6 * kDay),
            analog848(165, 'N', 0, "1\n0\n0\ncount\n", t + 7 * kDay),
            analog848(165, 'M', 0, nullptr, t + 8 * kDay),
            analog848(163, 219, 0, nullptr, t + 9 * kDay),
            block128(1127, '`', 2, {'I', 'U'}, 2, 1600, t + 10 * kDay),
            block128(1152, 'b', 1, {66, 0}, 1, 900, t + 11 * kDay),
            block128(1152, 'b', 2, {13, 208}, 2, 1400, t + 12 * kDay)};
}

std::vector<CollectorDataSet> CollectorAllFamilyDataSets() {
    std::vector<CollectorDataSet> all = CollectorSampleDataSets();
    for (CollectorDataSet& d : CollectorFamilyDataSets()) all.push_back(std::move(d));
    return all;
}

std::uint16_t CollectorDataSet::modelCode() const {
    if (header.size() < H::kModelCode + 2) return 0;
    return nq::le::get16(header, H::kModelCode);
}

std::vector<CollectorDataSet> CollectorSampleDataSets() {
    constexpr std::uint32_t kDay = 86400;
    return {temperature161(2880, kFirstStart), temperatureHumidity175(kFirstStart + kDay),
            pulse165(kFirstStart + 2 * kDay),  kvx832(kFirstStart + 3 * kDay),
            kvx835(kFirstStart + 4 * kDay),    lk32ui(kFirstStart + 5 * kDay)};
}

CollectorDataSet CollectorTemperatureDataSet(std::uint16_t bytes) {
    return temperature161(static_cast<std::uint16_t>(bytes & ~1u), kFirstStart);
}

}  // namespace nqsim
