/*
 * Builds the label and value rows that describe one data set. PropertyListFor chooses one of ten
 * fixed lists of item ids from the model and, for models 1127 and 1152, from the channel types or
 * the channel count. FillPropertyItems walks that list in order, loads each label by its id and
 * asks FormatPropertyValue for the text. Limits take a longer way: RuleOf decides how a channel's
 * raw limits are to be read, and LimitText turns them into text or leaves them empty. An id
 * therefore serves both as text number and as selector of the value.
 */
#include "property/PropertyItems.h"

#include <array>
#include <initializer_list>

#include "helpers/ChannelTypes.h"
#include "list/DataSetCells.h"
#include "nq/textformat.h"
#include "text/LoadText.h"

namespace {

// These six ids open every list, in this order.
constexpr int kCommon[] = {1003, 1004, 1005, 1010, 1026, 1011};

std::vector<int> WithCommon(std::initializer_list<int> rest) {
    std::vector<int> ids(std::begin(kCommon), std::end(kCommon));
    ids.insert(ids.end(), rest);
    return ids;
}

// PropertyItemTable indexes this array with the enumerator's value, so the order of the lists must
// match the order of PropertyList.
const std::array<std::vector<int>, 10>& Lists() {
    // Built once on first use and kept until the program ends, which keeps the spans given out by
    // PropertyItemTable valid.
    static const std::array<std::vector<int>, 10> lists = {
        WithCommon({1012, 1013, 1017, 1018, 1019, 1027, 1028}),
        WithCommon({1012, 1013, 1014, 1017, 1018, 1019, 1027, 1028, 1029, 1030}),
        WithCommon({1012, 1013, 1017, 1018, 1019, 1042, 1039, 1043, 1027, 1028}),
        WithCommon({1040, 1012, 1013, 1017, 1018, 1019, 1027, 1028}),
        WithCommon(
            {1012, 1013, 1014, 1017, 1018, 1019, 1037, 1038, 1027, 1028, 1029, 1030, 1035, 1036}),
        WithCommon({1012, 1015, 1016, 1017, 1018, 1019, 1031, 1032, 1033, 1034}),
        WithCommon({1012, 1013, 1014, 1015, 1016, 1017, 1018, 1019, 1037, 1038,
                    1027, 1028, 1029, 1030, 1031, 1032, 1033, 1034, 1035, 1036}),
        WithCommon({1012, 1013, 1017, 1018, 1019, 1027, 1028}),
        WithCommon({1012, 1014, 1015, 1017, 1018, 1019, 1029, 1030, 1031, 1032}),
        WithCommon({1012, 1013, 1014, 1015, 1017, 1018, 1019, 1027, 1028, 1029, 1030, 1031, 1032}),
    };
    return lists;
}

bool In(int v, std::initializer_list<int> set) {
    for (int s : set)
        if (s == v) return true;
    return false;
}

bool IsTemperatureOrHumidity(int type) {
    return In(type, {13, 14, 208, 209});
}

bool IsIlluminanceOrUv(int type) {
    return type == 73 || type == 85;
}

// A KVX-832 data set holding all four channels: illuminance first, humidity last.
bool Is1127Quad(const DataSetRow& row) {
    // The first and the fourth type are both tested, because a model 1127 set with illuminance
    // first may also hold just two channels.
    return row.model == 1127 && row.channelTypes[0] == 73 &&
           (row.channelTypes[3] == 208 || row.channelTypes[3] == 209);
}

bool IsThermocoupleFamily(int model) {
    return In(model, {161, 162, 21761, 21762, 21774, 21775});
}

bool IsAnalogueFamily(int model) {
    return (model >= 163 && model <= 166) || (model >= 21763 && model <= 21765);
}

// How one channel's limits read: the channel type that makes their text, their not-set values
// and whether they show only while the data set's alarm flag is set.
struct LimitRule {
    int type = -1;  // -1: no text
    // The value is then formatted as type 146 with " dB" added, instead of by its own type.
    bool decibel = false;
    // When false, no raw value counts as not set.
    bool hasNotSet = true;
    std::uint16_t upperNotSet = 0, lowerNotSet = 0;
    bool needsAlarmFlag = false;
};

// Passes an accepted type through and turns another into -1, which LimitText shows as an empty
// text.
int TypeIf(int type, std::initializer_list<int> accepted) {
    return In(type, accepted) ? type : -1;
}

// Channel must be 1 to 4, since it indexes the types before the switch; LimitText checks this
// first. A combination of channel and model without a branch keeps type -1.
LimitRule RuleOf(const DataSetRow& row, int channel) {
    const int model = row.model;
    const int t = row.channelTypes[static_cast<std::size_t>(channel - 1)];
    LimitRule r;
    switch (channel) {
        case 1:
            // The type is fixed for this model, whatever type the row holds for the channel.
            if (model == 1111)
                r.type = 73;
            else if (In(model, {85, 92, 93, 94, 1060, 1061, 1077}))
                r.type = TypeIf(t, {13, 14});
            else if (IsThermocoupleFamily(model)) {
                r.type = TypeIf(t, {13, 14, 208, 209});
                r.needsAlarmFlag = true;
            } else if (IsAnalogueFamily(model)) {
                r.type = t;
                r.decibel = t == 219;
                r.needsAlarmFlag = true;
            } else if (model == 1127)
                r.type = TypeIf(t, {73, 85, 13, 14, 208, 209});
            else if (model == 1152)
                r.type = TypeIf(t, {66});
            break;
        case 2:
            if (In(model, {85, 94, 1077}))
                r.type = TypeIf(t, {13, 14, 208, 209, 73, 85});
            else if (model == 175) {
                r.type = t;
                // Every limit of this channel is shown as it is, as long as the alarm flag is set
                // and the two limits differ.
                r.hasNotSet = false;
                r.needsAlarmFlag = true;
            } else if (model == 1111 || Is1127Quad(row))
                r.type = 85;
            else if (model == 1127)
                r.type = TypeIf(t, {13, 14, 208, 209, 73, 85});
            else if (model == 1152)
                r.type = TypeIf(t, {13, 14, 208, 209});
            break;
        case 3:
            if (model == 1111 || model == 1127)
                r.type = TypeIf(t, {13, 14});
            else if (model == 1152)
                r.type = TypeIf(t, {208, 209});
            break;
        case 4:
            if (model == 1111 || model == 1127) r.type = TypeIf(t, {208, 209});
            break;
        default:
            break;
    }
    if (r.type < 0 || !r.hasNotSet) return r;
    // The model family is tested before the type. A type 13 channel of model 161 thus uses 0xEEEE
    // for both sides, while the same type on model 1061 uses 11000 and 0xF060.
    if (IsThermocoupleFamily(model)) {
        r.upperNotSet = r.lowerNotSet = 0xEEEE;
    } else if (IsAnalogueFamily(model)) {
        r.upperNotSet = r.lowerNotSet = 0xF00F;
    } else if (IsTemperatureOrHumidity(r.type)) {
        // The two sides differ here: 11000 for the upper limit and 0xF060, which is -4000 as a
        // signed 16-bit value, for the lower.
        r.upperNotSet = 11000;
        r.lowerNotSet = 0xF060;
    } else if (IsIlluminanceOrUv(r.type)) {
        r.upperNotSet = r.lowerNotSet = 0xEEEE;
    } else if (r.type == 66) {
        r.upperNotSet = r.lowerNotSet = 0xF000;
    }
    return r;
}

std::wstring LimitText(const DataSetRow& row, int channel, bool upper) {
    if (channel < 1 || channel > 4) return {};
    const DataSetRow::Limit& limit = row.limits[static_cast<std::size_t>(channel - 1)];
    // Equal limits mean none are set, so this needs no rule and covers a pair left at 0.
    if (limit.upper == limit.lower) return {};
    const LimitRule r = RuleOf(row, channel);
    if (r.type < 0 || (r.needsAlarmFlag && row.limitsFlag == 0)) return {};
    const std::uint16_t raw = upper ? limit.upper : limit.lower;
    // Each side is compared with its own not-set value. For model 161 with type 13, the flag set,
    // upper 0xEEEE and lower 500, the upper text is empty and the lower is shown.
    if (r.hasNotSet && raw == (upper ? r.upperNotSet : r.lowerNotSet)) return {};
    if (r.decibel) return ChannelText(146, raw, false) + L" dB";
    return ChannelText(r.type, raw, true);
}

// The integrated illuminance (5) and UV (6) limits: no lower limit, none set while 0.
std::wstring IntegratedLimitText(std::uint16_t raw, int type) {
    return raw == 0 ? std::wstring() : ChannelText(type, raw, true);
}

long long L(long long v) {
    return v;
}

}  // namespace

std::span<const int> PropertyItemTable(PropertyList list) {
    return Lists()[static_cast<std::size_t>(list)];
}

// The simple models are settled by number alone; 1127 and 1152 need the row's channels. An unknown
// model has no list, and its data set gets no items.
std::optional<PropertyList> PropertyListFor(const DataSetRow& row) {
    const int model = row.model;
    if (In(model, {92, 93, 161, 162, 175, 1060, 1061, 21761, 21762, 21774, 21775}))
        return PropertyList::OneChannel;
    if (In(model, {85, 94, 1077})) return PropertyList::TwoChannels;
    if (In(model, {165, 21765})) return PropertyList::Pulse;
    if (In(model, {163, 164, 166, 21763, 21764})) return PropertyList::Analogue;
    if (model == 1111) return PropertyList::FourChannels;
    if (model == 1127) {
        if (Is1127Quad(row)) return PropertyList::FourChannels;
        // Without the full set of four, the first type tells the two remaining layouts apart.
        return row.channelTypes[0] == 73 ? PropertyList::IlluminanceUv
                                         : PropertyList::Channels3And4;
    }
    if (model == 1152) {
        if (row.channelCount == 1) return PropertyList::Co2Channel;
        if (row.channelCount == 2) return PropertyList::Channels2And3;
        // Reached for any count other than 1 and 2, not just for 3.
        return PropertyList::ThreeChannels;
    }
    return std::nullopt;
}

// Channels 5 and 6 stand for the integrated illuminance and UV limits, which are not in the row's
// limits array.
std::wstring FormatUpperLimit(const DataSetRow& row, int channel) {
    if (channel == 5) return IntegratedLimitText(row.integratedLuxUpper, 329);
    if (channel == 6) return IntegratedLimitText(row.integratedUvUpper, 341);
    return LimitText(row, channel, true);
}

std::wstring FormatLowerLimit(const DataSetRow& row, int channel) {
    // Channels 5 and 6 come back empty here through the range check in LimitText, as integrated
    // values have no lower limit.
    return LimitText(row, channel, false);
}

// The row counts the samples of all channels together, so the number is divided by the channels of
// the model: 4000 samples read "2000/8000" for model 85 and "1000/8000" for model 1111.
std::wstring RecordCountText(const DataSetRow& row) {
    const int model = row.model;
    const long long n = row.sampleCount;
    if (In(model, {92, 93, 1060, 1061, 21774, 21775}) || (model >= 161 && model <= 166) ||
        (model >= 21761 && model <= 21765))
        return nq::text::format(L"%d/16000", {L(n)});
    if (In(model, {85, 94, 175, 1077})) return nq::text::format(L"%d/8000", {L(n / 2)});
    // The test for four channels has to precede the plain 1127 line, which would divide by 2.
    if (model == 1111 || Is1127Quad(row)) return nq::text::format(L"%d/8000", {L(n / 4)});
    if (model == 1127) return nq::text::format(L"%d/8000", {L(n / 2)});
    if (model == 1152) {
        const long long perChannel = row.channelCount == 3   ? n / 3
                                     : row.channelCount == 2 ? n / 2
                                                             : n;
        return nq::text::format(L"%d/8000", {L(perChannel)});
    }
    return {};
}

std::wstring AlarmTargetText(const DataSetRow& row) {
    if (row.limitsFlag == 0) return {};
    // A low half that is not zero selects text 2030 if a higher bit is set too, as in 0x11, and
    // 2031 if not, as in 0x01. With 0x10 the low half is zero and the limits below decide.
    if ((row.alarmTargets & 0x0F) != 0)
        return kvx844dc::LoadText(row.alarmTargets > 15 ? 2030 : 2031);
    if (row.limits[0].upper == row.limits[0].lower) return {};
    // 0xF00F is the not-set value of the analogue family in RuleOf; with both upper limits unset
    // there is no target to name.
    if (row.limits[0].upper == 0xF00F && row.limits[1].upper == 0xF00F) return {};
    return kvx844dc::LoadText(2029);
}

std::wstring FormatPropertyValue(const DataSetRow& row, int itemId) {
    switch (itemId) {
        case 1006:
        case 1007:
        case 1008:
        case 1009:
            // The four ids are consecutive, so 1006 gives the first name and 1009 the fourth.
            return row.channelNames[static_cast<std::size_t>(itemId - 1006)];
        case 1012:
            return RecordCountText(row);
        case 1027:
            return FormatUpperLimit(row, 1);
        case 1028:
            return FormatLowerLimit(row, 1);
        case 1029:
            return FormatUpperLimit(row, 2);
        case 1030:
            return FormatLowerLimit(row, 2);
        case 1031:
            return FormatUpperLimit(row, 3);
        case 1032:
            return FormatLowerLimit(row, 3);
        case 1033:
            return FormatUpperLimit(row, 4);
        case 1034:
            return FormatLowerLimit(row, 4);
        // The integrated limits pass as channels 5 and 6 and have upper limits only.
        case 1035:
            return FormatUpperLimit(row, 5);
        case 1036:
            return FormatUpperLimit(row, 6);
        case 1037:
            return ChannelText(329, row.integratedLux, true);
        case 1038:
            return ChannelText(341, row.integratedUv, true);
        case 1039:
            return nq::text::format(L"%d", {static_cast<long long>(row.pulseCount)});
        case 1040:
            return kvx844dc::LoadText(row.averageFlag != 0 ? 2026 : 2025);
        case 1042:
            return kvx844dc::LoadText(row.risingEdge != 0 ? 2028 : 2027);
        case 1043:
            return AlarmTargetText(row);
        // The texts the list's cells show of the same fields.
        case 1003:
        case 1004:
        case 1005:
        case 1010:
        case 1011:
        case 1013:
        case 1014:
        case 1015:
        case 1016:
        case 1017:
        case 1018:
        case 1019:
        case 1026:
            return DataSetCellText(itemId, row, {});
        default:
            return {};
    }
}

std::vector<PropertyItem> FillPropertyItems(const DataSetRow& row) {
    std::vector<PropertyItem> items;
    const std::optional<PropertyList> list = PropertyListFor(row);
    // The caller gets an empty vector for a model without a list.
    if (!list) return items;
    // Items keep the order of the list, and one whose value is empty still gets its row with the
    // label.
    for (int id : PropertyItemTable(*list))
        items.push_back({id, kvx844dc::LoadText(id), FormatPropertyValue(row, id)});
    return items;
}
