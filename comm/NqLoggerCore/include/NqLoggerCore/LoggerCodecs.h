#pragma once
// The value codes of the USB loggers. They need no logger and keep no state.
//
// Floating code (KVX-832, LK-32Ui: illuminance, UV, their integrated values and their limits),
// u16: bits 12-15 exponent e, bits 0-11 mantissa m; the value is m * 2^e / S with the scale S of
// the quantity (illuminance 100, integrated illuminance 1, UV and integrated UV 1000).
//
// CO2 code (KVX-835), u16: bits 12-14 exponent e, bits 0-11 mantissa m, the value m * 2^e ppm;
// 0xF000 marks a missing value.
#include <cstdint>
#include <string>

namespace nq::logger::codec {

inline constexpr int kScaleIlluminance = 100;
inline constexpr int kScaleIntegratedIlluminance = 1;
inline constexpr int kScaleUv = 1000;
inline constexpr int kScaleIntegratedUv = 1000;

// The code of a value: the smallest exponent whose mantissa, rounded half up, fits in 12 bits;
// at e = 0 the mantissa is cut instead (an illuminance of 12.345 is step 1234). A value below the
// code's range gives 0 and one above it the largest code 0xFFFF.
int NormalizeFloatCode(double value, int scale);

// The decoders: the value cut (never rounded up) to four significant digits, its text (at most
// nine characters and a terminator) and, in the ranges the displays use it, a short text of four
// or five characters without terminator (the value in thousands). A null text is not written;
// the short text is left alone outside its ranges.
double ConvertIlluminance(std::uint16_t code, char* text, char* shortText);
double ConvertUv(std::uint16_t code, char* text);
double ConvertIntegratedIlluminance(std::uint16_t code, char* text, char* shortText);
double ConvertIntegratedUv(std::uint16_t code, char* text, char* shortText);

// A value num / den of at least 10 cut to four significant digits (decimals: how many places the
// text shows below 1000 at most), worked out on the exact fraction so that no rounding of a
// binary double costs a digit.
struct Significant {
    double value;  // the cut value plus 1e-9
    std::string text;
};
Significant FormatSignificant(std::uint64_t num, std::uint64_t den, int decimals);

inline constexpr std::uint16_t kCo2Missing = 0xF000;
// ppm to code: a negative value gives 0xF000; one above the code's range the largest 0x7FFF.
int NormalizeCo2(int ppm);
// code to ppm: 0xF000..0xF00F give -1.
int ConvertCo2(std::uint16_t code);

}  // namespace nq::logger::codec
