// Fuzz entry: the data-list table built from what a file gives its channels (start, interval,
// count, samples, names and units), then listed row by row and exported as text.
#include <cstdint>
#include <string>
#include <vector>

#include "DataListTable.h"
#include "DataListText.h"
#include "nqfuzz/input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace nqdatawin;
    nqfuzz::Input in(data, size);
    DataListTable table(1 + static_cast<int>(in.below(kMaxChannels)));
    table.prepare();
    // One more than the table has, to reach the setters' index check.
    const int channels = 1 + static_cast<int>(in.below(kMaxChannels + 1));
    for (int ch = 0; ch < channels; ++ch) {
        if (in.flag()) table.setExist(ch);
        table.setName(ch, in.text(40).c_str());
        table.setUnit(ch, in.text(12).c_str());
        table.setMode(ch, in.take<std::int8_t>());
        table.setDecimals(ch, in.take<std::int8_t>());
        const auto interval = in.take<std::uint32_t>();
        table.setTime(ch, interval, in.take<std::int64_t>());
        std::vector<double> samples(in.below(64));
        for (double& v : samples) v = in.take<double>();
        table.setData(ch, samples.size(), samples.data());
    }
    const auto from = in.take<std::int64_t>();
    if (table.finish(from, in.flag() ? 0 : in.take<std::int64_t>()) != 0) return 0;
    const auto [first, last] = table.listedRows();
    ViewNotice notice;
    std::int64_t t1, t2;
    notice.update(table, 0, 20, first, last, t1, t2);
    for (std::size_t row = first; row < last && row < first + 256; ++row) {
        timeText(table.rowTimes()[row]);
        for (int ch : table.listedChannels()) table.valueText(row, ch);
    }
    for (int ch = 0; ch < table.channelCount(); ++ch) table.heading(ch);
    table.rowsBetween(in.take<double>(), in.take<double>());
    std::string text;
    const TextOptions options = textOptions(in.take<std::int8_t>(), in.flag(), in.flag(), "header");
    listText(table, 0, 0, options, text);
    return 0;
}
