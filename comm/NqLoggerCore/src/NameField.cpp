/*
 * Copies text fields of fixed width without cutting a double-byte character of the system's ANSI
 * code page in half.
 */
#include "NqLoggerCore/NameField.h"

#include "nq/codepage.h"

namespace nq::logger {

bool IsAnsiLeadByte(std::uint8_t b) {
    switch (nq::codepage::ansiCodePage()) {
        case 932:
            // The gap from 0xA0 to 0xDF holds the single-byte katakana.
            return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        case 936:
        case 949:
        case 950:
            return b >= 0x81 && b <= 0xFE;
        default:
            return false;  // single-byte code pages (and UTF-8, which loggers never carry)
    }
}

// A name that fills the width gets no terminator. With code page 932 and width 4, the bytes 41 42
// 43 82 A0 give 41 42 43 00.
void CopyNameField(const std::uint8_t* source, std::size_t sourceSize, std::uint8_t* target,
                   std::size_t width) {
    std::size_t i = 0;
    while (i < width && i < sourceSize && source[i] != 0) {
        if (IsAnsiLeadByte(source[i])) {
            if (i + 1 >= width || i + 1 >= sourceSize || source[i + 1] == 0) break;
            target[i] = source[i];
            target[i + 1] = source[i + 1];
            i += 2;
        } else {
            target[i] = source[i];
            ++i;
        }
    }
    for (; i < width; ++i) target[i] = 0;
}

}  // namespace nq::logger
