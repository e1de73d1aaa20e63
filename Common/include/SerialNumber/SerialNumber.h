#pragma once
// Serial numbers: every base unit, repeater, remote unit and USB logger is named by a 32-bit
// serial number that also tells its model. Bits 17 to 23 hold an ASCII letter, the model letter;
// bit 16 is a variant flag that turns some models into their Bluetooth variants. Every decision
// that depends on the kind of device (which wait to run, which settings dialog, which layout of
// the remote-unit settings block, how many unit numbers it occupies, which code page its texts
// use, which name it shows) is taken from these two values, here, in one table
// (model_table::kRows): FamilyOf names the row a serial falls in, for the decisions that are no
// column of the table to switch on.
//
// Header-only and free of dependencies, so that the settings utility, the recorded-data file
// library and the USB logger libraries share the one table. All functions are pure.
#include <cstdint>
#include <cstdio>
#include <string>

namespace norvaq::serial {

inline constexpr std::uint32_t kVariantFlag = 0x10000;

// Input module of a KVX-848-family unit (byte 62 of its settings block); it refines the model
// name of the letter 'a'. Lx exists only with the variant flag.
enum InputType : int {
    kInputNone = 160,
    kInputTC = 161,
    kInputPt = 162,
    kInputMilliAmpere = 163,
    kInputVolt = 164,
    kInputPulse = 165,
    kInputLx = 166,
};

enum class DeviceKind { Unknown, BaseUnit, RemoteUnit };

// Family of the 64-byte remote-unit settings block built for a unit; Refused for every serial
// that is no supported remote unit.
enum class BlockLayout { Refused, A, B, KVX832, KVX848, KVX835 };

// Windows code-page numbers, as the text conversions take them.
inline constexpr unsigned kCodePageAnsi = 0;
inline constexpr unsigned kCodePageUtf8 = 65001;

constexpr unsigned ModelLetter(std::uint32_t serial) {
    return (serial >> 17) & 0x7Fu;
}
constexpr bool HasVariantFlag(std::uint32_t serial) {
    return (serial & kVariantFlag) != 0;
}

// A serial with the given letter and flag and the given low 16 bits, for tests and simulators.
constexpr std::uint32_t MakeSerial(unsigned letter, bool variant, std::uint16_t low = 0) {
    return ((letter & 0x7Fu) << 17) | (variant ? kVariantFlag : 0u) | low;
}

// One row of the model table: a letter with the variant flag clear, set, or either.
enum class ModelFamily {
    Unknown,             // every letter the table does not list
    KVX844DC,            // ')'  base unit (data collector)
    UnnamedCollector,    // '*'  base unit under the collector's product id
    KVX844BC,            // '+'  base unit with Bluetooth
    UnnamedBluetooth,    // ','  no other use
    KVX847B,             // 0x40 remote unit, one channel
    KVX849B,             // 'A'  remote unit, one channel
    KVX846B,             // 'B'  remote unit, two channels
    KVX844C,             // 'M'  base unit
    KVX844NW,            // 'N'  base unit with LAN
    UnnamedBaseUnitO,    // 'O'  base unit
    KVX844AW,            // 'P'  base unit with LAN
    UnnamedBaseUnitQ,    // 'Q'  with the flag clear: base unit
    UnsupportedRemoteQ,  // 'Q'  with the flag set: remote unit this system does not support
    KVX847,              // '\\'  remote unit, one channel
    KVX849,              // ']'  remote unit, one channel
    KVX846,              // '^'  remote unit, two channels
    KVX832,              // '`'  illuminance/UV logger
    KVX848,              // 'a'  with the flag clear: remote unit with an input module
    KVX848B,             // 'a'  with the flag set
    KVX835,              // 'b'  CO2 logger
    KVX843,              // 'c'  with the flag clear: remote unit, two channels
    KVX843B,             // 'c'  with the flag set
};

enum class VariantFlag { Either, Clear, Set };

struct ModelRow {
    unsigned letter;
    VariantFlag flag;
    ModelFamily family;
    DeviceKind kind;
    int nameId;  // the settings utility's string id; a KVX-848's comes from its input module
    std::uint16_t productId;  // USB product id of a base unit
    BlockLayout layout;
    int slots;  // consecutive unit numbers occupied in a group
    bool bluetooth;
};

namespace model_table {
using enum ModelFamily;
using enum VariantFlag;
inline constexpr BlockLayout Refused = BlockLayout::Refused, A = BlockLayout::A, B = BlockLayout::B;
inline constexpr DeviceKind Base = DeviceKind::BaseUnit, Remote = DeviceKind::RemoteUnit,
                            None = DeviceKind::Unknown;
// clang-format off
inline constexpr ModelRow kRows[] = {
    // letter flag    family              kind    name  pid     layout   slots BT
    {')',   Either, KVX844DC,           Base,   2809, 0xDC01, Refused, 1, false},
    {'*',   Either, UnnamedCollector,   Base,   0,    0xDC01, Refused, 1, false},
    {'+',   Either, KVX844BC,           Base,   2900, 0x0801, Refused, 1, true},
    {',',   Either, UnnamedBluetooth,   None,   0,    0,      Refused, 1, true},
    {0x40,  Either, KVX847B,            Remote, 2902, 0,      A,       1, true},
    {'A',   Either, KVX849B,            Remote, 2903, 0,      A,       1, true},
    {'B',   Either, KVX846B,            Remote, 2904, 0,      B,       1, true},
    {'M',   Either, KVX844C,            Base,   2052, 0x0500, Refused, 1, false},
    {'N',   Either, KVX844NW,           Base,   2054, 0x0500, Refused, 1, false},
    {'O',   Either, UnnamedBaseUnitO,   Base,   0,    0x0500, Refused, 1, false},
    {'P',   Either, KVX844AW,           Base,   2055, 0x0500, Refused, 1, false},
    {'Q',   Clear,  UnnamedBaseUnitQ,   Base,   0,    0x0500, Refused, 1, false},
    {'Q',   Set,    UnsupportedRemoteQ, Remote, 0,    0,      Refused, 1, true},
    {'\\',  Either, KVX847,             Remote, 2056, 0,      A,       1, false},
    {']',   Either, KVX849,             Remote, 2057, 0,      A,       1, false},
    {'^',   Either, KVX846,             Remote, 2059, 0,      B,       1, false},
    {'`',   Either, KVX832,             Remote, 2060, 0,      BlockLayout::KVX832, 2, false},
    {'a',   Clear,  KVX848,             Remote, 0,    0,      BlockLayout::KVX848, 2, false},
    {'a',   Set,    KVX848B,            Remote, 2905, 0,      BlockLayout::KVX848, 2, true},
    {'b',   Either, KVX835,             Remote, 2848, 0,      BlockLayout::KVX835, 2, false},
    {'c',   Clear,  KVX843,             Remote, 2849, 0,      B,       1, false},
    {'c',   Set,    KVX843B,            Remote, 2912, 0,      B,       1, true},
};
// clang-format on
// Every other letter: no name, no Bluetooth model, one number, refused as a remote unit. Since
// bit 23 is bit 6 of the letter, every remote-unit letter has bit 23 set.
inline constexpr ModelRow kUnknown{0, Either, Unknown, None, 0, 0, Refused, 1, false};
}  // namespace model_table

constexpr const ModelRow& ModelRowOf(std::uint32_t serial) {
    const unsigned letter = ModelLetter(serial);
    const VariantFlag flag = HasVariantFlag(serial) ? VariantFlag::Set : VariantFlag::Clear;
    for (const ModelRow& row : model_table::kRows)
        if (row.letter == letter && (row.flag == VariantFlag::Either || row.flag == flag))
            return row;
    return model_table::kUnknown;
}

constexpr ModelFamily FamilyOf(std::uint32_t serial) {
    return ModelRowOf(serial).family;
}

constexpr DeviceKind DeviceKindOf(std::uint32_t serial) {
    return ModelRowOf(serial).kind;
}

// The USB product id under which a base unit is found; 0 for every other device.
constexpr std::uint16_t BaseUnitProductId(std::uint32_t serial) {
    return ModelRowOf(serial).productId;
}

constexpr BlockLayout SettingsBlockLayout(std::uint32_t serial) {
    return ModelRowOf(serial).layout;
}

constexpr bool IsSupportedRemoteUnit(std::uint32_t serial) {
    return SettingsBlockLayout(serial) != BlockLayout::Refused;
}

// A base unit listed under the collector's product id.
constexpr bool IsCollector(std::uint32_t serial) {
    const ModelFamily family = FamilyOf(serial);
    return family == ModelFamily::KVX844DC || family == ModelFamily::UnnamedCollector;
}

// A KVX-848, with the variant flag or without: its name and its dialog come from its input
// module.
constexpr bool IsKVX848(std::uint32_t serial) {
    return SettingsBlockLayout(serial) == BlockLayout::KVX848;
}

constexpr bool IsBluetoothModel(std::uint32_t serial) {
    return ModelRowOf(serial).bluetooth;
}

// Consecutive unit numbers the unit occupies in its group.
constexpr int RemoteUnitSlotCount(std::uint32_t serial) {
    return ModelRowOf(serial).slots;
}

// Unit names and scale-expression texts of Bluetooth models travel in UTF-8, those of all
// other models in the ANSI code page.
constexpr unsigned UnitTextCodePage(std::uint32_t serial) {
    return IsBluetoothModel(serial) ? kCodePageUtf8 : kCodePageAnsi;
}

// The settings utility's string id of the model name; 0 when the model has no name. The input
// type matters only for the KVX-848 (a base unit is asked with input type 0).
constexpr int ModelNameStringId(std::uint32_t serial, int inputType) {
    const ModelRow& row = ModelRowOf(serial);
    if (row.family == ModelFamily::KVX848B) {
        switch (inputType) {
            case kInputTC:
                return 2906;
            case kInputPt:
                return 2907;
            case kInputMilliAmpere:
                return 2908;
            case kInputVolt:
                return 2909;
            case kInputPulse:
                return 2910;
            case kInputLx:
                return 2911;
            default:
                return row.nameId;
        }
    }
    if (row.family == ModelFamily::KVX848) {
        switch (inputType) {
            case kInputTC:
                return 2814;
            case kInputPt:
                return 2813;
            case kInputMilliAmpere:
                return 2811;
            case kInputVolt:
                return 2815;
            case kInputPulse:
                return 2812;
            default:
                return row.nameId;
        }
    }
    return row.nameId;
}

// Eight upper-case hexadecimal digits ("%08X"), as shown to the user and used in file names.
inline std::string SerialText(std::uint32_t serial) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(serial));
    return text;
}

inline std::wstring SerialTextW(std::uint32_t serial) {
    const std::string text = SerialText(serial);
    return std::wstring(text.begin(), text.end());
}

}  // namespace norvaq::serial
