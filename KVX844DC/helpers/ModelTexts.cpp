/*
 * Maps logger models, channel type codes, and start and recording bytes to string ids, file
 * extensions and save-dialog texts. Names come from one table through FindModel, while FileKindOf
 * sorts models into the file kinds that feed both DataFileExtension and SaveFileTextsForModel.
 * String ids are turned into text by LoadText at each call and nothing is kept here. The model
 * lists are separate, so a new model has to be entered in each one that should know it.
 */
#include "helpers/ModelTexts.h"

#include <algorithm>
#include <cstring>

#include "nq/codepage.h"
#include "text/LoadText.h"

namespace {

struct ModelRow {
    std::uint16_t model;
    unsigned name;
    unsigned nameB;  // 0: no B variant
};

// Searched row by row, so the order is free, but a model entered twice would only be found at its
// first row.
constexpr ModelRow kModels[] = {
    {85, 2325, 2358},  {92, 2320, 2350},  {93, 2321, 2351},  {94, 2322, 2352},  {161, 2330, 2353},
    {162, 2331, 2354}, {163, 2332, 2355}, {164, 2333, 2356}, {165, 2334, 2359}, {166, 2360, 0},
    {175, 2335, 0},    {1060, 2310, 0},   {1061, 2311, 0},   {1077, 2312, 0},   {1111, 2313, 0},
    {1127, 2323, 0},   {1152, 2324, 0},   {21761, 2340, 0},  {21762, 2341, 0},  {21763, 2342, 0},
    {21764, 2343, 0},  {21765, 2344, 0},  {21774, 2345, 0},  {21775, 2346, 0},
};

const ModelRow* FindModel(std::uint16_t model) {
    for (const ModelRow& row : kModels)
        if (row.model == model) return &row;
    return nullptr;
}

enum class FileKind { None, Lkx, Xmx, Iur, Thc };

// Names and kinds are independent: 1060 has a row in kModels and is Lkx here, and a model missing
// here gets no extension even when it has a name.
FileKind FileKindOf(std::uint16_t model) {
    switch (model) {
        case 85:
        case 92:
        case 93:
        case 94:
        case 161:
        case 162:
        case 1060:
        case 1061:
        case 1077:
        case 21761:
        case 21762:
        case 21774:
        case 21775:
            return FileKind::Lkx;
        case 163:
        case 164:
        case 165:
        case 166:
        case 175:
        case 21763:
        case 21764:
        case 21765:
            return FileKind::Xmx;
        case 1111:
        case 1127:
            return FileKind::Iur;
        case 1152:
            return FileKind::Thc;
        default:
            return FileKind::None;
    }
}

}  // namespace

std::wstring ModelName(std::uint16_t model) {
    const ModelRow* row = FindModel(model);
    return row ? kvx844dc::LoadText(row->name) : std::wstring();
}

std::wstring ModelNameWithVariant(std::uint16_t model, std::uint8_t variant) {
    const ModelRow* row = FindModel(model);
    if (!row) return {};
    // Both conditions must hold for the B name: model 85 with variant 130 loads 2358, while model
    // 166 with the same variant keeps 2360 because its nameB is 0.
    return kvx844dc::LoadText(row->nameB != 0 && IsVariantB(variant) ? row->nameB : row->name);
}

bool IsVariantB(std::uint8_t variant) {
    return (variant >= 128 && variant <= 133) || variant == 195 || variant == 199;
}

// Narrower than the name table: 175 and 1111, for example, have names and file kinds but give
// false.
bool IsSupportedModel(std::uint16_t model) {
    switch (model) {
        case 85:
        case 92:
        case 93:
        case 94:
        case 161:
        case 162:
        case 163:
        case 164:
        case 165:
        case 166:
        case 1127:
        case 1152:
            return true;
        default:
            return false;
    }
}

// Some codes pass through unchanged and others are replaced, such as 1060 by 83; 163 has a name
// and a file kind but gives 0 here.
std::uint16_t ShortModelCode(std::uint16_t model) {
    switch (model) {
        case 85:
        case 92:
        case 93:
        case 94:
        case 161:
        case 162:
        case 1111:
            return model;
        case 1060:
            return 83;
        case 1061:
            return 84;
        case 1077:
            return 88;
        case 1127:
            return 87;
        default:
            return 0;
    }
}

std::wstring DataFileExtension(std::uint16_t model) {
    switch (FileKindOf(model)) {
        case FileKind::Lkx:
            return L"lkx";
        case FileKind::Xmx:
            return L"xmx";
        case FileKind::Iur:
            return L"iur";
        case FileKind::Thc:
            return L"thc";
        case FileKind::None:
            break;
    }
    return {};
}

std::wstring StartMethodText(std::uint8_t method) {
    switch (method) {
        case 0:
            return kvx844dc::LoadText(2000);
        case 1:
            return kvx844dc::LoadText(2001);
        case 2:
            return kvx844dc::LoadText(2002);
        default:
            return {};
    }
}

std::wstring RecordingModeText(std::uint8_t mode) {
    // Only the top bit decides: 0x81 loads 2017 and 0x7F loads 2016, so no mode value is treated
    // as unknown.
    return kvx844dc::LoadText((mode & 0x80) ? 2017 : 2016);
}

std::wstring UnitText(int typeCode) {
    // The mask drops the higher bits first: 269 (0x10D) becomes 13 and loads 2003.
    const int code = typeCode & 0xFF;
    unsigned id = 0;
    switch (code) {
        case 13:
            id = 2003;
            break;
        case 14:
            id = 2004;
            break;
        case 65:
            id = 2011;
            break;
        case 66:
            id = 2032;
            break;
        case 69:
            id = 2010;
            break;
        case 72:
            id = 2009;
            break;
        case 73:
            id = 2012;
            break;
        case 76:
            id = 2008;
            break;
        case 77:
        case 78:
            id = 2023;
            break;
        case 85:
            id = 2013;
            break;
        case 86:
            id = 2006;
            break;
        case 118:
            id = 2007;
            break;
        case 208:
        case 209:
            id = 2005;
            break;
        case 219:
            id = 2033;
            break;
        default:
            // Both ranges include their ends; 144 to 148 share string 2006 with code 86. An id
            // still 0 afterwards means no unit and yields an empty text.
            if (code >= 128 && code <= 132)
                id = 2021;
            else if (code >= 144 && code <= 148)
                id = 2006;
            break;
    }
    return id ? kvx844dc::LoadText(id) : std::wstring();
}

bool UnitTextAnsi(int typeCode, std::span<char> buffer) {
    if (buffer.empty()) return false;
    const std::string ansi = nq::codepage::wideToAnsi(UnitText(typeCode));
    // The terminator needs its own byte: a 3-byte text fits a 4-byte buffer but not one of 3. A
    // code without a unit succeeds and writes just the terminator.
    if (ansi.size() + 1 > buffer.size()) {
        buffer[0] = '\0';
        return false;
    }
    std::memcpy(buffer.data(), ansi.c_str(), ansi.size() + 1);
    return true;
}

namespace {

SaveFileTexts TextsFor(FileKind kind) {
    switch (kind) {
        case FileKind::Lkx:
            return {L"lkx", L"*.lkx", L"lkx file||"};
        case FileKind::Xmx:
            return {L"xmx", L"*.xmx", L"xmx file||"};
        case FileKind::Iur:
            return {L"iur", L"*.iur", L"iur file||"};
        case FileKind::Thc:
            return {L"thc", L"*.thc", L"thc file||"};
        case FileKind::None:
            break;
    }
    return {};
}

}  // namespace

SaveFileTexts SaveFileTextsForModel(std::uint16_t model) {
    // The save dialog offers lkx for the 848-HP too, although its data file is an xmx file.
    if (model == 175) return TextsFor(FileKind::Lkx);
    return TextsFor(FileKindOf(model));
}

// These numbers are not FileKind values. Kinds 1 and 4 spell out their texts because FileKind has
// no entry for them, and gaps such as 2 or 5 give three empty texts.
SaveFileTexts SaveFileTextsForKind(int kind) {
    switch (kind) {
        case 0:
            return TextsFor(FileKind::Lkx);
        case 1:
            return {L"xm8", L"*.xm8", L"xm8 file||"};
        case 4:
            return {L"zd3", L"*.zd3", L"zd3 file||"};
        case 7:
            return TextsFor(FileKind::Iur);
        case 8:
            return TextsFor(FileKind::Xmx);
        case 9:
            return TextsFor(FileKind::Thc);
        default:
            return {};
    }
}
