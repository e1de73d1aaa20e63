/*
 * Merges files by reading them one after another into one array of channel records and writing the
 * filled part as a single file. MergeDataSetFiles only picks the record type, reader and writer
 * for the graph type; Merge does the work alike for all four. Since writing begins after the last
 * successful read, a failing input leaves the output untouched.
 */
#include "graph/MergeDataSets.h"

#include <array>
#include <span>

#include "output/LkxFiles.h"
#include "output/XmxFiles.h"

namespace {

// Each reader gets the room its predecessors left of the eight records.
template <typename Record, typename Reader, typename Writer>
MergeOutcome Merge(const std::vector<std::wstring>& inputs, const std::wstring& output,
                   Reader&& read, Writer&& write) {
    std::vector<Record> records(kMaxMergedRecords);
    std::size_t used = 0;
    for (const std::wstring& input : inputs) {
        int count = 0;
        // With three records used the next reader gets a span of five; with eight used it gets an
        // empty one, which subspan allows.
        const int result = read(input, std::span<Record>(records).subspan(used), count);
        if (result == kReadNoRoom) return {MergeOutcome::TooManyChannels, input};
        if (result != 1) return {MergeOutcome::OpenFailed, input};
        used += static_cast<std::size_t>(count);
    }
    if (write(output, std::span<const Record>(records.data(), used)) != 1)
        return {MergeOutcome::WriteFailed, {}};
    return {MergeOutcome::Done, {}};
}

}  // namespace

MergeOutcome MergeDataSetFiles(int graphType, const std::vector<std::wstring>& inputs,
                               const std::wstring& output) {
    switch (graphType) {
        case 0:
            return Merge<LkxChannelRecord>(inputs, output, ReadLkxChannels, WriteLkxMerged);
        case 7:
            return Merge<IurChannelRecord>(inputs, output, ReadIurChannels, WriteIurMerged);
        case 8:
            return Merge<XmxChannelRecord>(inputs, output, ReadXmxChannels, WriteXmxMerged);
        case 9:
            return Merge<ThcChannelRecord>(inputs, output, ReadThcChannels, WriteThcMerged);
        // GraphLauncher does not get here, as MergedLaunchKind gives a kind for these four types
        // alone.
        default:
            return {MergeOutcome::WriteFailed, {}};
    }
}
