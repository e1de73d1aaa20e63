#pragma once
// The command layer's diagnostic logger and the hex dump of every frame the runner sends and
// receives. Its lines go to the suite's log facade (nq/log.h) at Debug level under the module
// "HubCfgCommand"; without a sink for that level they are discarded, and dumps are not even
// built.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class LoggerImpl {
  public:
    // One logger for the whole program, made on first use (safe from any thread).
    static LoggerImpl& Instance();

    bool Enabled() const;
    // printf rules; the text is taken as ANSI code page bytes.
    void Write(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Output(const std::wstring& text);

  private:
    LoggerImpl() = default;
};

// The dump lines of bytes: 16 bytes a line as "%02X " with two extra blanks before the ninth,
// "  :  ", then the bytes 0x21..0x7E as themselves and every other byte as ".", and "\n". A
// short last line has its hex part padded to 50 characters so that the colons line up.
std::vector<std::string> FormatHexDump(std::span<const std::uint8_t> bytes);

// Writes the dump lines of a frame to the logger, when it is enabled.
void LogHexDump(const std::vector<std::uint8_t>& bytes);
