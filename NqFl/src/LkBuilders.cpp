// Builders of the LK-family data sets: each family hands over its own block, with the
// channel tags that the tag variant of the channel writer names.
#include <string_view>

#include "BuildTools.h"
#include "Builders.h"
#include "nq/codepage.h"

namespace nqfl {

using namespace build;

namespace {

// Temperature channels that the logger displays in Fahrenheit record Celsius raw values.
constexpr int kTypeFahrenheit = 14;
constexpr int kKindLK32Ui = 5;
constexpr int kKindLK35Ui = 7;

int TemperatureType(std::uint8_t type) {
    return type == kTypeFahrenheit ? kTypeCelsius : type;
}

// A zero-terminated narrow text of a block; null reads as empty.
std::string_view Narrow(const char* text) {
    return text != nullptr ? std::string_view(text) : std::string_view();
}

std::vector<std::uint8_t> CopyBytes(const void* from, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(from);
    return size == 0 ? std::vector<std::uint8_t>() : std::vector<std::uint8_t>(p, p + size);
}

// LK2 header (64 bytes), little-endian:
//   offset  size  field
//   0       2     recording interval, seconds
//   26      2     data number
//   30      2     sample byte count
//   36      4     serial number
namespace lk2 {
constexpr std::size_t kSize = 64;
constexpr std::size_t kInterval = 0;
constexpr std::size_t kDataNumber = 26;
constexpr std::size_t kByteCount = 30;
constexpr std::size_t kSerial = 36;
constexpr const char* kTag = "Temp";
}  // namespace lk2

// LK344W header (38 bytes), little-endian:
//   offset  size  field
//   6       4     time of the newest sample, seconds since 1970, unsigned
//   20      2     recording interval, seconds
//   22      2     data number
//   26      1     channel 1 type
//   27      1     channel 1 limit flags: bit 0 lower set, bit 1 upper set
//   28      2     channel 1 lower limit
//   30      2     channel 1 upper limit
//   32..37        channel 2: type, flags, lower, upper as at 26..31
namespace lk344w {
constexpr std::size_t kSize = 38;
constexpr std::size_t kTime = 6;
constexpr std::size_t kInterval = 20;
constexpr std::size_t kDataNumber = 22;
constexpr std::size_t kChannel[2] = {26, 32};
constexpr std::size_t kFlagsOffset = 1;
constexpr std::size_t kLowerOffset = 2;
constexpr std::size_t kUpperOffset = 4;
constexpr std::uint8_t kLowerSet = 0x01;
constexpr std::uint8_t kUpperSet = 0x02;
}  // namespace lk344w

// LK-Ui table (192 bytes), little-endian:
//   offset  size  field
//   0       2     recording interval, seconds
//   18, 20  2, 2  channel 1 lower, upper limit; channel 2 at 23/25, 3 at 28/30, 4 at 33/35
//   37      2     upper limit of the integrated illuminance (0: none)
//   39      2     upper limit of the integrated ultraviolet (0: none)
//   50..53  1     channel types of channels 1 to 4
//   56      2     data number
//   64      16    channel 1 tag, narrow; channel 2 at 80, 3 at 96, 4 at 112
//   128     16    second part of the name
//   146     16    first part of the name
namespace ui {
constexpr std::size_t kSize = 192;
constexpr std::size_t kInterval = 0;
constexpr std::size_t kLimits[4] = {18, 23, 28, 33};
constexpr std::size_t kUpperOffset = 2;
constexpr std::size_t kIntegratedIlluminanceUpper = 37;
constexpr std::size_t kIntegratedUvUpper = 39;
constexpr std::size_t kTypes = 50;
constexpr std::size_t kDataNumber = 56;
constexpr std::size_t kTags[4] = {64, 80, 96, 112};
constexpr std::size_t kTagSize = 16;
constexpr std::size_t kNameTail = 128;
constexpr std::size_t kNameHead = 146;
constexpr std::size_t kNamePartSize = 16;
}  // namespace ui

// LK3wfUSB header (64 bytes), little-endian:
//   offset  size  field
//   0       2     recording interval, seconds
//   10      2     data number
//   32      1     channel 1 type
//   33      1     channel 2 type
namespace wf {
constexpr std::size_t kSize = 64;
constexpr std::size_t kInterval = 0;
constexpr std::size_t kDataNumber = 10;
constexpr std::size_t kTypes[2] = {32, 33};
}  // namespace wf

// The LK-Ui name: the field at 146 continued by the one at 128, up to the first zero byte.
std::wstring UiName(std::span<const std::uint8_t> t) {
    std::string name(NarrowField(t, ui::kNameHead, ui::kNamePartSize));
    if (name.size() == ui::kNamePartSize) name += NarrowField(t, ui::kNameTail, ui::kNamePartSize);
    return nq::codepage::ansiToWide(name);
}

struct UiPair {
    const std::uint16_t* samples;
    std::uint32_t size;
};

// What one INqFlLK3Ui hands out, read once.
struct UiInput {
    const std::uint8_t* table = nullptr;
    std::uint32_t tableSize = 0;
    UiPair pairs[6] = {};
    std::int64_t time = 0;
    std::uint32_t serial = 0;
};

UiInput ReadUi(const INqFlLK3Ui& b) {
    UiInput in;
    in.table = b.GetTable();
    in.tableSize = b.GetTableSize();
    in.pairs[0] = {b.GetCh1Samples(), b.GetCh1Size()};
    in.pairs[1] = {b.GetCh2Samples(), b.GetCh2Size()};
    in.pairs[2] = {b.GetCh3Samples(), b.GetCh3Size()};
    in.pairs[3] = {b.GetCh4Samples(), b.GetCh4Size()};
    in.pairs[4] = {b.GetIntegratedIlluminance(), b.GetIntegratedIlluminanceSize()};
    in.pairs[5] = {b.GetIntegratedUv(), b.GetIntegratedUvSize()};
    in.time = b.GetTime();
    in.serial = b.GetSerialNumber();
    return in;
}

// The model of an LK-Ui table after its checks: identity, name, interval and the records.
NqFlModel StartUi(const INqFlTime& time, const UiInput& in, std::size_t records) {
    NqFlModel m;
    CopyTime(time, m.time);
    m.serial = in.serial;
    m.kind = RecordKind(in.serial);
    const std::span<const std::uint8_t> t(in.table, in.tableSize);
    m.name = UiName(t);
    m.interval = nq::le::get16(t, ui::kInterval);
    m.records.resize(records);
    return m;
}

// Series channel k of the table: tag, type, limits with the given markers and data number.
void UiChannel(ChannelRecord& r, std::span<const std::uint8_t> t, std::size_t k, int type,
               unsigned markers) {
    r.tag = NarrowField(t, ui::kTags[k], ui::kTagSize);
    r.type = type;
    SetLimits(r, nq::le::get16(t, ui::kLimits[k]),
              nq::le::get16(t, ui::kLimits[k] + ui::kUpperOffset), markers);
    r.dataNumber = nq::le::get16(t, ui::kDataNumber);
}

// Samples of the series records: nothing when channel 1 holds no whole sample; otherwise each
// pair's bytes as given, with the times of channel 1's count.
void UiSamples(NqFlModel& m, const UiInput& in, std::size_t series) {
    const int count = static_cast<int>(in.pairs[0].size / 2);
    for (std::size_t k = 0; k < series; ++k)
        m.records[k].count = static_cast<int>(in.pairs[k].size / 2);
    if (count == 0) return;
    for (std::size_t k = 0; k < series; ++k) {
        ChannelRecord& r = m.records[k];
        r.samples = CopyBytes(in.pairs[k].samples, in.pairs[k].size);
        r.firstTime = FirstSampleTime(in.time, count, m.interval);
    }
}

void SetRecordProps(NqFlModel& m, const std::vector<std::uint8_t>& bytes) {
    for (ChannelRecord& r : m.records) r.recordProps = bytes;
}

// LK-32Ui: illuminance, ultraviolet, temperature, humidity, integrated illuminance and
// integrated ultraviolet.
NqFlModel BuildUiSix(const INqFlTime& time, const UiInput& in) {
    if (in.tableSize != ui::kSize) ThrowInput(10);
    if (in.table == nullptr) ThrowInput(11);
    for (int k = 0; k < 6; ++k)
        if (in.pairs[k].size >= 1 && in.pairs[k].samples == nullptr) ThrowInput(12 + k);
    if (in.pairs[1].size != in.pairs[0].size || in.pairs[2].size != in.pairs[0].size)
        ThrowInput(18);
    if (in.pairs[3].size != in.pairs[0].size) ThrowInput(19);
    if (in.pairs[4].size != 1) ThrowInput(20);
    if (in.pairs[5].size != 1) ThrowInput(21);
    if (RecordKind(in.serial) != kKindLK32Ui) ThrowInput(22);

    NqFlModel m = StartUi(time, in, kSixSlots);
    const std::vector<std::uint8_t> table(in.table, in.table + in.tableSize);
    const std::span<const std::uint8_t> t(table);
    UiChannel(m.records[0], t, 0, t[ui::kTypes + 0], kMarkerEEEE);
    UiChannel(m.records[1], t, 1, t[ui::kTypes + 1], kMarkerEEEE);
    UiChannel(m.records[2], t, 2, TemperatureType(t[ui::kTypes + 2]), kMarkerEEEE | kMarkersSigned);
    UiChannel(m.records[3], t, 3, t[ui::kTypes + 3], kMarkerEEEE | kMarkersSigned);
    const int types[2] = {kTypeIntegratedIlluminance, kTypeIntegratedUv};
    const std::size_t uppers[2] = {ui::kIntegratedIlluminanceUpper, ui::kIntegratedUvUpper};
    for (std::size_t i = 0; i < 2; ++i) {
        ChannelRecord& r = m.records[kSlotIntegratedIlluminance + i];
        r.type = types[i];
        SetIntegratedLimit(r, nq::le::get16(t, uppers[i]));
        r.dataNumber = nq::le::get16(t, ui::kDataNumber);
    }
    UiSamples(m, in, 4);
    if (!m.records[0].samples.empty()) {
        // The integrated pairs hold one 16-bit value each (their size counts values); the
        // records carry that value as given, without a time of their own.
        for (std::size_t i = 0; i < 2; ++i) {
            ChannelRecord& r = m.records[kSlotIntegratedIlluminance + i];
            r.samples = CopyBytes(in.pairs[4 + i].samples, sizeof(std::uint16_t));
            r.count = 1;
        }
    }
    SetRecordProps(m, table);
    return m;
}

// LK-35Ui: carbon dioxide, temperature, humidity.
NqFlModel BuildUiThree(const INqFlTime& time, const UiInput& in) {
    if (in.tableSize != ui::kSize) ThrowInput(10);
    if (in.table == nullptr) ThrowInput(11);
    for (int k = 0; k < 3; ++k)
        if (in.pairs[k].size >= 1 && in.pairs[k].samples == nullptr) ThrowInput(12 + k);
    if (in.pairs[1].size != in.pairs[0].size) ThrowInput(15);
    if (in.pairs[2].size != in.pairs[0].size) ThrowInput(16);
    if (RecordKind(in.serial) != kKindLK35Ui) ThrowInput(17);

    NqFlModel m = StartUi(time, in, kThreeSlots);
    const std::vector<std::uint8_t> table(in.table, in.table + in.tableSize);
    const std::span<const std::uint8_t> t(table);
    UiChannel(m.records[0], t, 0, t[ui::kTypes + 0], kMarkerF000);
    UiChannel(m.records[1], t, 1, TemperatureType(t[ui::kTypes + 1]), kMarkerEEEE);
    UiChannel(m.records[2], t, 2, t[ui::kTypes + 2], kMarkerEEEE);
    UiSamples(m, in, 3);
    SetRecordProps(m, table);
    return m;
}

}  // namespace

std::wstring AnsiText(const char* text) {
    return nq::codepage::ansiToWide(Narrow(text));
}

NqFlModel BuildLK2(const INqFlTime& time, const INqFlLK2& block) {
    const wchar_t* name = block.GetName();
    const std::uint8_t* headerPtr = block.GetHeader();
    const std::uint32_t headerSize = block.GetHeaderSize();
    const std::uint8_t* data = block.GetData();
    const std::uint32_t dataSize = block.GetDataSize();
    const std::int64_t newest = block.GetTime();

    if (headerSize != lk2::kSize) ThrowInput(10);
    if (headerPtr == nullptr) ThrowInput(11);
    if (data == nullptr) ThrowInput(12);
    if (dataSize == 0) ThrowInput(13);
    if (dataSize % 2 != 0) ThrowInput(14);
    if (name == nullptr) ThrowInput(15);
    const std::vector<std::uint8_t> header(headerPtr, headerPtr + headerSize);
    const std::span<const std::uint8_t> h(header);
    const std::uint32_t serial = nq::le::get32(h, lk2::kSerial);
    const int kind = RecordKind(serial);
    if (kind < 22 || kind > 24) ThrowInput(20);

    NqFlModel m;
    CopyTime(time, m.time);
    m.serial = serial;
    m.kind = kind;
    m.name = name;
    m.interval = nq::le::get16(h, lk2::kInterval);
    m.records.resize(1);
    ChannelRecord& r = m.records[0];
    r.tag = lk2::kTag;
    r.type = kTypeCelsius;
    r.dataNumber = nq::le::get16(h, lk2::kDataNumber);
    const std::uint16_t n = nq::le::get16(h, lk2::kByteCount);
    r.count = n / 2;
    if (n >= 2) {
        if (dataSize != static_cast<std::uint32_t>(r.count) * 2) ThrowInput(21);
        r.samples = CopyBytes(data, dataSize);
        SetSampleTimes(r, newest, m.interval);
    }
    r.recordProps = header;
    return m;
}

NqFlModel BuildLK344W(const INqFlTime* time, const INqFlLK344W* block) {
    if (time == nullptr) ThrowInput(1);
    if (block == nullptr) ThrowInput(2);
    const std::uint32_t serial = block->GetSerialNumber();
    const char* name = block->GetName();
    const std::string_view tags[2] = {Narrow(block->GetCh1Tag()), Narrow(block->GetCh2Tag())};
    const std::uint8_t* headerPtr = block->GetHeader();
    const std::uint32_t headerSize = block->GetHeaderSize();
    const std::uint8_t* data = block->GetData();
    const std::uint32_t dataSize = block->GetDataSize();

    if (headerSize != lk344w::kSize) ThrowInput(3);
    if (headerPtr == nullptr) ThrowInput(4);
    if (dataSize >= 1 && data == nullptr) ThrowInput(5);
    if (dataSize % 4 != 0) ThrowInput(13);

    NqFlModel m;
    CopyTime(*time, m.time);
    m.serial = serial;
    m.kind = RecordKind(serial);
    m.header.assign(headerPtr, headerPtr + headerSize);
    const std::span<const std::uint8_t> h(m.header);
    m.name = AnsiText(name);
    m.interval = nq::le::get16(h, lk344w::kInterval);
    m.records.resize(2);
    const int count = static_cast<int>(dataSize / 4);
    for (std::size_t k = 0; k < 2; ++k) {
        ChannelRecord& r = m.records[k];
        const std::size_t at = lk344w::kChannel[k];
        const std::uint8_t flags = h[at + lk344w::kFlagsOffset];
        r.tag = tags[k];
        r.type = h[at];
        r.lower = nq::le::get16(h, at + lk344w::kLowerOffset);
        r.upper = nq::le::get16(h, at + lk344w::kUpperOffset);
        r.lowerSet = (flags & lk344w::kLowerSet) != 0;
        r.upperSet = (flags & lk344w::kUpperSet) != 0;
        r.dataNumber = nq::le::get16(h, lk344w::kDataNumber);
        r.count = count;
        // This logger's header holds the time of its newest sample; the caller has none.
        SetSampleTimes(r, nq::le::get32(h, lk344w::kTime), m.interval);
        r.recordProps = m.header;
    }
    if (count > 0) SplitPairs(data, dataSize, m.records[0], m.records[1]);
    return m;
}

NqFlModel BuildLK3Ui(const INqFlTime& time, const INqFlLK3Ui& block) {
    const UiInput in = ReadUi(block);
    switch (RecordKind(in.serial)) {
        case kKindLK32Ui:
            return BuildUiSix(time, in);
        case kKindLK35Ui:
            return BuildUiThree(time, in);
        default:
            ThrowUnsupportedLk();
    }
}

NqFlModel BuildLK3wfUSB(const INqFlTime* time, const INqFlLK3wfUSB* block) {
    if (time == nullptr) ThrowInput(1);
    if (block == nullptr) ThrowInput(2);
    const std::uint32_t serial = block->GetSerialNumber();
    const char* name = block->GetName();
    const std::string_view tags[2] = {Narrow(block->GetCh1Tag()), Narrow(block->GetCh2Tag())};
    struct Limits {
        bool upperSet, lowerSet;
        std::uint16_t upper, lower;
    };
    const Limits limits[2] = {{block->GetCh1UpperLimitSet(), block->GetCh1LowerLimitSet(),
                               block->GetCh1UpperLimit(), block->GetCh1LowerLimit()},
                              {block->GetCh2UpperLimitSet(), block->GetCh2LowerLimitSet(),
                               block->GetCh2UpperLimit(), block->GetCh2LowerLimit()}};
    const std::uint8_t* headerPtr = block->GetHeader();
    const std::uint32_t headerSize = block->GetHeaderSize();
    const std::uint8_t* data[2] = {block->GetCh1Data(), block->GetCh2Data()};
    const std::uint32_t sizes[2] = {block->GetCh1Size(), block->GetCh2Size()};
    const std::int64_t newest = block->GetTime();

    if (headerSize != wf::kSize) ThrowInput(3);
    if (headerPtr == nullptr) ThrowInput(4);
    if (sizes[0] >= 1 && data[0] == nullptr) ThrowInput(5);
    if (sizes[1] >= 1 && data[1] == nullptr) ThrowInput(6);
    if (sizes[1] != sizes[0]) ThrowInput(7);

    NqFlModel m;
    CopyTime(*time, m.time);
    m.serial = serial;
    m.kind = RecordKind(serial);
    const std::vector<std::uint8_t> header(headerPtr, headerPtr + headerSize);
    const std::span<const std::uint8_t> h(header);
    m.name = AnsiText(name);
    m.interval = nq::le::get16(h, wf::kInterval);
    m.records.resize(2);
    const int count = static_cast<int>(sizes[0] / 2);
    for (std::size_t k = 0; k < 2; ++k) {
        ChannelRecord& r = m.records[k];
        r.tag = tags[k];
        r.type = TemperatureType(h[wf::kTypes[k]]);
        r.lower = limits[k].lower;
        r.upper = limits[k].upper;
        r.lowerSet = limits[k].lowerSet;
        r.upperSet = limits[k].upperSet;
        r.dataNumber = nq::le::get16(h, wf::kDataNumber);
        r.count = count;
        if (count > 0) {
            r.samples = CopyBytes(data[k], sizes[k]);
            SetSampleTimes(r, newest, m.interval);
        }
        r.recordProps = header;
    }
    return m;
}

}  // namespace nqfl
