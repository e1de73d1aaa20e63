#include "DataSetCells.h"

#include "LoadText.h"
#include "ModelTexts.h"
#include "PathHelpers.h"
#include "TextFormat.h"

namespace {

long long L(long long v) {
    return v;
}

std::wstring IntervalText(std::int32_t seconds) {
    if (seconds < 60) return FormatText(L"%d %s", {L(seconds), LoadText(2014)});
    return FormatText(L"%d %s", {L(seconds / 60), LoadText(2015)});
}

// Samples per channel and the logger's capacity.
std::wstring SampleCountText(const DataSetRow& row) {
    const std::int32_t count = row.sampleCount;
    std::int32_t perChannel = count;
    const wchar_t* capacity = L"16000";
    switch (row.model) {
        case 85: case 94:
            perChannel = count / 2;
            capacity = L"8000";
            break;
        case 1127: {
            const bool four = row.channelTypes[0] == 73 &&
                              (row.channelTypes[3] == 208 || row.channelTypes[3] == 209);
            perChannel = four ? count / 4 : count / 2;
            capacity = L"8000";
            break;
        }
        case 1152:
            perChannel = row.channelCount == 3 ? count / 3 : row.channelCount == 2 ? count / 2 : count;
            capacity = L"8000";
            break;
        default:
            break;
    }
    return FormatText(L"%*d/%s", {5LL, L(perChannel), std::wstring(capacity)});
}

std::wstring UnitCell(const DataSetRow& row, std::size_t channel) {
    if (channel < row.channelUnits.size() && !row.channelUnits[channel].empty())
        return row.channelUnits[channel];
    return UnitText(row.channelTypes[channel]);
}

std::wstring GraphText(const DataSetRow& row, const GraphPrograms& graphs) {
    if (graphs.norvaqCurves) return LoadText(2206);
    switch (row.graphKind) {
        case 0: return graphs.curvex ? LoadText(2200) : std::wstring();
        case 1: return graphs.layerPlot ? LoadText(2203) : std::wstring();
        case 2: return graphs.layerPlot ? LoadText(2204) : std::wstring();
        case 3: return graphs.layerPlot ? LoadText(2205) : std::wstring();
        case 10: return graphs.layerPlot ? LoadText(2202) : std::wstring();
        default: return {};
    }
}

}  // namespace

std::wstring DownloadStatusText(int status) {
    switch (status) {
        case 1: return LoadText(2100);
        case -1: return LoadText(2112);
        case -2: return LoadText(2113);
        default: return {};
    }
}

std::wstring DataSetCellText(int captionId, const DataSetRow& row, const GraphPrograms& graphs) {
    switch (captionId) {
        case 1002: return std::to_wstring(row.number);
        case 1003: return ModelNameWithVariant(row.model, row.variant);
        case 1004: return row.groupName;
        case 1005: return row.unitName;
        case 1010: return IntervalText(row.interval);
        case 1026: return RecordingModeText(row.recordMode);
        case 1011: return StartMethodText(row.startMethod);
        case 1012: return SampleCountText(row);
        case 1023: return std::to_wstring(row.channelCount);
        case 1013: return UnitCell(row, 0);
        case 1014: return UnitCell(row, 1);
        case 1015: return UnitText(row.channelTypes[2]);
        case 1016: return UnitText(row.channelTypes[3]);
        case 1017: return row.collectionText;
        case 1018: return row.startText;
        case 1019: return row.lastText;
        case 1025: return FolderPart(row.savePath);
        case 1020: return FileNamePart(row.savePath);
        case 1024: return GraphText(row, graphs);
        case 1021: return DownloadStatusText(row.downloadStatus);
        default: return {};
    }
}

std::vector<std::wstring> DataSetRowCells(std::span<const int> captionIds, const DataSetRow& row,
                                          const GraphPrograms& graphs) {
    std::vector<std::wstring> cells;
    const bool supported = IsSupportedModel(row.model);
    for (int id : captionIds) {
        if (supported)
            cells.push_back(DataSetCellText(id, row, graphs));
        else if (id == 1002)
            cells.push_back(std::to_wstring(row.number));
        else if (id == 1003)
            cells.push_back(LoadText(2103));
        else
            cells.emplace_back();
    }
    return cells;
}
