// Fuzz entry: a data set from the collector, from its header to its files. The input fills the
// receive record's blocks that the collector sent (data-set header, raw header with its channel
// block and scale text, the 1111 header, the 1127 logger table), the file-name history the save
// options come from, and the samples; the row builder of the model's family makes the data set's
// row from those blocks, as the data information does, and the download's writers make its files
// in the run's own folder.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "collector/RecvRecord.h"
#include "download/DataSetOutput.h"
#include "list/FileNameHistory.h"
#include "list/RowBuilder.h"
#include "nqfuzz/folder.h"
#include "nqfuzz/input.h"

namespace {

constexpr std::uint16_t kModels[] = {85,    92,    93,    94,    1060,  1061,  1077, 161,
                                     162,   175,   21761, 21762, 21774, 21775, 163,  164,
                                     21763, 21764, 165,   21765, 166,   1111,  1127, 1152};
constexpr std::size_t kModelCount = sizeof kModels / sizeof kModels[0];

void Fill(std::vector<std::uint8_t>& record, std::size_t at, std::size_t size, nqfuzz::Input& in) {
    const auto bytes = in.bytes(size);
    std::fill_n(record.begin() + static_cast<std::ptrdiff_t>(at), size, std::uint8_t{0});
    std::copy(bytes.begin(), bytes.end(), record.begin() + static_cast<std::ptrdiff_t>(at));
}

std::wstring Wide(const std::string& ascii) {
    return std::wstring(ascii.begin(), ascii.end());
}

// The builder's file extension, on a name in the run's folder: a history record may name any
// path, and the fuzzer must write nowhere else.
std::wstring OutputPath(const std::wstring& built) {
    const auto dot = built.rfind(L'.');
    std::wstring extension = L".lkx";
    if (dot != std::wstring::npos && built.size() - dot <= 5 &&
        built.find(L'/', dot) == std::wstring::npos)
        extension = built.substr(dot);
    return Wide(nqfuzz::Folder()) + L"/data" + extension;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::vector<std::uint8_t> record(recv::kSize, 0);
    nqfuzz::Input in(data, size);
    const std::size_t pick = in.below(kModelCount + 1);
    const std::uint8_t options = in.take<std::uint8_t>();
    const bool japanese = options & 1;

    Fill(record, recv::kDataSetHeader, recv::kDataSetHeaderSize, in);
    Fill(record, recv::kRawHeader, recv::kRawHeaderSize, in);
    Fill(record, recv::kHeader1111, recv::kHeader1111Size, in);
    Fill(record, recv::kLoggerTable, recv::kLoggerTableSize, in);
    std::uint16_t model = recv::U16(record.data(), recv::kDataSetHeader);
    if (pick < kModelCount) {
        model = kModels[pick];
        record[recv::kDataSetHeader] = static_cast<std::uint8_t>(model);
        record[recv::kDataSetHeader + 1] = static_cast<std::uint8_t>(model >> 8);
    }
    const FileNameHistory history =
        ParseFileNameHistory(in.bytes(in.below(3) * kHistoryRecordSize));
    const auto samples = in.rest();

    const std::span<const std::uint8_t> rec(record);
    const HeaderBytes header = rec.subspan<recv::kDataSetHeader, 64>();
    const auto raw = rec.subspan(recv::kRawHeader, 320);
    const std::uint8_t variant = raw[63];
    const auto channels = raw.subspan(64);
    const RowBuilder builder(japanese, history, Wide(nqfuzz::Folder()));
    DataSetRow row;
    switch (model) {
        case 85:
        case 92:
        case 93:
        case 94:
        case 1060:
        case 1061:
        case 1077:
            builder.BuildRowSingle(row, header, variant);
            break;
        case 161:
        case 162:
        case 175:
        case 21761:
        case 21762:
        case 21774:
        case 21775:
            builder.BuildRowTemperature(row, header, channels, variant);
            break;
        case 163:
        case 164:
        case 166:
        case 21763:
        case 21764:
            builder.BuildRowAnalog163(row, header, channels, variant);
            break;
        case 165:
        case 21765:
            builder.BuildRowAnalog165(row, header, channels, variant);
            break;
        case 1111:
            builder.BuildRowQuad1111(row, header, rec.subspan(recv::kHeader1111, 196));
            break;
        case 1127:
            if (header[recv::kHeaderBlockForm] == 2)
                builder.BuildRowKVX832Pair(row, header, channels.first(128));
            else
                builder.BuildRowKVX832Table(row, header, rec.subspan(recv::kLoggerTable, 192));
            break;
        case 1152:
            if (header[recv::kHeaderBlockForm] == 3)
                builder.BuildRowKVX835Triple(row, header, channels.first(192));
            else
                builder.BuildRowKVX835Block(row, header, channels.first(128));
            break;
        default:
            break;
    }
    row.number = 1;
    if (row.model == 0) row.model = model;
    // Most inputs leave the save options at 0; the option byte asks for the other files too.
    if (options & 2) row.textDelimiter = static_cast<std::uint8_t>(1 + (options >> 2) % 4);
    if (options & 64) row.lkzOutput = 1;
    row.savePath = OutputPath(row.savePath);
    const std::vector<DataSetRow> rows{row};
    WriteDownloadedDataSet(row.number, row.model, rec, samples,
                           {rows, recv::U32(record.data(), recv::kDataSetHeader + 56), 540});
    return 0;
}
