/*
 * Writes the files of one downloaded data set: a data file whose format follows from the model
 * code, then a text export and an lkz file where the row asks for them. WriteDownloadedDataSet
 * finds the row by number, wraps the receive record and the samples in a DataSet, and lets StepsOf
 * turn the model code into closures. The closures read from the DataSet and the row when they run,
 * so both must stay alive until the last step is done. The data file comes first and its failure
 * ends the work; after that the text and lkz steps fail or succeed independently. A step counts as
 * written when it returns 1.
 */
#include "download/DataSetOutput.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

#include "collector/RecvRecord.h"
#include "helpers/ByteFields.h"
#include "helpers/ModelTexts.h"
#include "helpers/PathHelpers.h"
#include "helpers/ScaleText.h"
#include "helpers/TimeText.h"
#include "nq/codepage.h"
#include "output/LkxFiles.h"
#include "output/LkzFiles.h"
#include "output/OutputFiles.h"
#include "output/TextExport.h"
#include "output/XmlFiles.h"
#include "output/XmxFiles.h"

namespace {

constexpr std::size_t kBlock128 = 128, kBlock64 = 64, kTable192 = 192;
constexpr std::uint8_t kDecibelHeader = 0xDB;
// Offsets from the start of the receive record, unlike the h... offsets further down, which count
// from the data-set header inside it.
constexpr std::size_t kDecibelAt = 95, kRangeAt = 144, kModelByteAt = 190;
constexpr std::size_t kLastNumberAt = 162, kUniqueSerialAt = 164;
const std::wstring kEncoding = L"UTF-8";

// Header offsets of the data-set header (record 1420).
constexpr std::size_t hInterval = 2, hGroup = 4, hUnit = 13, hStart = 24, hLast = 28,
                      hBlockForm = 34, hMode = 35, hMethod = 36, hFlags = 37, hCh1Lower = 40,
                      hCh1Upper = 42, hCh2Lower = 44, hCh2Upper = 46, hCollected = 56,
                      hByteCount = 60;
constexpr std::size_t kGroupMax = 9, kUnitMax = 11, kNameMax = 32;

// The pointer refers into the caller's vector and is valid while that vector is unchanged. With
// duplicate numbers the first row wins.
const DataSetRow* RowOf(const std::vector<DataSetRow>& rows, int number) {
    for (const DataSetRow& r : rows)
        if (r.number == number) return &r;
    return nullptr;
}

// Success is exactly 1: a 0 or a negative code from a writer becomes Failed.
FileStep StepResult(int r) {
    return r == 1 ? FileStep::Written : FileStep::Failed;
}

// A view of one data set: the record and samples remain the caller's memory and must outlive this
// object, while the 64 header bytes are copied. P reads header fields by the h... offsets.
class DataSet {
  public:
    DataSet(std::span<const std::uint8_t> record, std::span<const std::uint8_t> samples)
        : record_(record), samples_(samples), header_(Header(record)), P(header_) {}

    Bytes Record() const { return Bytes(record_); }
    std::span<const std::uint8_t, 64> HeaderBytes() const { return header_; }
    // Clamps to what the record holds, so the result may be shorter than asked: At(95, 128) on a
    // 100-byte record gives 5 bytes, and an offset at or past the end gives an empty span.
    std::span<const std::uint8_t> At(std::size_t offset, std::size_t size) const {
        if (offset >= record_.size()) return {};
        return record_.subspan(offset, std::min(size, record_.size() - offset));
    }
    std::span<const std::uint8_t> Samples() const { return samples_; }
    // The header's sample byte count, when all of it arrived.
    bool SampleBytesArrived() const { return P.U16(hByteCount) <= samples_.size(); }
    // Takes at most count 16-bit values and drops an odd trailing byte. With count 5 and 7 bytes
    // arrived, min(10, 6) leaves 6 bytes, so 3 values. A short result is not reported; callers
    // that need the full count compare sizes first.
    std::vector<std::uint16_t> Values(std::size_t count) const {
        return Samples16(samples_.first(std::min(count * 2, samples_.size() & ~std::size_t{1})));
    }
    std::uint32_t Start() const { return P.U32(hStart); }
    std::uint32_t Last() const { return P.U32(hLast); }
    std::uint16_t ByteCount() const { return P.U16(hByteCount); }
    std::uint8_t BlockForm() const { return P.U8(hBlockForm); }
    std::string ScaleText() const { return Record().Narrow(recv::kScaleText, 64); }
    // The scale text as a full 64-byte field; bytes the record does not reach stay zero.
    std::array<std::uint8_t, 64> ScaleField() const {
        std::array<std::uint8_t, 64> f{};
        const auto src = At(recv::kScaleText, 64);
        std::copy(src.begin(), src.end(), f.begin());
        return f;
    }

  private:
    // A record too short for the whole header gives 64 zero bytes, not a partial header, so fields
    // read through P are then 0, the sample byte count included.
    static std::array<std::uint8_t, 64> Header(std::span<const std::uint8_t> record) {
        std::array<std::uint8_t, 64> h{};
        if (record.size() >= recv::kDataSetHeader + 64)
            std::copy_n(record.begin() + recv::kDataSetHeader, 64, h.begin());
        return h;
    }
    std::span<const std::uint8_t> record_;
    std::span<const std::uint8_t> samples_;
    std::array<std::uint8_t, 64> header_;

  public:
    // Declared after header_ on purpose: members are initialised in declaration order, and P is
    // built from header_.
    const Bytes P;
};

// LkxChannelRecord of the temperature/humidity families; named9: the 1060, 1061, 1077 form,
// named by group and remote unit and without serial and data number. Empty when the header's
// count does not fit what arrived or what a record holds.
std::optional<LkxChannelRecord> FillLkxChannelRecord(const DataSet& d, bool named9) {
    const Bytes& P = d.P;
    // The count is in bytes and covers both channels, hence the halving and the doubled capacity.
    // An odd count loses its last byte: 7 / 2 gives 3 values.
    if (!d.SampleBytesArrived() || d.ByteCount() / 2 > 2 * kLkxChannelCapacity) return std::nullopt;
    LkxChannelRecord r;
    r.interval = P.U16(hInterval);
    r.startText = FormatLocalTime(P.U32(hStart), L"%Y%m%d%H%M%S");
    r.unit = 13;
    // The code comes from the first two header bytes, not from the model number the caller passed.
    r.machineCode = ShortModelCode(P.U16(0));
    r.statusA = P.U8(hMethod);
    r.statusB = P.U8(hMode);
    r.statusC = P.U8(hFlags);
    r.samples = d.Values(d.ByteCount() / 2);
    r.startTime = P.U32(hStart);
    r.lastDataTime = P.U32(hLast);
    r.collectionTime = P.U32(hCollected);
    const std::wstring name =
        named9 ? JoinNameParts(P.Text(hGroup, kGroupMax), P.Text(hUnit, kUnitMax))
               : P.Text(hUnit, kUnitMax);
    // At most 32 bytes in the files' code page, never half a character.
    std::array<std::uint8_t, kNameMax + 1> field{};
    // The array has 33 zeroed bytes for a name of at most 32, so a zero byte remains to end the
    // string that is read back as const char*.
    CopyToAnsiField(name, field);
    r.name = reinterpret_cast<const char*>(field.data());
    r.ch1Upper = P.U16(hCh1Upper);
    r.ch2Upper = P.U16(hCh2Upper);
    r.ch1Lower = P.U16(hCh1Lower);
    r.ch2Lower = P.U16(hCh2Lower);
    if (!named9) {
        const Bytes rec = d.Record();
        r.uniqueSerial = rec.U32(kUniqueSerialAt);
        r.lastDataNumber = rec.U16(kLastNumberAt);
    }
    return r;
}

// The scale block of the 163 to 166 family; empty for a 166 slope that no 16-bit form holds.
std::optional<XmxChannelScale> ScaleBlock(const DataSet& d) {
    const Bytes rec = d.Record();
    // The low four bits of the range byte take part in choosing the unit; 0x13 and 0x03 give the
    // same text.
    std::string unit = XmxUnitText(rec.U8(kModelByteAt), rec.U8(kRangeAt) & 0x0F);
    if (unit.size() > 31) unit.resize(31);
    // Must follow the lookup and the cut above, because the marker byte overrides whatever unit
    // they produced.
    if (rec.U8(kDecibelAt) == kDecibelHeader) unit = "dB";
    XmxChannelScale s;
    const std::array<std::uint8_t, 64> field = d.ScaleField();
    // A negative result means no usable scale for channel 1. The values then go out as they are,
    // with slope 1 and offset 0, under the unit found above, where mV is turned into V.
    if (ParseScaleTextScaled16(field, 1, unit, s.unit1, s.slope1, s.slope1Digits, s.offset1,
                               s.offset1Digits) < 0) {
        if (unit == "mV") unit = "V";
        // Clears the field first so that nothing the failed parse may have left follows the
        // shorter new text.
        std::memset(s.unit1, 0, sizeof s.unit1);
        CopyToAnsiField(nq::codepage::ansiToWide(unit),
                        std::span(reinterpret_cast<std::uint8_t*>(s.unit1), sizeof s.unit1));
        s.slope1 = 1, s.slope1Digits = 0, s.offset1 = 0, s.offset1Digits = 0;
    }
    // Channel 2 is parsed separately and may fall back while channel 1 keeps its parsed scale. Its
    // fallback unit is blank.
    if (ParseScaleTextScaled16(field, 2, "", s.unit2, s.slope2, s.slope2Digits, s.offset2,
                               s.offset2Digits) < 0) {
        std::memset(s.unit2, 0, sizeof s.unit2);
        s.slope2 = 1, s.slope2Digits = 0, s.offset2 = 0, s.offset2Digits = 0;
    }
    // Both channels are filled by now, so this function returns a scale on every path. The empty
    // case arises in DecibelFileScale.
    return s;
}

// Model 166's files hold the slope per hundred: the scale for its xmx file.
std::optional<XmxChannelScale> DecibelFileScale(XmxChannelScale s) {
    // The product is formed as int, so it can be range-checked before it is narrowed. Slope 250
    // with 2 digits (2.50) becomes 25000 with the same 2 digits, which is 250.00.
    const int scaled = s.slope1 * 100;
    if (scaled >= -32768 && scaled <= 32767) {
        s.slope1 = static_cast<std::int16_t>(scaled);
        return s;
    }
    // Reached when the product does not fit in 16 bits. Slope 400 with 2 digits would need 40000,
    // so the real value 4.0 is recovered, multiplied to 400, and given a new slope and digit count
    // by ToScaled16. If that fails there is no scale, and the data file step returns 0.
    double slope = s.slope1;
    for (int i = 0; i < s.slope1Digits; ++i) slope /= 10;
    if (!ToScaled16(false, slope * 100, s.slope1, s.slope1Digits)) return std::nullopt;
    return s;
}

// dataFile takes no path because it is already bound to the row's save path; the other two receive
// theirs from the caller. An empty dataFile marks an unknown model, whereas one that returns 0
// marks a known model whose data cannot be written.
struct Steps {
    std::function<int()> dataFile;
    std::function<int(const std::wstring&)> text;
    std::function<int(const std::wstring&)> lkz;
};

// The steps of a model code; no data file for an unknown one.
Steps StepsOf(std::uint16_t model, const DataSet& d, const DataSetRow& row, int channels,
              const OutputContext& c) {
    // Closures that capture with [=] hold copies of these values, path included, even though path
    // is a reference here. What they hold by reference is d.
    const std::wstring& path = row.savePath;
    const int sep = row.textDelimiter, order = row.dateFormat;
    const std::int64_t start = row.startTime;
    const auto interval = static_cast<std::uint16_t>(row.interval);
    const auto types = row.channelTypes;
    const std::uint32_t serial = c.collectorSerial;
    const int offset = c.timeZoneMinutes;
    // Steps that read the samples fail when the count they are given did not arrive.
    const auto rowValues = [&d, &row]() -> std::optional<std::vector<std::uint16_t>> {
        // Goes by the row's sample count, which is in values: 100 samples need 200 bytes. A
        // negative count becomes 0 and yields an empty list, which is still a success, not a
        // missing one.
        const auto n = static_cast<std::size_t>(std::max(row.sampleCount, 0));
        if (n * 2 > d.Samples().size()) return std::nullopt;
        return d.Values(n);
    };
    // Goes by the header's byte count instead of the row's sample count. The lkz steps that need
    // decoded values use this one, the text steps mostly rowValues.
    const auto headerValues = [&d]() -> std::optional<std::vector<std::uint16_t>> {
        if (!d.SampleBytesArrived()) return std::nullopt;
        return d.Values(d.ByteCount() / 2);
    };
    // A span over the record, so capturing it by value copies the view and not the bytes. It is
    // shorter than 128 bytes if the record ends early.
    const auto block128 = d.At(recv::kChannelBlock, kBlock128);
    const auto twoBlockLkz = [=, &d](const std::wstring& p) {
        const auto v = headerValues();
        return v ? WriteLkzTwoBlock(p, serial, kEncoding, block128, *v, d.Last(), offset) : 0;
    };
    const auto scaledLkz = [=, &d](const std::wstring& p) {
        const auto v = headerValues();
        return v ? WriteLkzSingleUnitScaled(p, serial, kEncoding,
                                            d.At(recv::kChannelBlock, kBlock64), *v, d.Last(),
                                            offset, d.ScaleText())
                 : 0;
    };
    // Copying rowValues into this closure copies its references to d and row, so both must still
    // exist when the step runs, even though nothing is captured by reference here.
    const auto quadText = [=](const std::wstring& p) {
        const auto v = rowValues();
        const std::uint8_t units[4] = {types[0], types[1], types[2], types[3]};
        return v ? WriteTextLightQuad(p, sep, order, units, start, interval, *v) : 0;
    };
    Steps s;
    switch (model) {
        case 1060:
        case 1061:
        case 1077:
        case 85:
        case 92:
        case 93:
        case 94:
        case 161:
        case 162:
        case 21761:
        case 21762: {
            const bool named9 = model == 1060 || model == 1061 || model == 1077;
            // Filled once, before any step runs, and shared by the closures, so the sample vector
            // is not duplicated for each of them. A null optional inside makes the data file step
            // return 0.
            const auto record =
                std::make_shared<std::optional<LkxChannelRecord>>(FillLkxChannelRecord(d, named9));
            s.dataFile = [record, path] { return *record ? WriteLkxDataSet(path, **record) : 0; };
            s.text = [=](const std::wstring& p) {
                if (!*record) return 0;
                const std::vector<std::uint16_t>& v = (*record)->samples;
                // Unlike rowValues, a row count above the available samples is cut, not refused: a
                // count of 500 with 480 samples exports 480.
                const std::size_t n = std::min<std::size_t>(std::max(row.sampleCount, 0), v.size());
                return ExportTextBesideDataFile(p, sep, order, model, types[0], start, interval,
                                                RawValues(v.data(), n));
            };
            if (named9) {
                // These three models take their lkz content from the XML writer and the record
                // already filled, not from the channel block.
                s.lkz = [=](const std::wstring& p) {
                    return *record ? WriteXmlTemperatureHumidity(
                                         p, model, static_cast<std::uint32_t>(start), serial,
                                         offset, interval, 0, **record)
                                   : 0;
                };
            } else {
                // Within this group of cases the test picks 161, 162, 21761 and 21762; models 85,
                // 92, 93 and 94 get the writer without scale text.
                const bool scaled = model >= 161;
                const std::string scale = d.ScaleText();
                s.lkz = [=, &d](const std::wstring& p) {
                    const auto v = headerValues();
                    if (!v) return 0;
                    const auto header = d.At(recv::kChannelBlock, kBlock64);
                    return scaled ? WriteLkzSingleUnitScaled(p, serial, kEncoding, header, *v,
                                                             d.Last(), offset, scale)
                                  : WriteLkzSingleUnit(p, serial, kEncoding, header, *v, d.Last(),
                                                       offset);
                };
            }
            return s;
        }
        case 1111: {
            const auto block = d.At(recv::kHeader1111, recv::kHeader1111Size);
            // The data file and lkz writers of this model take the block and the raw sample bytes;
            // the text step alone goes through rowValues.
            s.dataFile = [=, &d] { return WriteLkxQuad(path, block, d.Samples()); };
            s.text = quadText;
            const std::string name = nq::codepage::wideToAnsi(row.unitName);
            s.lkz = [=, &d](const std::wstring& p) {
                return WriteXmlLightQuad(p, name, static_cast<std::uint32_t>(start), serial, offset,
                                         interval, 0, block, d.Samples());
            };
            return s;
        }
        case 1127: {
            // The channels must agree with the block the row was built from: a 192-byte table is
            // never read as a 128-byte block.
            const bool pairForm = d.BlockForm() == 2;
            // Both the row's channel count and the header's block form have to match. Four
            // channels with block form 2, or two channels with another form, end in the last
            // branch.
            if (channels == 2 && pairForm) {
                s.dataFile = [=, &d] {
                    return WriteIurPair(path, block128, d.Start(), d.Samples());
                };
                s.text = [=](const std::wstring& p) {
                    const auto v = rowValues();
                    // The pair may sit in the first two or the last two type slots. Types {0, 0,
                    // 5, 6} count as two channels, and 5 and 6 are passed on.
                    const bool first = types[0] != 0;
                    return v ? WriteTextLightPair(p, sep, order, first ? types[0] : types[2],
                                                  first ? types[1] : types[3], start, interval, *v)
                             : 0;
                };
                s.lkz = twoBlockLkz;
            } else if (channels == 4 && !pairForm) {
                const auto table = d.At(recv::kLoggerTable, recv::kLoggerTableSize);
                s.dataFile = [=, &d] { return WriteIurQuad(path, table, d.Start(), d.Samples()); };
                s.text = quadText;
                s.lkz = [=, &d](const std::wstring& p) {
                    const auto v = headerValues();
                    return v ? WriteLkzKVX832USB(p, kEncoding, table, *v, d.Last(), offset) : 0;
                };
            } else {
                // Returning 0 from a real function, instead of leaving dataFile empty, makes the
                // outcome DataFileFailed and not UnknownModel.
                s.dataFile = [] { return 0; };
            }
            return s;
        }
        case 1152: {
            const bool tripleForm = d.BlockForm() == 3;
            if ((channels == 1 || channels == 2) && !tripleForm) {
                s.dataFile = [=, &d] {
                    return WriteThcPair(path, block128, d.Start(), channels, d.Samples());
                };
                s.text = [=](const std::wstring& p) {
                    const auto v = rowValues();
                    if (!v) return 0;
                    // The type byte 66 decides which slots are passed. {66, 0, 0, 0} passes 66 and
                    // 0 with a final 1; {13, 66, 0, 0} passes 66 and 0 with a final 2.
                    if (types[0] == 66)
                        return WriteTextCO2(p, sep, order, 66, types[1], start, interval, 1, *v);
                    return WriteTextCO2(p, sep, order, types[1], types[2], start, interval, 2, *v);
                };
                s.lkz = twoBlockLkz;
            } else if (channels == 3 && tripleForm) {
                // Starts at the same offset as the 128-byte block of the other form but runs for
                // 192 bytes, so the form test above has to come first.
                const auto table = d.At(recv::kChannelBlock, kTable192);
                s.dataFile = [=, &d] {
                    return WriteThcTriple(path, table, d.Start(), d.Samples());
                };
                s.text = [=](const std::wstring& p) {
                    const auto v = rowValues();
                    const std::uint8_t units[3] = {types[0], types[1], types[2]};
                    return v ? WriteTextCO2Triple(p, sep, order, units, start, interval, *v) : 0;
                };
                s.lkz = [=, &d](const std::wstring& p) {
                    const auto v = headerValues();
                    return v ? WriteLkzKVX835USB(p, kEncoding, table, *v, d.Last(), offset) : 0;
                };
            } else {
                s.dataFile = [] { return 0; };
            }
            return s;
        }
        case 163:
        case 164:
        case 165:
        case 166: {
            const std::optional<XmxChannelScale> scale = ScaleBlock(d);
            // Two scales are kept apart: the data file of model 166 gets the slope times 100,
            // while the text export uses the scale as parsed. For 163 to 165 they are equal.
            const std::optional<XmxChannelScale> fileScale =
                model == 166 && scale ? DecibelFileScale(*scale) : scale;
            s.dataFile = [=, &d] {
                if (!fileScale) return 0;
                return WriteXmxDataSet(path, d.HeaderBytes(), block128, *fileScale, 1, d.Samples());
            };
            s.text = [=](const std::wstring& p) {
                const auto v = rowValues();
                return v && scale ? WriteTextXmx(p, sep, order, model, start, interval, *scale, *v)
                                  : 0;
            };
            s.lkz = scaledLkz;
            return s;
        }
        case 21763:
        case 21764:
        case 21765: {
            s.dataFile = [=, &d] {
                return WriteXmxDataSetNew(path, d.HeaderBytes(), block128, 1, d.Samples());
            };
            // The text of the xmx file's own unit, unscaled.
            const Bytes H(block128);
            XmxChannelScale plain;
            // Offsets 34 and 33 count from the channel block, not the record. Only the unit is set
            // here; slope and offset keep the defaults of XmxChannelScale.
            CopyToAnsiField(
                nq::codepage::ansiToWide(XmxUnitTextNew(H.U8(34), H.U8(33))),
                std::span(reinterpret_cast<std::uint8_t*>(plain.unit1), sizeof plain.unit1));
            s.text = [=](const std::wstring& p) {
                const auto v = rowValues();
                return v ? WriteTextXmx(p, sep, order, model, start, interval, plain, *v) : 0;
            };
            // The lkz file still receives the scale text, although the text export of these models
            // does not apply it.
            s.lkz = scaledLkz;
            return s;
        }
        default:
            // All three functions are empty here, which the caller reports as UnknownModel.
            return s;
    }
}

}  // namespace

int ChannelCountOf(const std::vector<DataSetRow>& rows, int number) {
    const DataSetRow* row = RowOf(rows, number);
    if (!row) return 0;
    // Gaps do not matter: {0, 0, 5, 6} and {5, 6, 0, 0} both count 2. StepsOf compares this count
    // with the block form.
    return static_cast<int>(std::count_if(row->channelTypes.begin(), row->channelTypes.end(),
                                          [](std::uint8_t t) { return t != 0; }));
}

DataSetOutcome WriteDownloadedDataSet(int number, std::uint16_t model,
                                      std::span<const std::uint8_t> record,
                                      std::span<const std::uint8_t> samples,
                                      const OutputContext& context) {
    DataSetOutcome outcome;
    const DataSetRow* row = RowOf(context.rows, number);
    // A number without a row also leaves the outcome at UnknownModel, with both extra files
    // NotAttempted.
    if (!row) return outcome;
    const DataSet d(record, samples);
    // d is a local that the closures refer to, so steps must not be kept beyond this call.
    const Steps steps = StepsOf(model, d, *row, ChannelCountOf(context.rows, number), context);
    if (!steps.dataFile) return outcome;
    if (steps.dataFile() != 1) {
        outcome.kind = DataSetOutcome::DataFileFailed;
        return outcome;
    }
    outcome.kind = DataSetOutcome::Written;
    // A file beside the data file never takes the data file's own path.
    const auto beside = [&](const wchar_t* extension,
                            const std::function<int(const std::wstring&)>& step) {
        const std::wstring p = DerivedPath(row->savePath, extension);
        // Both paths pass through WithSlashes so that a difference in separators alone cannot hide
        // that they are the same file. Testing step keeps an empty std::function from being
        // called, which would throw.
        if (p.empty() || WithSlashes(p) == WithSlashes(row->savePath) || !step)
            return FileStep::Failed;
        return StepResult(step(p));
    };
    // The delimiter doubles as the switch: 0 means no text file and leaves NotAttempted. A failed
    // text export does not keep the lkz file from being tried.
    if (row->textDelimiter != 0) outcome.text = beside(L"txt", steps.text);
    if (row->lkzOutput != 0) outcome.lkz = beside(L"lkz", steps.lkz);
    return outcome;
}
