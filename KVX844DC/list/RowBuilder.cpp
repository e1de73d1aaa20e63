/*
 * Decodes the raw bytes of a data set into its list record. Each builder calls Begin for the
 * fields common to all models, adds its own channel data, and calls Finish to choose the save path
 * and options. Model and unit name must be final before Finish, since it searches the history by
 * them. The forms kept in two parts add their suffix after Finish, because Finish writes the whole
 * path. The builders change nothing but the row they are given.
 */
#include "list/RowBuilder.h"

#include <cstring>

#include "helpers/ByteFields.h"
#include "helpers/ModelTexts.h"
#include "helpers/PathHelpers.h"
#include "helpers/ScaleText.h"
#include "helpers/TimeText.h"
#include "list/FileNaming.h"
#include "nq/codepage.h"

namespace {

// Header offsets.
constexpr std::size_t kModel = 0, kInterval = 2, kGroup = 4, kUnit = 13, kStart = 24, kLast = 28,
                      kType1 = 32, kType2 = 33, kRecordMode = 35, kStartMethod = 36, kFlags = 37,
                      kCh1Lower = 40, kCh1Upper = 42, kCh2Lower = 44, kCh2Upper = 46, kUnit8 = 48,
                      kCollected = 56, kByteCount = 60;
constexpr std::size_t kGroupMax = 9, kUnitMax = 11, kName8 = 8, kName16 = 16;
// Where the scale text lies in the channel block (record offset 256).
constexpr std::size_t kScaleTextInBlock = 128;

constexpr std::uint8_t kCelsius = 13, kFahrenheit = 14, kDecibel = 219, kPulse = 77,
                       kIlluminance = 'I', kCo2 = 66;
constexpr std::uint16_t kNoLimit = 0xEEEE;

// Text of nothing but white space becomes empty. Otherwise a last character exists as well, so the
// length below cannot underflow.
std::wstring Trimmed(const std::wstring& s) {
    const wchar_t* ws = L" \t\r\n\v\f";
    const auto first = s.find_first_not_of(ws);
    if (first == std::wstring::npos) return {};
    return s.substr(first, s.find_last_not_of(ws) - first + 1);
}

// There is no upper bound: any model code from 21761 on is read with this family's name field and
// limits flag.
bool IsLk88i(std::uint16_t model) {
    return model >= 21761;
}

// The LK-88i families' limits flag: set limits in the channel block that differ.
std::uint8_t Lk88iLimitsFlag(const Bytes& block) {
    // With a nonzero word at 49, values 0 and 300 at 51 and 53 give 1, while two equal values give
    // 0.
    return block.U16(49) != 0 && block.U16(53) != block.U16(51) ? 1 : 0;
}

std::uint8_t TemperatureType(bool fahrenheit) {
    return fahrenheit ? kFahrenheit : kCelsius;
}

// The unit line of channel 1's scale expression, empty when the channel has none.
std::wstring ScaleUnit(const Bytes& block) {
    // Copying byte by byte through U8 lets a short block fill the rest of the field with zeros
    // instead of being read past its end.
    std::array<std::uint8_t, 64> field{};
    for (std::size_t i = 0; i < field.size(); ++i) field[i] = block.U8(kScaleTextInBlock + i);
    std::wstring slope, offset, unit;
    int digits = 0;
    if (ParseScaleTextFields(field, 1, slope, offset, digits, unit) != 0) return {};
    return unit;
}

// A KVX-835 temperature or humidity limit that is not set, in the form its files expect.
void Kvx835Limit(DataSetRow::Limit& limit) {
    // Each end is replaced on its own, so a row can keep one real limit beside one substitute.
    if (limit.upper == kNoLimit) limit.upper = 11000;
    if (limit.lower == kNoLimit) limit.lower = 0xF060;
}

// The split forms' save path: the path without its extension and the part's suffix. An empty
// path stays empty: no name is prescribed, and a bare suffix would name a file in the current
// folder.
void AddSuffix(std::wstring& path, const wchar_t* suffix) {
    // For example "d/x.thc" with "_TH.thc" becomes "d/x_TH.thc". The four characters cut off are
    // the dot and a three-letter extension, which the paths of the split forms must therefore end
    // in.
    if (!path.empty()) path = WithSplitSuffix(path, suffix);
}

}  // namespace

// The history is kept by reference, so it must outlive the builder, and later changes to it show
// in the next row built.
RowBuilder::RowBuilder(bool japanese, const FileNameHistory& history, std::wstring dataFolder)
    : japanese_(japanese), history_(history), dataFolder_(std::move(dataFolder)) {}

// An empty name in the header leaves the row's field as the caller passed it. trimNames also
// affects the history search, because Finish compares the unit name in the form stored here.
void RowBuilder::Begin(DataSetRow& row, HeaderBytes header, bool trimNames) const {
    const Bytes h(header);
    row.model = h.U16(kModel);
    const std::string group = h.Narrow(kGroup, kGroupMax);
    const std::string unit = h.Narrow(kUnit, kUnitMax);
    if (!group.empty()) {
        row.groupName = nq::codepage::ansiToWide(group);
        if (trimNames) row.groupName = Trimmed(row.groupName);
    }
    if (!unit.empty()) {
        row.unitName = nq::codepage::ansiToWide(unit);
        if (trimNames) row.unitName = Trimmed(row.unitName);
    }
    row.interval = h.U16(kInterval);
    row.recordMode = h.U8(kRecordMode);
    row.startMethod = h.U8(kStartMethod);
    // Two bytes make one sample; an odd last byte is dropped, so 61 bytes count as 30.
    row.sampleCount = h.U16(kByteCount) / 2;
    row.collectionTime = h.U32(kCollected);
    row.startTime = h.U32(kStart);
    row.collectionText = DataSetTimeText(row.collectionTime, japanese_);
    row.startText = DataSetTimeText(row.startTime, japanese_);
    row.lastText = DataSetTimeText(h.U32(kLast), japanese_);
}

void RowBuilder::Finish(DataSetRow& row, HeaderBytes header, const wchar_t* extension,
                        const std::wstring& modelName) const {
    const Bytes h(header);
    row.downloadStatus = 0;
    // Any matching record, even one without a path, rules out the default name below, which is for
    // units the history does not know.
    const HistoryRecord* found = FindFileNameHistory(history_, row.model, row.unitName);
    if (found) {
        const std::wstring path = found->SavePath();
        if (!path.empty()) {
            // The stored path goes into the row first because GetSavedFilePath takes the folder
            // from there. Its result then replaces the path: "d/a.lkx" under rule 2 keeps folder d
            // but gets a newly formed name, and under rule 0 the path ends up empty.
            row.savePath = path;
            row.savePath = GetSavedFilePath(row);
        }
        row.namingRule = found->NamingRule();
        row.textDelimiter = found->TextDelimiter();
        row.dateFormat = found->DateFormat();
        row.lkzOutput = found->LkzOutput();
    } else {
        // The remote-unit name is the device's text: made fit to be part of one file name.
        row.savePath = dataFolder_ + L"/" + modelName + L"_" + SafeFileNamePart(row.unitName) +
                       L"_" + FileDateText(h.U32(kCollected), japanese_) + L"." + extension;
        row.namingRule = row.textDelimiter = row.dateFormat = row.lkzOutput = 0;
    }
    // Placed after both branches so that it also overrides a date format taken from the history.
    if (japanese_) row.dateFormat = 0;
}

void RowBuilder::BuildRowTemperature(DataSetRow& row, HeaderBytes header, BlockBytes channelBlock,
                                     std::uint8_t variant) const {
    const Bytes h(header), block(channelBlock);
    row.variant = variant;
    Begin(row, header, true);
    // This family keeps its unit name in the 8-byte field, so the name Begin read is replaced
    // before Finish searches by it. The group shows fixed dashes.
    if (IsLk88i(row.model)) {
        row.groupName = L"-----";
        row.unitName = Trimmed(h.Text(kUnit8, kName8));
    }
    // Only bit 0 of the flags chooses Fahrenheit here, so a flags byte of 2 still means Celsius.
    // 0xFF fills the slots without a channel; model 175 alone has a second one.
    row.channelTypes = {TemperatureType(h.U8(kFlags) & 1),
                        row.model == 175 ? h.U8(kType1) : std::uint8_t{0xFF}, 0xFF, 0xFF};
    row.limits[0] = {h.U16(kCh1Upper), h.U16(kCh1Lower)};
    if (row.model == 175) row.limits[1] = {h.U16(kCh2Upper), h.U16(kCh2Lower)};
    row.limitsFlag = IsLk88i(row.model) ? Lk88iLimitsFlag(block) : block.U8(29);
    Finish(row, header, L"lkx", ModelNameWithVariant(row.model, variant));
    row.channelCount = row.model == 175 ? 2 : 1;
    row.graphKind = 0;
}

void RowBuilder::BuildRowAnalog165(DataSetRow& row, HeaderBytes header, BlockBytes channelBlock,
                                   std::uint8_t variant) const {
    const Bytes h(header), block(channelBlock);
    row.variant = variant;
    Begin(row, header, true);
    // As in the temperature builder the unit name comes from the 8-byte field, but the group is
    // left empty instead of dashed.
    if (row.model == 21765) {
        row.groupName.clear();
        row.unitName = Trimmed(h.Text(kUnit8, kName8));
    }
    row.channelTypes = {h.U8(kType2), 0xFF, 0xFF, 0xFF};
    row.limits[0] = {h.U16(kCh1Upper), h.U16(kCh1Lower)};
    // The two models lay out the block differently: the pulse count is at 14 for 21765 and at 25
    // for the other. Alarm targets and the scale unit are not read for 21765.
    if (row.model == 21765) {
        row.limitsFlag = Lk88iLimitsFlag(block);
        row.pulseCount = block.U32(14);
    } else {
        row.alarmTargets = block.U8(24);
        row.limitsFlag = block.U8(29);
        row.pulseCount = block.U32(25);
        row.channelUnits[0] = ScaleUnit(block);
    }
    row.risingEdge = row.channelTypes[0] != kPulse ? 1 : 0;
    Finish(row, header, L"xmx", ModelNameWithVariant(row.model, variant));
    row.channelCount = 1;
    row.graphKind = 2;
}

void RowBuilder::BuildRowAnalog163(DataSetRow& row, HeaderBytes header, BlockBytes channelBlock,
                                   std::uint8_t variant) const {
    const Bytes h(header), block(channelBlock);
    row.variant = variant;
    Begin(row, header, true);
    row.channelTypes = {h.U8(kType2), 0xFF, 0xFF, 0xFF};
    row.limits[0] = {h.U16(kCh1Upper), h.U16(kCh1Lower)};
    // The type byte decides, not the model code, so this runs for every model given here. Other
    // channel types keep the raw no-limit value.
    if (row.channelTypes[0] == kDecibel) {
        // The decibel unit's own no-limit value.
        if (row.limits[0].upper == kNoLimit) row.limits[0].upper = 0xF00F;
        if (row.limits[0].lower == kNoLimit) row.limits[0].lower = 0xF00F;
    }
    // A 163 or 164 data set of a sound level channel is the record of its own model.
    if (h.U8(kType2) == kDecibel) row.model = 166;
    // The change to 166 comes before this test, so a decibel data set skips these block fields,
    // and Finish searches the history and forms the name under 166.
    if (row.model == 163 || row.model == 164) {
        row.limitsFlag = block.U8(29);
        // Bit 4 alone counts: 0x10 gives 1, 0x0F gives 0.
        row.averageFlag = (block.U8(41) >> 4) & 1;
        row.channelUnits[0] = ScaleUnit(block);
    }
    Finish(row, header, L"xmx", ModelNameWithVariant(row.model, variant));
    row.channelCount = 1;
    row.graphKind = 2;
}

void RowBuilder::BuildRowSingle(DataSetRow& row, HeaderBytes header, std::uint8_t variant) const {
    const Bytes h(header);
    row.variant = variant;
    Begin(row, header, true);
    // Any nonzero flags byte means Fahrenheit here, unlike the bit test of the temperature
    // builder. The second type is stored even for one-channel models, so channelCount tells how
    // many channels there are.
    row.channelTypes = {TemperatureType(h.U8(kFlags) != 0), h.U8(kType1), 0, 0};
    const bool twoChannels = row.model == 85 || row.model == 94 || row.model == 1077;
    row.limits[0] = {h.U16(kCh1Upper), h.U16(kCh1Lower)};
    if (twoChannels) row.limits[1] = {h.U16(kCh2Upper), h.U16(kCh2Lower)};
    Finish(row, header, L"lkx", ModelNameWithVariant(row.model, variant));
    row.channelCount = twoChannels ? 2 : 1;
    row.graphKind = 0;
}

void RowBuilder::BuildRowKVX832Table(DataSetRow& row, HeaderBytes header,
                                     BlockBytes tableBytes) const {
    const Bytes table(tableBytes);
    Begin(row, header, false);
    // The names lie 16 bytes apart, at 64, 80, 96 and 112, and are kept untrimmed.
    for (std::size_t c = 0; c < 4; ++c) row.channelNames[c] = table.Text(64 + 16 * c, kName16);
    row.channelTypes = {table.U8(50), table.U8(51), TemperatureType(table.U8(41) != 0),
                        table.U8(53)};
    // Each channel takes five bytes, lower limit before upper: channel 0 has them at 18 and 20,
    // channel 3 at 33 and 35. The fourth pair ends at byte 36, just before the integrated limits.
    for (std::size_t c = 0; c < 4; ++c)
        row.limits[c] = {table.U16(20 + 5 * c), table.U16(18 + 5 * c)};
    if (row.channelTypes[0] == kIlluminance) {
        row.integratedLuxUpper = table.U16(37);
        row.integratedUvUpper = table.U16(39);
        row.integratedLux = table.U16(54);
        row.integratedUv = table.U16(166);
    }
    Finish(row, header, L"iur", ModelName(row.model));
    row.channelCount = 4;
    row.graphKind = 1;
}

void RowBuilder::BuildRowKVX832Pair(DataSetRow& row, HeaderBytes header,
                                    BlockBytes blockBytes) const {
    const Bytes h(header), block(blockBytes);
    Begin(row, header, false);
    // Each half fills the slots it has in the four-channel table, 0 and 1 or 2 and 3, so a slot
    // means the same channel in both forms.
    const bool climate = block.U8(42) == kCelsius;  // the temperature and humidity half
    row.channelNames[climate ? 2 : 0] = block.Text(67, kName16);
    row.channelNames[climate ? 3 : 1] = block.Text(83, kName16);
    if (climate)
        row.channelTypes = {0, 0, TemperatureType(block.U8(16) != 0), block.U8(43)};
    else
        row.channelTypes = {block.U8(42), block.U8(43), 0, 0};
    // The limits of this form come from the data-set header, not from the block as in the table
    // form.
    const DataSetRow::Limit first{h.U16(kCh1Upper), h.U16(kCh1Lower)};
    const DataSetRow::Limit second{h.U16(kCh2Upper), h.U16(kCh2Lower)};
    // The climate half leaves type 0 in the first slot, so its limits go to slots 2 and 3, beside
    // its names and types.
    const bool illuminance = row.channelTypes[0] == kIlluminance;
    if (illuminance) {
        row.limits[0] = first;
        row.limits[1] = second;
        row.integratedLuxUpper = block.U16(113);
        row.integratedUvUpper = block.U16(115);
        row.integratedLux = block.U16(117);
        row.integratedUv = block.U16(119);
    } else {
        row.limits[2] = first;
        row.limits[3] = second;
    }
    Finish(row, header, L"iur", ModelName(row.model));
    // The suffix keeps the two halves of one data set, which share model, unit name and date, from
    // getting the same default path.
    AddSuffix(row.savePath, block.U8(42) == kIlluminance ? L"_IU.iur" : L"_TH.iur");
    row.channelCount = 2;
    row.graphKind = 1;
}

void RowBuilder::BuildRowKVX835Triple(DataSetRow& row, HeaderBytes header,
                                      BlockBytes blockBytes) const {
    const Bytes block(blockBytes);
    Begin(row, header, false);
    for (std::size_t c = 0; c < 3; ++c) row.channelNames[c] = block.Text(64 + 16 * c, kName16);
    row.channelTypes = {block.U8(50), TemperatureType(block.U8(41) != 0), block.U8(52), 0};
    for (std::size_t c = 0; c < 3; ++c)
        row.limits[c] = {block.U16(20 + 5 * c), block.U16(18 + 5 * c)};
    // Slots 1 and 2 hold temperature and humidity. Slot 0 keeps its raw limits, even where they
    // are the no-limit value.
    Kvx835Limit(row.limits[1]);
    Kvx835Limit(row.limits[2]);
    Finish(row, header, L"thc", ModelName(row.model));
    row.channelCount = 3;
    row.graphKind = 3;
}

void RowBuilder::BuildRowKVX835Block(DataSetRow& row, HeaderBytes header,
                                     BlockBytes blockBytes) const {
    const Bytes block(blockBytes);
    Begin(row, header, false);
    // One byte tells the halves apart. CO2 goes to slot 0, temperature and humidity to slots 1 and
    // 2, the same places as in the three-channel form.
    const bool co2 = block.U8(42) == kCo2;
    if (co2) {
        row.channelNames[0] = block.Text(67, kName16);
        row.channelTypes = {kCo2, 0, 0, 0};
        row.limits[0] = {block.U16(22), block.U16(20)};
    } else {
        row.channelNames[1] = block.Text(67, kName16);
        row.channelNames[2] = block.Text(83, kName16);
        row.channelTypes = {0, TemperatureType(block.U8(16) != 0), block.U8(43), 0};
        row.limits[1] = {block.U16(22), block.U16(20)};
        // The second channel's limits follow five bytes after the first's: lower at 25 against 20,
        // upper at 27 against 22.
        row.limits[2] = {block.U16(27), block.U16(25)};
        Kvx835Limit(row.limits[1]);
        Kvx835Limit(row.limits[2]);
    }
    Finish(row, header, L"thc", ModelName(row.model));
    AddSuffix(row.savePath, co2 ? L"_CO2.thc" : L"_TH.thc");
    row.channelCount = co2 ? 1 : 2;
    row.graphKind = 3;
}

void RowBuilder::BuildRowQuad1111(DataSetRow& row, HeaderBytes header,
                                  BlockBytes blockBytes) const {
    const Bytes block(blockBytes);
    Begin(row, header, false);
    row.groupName.clear();
    // The unit name joins two block fields, the later one in the block first. Finish searches the
    // history by this joined name, so the order matters. No limits are read for this model.
    row.unitName = block.Text(150, kName8) + block.Text(132, kName16);
    for (std::size_t c = 0; c < 4; ++c) row.channelNames[c] = block.Text(68 + 16 * c, kName16);
    row.channelTypes = {block.U8(53), block.U8(54), TemperatureType(block.U8(44) != 0),
                        block.U8(56)};
    Finish(row, header, L"iur", ModelName(row.model));
    row.channelCount = 4;
    row.graphKind = 1;
}

// Walks the whole history and lets each later matching record replace the result. Rule 2 followed
// by rule 0 gives an empty path; rule 2 followed by an unknown rule such as 7 keeps the name from
// rule 2. The folder is the one in row.savePath on entry, so the caller must set that first.
std::wstring RowBuilder::GetSavedFilePath(const DataSetRow& row) const {
    const std::wstring folder = FolderPart(row.savePath);
    std::wstring result;
    for (const HistoryRecord& r : history_) {
        if (!r.Matches(row.model, row.unitName)) continue;
        const int rule = r.NamingRule();
        if (rule == 0) {
            result.clear();
        } else if (rule == kFreeNaming) {
            result = r.SavePath();
        } else if (rule >= kFirstNamingOrder && rule <= kLastNamingOrder) {
            result = folder + L"/" + DefaultFormatFileName(rule, row, japanese_);
        }
    }
    return result;
}
