#pragma once
// What the collector manager shows and writes per logger model and channel type: model names
// (with the B variants), data-file extensions, unit texts, the start-method and recording-mode
// texts and the texts of the save dialogs. Every text is loaded by string id when it is asked
// for, so a resource library replaces it; a code outside the tables gives an empty text.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

std::wstring ModelName(std::uint16_t model);
// The B name where the model has one and the variant byte marks a B unit.
std::wstring ModelNameWithVariant(std::uint16_t model, std::uint8_t variant);
bool IsVariantB(std::uint8_t variant);
// The models the download, the graph and the property dialog handle.
bool IsSupportedModel(std::uint16_t model);
// The machine code the older data files carry for a model; 0 for models they do not know.
std::uint16_t ShortModelCode(std::uint16_t model);
// "lkx", "xmx", "iur" or "thc".
std::wstring DataFileExtension(std::uint16_t model);

std::wstring StartMethodText(std::uint8_t method);
std::wstring RecordingModeText(std::uint8_t mode);

// By channel type code, compared by its low 8 bits.
std::wstring UnitText(int typeCode);
// The unit text in the ANSI code page with its terminator. False, with an empty text in the
// buffer, when it does not fit: a cut multibyte text would end in half a character.
bool UnitTextAnsi(int typeCode, std::span<char> buffer);

// A save dialog's default extension, initial file name (the wildcard pattern) and filter text.
struct SaveFileTexts {
    std::wstring extension;
    std::wstring fileName;
    std::wstring filter;
};
SaveFileTexts SaveFileTextsForModel(std::uint16_t model);
// Graph file kinds: 0 lkx, 1 xm8, 4 zd3, 7 iur, 8 xmx, 9 thc.
SaveFileTexts SaveFileTextsForKind(int kind);
