/*
 * Composes the file name of a data set from model, unit and date in the order a rule picks, and
 * supplies the endings for loggers whose data is split over two files. The ending is chosen from
 * the row and then put in place of the name's extension.
 */
#include "list/FileNaming.h"

#include "helpers/ModelTexts.h"
#include "helpers/PathHelpers.h"
#include "helpers/TimeText.h"

namespace {

std::wstring OrUnknown(std::wstring text, const wchar_t* unknown) {
    return text.empty() ? std::wstring(unknown) : text;
}

}  // namespace

std::wstring DefaultFormatFileName(int rule, const DataSetRow& row, bool japanese) {
    const std::wstring model = OrUnknown(ModelNameWithVariant(row.model, row.variant), L"unknown");
    const std::wstring date = OrUnknown(FileDateText(row.collectionTime, japanese), L"unknown");
    const std::wstring extension = OrUnknown(DataFileExtension(row.model), L"unk");
    const std::wstring unit = SafeFileNamePart(row.unitName);
    // Points at the strings above, so that each rule only sets an order: rule 2 gives
    // model_date_unit.extension. Rules outside 1 to 6 return an empty name.
    const std::wstring* parts[3] = {};
    switch (rule) {
        case 1:
            parts[0] = &model;
            parts[1] = &unit;
            parts[2] = &date;
            break;
        case 2:
            parts[0] = &model;
            parts[1] = &date;
            parts[2] = &unit;
            break;
        case 3:
            parts[0] = &unit;
            parts[1] = &model;
            parts[2] = &date;
            break;
        case 4:
            parts[0] = &unit;
            parts[1] = &date;
            parts[2] = &model;
            break;
        case 5:
            parts[0] = &date;
            parts[1] = &model;
            parts[2] = &unit;
            break;
        case 6:
            parts[0] = &date;
            parts[1] = &unit;
            parts[2] = &model;
            break;
        default:
            return {};
    }
    return *parts[0] + L"_" + *parts[1] + L"_" + *parts[2] + L"." + extension;
}

// Null means that the row takes no suffix. Callers have to test for it, since WithSplitSuffix
// appends the pointer as text.
const wchar_t* SplitSuffix(const DataSetRow& row) {
    constexpr std::uint8_t kIlluminance = 73;
    if (row.model == 1127 && row.channelCount == 2)
        return row.channelTypes[0] == kIlluminance ? L"_IU.iur" : L"_TH.iur";
    if (row.model == 1152) return row.channelCount == 1 ? L"_CO2.thc" : L"_TH.thc";
    return nullptr;
}

// Cuts four characters, a dot and a three-letter extension: "abc.iur" with "_TH.iur" becomes
// "abc_TH.iur". A shorter name leaves only the suffix.
std::wstring WithSplitSuffix(const std::wstring& name, const wchar_t* suffix) {
    return name.substr(0, name.size() >= 4 ? name.size() - 4 : 0) + suffix;
}
