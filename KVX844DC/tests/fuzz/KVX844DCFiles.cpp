// Fuzz entry: the collector manager's parsers of single buffers. The first byte picks one, the
// rest is its input: a channel's scale text (as the row builders and the xmx writers read it),
// a decimal text, the file-name history (bytes and file), the column layout (bytes and file,
// then the list's columns from it) and the collector's clock reply.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "collector/ClockReply.h"
#include "helpers/ScaleText.h"
#include "list/ColumnLayout.h"
#include "list/DspItemTable.h"
#include "list/FileNameHistory.h"
#include "nqfuzz/input.h"
#include "nqfuzz/memfile.h"

namespace {

void ScaleTexts(nqfuzz::Input& in) {
    const int channel = static_cast<int>(in.below(6));
    const std::string channelUnit = in.text(8);
    std::array<std::uint8_t, 64> field{};
    const auto bytes = in.bytes(field.size());
    std::copy(bytes.begin(), bytes.end(), field.begin());
    std::wstring slope, offset, unit;
    int digits = 0;
    ParseScaleTextFields(field, channel, slope, offset, digits, unit);
    char unitOut[32] = {};
    std::int16_t slopeValue = 0, offsetValue = 0;
    std::uint8_t slopeDigits = 0, offsetDigits = 0;
    ParseScaleTextScaled16(field, channel, channelUnit, unitOut, slopeValue, slopeDigits,
                           offsetValue, offsetDigits);
}

void History(const std::uint8_t* data, std::size_t size) {
    FileNameHistory history = ParseFileNameHistory(std::span(data, size));
    for (const HistoryRecord& r : history) {
        r.UnitName();
        r.SavePath();
        FindFileNameHistory(history, r.Model(), r.UnitName());
    }
    AgeFileNameHistory(history, 1700000000);
    nqfuzz::MemFile file(data, size);
    if (file.ok()) LoadFileNameHistory(file.path(), history);
}

void Layout(const std::uint8_t* data, std::size_t size) {
    const DspItemColumns table = DefaultDspItemColumns();
    const auto layout = DecodeColumnLayout(std::span(data, size));
    ColumnsAtStart(layout, table);
    if (layout) {
        ColumnsKeepingLayout(*layout, table);
        ColumnsOfLayout(*layout);
    }
    nqfuzz::MemFile file(data, size);
    if (file.ok()) ColumnsAtStart(LoadColumnLayoutFile(file.path()), table);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t* bytes = data + 1;
    const std::size_t length = size - 1;
    nqfuzz::Input in(bytes, length);
    switch (data[0] % 5) {
        case 0:
            ScaleTexts(in);
            break;
        case 1: {
            const int maxDigits = static_cast<int>(in.below(12));
            const auto text = in.rest();
            double number = 0;
            ParseSignificantDecimal(
                std::string_view(reinterpret_cast<const char*>(text.data()), text.size()),
                maxDigits, number);
            break;
        }
        case 2:
            History(bytes, length);
            break;
        case 3:
            Layout(bytes, length);
            break;
        default: {
            int minutes = 0;
            ParseClockReply(std::span(bytes, length), minutes);
            break;
        }
    }
    return 0;
}
