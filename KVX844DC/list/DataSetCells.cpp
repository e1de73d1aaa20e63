/*
 * Turns one data-set record into the texts of its list row. DataSetRowCells asks once whether the
 * model is supported and then either hands each caption id to DataSetCellText or fills in the
 * short form. The same formatters serve FixedFormCellTexts, which feeds them sample values, so a
 * change of format also reaches the default column widths. No state is kept; the results depend on
 * the arguments and on the texts and names looked up.
 */
#include "list/DataSetCells.h"

#include "helpers/ModelTexts.h"
#include "helpers/PathHelpers.h"
#include "helpers/TimeText.h"
#include "nq/textformat.h"
#include "text/LoadText.h"

namespace {

// Widens to long long, the integer type handed to the format calls here.
long long L(long long v) {
    return v;
}

std::wstring IntervalText(std::int32_t seconds) {
    // Below one minute the value is shown in seconds; from 60 on it is divided, so 60 gives 1 and
    // 600 gives 10.
    if (seconds < 60) return nq::text::format(L"%d %s", {L(seconds), kvx844dc::LoadText(2014)});
    return nq::text::format(L"%d %s", {L(seconds / 60), kvx844dc::LoadText(2015)});
}

// Samples per channel and the logger's capacity.
std::wstring SampleCountText(const DataSetRow& row) {
    // The record counts the samples of all channels together, so models with several channels
    // divide it: 16000 samples of model 85 show as 8000 per channel.
    const std::int32_t count = row.sampleCount;
    std::int32_t perChannel = count;
    const wchar_t* capacity = L"16000";
    switch (row.model) {
        case 85:
        case 94:
            perChannel = count / 2;
            capacity = L"8000";
            break;
        case 1127: {
            // The channel types tell the two forms of this model apart: 73 in the first together
            // with 208 or 209 in the fourth means four channels, anything else two.
            const bool four = row.channelTypes[0] == 73 &&
                              (row.channelTypes[3] == 208 || row.channelTypes[3] == 209);
            perChannel = four ? count / 4 : count / 2;
            capacity = L"8000";
            break;
        }
        case 1152:
            // Here the channel count decides: 24000 samples on three channels give 8000, and a
            // count other than 2 or 3 leaves the total undivided.
            perChannel = row.channelCount == 3   ? count / 3
                         : row.channelCount == 2 ? count / 2
                                                 : count;
            capacity = L"8000";
            break;
        default:
            break;
    }
    // The count is padded to five places so that the slashes line up: 120 samples of model 92 give
    // "  120/16000".
    return nq::text::format(L"%*d/%s", {5LL, L(perChannel), std::wstring(capacity)});
}

std::wstring UnitCell(const DataSetRow& row, std::size_t channel) {
    // A unit text in the record wins over the one derived from the channel type. The size test
    // allows for records with fewer unit texts than channels.
    if (channel < row.channelUnits.size() && !row.channelUnits[channel].empty())
        return row.channelUnits[channel];
    return UnitText(row.channelTypes[channel]);
}

std::wstring GraphText(const DataSetRow& row, const GraphPrograms& graphs) {
    // Tested first, so with this program present the kind of graph no longer matters. Otherwise
    // the cell stays blank unless the program for that kind was found.
    if (graphs.norvaqCurves) return kvx844dc::LoadText(2206);
    switch (row.graphKind) {
        case 0:
            return graphs.curvex ? kvx844dc::LoadText(2200) : std::wstring();
        case 1:
            return graphs.layerPlot ? kvx844dc::LoadText(2203) : std::wstring();
        case 2:
            return graphs.layerPlot ? kvx844dc::LoadText(2204) : std::wstring();
        case 3:
            return graphs.layerPlot ? kvx844dc::LoadText(2205) : std::wstring();
        case 10:
            return graphs.layerPlot ? kvx844dc::LoadText(2202) : std::wstring();
        default:
            return {};
    }
}

}  // namespace

std::wstring DownloadStatusText(int status) {
    switch (status) {
        case 1:
            return kvx844dc::LoadText(2100);
        case -1:
            return kvx844dc::LoadText(2112);
        case -2:
            return kvx844dc::LoadText(2113);
        // Any other status, 0 included, leaves the cell blank.
        default:
            return {};
    }
}

// Does not test the model itself; DataSetRowCells does so before calling. An unknown caption id
// gives an empty text.
std::wstring DataSetCellText(int captionId, const DataSetRow& row, const GraphPrograms& graphs) {
    switch (captionId) {
        case 1002:
            return std::to_wstring(row.number);
        case 1003:
            return ModelNameWithVariant(row.model, row.variant);
        case 1004:
            return row.groupName;
        case 1005:
            return row.unitName;
        case 1010:
            return IntervalText(row.interval);
        case 1026:
            return RecordingModeText(row.recordMode);
        case 1011:
            return StartMethodText(row.startMethod);
        case 1012:
            return SampleCountText(row);
        case 1023:
            return std::to_wstring(row.channelCount);
        case 1013:
            return UnitCell(row, 0);
        case 1014:
            return UnitCell(row, 1);
        case 1015:
            // The third and fourth channels take their unit from the type alone, unlike the first
            // two.
            return UnitText(row.channelTypes[2]);
        case 1016:
            return UnitText(row.channelTypes[3]);
        case 1017:
            return row.collectionText;
        case 1018:
            return row.startText;
        case 1019:
            return row.lastText;
        case 1025:
            // The folder and file name columns are two parts of the same saved path.
            return FolderPart(row.savePath);
        case 1020:
            return FileNamePart(row.savePath);
        case 1024:
            return GraphText(row, graphs);
        case 1021:
            return DownloadStatusText(row.downloadStatus);
        default:
            return {};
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
            cells.push_back(kvx844dc::LoadText(2103));
        else
            cells.emplace_back();
    }
    return cells;
}

std::vector<std::wstring> FixedFormCellTexts(int captionId, bool japanese) {
    std::vector<std::wstring> texts;
    DataSetRow row;
    GraphPrograms graphs;
    switch (captionId) {
        case 1002:
            texts.push_back(L"999");
            break;
        case 1003:
            texts.push_back(kvx844dc::LoadText(2103));
            // Each model is tried with both variant values, since the variant can change the name
            // and so its width.
            for (std::uint16_t model : {85, 92, 93, 94, 161, 162, 163, 164, 165, 166, 1127, 1152})
                for (std::uint8_t variant : {0, 128})
                    texts.push_back(ModelNameWithVariant(model, variant));
            break;
        case 1012:
            // Model 92 takes the undivided branch with the larger capacity, which gives
            // "16000/16000", five digits on both sides.
            row.model = 92;
            row.sampleCount = 16000;
            texts.push_back(SampleCountText(row));
            break;
        case 1023:
            texts.push_back(L"4");
            break;
        case 1017:
        case 1018:
        case 1019:
            // Every month's name, at a time of two-digit fields.
            for (int month = 0; month < 12; ++month)
                texts.push_back(DataSetTimeText(1704047308LL + month * 2678400LL, japanese));
            break;
        case 1024:
            graphs.curvex = true;
            texts.push_back(GraphText(row, graphs));
            break;
        case 1021:
            // These are the statuses that have a text; a blank cell needs no width.
            for (int status : {1, -1, -2}) texts.push_back(DownloadStatusText(status));
            break;
        default:
            break;
    }
    return texts;
}
