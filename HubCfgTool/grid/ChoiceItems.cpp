/*
 * Builds drop-down items whose options pair a shown text with the integer that the setting stores.
 * PGPFixedChoice loads its texts from the string table, and many classes only hand it their list.
 * PGPBand and PGPFreq fill in their own options, while PGPDownloadData and PGPQZBCalcInterval have
 * theirs set by SetChoices, which must run again when its inputs change. The SetValue overrides
 * bring an incoming value to the form the options use, store it and then recompute the modified
 * state.
 */
#include "grid/ChoiceItems.h"

#include <cstdint>

#include "TextHelpers.h"
#include "grid/PUPGPBase.h"
#include "grid/SplitString.h"
#include "nq/textformat.h"
#include "text/LoadText.h"

using hubcfgtool::LoadText;

PGPFixedChoice::PGPFixedChoice(std::wstring name, std::wstring description, std::uintptr_t data,
                               const std::vector<Choice>& choices)
    : PUPGPDropDownList(std::move(name), std::move(description), data) {
    std::vector<PUPGPOption> options;
    // The texts are looked up once, here, and the options are handed over in the order of the
    // choices.
    for (const Choice& c : choices) options.push_back({LoadText(c.textId), c.value});
    SetOptions(options);
}

// Whatever its width, the value is stored as an Int, the type the option values have.
void PGPByteChoice::SetValue(const PropValue& v) {
    int n = 1;
    switch (v.type) {
        case VarType::I1:
        case VarType::UI1:
            // The cast drops the sign: a signed byte of -1 becomes 255, and in the 16-bit case
            // below -1 becomes 65535.
            n = static_cast<std::uint8_t>(v.num);
            break;
        case VarType::I2:
        case VarType::UI2:
            n = static_cast<std::uint16_t>(v.num);
            break;
        case VarType::I4:
        case VarType::Int:
            n = static_cast<int>(v.num);
            break;
        default:
            break;
    }
    StoreValue(PropValue::Int(n));
    RecomputeModified();
}

PGPBand::PGPBand(std::wstring name, std::wstring description)
    : PGPByteChoice(std::move(name), std::move(description), 2870) {
    std::vector<PUPGPOption> options;
    for (int i = 0; i < 8; ++i) options.push_back({std::to_wstring(i), i});
    SetOptions(options);
}

PGPFreq::PGPFreq(std::wstring name, std::wstring description, std::uintptr_t data)
    : PGPByteChoice(std::move(name), std::move(description), data) {
    std::vector<PUPGPOption> options;
    // Each piece serves as the label and, read as a decimal number, as the stored value. Editing
    // string 1004 therefore changes the values too, not just the wording.
    for (const auto& piece : SplitString(LoadText(1004).c_str(), L','))
        options.push_back({piece, ReadDecimal(piece)});
    SetOptions(options);
}

PGPDownloadData::PGPDownloadData(std::wstring name, std::wstring description, std::uintptr_t data)
    : PGPByteChoice(std::move(name), std::move(description), data) {}

// For 0x60 and 0x62 ON has the value 3, which is also the last option of the detailed lists, so a
// 3 has an entry in both forms. A 1 or 2 has one only in the detailed form.
void PGPDownloadData::SetChoices(int modelLetter, bool detailed) {
    const std::wstring off = LoadText(2256), on = LoadText(2258);
    if (modelLetter == 0x60 && detailed)
        SetOptions({{off, 0}, {LoadText(2528), 1}, {LoadText(2529), 2}, {LoadText(2530), 3}});
    else if (modelLetter == 0x62 && detailed)
        SetOptions({{off, 0}, {LoadText(2855), 1}, {LoadText(2856), 2}, {LoadText(2857), 3}});
    else if (modelLetter == 0x60 || modelLetter == 0x62)
        SetOptions({{off, 0}, {on, 3}});
    else
        SetOptions({{off, 0}, {on, 1}});
}

PGPQZBCalcMode::PGPQZBCalcMode(std::wstring name, std::wstring description)
    : PGPFixedChoice(std::move(name), std::move(description), 2927, {{2923, 2}, {2924, 3}}) {}

// The values are codes, not list positions. PGPQZBCalcInterval::SetChoices tests its sampling code
// for 4 and 1.
PGPQZBSampling::PGPQZBSampling(std::wstring name, std::wstring description)
    : PGPFixedChoice(std::move(name), std::move(description), 2925,
                     {{2931, 4}, {2920, 1}, {2921, 2}}) {}

PGPQZBCalcInterval::PGPQZBCalcInterval(std::wstring name, std::wstring description,
                                       std::uintptr_t data)
    : PUPGPDropDownList(std::move(name), std::move(description), data) {}

void PGPQZBCalcInterval::SetChoices(int samplingCode) {
    std::vector<int> minutes = {1, 5, 10, 30, 60};
    // The last list position allowed, with -1 for no limit. Code 4 leaves 1 and 5 minutes, code 1
    // leaves 1, 5 and 10, and any other code leaves all five.
    int highest = -1;
    if (samplingCode == 4)
        highest = 1;
    else if (samplingCode == 1)
        highest = 2;
    if (highest >= 0) minutes.resize(static_cast<size_t>(highest) + 1);
    const std::wstring format = LoadText(2449);
    std::vector<PUPGPOption> options;
    // The value is the position, so cutting the list from its end leaves the meaning of the
    // remaining values unchanged.
    for (size_t i = 0; i < minutes.size(); ++i)
        options.push_back({nq::text::format(format, {minutes[i]}), static_cast<int>(i)});
    // The value is lowered before the shorter list is set, so that it has an option there. Under
    // code 4 a value of 4 (60 minutes) becomes 1 (5 minutes).
    if (highest >= 0 && value_.AsInt() > highest) SetValue(PropValue::Int(highest));
    SetOptions(options);
}

PGPMeasurementMode::PGPMeasurementMode(std::wstring name, std::wstring description)
    : PGPFixedChoice(std::move(name), std::move(description), 2725, {{2793, 0}, {2792, 1}}) {}

PGPMeasurementRange::PGPMeasurementRange(std::wstring name, std::wstring description)
    : PGPFixedChoice(std::move(name), std::move(description), 2789, {{2791, 0}, {2790, 1}}) {}

PGPPolarity::PGPPolarity(std::wstring name, std::wstring description)
    : PGPFixedChoice(std::move(name), std::move(description), 2752, {{2795, 0}, {2794, 1}}) {}

// The first option is stored as 128, not 1, so code that tests this setting must compare with 128
// or with zero.
PGPRecMode::PGPRecMode(std::wstring name, std::wstring description)
    : PGPFixedChoice(std::move(name), std::move(description), 2318, {{2271, 128}, {2270, 0}}) {}

PGPKVX848PLDisplay::PGPKVX848PLDisplay(std::wstring name, std::wstring description)
    : PGPFixedChoice(std::move(name), std::move(description), 2760, {{2805, 0}, {2806, 1}}) {}

PGPKVX835Display::PGPKVX835Display(std::wstring name, std::wstring description)
    : PGPFixedChoice(std::move(name), std::move(description), 2833,
                     {{2850, 0}, {2851, 1}, {2852, 2}}) {}

PGPSensorTypePlatinum::PGPSensorTypePlatinum(std::wstring name, std::wstring description)
    : PGPFixedChoice(std::move(name), std::move(description), 2734, {{2796, 0}, {2797, 1}}) {}

// Passes on the same 2734 as PGPSensorTypePlatinum, but the values stand for other texts: 1 is
// string 2798 here and 2797 there. A value can be read only together with the class it came from.
PGPSensorTypeThermocouple::PGPSensorTypeThermocouple(std::wstring name, std::wstring description)
    : PGPFixedChoice(std::move(name), std::move(description), 2734,
                     {{2799, 0}, {2798, 1}, {2801, 2}, {2800, 3}}) {}

PGPTempUnit::PGPTempUnit(std::wstring name, std::wstring description)
    : PGPFixedChoice(std::move(name), std::move(description), 2619, {{2372, 0}, {2373, 1}}) {}

void PGPTempUnit::SetValue(const PropValue& v) {
    // Any number is brought to 0 or 1, so the stored value has an option whatever arrives: 5 and
    // -1 both give 1.
    StoreValue(PropValue::Int(static_cast<std::int32_t>(v.num) != 0 ? 1 : 0));
    RecomputeModified();
}

PGPRecInterval::PGPRecInterval(std::wstring name, std::wstring description, std::uintptr_t data)
    : PUPGPDropDownList(std::move(name), std::move(description), data) {}

// The options are searched by value on every call, so the text follows a later change of the
// options.
std::wstring PGPRecInterval::FormatProperty() const {
    for (const auto& o : Options())
        if (o.value == value_.AsInt()) return o.text;
    return nq::text::format(LoadText(2450), {value_.AsInt()});
}

void PGPRecInterval::SetValue(const PropValue& v) {
    // Other integer types are replaced as well: a UI2 of 30 ends up as 600. Callers must pass an
    // Int to keep their value.
    StoreValue(v.type == VarType::Int ? v : PropValue::Int(600));
    RecomputeModified();
}
