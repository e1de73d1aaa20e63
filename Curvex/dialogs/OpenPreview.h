#pragma once
// The open dialog's description of a selected file: two lines per channel (number, name,
// interval, sample count, then the start time), per format, from the file's own header. A file
// that cannot be read, or is of no format the viewer opens, has no description. The file is
// read whole and closed before the text is made.
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

class CXmlLogFile;

namespace curvex {

struct PreviewChannel {
    int number = 0;
    std::string name;  // CP932
    std::uint32_t interval = 0;
    long count = 0;
    std::time_t start = 0;
};

enum class PreviewStyle { Common, Lkz };  // lkz: "Ch.%d" and a month-first date

// The two lines of each channel (CP932, "\r\n" line ends), names cut to 24 bytes at a whole
// character.
std::string PreviewText(const std::vector<PreviewChannel>& channels, PreviewStyle style);

// The description of the file at path (UTF-8), empty for none. lkz files are read through xml.
std::string PreviewFile(const std::string& path, CXmlLogFile& xml);

// The filter of the open dialog (CP932, "text|pattern|...||") and its initial name.
const std::string& OpenFilter();
inline constexpr const char* kOpenInitialName = "*.lkx";
inline constexpr const char* kOpenTitle = "ﾃﾞｰﾀﾌｧｲﾙを開く";

}  // namespace curvex
