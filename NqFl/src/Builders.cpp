// Builders of the collector data sets and of the two-unit recordings.
#include "Builders.h"

#include <algorithm>
#include <cstdlib>

#include "BuildTools.h"
#include "NqChType/NqChType.h"
#include "SerialNumber/SerialNumber.h"
#include "nq/codepage.h"

namespace nqfl {

using namespace build;

namespace {

// What one INqFlRemote hands out, read once.
struct RemoteInput {
    // Borrowed pointers into the remote's own memory: nothing is copied here, so the remote has to
    // outlive every use of this struct. Null is possible until the builders have checked.
    const std::uint8_t* header = nullptr;
    std::uint32_t headerSize = 0;
    const std::uint8_t* samples = nullptr;
    std::uint32_t sampleSize = 0;
    std::int64_t time = 0;
    const char* scale = nullptr;
    const wchar_t* name = nullptr;

    // Pairs pointer and size without a check of its own, so call it only after both have been
    // checked, as CheckTwoUnits does.
    std::span<const std::uint8_t> headerBytes() const { return {header, headerSize}; }
};

// Takes the values as they come and checks none of them; BuildCollector and CheckTwoUnits do that,
// each with its own check numbers.
RemoteInput ReadRemote(const INqFlRemote& r) {
    RemoteInput in;
    in.header = r.GetHeader();
    in.headerSize = r.GetHeaderSize();
    in.samples = r.GetSamples();
    in.sampleSize = r.GetSampleSize();
    in.time = r.GetTime();
    in.scale = r.GetScaleExpr();
    in.name = r.GetName();
    return in;
}

std::wstring AnsiName(std::span<const std::uint8_t> h) {
    return nq::codepage::ansiToWide(NarrowField(h, header::kName, header::kNameSize));
}

// The caller's name, else the header's, else the serial number.
std::wstring NameRuleA(const RemoteInput& in, std::span<const std::uint8_t> h,
                       std::uint32_t serial) {
    // Only null counts as no name: an empty name from the caller is kept and stops the search.
    if (in.name != nullptr) return in.name;
    std::wstring name = AnsiName(h);
    return name.empty() ? norvaq::serial::SerialTextW(serial) : name;
}

// ---- one temperature channel (kinds 64, 65, 92, 93) ----

void BuildOneTemperature(NqFlModel& m, const RemoteInput& in) {
    m.records.resize(1);
    // The size must match exactly before any field is read, because the offsets below are fixed
    // positions in the short header.
    if (m.header.size() != header::kShortSize) ThrowInput(12);
    const std::span<const std::uint8_t> h(m.header);
    m.name = NameRuleA(in, h, m.serial);
    m.interval = nq::le::get16(h, header::kInterval);
    ChannelRecord& r = m.records[0];
    r.type = kTypeCelsius;
    SetLimits(r, nq::le::get16(h, header::kCh1Lower), nq::le::get16(h, header::kCh1Upper),
              kMarkersSigned);
    // The header's byte count, not the size of the sample buffer, says how much is data. Two bytes
    // make a sample, so 20 bytes give a count of 10 and an odd number is refused.
    const std::uint16_t n = nq::le::get16(h, header::kByteCount);
    if (n % 2 != 0) ThrowInput(13);
    // A longer buffer is accepted and its tail ignored. Passing this check with n above 1 also
    // means the pointer is not null, since BuildCollector refuses a null pointer with a nonzero
    // size.
    if (in.sampleSize < n) ThrowInput(14);
    r.dataNumber = nq::le::get16(h, header::kDataNumber);
    r.count = n / 2;
    if (n > 1) r.samples.assign(in.samples, in.samples + n);
    // Needs r.count, which is therefore set above. With a count of 0 the first time is simply the
    // data set's time.
    SetSampleTimes(r, in.time, m.interval);
}

// ---- two interleaved channels (kinds 66, 94, 99, 259 and 9 to 14, 26 to 28) ----

void FillTwoChannels(NqFlModel& m, const RemoteInput& in) {
    // Expects exactly two records, with types and limits already set, and a header whose size has
    // been checked.
    const std::span<const std::uint8_t> h(m.header);
    const std::uint16_t n = nq::le::get16(h, header::kByteCount);
    // One sample of both channels takes 4 bytes, so a count of 12 means 3 samples for each
    // channel, 6 bytes apiece after the split.
    if (n % 4 != 0) ThrowInput(33);
    if (in.sampleSize < n) ThrowInput(34);
    for (ChannelRecord& r : m.records) {
        r.dataNumber = nq::le::get16(h, header::kDataNumber);
        r.count = n / 4;
    }
    if (n > 3) SplitPairs(in.samples, n, m.records[0], m.records[1]);
    for (ChannelRecord& r : m.records) SetSampleTimes(r, in.time, m.interval);
}

// The first channel is fixed as temperature; its type is not read from the header.
void BuildTemperatureAndSecond(NqFlModel& m, const RemoteInput& in) {
    m.records.resize(2);
    if (m.header.size() != header::kShortSize) ThrowInput(32);
    const std::span<const std::uint8_t> h(m.header);
    m.name = NameRuleA(in, h, m.serial);
    m.interval = nq::le::get16(h, header::kInterval);
    m.records[0].type = kTypeCelsius;
    SetLimits(m.records[0], nq::le::get16(h, header::kCh1Lower),
              nq::le::get16(h, header::kCh1Upper), kMarkersSigned);
    // Only the letter 99 carries the second channel's type; the others are humidity loggers.
    m.records[1].type =
        norvaq::serial::ModelLetter(m.serial) == 99 ? h[header::kCh2Type] : kTypeHumidity;
    SetLimits(m.records[1], nq::le::get16(h, header::kCh2Lower),
              nq::le::get16(h, header::kCh2Upper), kMarkersSigned);
    FillTwoChannels(m, in);
}

// Here the header names both channel types, and the name comes from the header alone: a name given
// by the caller is not used, nor does the serial number stand in for an empty one.
void BuildTypedTwoChannels(NqFlModel& m, const RemoteInput& in) {
    m.records.resize(2);
    if (m.header.size() != header::kShortSize) ThrowInput(762);
    const std::span<const std::uint8_t> h(m.header);
    m.name = AnsiName(h);
    m.interval = nq::le::get16(h, header::kInterval);
    m.records[0].type = h[header::kCh1Type];
    SetLimits(m.records[0], nq::le::get16(h, header::kCh1Lower),
              nq::le::get16(h, header::kCh1Upper), kMarkersSigned);
    m.records[1].type = h[header::kCh2Type];
    SetLimits(m.records[1], nq::le::get16(h, header::kCh2Lower),
              nq::le::get16(h, header::kCh2Upper), kMarkersSigned);
    FillTwoChannels(m, in);
}

// ---- KVX-848 (kinds 97, 258) ----

// Piece k of the scale text (four lines, each ended by a line feed) becomes record k's text; a
// last piece of fewer than four lines and pieces beyond the records are dropped.
void DistributeScaleTexts(std::vector<ChannelRecord>& records, const char* text) {
    // Without a text the records keep their scale as it is.
    if (text == nullptr) return;
    const std::string_view all(text);
    std::size_t start = 0;
    for (ChannelRecord& r : records) {
        std::size_t end = start;
        int lines = 0;
        // Moves end just past the fourth line feed. The line feed itself stays in the piece, so
        // the next piece starts cleanly at the following line.
        while (lines < 4 && end < all.size()) {
            if (all[end++] == '\n') ++lines;
        }
        // Also drops a piece whose fourth line lacks its line feed, since line feeds are counted
        // and not lines. Six line feeds, for example, fill record 0 and leave record 1 without a
        // text.
        if (lines < 4) return;
        r.scale.assign(all.substr(start, end - start));
        start = end;
    }
}

void BuildKVX848(NqFlModel& m, const RemoteInput& in) {
    if (m.header.size() != header::kShortSize) ThrowInput(501);
    const std::span<const std::uint8_t> h(m.header);
    // The input module decides the number of records: a pulse data set gets a second one for the
    // cumulative count.
    const bool pulse = h[header::kParameter] == kParameterPulse;
    m.records.resize(pulse ? 2 : 1);
    m.name = NameRuleA(in, h, m.serial);
    m.interval = nq::le::get16(h, header::kInterval);
    ChannelRecord& r = m.records[0];
    r.type = h[header::kCh1Type];
    // The unit keeps explicit set flags; its raw limits have no markers.
    r.lower = nq::le::get16(h, header::kCh1Lower);
    r.upper = nq::le::get16(h, header::kCh1Upper);
    // Bit 0 belongs to the lower limit and bit 1 to the upper. Because SetLimits is not used, two
    // equal limits stay set here if their flags say so.
    r.lowerSet = (h[header::kLimitFlags] & 0x01) != 0;
    r.upperSet = (h[header::kLimitFlags] & 0x02) != 0;
    const std::uint16_t n = nq::le::get16(h, header::kByteCount);
    if (n % 2 != 0) ThrowInput(503);
    if (in.sampleSize < n) ThrowInput(504);
    r.dataNumber = nq::le::get16(h, header::kDataNumber);
    r.count = n / 2;
    // n is even at this point, so this means no samples at all. The first time, the cumulative
    // record and the scale texts are then left unfilled.
    if (n < 2) return;
    r.samples.assign(in.samples, in.samples + n);
    SetSampleTimes(r, in.time, m.interval);
    if (pulse) {
        ChannelRecord& total = m.records[1];
        // The cumulative type follows from the channel's own: 77 gives 589 and 78 gives 590. A
        // pulse module with another channel type is refused.
        if (r.type == kTypePulseKVX848)
            total.type = kTypeCumulativePulses;
        else if (r.type == kTypeCountKVX848)
            total.type = kTypeCumulativeCounts;
        else
            ThrowInput(505);
        total.dataNumber = nq::le::get16(h, header::kDataNumber);
        // The cumulative count: one 12-byte record of the time and the 32-bit count.
        nq::le::append64(total.samples, static_cast<std::uint64_t>(in.time));
        // The four count bytes are copied as the header stores them, behind the 8 bytes of time,
        // which makes up the 12.
        total.samples.insert(total.samples.end(), h.begin() + header::kPulseCount,
                             h.begin() + header::kPulseCount + 4);
        total.count = 1;
        total.firstTime = in.time;
    }
    // Comes last because it hands out one piece per record: a pulse data set can take two pieces,
    // the others one.
    DistributeScaleTexts(m.records, in.scale);
}

// ---- KVX-832 data set (kind 96): six records ----

int SixSlotRecord(int type) {
    // Maps a channel type to its fixed place among the six records. Both humidity types share
    // record 3, and an unknown type, 0 included, is refused, so the result can be used as an index
    // directly.
    switch (type) {
        case kTypeIlluminance:
            return 0;
        case kTypeUv:
            return 1;
        case kTypeCelsius:
            return 2;
        case kTypeHumidity:
        case kTypeHumidityH:
            return 3;
        case kTypeIntegratedIlluminance:
            return kSlotIntegratedIlluminance;
        case kTypeIntegratedUv:
            return kSlotIntegratedUv;
        default:
            ThrowInput(61);
    }
}

// Fills the records of the two channels one KVX-832 data set carries (illuminance and
// ultraviolet with their integrated values, or temperature and humidity).
void FillSixSlot(std::vector<ChannelRecord>& recs, std::span<const std::uint8_t> h,
                 const RemoteInput& in) {
    // Touches only the records that belong to this data set's channels, which lets
    // BuildTwoUnitsKVX832 call it twice on the same vector.
    const int typeA = h[header::kCh1Type];
    const int typeB = h[header::kCh2Type];
    // The references stay valid because the vector is not resized in this function; callers must
    // have given it all six records.
    ChannelRecord& a = recs[static_cast<std::size_t>(SixSlotRecord(typeA))];
    ChannelRecord& b = recs[static_cast<std::size_t>(SixSlotRecord(typeB))];
    a.type = typeA;
    // Illuminance knows only the 0xEEEE marker, so a raw upper limit of 11000 is a real limit
    // there, while for temperature or humidity the same number means that none is set.
    SetLimits(a, nq::le::get16(h, header::kCh1Lower), nq::le::get16(h, header::kCh1Upper),
              typeA == kTypeIlluminance ? kMarkerEEEE : kMarkerEEEE | kMarkersSigned);
    // Type and limit of the integrated record are set even when the data set holds no samples; its
    // value follows further down.
    if (typeA == kTypeIlluminance) {
        recs[kSlotIntegratedIlluminance].type = kTypeIntegratedIlluminance;
        SetIntegratedLimit(recs[kSlotIntegratedIlluminance],
                           nq::le::get16(h, header::kIntegratedIlluminanceUpper));
    }
    b.type = typeB;
    SetLimits(b, nq::le::get16(h, header::kCh2Lower), nq::le::get16(h, header::kCh2Upper),
              typeB == kTypeUv ? kMarkerEEEE : kMarkerEEEE | kMarkersSigned);
    if (typeB == kTypeUv) {
        recs[kSlotIntegratedUv].type = kTypeIntegratedUv;
        SetIntegratedLimit(recs[kSlotIntegratedUv], nq::le::get16(h, header::kIntegratedUvUpper));
    }
    const std::uint16_t n = nq::le::get16(h, header::kByteCount);
    if (n % 4 != 0) ThrowInput(70);
    const std::uint16_t dataNumber = nq::le::get16(h, header::kDataNumber);
    const std::uint16_t interval = nq::le::get16(h, header::kInterval);
    a.dataNumber = b.dataNumber = dataNumber;
    a.count = b.count = n / 4;
    // An empty data set is valid: types, limits, number and interval are known, and the records
    // stay without samples and times. The buffer is not looked at in that case.
    if (n == 0) return;
    if (in.sampleSize < n) ThrowInput(71);
    // Needed for the two-unit path, since CheckTwoUnits does not test the sample pointers.
    if (in.samples == nullptr) ThrowInput(72);
    SplitPairs(in.samples, n, a, b);
    SetSampleTimes(a, in.time, interval);
    SetSampleTimes(b, in.time, interval);
    if (typeA == kTypeIlluminance) {
        // The integrated values have their own time, given as an offset from the data set's time,
        // so they need not coincide with the newest sample.
        const std::int64_t at = in.time + nq::le::get16(h, header::kIntegratedOffset);
        const std::size_t valueAt[2] = {header::kIntegratedIlluminance, header::kIntegratedUv};
        for (int i = 0; i < 2; ++i) {
            // Relies on the two integrated slots being neighbours, in the same order as valueAt: i
            // = 0 is slot 4, i = 1 is slot 5.
            ChannelRecord& r = recs[static_cast<std::size_t>(kSlotIntegratedIlluminance + i)];
            SetIntegratedSample(r, at, h.data() + valueAt[i]);
            r.dataNumber = dataNumber;
        }
    }
}

// One data set fills only some of the six records. The rest keep their initial type, by which
// BuildCollector tells them apart.
void BuildSixSlot(NqFlModel& m, const RemoteInput& in) {
    m.records.resize(kSixSlots);
    if (m.header.size() != header::kLongSize) ThrowInput(52);
    const std::span<const std::uint8_t> h(m.header);
    m.part = h[header::kPart];
    m.name = AnsiName(h);
    m.interval = nq::le::get16(h, header::kInterval);
    FillSixSlot(m.records, h, in);
}

// ---- KVX-835 data set (kind 98): three records ----

int ThreeSlotRecord(int type) {
    // The counterpart of SixSlotRecord for three records. It accepts each type in either channel
    // position; FillThreeSlot narrows that down.
    switch (type) {
        case kTypeCo2:
            return 0;
        case kTypeCelsius:
            return 1;
        case kTypeHumidity:
        case kTypeHumidityH:
            return 2;
        default:
            ThrowInput(651);
    }
}

// Accepts two layouts: carbon dioxide alone, 2 bytes a sample, or temperature interleaved with
// humidity, 4 bytes a pair.
void FillThreeSlot(std::vector<ChannelRecord>& recs, std::span<const std::uint8_t> h,
                   const RemoteInput& in) {
    const int typeA = h[header::kCh1Type];
    const int typeB = h[header::kCh2Type];
    ChannelRecord& a = recs[static_cast<std::size_t>(ThreeSlotRecord(typeA))];
    a.type = typeA;
    // Humidity as first channel passes the lookup above, which knows it as record 2, but is
    // refused here with 670.
    if (typeA == kTypeCelsius)
        SetLimits(a, nq::le::get16(h, header::kCh1Lower), nq::le::get16(h, header::kCh1Upper),
                  kMarkerEEEE);
    else if (typeA == kTypeCo2)
        SetLimits(a, nq::le::get16(h, header::kCh1Lower), nq::le::get16(h, header::kCh1Upper),
                  kMarkerF000);
    else
        ThrowInput(670);
    // A temperature channel always comes with humidity: without it (type 0) it has no place.
    ChannelRecord* b = nullptr;
    // For temperature with type 0 the lookup is made on purpose: it refuses the 0 with 651. Below
    // this block, a temperature data set therefore has b set.
    if (typeB != 0 || typeA == kTypeCelsius) {
        b = &recs[static_cast<std::size_t>(ThreeSlotRecord(typeB))];
        // The lookup also lets carbon dioxide and temperature through, so the second channel has
        // to be limited to humidity separately.
        if (typeB != kTypeHumidity && typeB != kTypeHumidityH) ThrowInput(671);
        b->type = typeB;
        SetLimits(*b, nq::le::get16(h, header::kCh2Lower), nq::le::get16(h, header::kCh2Upper),
                  kMarkerEEEE);
    }
    const std::uint16_t n = nq::le::get16(h, header::kByteCount);
    const std::uint16_t dataNumber = nq::le::get16(h, header::kDataNumber);
    const std::uint16_t interval = nq::le::get16(h, header::kInterval);
    if (typeA == kTypeCo2) {
        if (n % 2 != 0) ThrowInput(700);
        a.count = n / 2;
        a.dataNumber = dataNumber;
        // Carbon dioxide samples are not interleaved, so a second channel is refused, even when
        // there are no samples.
        if (b != nullptr) ThrowInput(701);
        if (a.count == 0) return;
        if (in.sampleSize < n) ThrowInput(702);
        if (in.samples == nullptr) ThrowInput(703);
        a.samples.assign(in.samples, in.samples + n);
        SetSampleTimes(a, in.time, interval);
        return;
    }
    if (n % 4 != 0) ThrowInput(720);
    // b cannot be null here: the first type is temperature, for which the block above either set b
    // or threw.
    a.count = b->count = n / 4;
    a.dataNumber = b->dataNumber = dataNumber;
    if (a.count == 0) return;
    if (in.sampleSize < n) ThrowInput(721);
    if (in.samples == nullptr) ThrowInput(722);
    SplitPairs(in.samples, n, a, *b);
    SetSampleTimes(a, in.time, interval);
    SetSampleTimes(*b, in.time, interval);
}

void BuildThreeSlot(NqFlModel& m, const RemoteInput& in) {
    m.records.resize(kThreeSlots);
    if (m.header.size() != header::kLongSize) ThrowInput(602);
    const std::span<const std::uint8_t> h(m.header);
    m.part = h[header::kPart];
    m.name = AnsiName(h);
    m.interval = nq::le::get16(h, header::kInterval);
    FillThreeSlot(m.records, h, in);
}

// ---- two-unit alignment ----

std::size_t RawSize(int type) {
    // A type that reports no positive raw size is counted as 2 bytes a sample, which also keeps
    // the divisions by this size from dividing by zero.
    const int size = norvaq::detail::GetNqChType(type)->GetRawSize();
    return size > 0 ? static_cast<std::size_t>(size) : 2;
}

// How far the first data set's number is ahead of the second's (negative: behind), with the
// numbers counted modulo 65536.
int DataNumberLead(std::uint16_t first, std::uint16_t second) {
    // Differences beyond half the range are taken as a wrap. With first = 2 and second = 65534 the
    // plain difference is -65532, which becomes 4: the first set is 4 ahead. A difference of
    // exactly 32768 keeps its sign.
    int plain = static_cast<int>(first) - static_cast<int>(second);
    if (plain > kDataNumberHalfRange) plain -= 0x10000;
    if (plain < -kDataNumberHalfRange) plain += 0x10000;
    return plain;
}

// The data set that is ahead loses its last `lead` samples on each of its channels; the other
// data set's channels keep only as many of their last samples as the cut channels hold.
void Align(std::vector<ChannelRecord*> cut, std::vector<ChannelRecord*> keep, int lead,
           int firstNothingLeft) {
    // lead must be positive; callers pass the amount without its sign. Example with 2-byte samples
    // and a lead of 3: a cut channel of 10 samples keeps its first 7, and a kept channel of 12
    // loses its first 5, so both hold 7 ending at the same data number.
    for (std::size_t i = 0; i < cut.size(); ++i) {
        ChannelRecord& r = *cut[i];
        const std::size_t bytes = static_cast<std::size_t>(lead) * RawSize(r.type);
        // At least one sample has to remain, so a length equal to the cut is refused too. The
        // check number tells which channel of the list ran out.
        if (r.samples.size() <= bytes) ThrowInput(firstNothingLeft + static_cast<int>(i));
        r.samples.resize(r.samples.size() - bytes);
    }
    // Counted in samples, not bytes, so that channels with different raw sizes could still be
    // matched.
    const std::size_t left = cut.front()->samples.size() / RawSize(cut.front()->type);
    for (ChannelRecord* r : keep) {
        const std::size_t bytes = left * RawSize(r->type);
        // A channel that is already shorter is left alone; FinishSeries then refuses the unequal
        // lengths.
        if (r->samples.size() > bytes)
            r->samples.erase(r->samples.begin(),
                             r->samples.end() - static_cast<std::ptrdiff_t>(bytes));
    }
}

// The series records of a merged recording: equally long after the alignment (else check
// `unequal`), with the first data set's number, one count and times from the earlier set.
void FinishSeries(const std::vector<ChannelRecord*>& series, int unequal, std::uint16_t dataNumber,
                  std::int64_t earlier, std::uint16_t interval) {
    const ChannelRecord& lead = *series.front();
    // When both data numbers are equal no trimming has taken place, so data sets of different
    // length end here.
    for (const ChannelRecord* r : series)
        if (r->samples.size() != lead.samples.size()) ThrowInput(unequal);
    const int count = static_cast<int>(lead.samples.size() / RawSize(lead.type));
    for (ChannelRecord* r : series) {
        r->dataNumber = dataNumber;
        // The count must be set before the times, as SetSampleTimes works back from it. With 7
        // samples, an interval of 60 and a newest time of 10000, the first time is 9640.
        r->count = count;
        SetSampleTimes(*r, earlier, interval);
    }
}

// Filled by position in the two-unit builders, so the order of the members is part of their
// tables. Except for kind, which is the record kind required, the members are the numbers given to
// ThrowInput.
struct TwoUnitCodes {
    int kind;
    int time, first, second, firstSize, firstHeader, secondSize, secondHeader;
    int serials, parts, intervals;
};

// The checks both two-unit builders make, with their own numbers; returns the two inputs.
std::pair<RemoteInput, RemoteInput> CheckTwoUnits(const INqFlTime* time, const INqFlRemote* first,
                                                  const INqFlRemote* second,
                                                  const TwoUnitCodes& c) {
    if (time == nullptr) ThrowInput(c.time);
    if (first == nullptr) ThrowInput(c.first);
    if (second == nullptr) ThrowInput(c.second);
    RemoteInput a = ReadRemote(*first);
    RemoteInput b = ReadRemote(*second);
    // Sizes and pointers of both headers are settled before the first field is read from either.
    if (a.headerSize != header::kLongSize) ThrowInput(c.firstSize);
    if (a.header == nullptr) ThrowInput(c.firstHeader);
    if (b.headerSize != header::kLongSize) ThrowInput(c.secondSize);
    if (b.header == nullptr) ThrowInput(c.secondHeader);
    const std::uint32_t serial = nq::le::get32(a.headerBytes(), header::kSerial);
    if (nq::le::get32(b.headerBytes(), header::kSerial) != serial) ThrowInput(c.serials);
    // One test covers both inputs, because their serial numbers have just been found equal.
    if (RecordKind(serial) != c.kind) ThrowUnsupported();
    // The first input must be the lower part, so swapped inputs are refused. The sum is an int and
    // does not wrap: part 255 has no successor.
    if (b.headerBytes()[header::kPart] != a.headerBytes()[header::kPart] + 1) ThrowInput(c.parts);
    // The merged recording has a single interval, from which all its sample times are computed.
    if (nq::le::get16(b.headerBytes(), header::kInterval) !=
        nq::le::get16(a.headerBytes(), header::kInterval))
        ThrowInput(c.intervals);
    // The returned inputs still point into the two remotes, which must live until the builder has
    // copied what it needs.
    return {a, b};
}

// Everything that describes the recording as a whole comes from the first data set; the second
// contributes only channels. The inputs must have passed CheckTwoUnits.
NqFlModel StartTwoUnitModel(const INqFlTime& time, const RemoteInput& first, int slots) {
    NqFlModel m;
    CopyTime(time, m.time);
    m.header.assign(first.header, first.header + first.headerSize);
    // Views the model's own copy of the header, so it can only be made after the assignment above.
    const std::span<const std::uint8_t> h(m.header);
    m.serial = nq::le::get32(h, header::kSerial);
    m.kind = RecordKind(m.serial);
    m.part = h[header::kPart];
    m.name = AnsiName(h);
    m.interval = nq::le::get16(h, header::kInterval);
    m.records.resize(static_cast<std::size_t>(slots));
    return m;
}

}  // namespace

std::int64_t FirstSampleTime(std::int64_t newest, int count, std::uint16_t interval) {
    // A single sample is itself the newest, and an empty series takes the same time. Otherwise
    // there are count - 1 intervals between first and newest: 3 samples at 60 ending at 1000 start
    // at 880.
    if (count < 2) return newest;
    // In 64-bit modular arithmetic, as the file stores the time (unsigned): a time handed over
    // near the ends of the range wraps instead of overflowing.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(newest) -
                                     static_cast<std::uint64_t>(count - 1) * interval);
}

NqFlModel BuildCollector(const INqFlTime* time, const INqFlRemote* remote) {
    if (time == nullptr) ThrowInput(1);
    if (remote == nullptr) ThrowInput(2);
    const RemoteInput in = ReadRemote(*remote);
    // The size is tested before the pointer, so a null header of size 0 reports 3 and not 4.
    if (in.headerSize == 0) ThrowInput(3);
    if (in.header == nullptr) ThrowInput(4);
    // A null sample pointer is acceptable as long as the size is 0.
    if (in.sampleSize >= 1 && in.samples == nullptr) ThrowInput(5);
    // The serial number at 36 decides everything else; a header without it is refused.
    if (in.headerSize < header::kSerialEnd) ThrowInput(40);

    NqFlModel m;
    CopyTime(*time, m.time);
    // The model keeps its own copy; the builders below take their fields from it and use the
    // remote's memory only for samples, name and scale text.
    m.header.assign(in.header, in.header + in.headerSize);
    m.serial = nq::le::get32(m.header, header::kSerial);
    m.kind = RecordKind(m.serial);
    // The kind picks the header layout and the number of records. Each builder checks the exact
    // header size for itself, since the short and the long layout both arrive here.
    switch (m.kind) {
        case 9:
        case 10:
        case 11:
        case 12:
        case 13:
        case 14:
        case 26:
        case 27:
        case 28:
            BuildTypedTwoChannels(m, in);
            break;
        case 64:
        case 65:
        case 92:
        case 93:
            BuildOneTemperature(m, in);
            break;
        case 66:
        case 94:
        case 99:
        case 259:
            BuildTemperatureAndSecond(m, in);
            break;
        case 96:
            BuildSixSlot(m, in);
            break;
        case 97:
        case 258:
            BuildKVX848(m, in);
            break;
        case 98:
            BuildThreeSlot(m, in);
            break;
        default:
            ThrowUnsupported();
    }
    // A record whose type is still 0 received no channel from this data set and gets no header
    // copy either.
    for (ChannelRecord& r : m.records)
        if (r.type != 0) r.recordProps = m.header;
    return m;
}

NqFlModel BuildTwoUnitsKVX832(const INqFlTime* time, const INqFlRemote* first,
                              const INqFlRemote* second) {
    // The leading 96 is the required kind, the others are check numbers in the member order of
    // TwoUnitCodes.
    static constexpr TwoUnitCodes kCodes{96, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89};
    const auto [a, b] = CheckTwoUnits(time, first, second, kCodes);
    NqFlModel m = StartTwoUnitModel(*time, a, kSixSlots);
    // The first data set carries illuminance and ultraviolet (records 1, 2, 5, 6), the second
    // temperature and humidity (records 3, 4).
    FillSixSlot(m.records, a.headerBytes(), a);
    // Adds to the records filled by the first call. The sample times both calls set are
    // provisional, as FinishSeries replaces them after the trimming.
    FillSixSlot(m.records, b.headerBytes(), b);

    auto& r = m.records;
    const std::uint16_t dataNumber = nq::le::get16(a.headerBytes(), header::kDataNumber);
    const int lead =
        DataNumberLead(dataNumber, nq::le::get16(b.headerBytes(), header::kDataNumber));
    if (lead > 0) Align({&r[0], &r[1]}, {&r[2], &r[3]}, lead, 91);
    // Only one of the two calls can run, and lead is negated because Align expects a positive
    // amount. First number 100 and second 105 give -5: temperature and humidity lose their last 5
    // samples.
    if (lead < 0) Align({&r[2], &r[3]}, {&r[0], &r[1]}, -lead, 91);
    // The later data set's surplus samples have been cut, so the newest one left belongs to the
    // data set that was taken earlier.
    const std::int64_t earlier = std::min(a.time, b.time);
    FinishSeries({&r[0], &r[1], &r[2], &r[3]}, 93, dataNumber, earlier, m.interval);
    // The integrated records hold one sample each and take no part in the alignment. Only their
    // record fields are set here; the time inside the sample bytes is left unchanged.
    for (int i = kSlotIntegratedIlluminance; i <= kSlotIntegratedUv; ++i) {
        ChannelRecord& c = r[static_cast<std::size_t>(i)];
        c.firstTime = earlier;
        c.count = 1;
        c.dataNumber = dataNumber;
    }
    const std::vector<std::uint8_t> secondHeader(b.header, b.header + b.headerSize);
    // Each record keeps the header of the data set it was read from, so the integrated values go
    // with the first one.
    r[0].recordProps = r[1].recordProps = m.header;
    r[4].recordProps = r[5].recordProps = m.header;
    r[2].recordProps = r[3].recordProps = secondHeader;
    return m;
}

NqFlModel BuildTwoUnitsKVX835(const INqFlTime* time, const INqFlRemote* first,
                              const INqFlRemote* second) {
    static constexpr TwoUnitCodes kCodes{98, 620, 621, 622, 623, 624, 625, 626, 627, 628, 629};
    const auto [a, b] = CheckTwoUnits(time, first, second, kCodes);
    NqFlModel m = StartTwoUnitModel(*time, a, kThreeSlots);
    // The first data set carries carbon dioxide (record 1), the second temperature and
    // humidity (records 2, 3).
    FillThreeSlot(m.records, a.headerBytes(), a);
    // Must follow the first call only in the sense that both have to be done before the alignment,
    // which needs types and samples of all three records.
    FillThreeSlot(m.records, b.headerBytes(), b);

    auto& r = m.records;
    const std::uint16_t dataNumber = nq::le::get16(a.headerBytes(), header::kDataNumber);
    const int lead =
        DataNumberLead(dataNumber, nq::le::get16(b.headerBytes(), header::kDataNumber));
    // Temperature and humidity come from one data set and are always trimmed alike.
    if (lead > 0) Align({&r[0]}, {&r[1], &r[2]}, lead, 631);
    // Humidity stands first, so check 631 refers to it and its remaining length decides how much
    // carbon dioxide is kept.
    if (lead < 0) Align({&r[2], &r[1]}, {&r[0]}, -lead, 631);
    FinishSeries({&r[0], &r[1], &r[2]}, 633, dataNumber, std::min(a.time, b.time), m.interval);
    r[0].recordProps = m.header;
    // Copied out of the remote's memory, as the model must not depend on it after the return.
    r[1].recordProps = r[2].recordProps =
        std::vector<std::uint8_t>(b.header, b.header + b.headerSize);
    return m;
}

}  // namespace nqfl
