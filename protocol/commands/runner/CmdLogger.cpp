/*
 * Sends the command layer's messages and hex dumps to the common log at debug level. Write formats
 * a message and hands it to Output, which converts it to UTF-8 and passes it on; LogHexDump feeds
 * its lines through the same path one by one.
 */
#include "CmdLogger.h"

#include <cstdarg>
#include <cstdio>

#include "nq/codepage.h"
#include "nq/log.h"
#include "nq/strformat.h"

namespace {

constexpr const char* kModule = "HubCfgCommand";
constexpr std::size_t kBytesPerLine = 16;
constexpr std::size_t kHalfLine = 8;
constexpr std::size_t kHexColumnWidth = 50;  // 16 * "XX " plus the two blanks in the middle

}  // namespace

LoggerImpl& LoggerImpl::Instance() {
    static LoggerImpl logger;
    return logger;
}

bool LoggerImpl::Enabled() const {
    return nq::log::enabled(nq::log::Level::Debug);
}

void LoggerImpl::Write(const char* format, ...) {
    // Tested before formatting, so a disabled log costs no text building.
    if (!format || !Enabled()) return;
    va_list ap;
    va_start(ap, format);
    const std::string text = nq::text::vprintfText(format, ap);
    va_end(ap);
    Output(nq::codepage::ansiToWide(text));
}

void LoggerImpl::Output(const std::wstring& text) {
    std::string line = nq::codepage::wideToUtf8(text);
    // The facade's messages are lines of their own.
    if (!line.empty() && line.back() == '\n') line.pop_back();
    // The text goes in as an argument, so percent signs in it are not taken as format directives.
    nq::log::write(nq::log::Level::Debug, kModule, "%s", line.c_str());
}

std::vector<std::string> FormatHexDump(std::span<const std::uint8_t> bytes) {
    std::vector<std::string> lines;
    std::string hex;
    std::string text;
    auto flush = [&] {
        // Pads a short last line so that its text column lines up with the full ones: 17 bytes
        // give one full line and one with a single byte.
        hex.resize(kHexColumnWidth, ' ');
        lines.push_back(hex + "  :  " + text + "\n");
        hex.clear();
        text.clear();
    };
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::size_t column = i % kBytesPerLine;
        if (column == kHalfLine) {
            hex += "  ";
            text += "  ";
        }
        char digits[4];
        std::snprintf(digits, sizeof digits, "%02X ", bytes[i]);
        hex += digits;
        const std::uint8_t b = bytes[i];
        // A blank (0x20) also shows as a dot.
        text += (b >= 0x21 && b <= 0x7E) ? static_cast<char>(b) : '.';
        if (column == kBytesPerLine - 1) flush();
    }
    // After a multiple of 16 bytes hex is already empty, so no blank line follows; empty input
    // gives no lines.
    if (!hex.empty()) flush();
    return lines;
}

void LogHexDump(const std::vector<std::uint8_t>& bytes) {
    LoggerImpl& logger = LoggerImpl::Instance();
    if (!logger.Enabled()) return;
    for (const std::string& line : FormatHexDump(bytes)) logger.Write("%s", line.c_str());
}
