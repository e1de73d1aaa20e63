/*
 * Picks a reader by the last three characters of the path, gathers what it read into
 * PreviewChannel records and lays these out as text. The lkx, thp, lk3 and lk8 branches go through
 * FileData and FromFileData, while kv3 and lkz fill the records themselves. A failure at any step
 * ends in an empty string, so a caller cannot tell an unreadable file from an unknown format. The
 * labels and the filter are function-local statics, converted on first use and kept.
 */
#include "dialogs/OpenPreview.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "CXmlLogFile/CXmlLogFile.h"
#include "doc/DataFiles.h"
#include "doc/Kv3Reader.h"
#include "nq/strformat.h"
#include "text/CurvexText.h"
#include "text/TextHelpers.h"

namespace curvex {

using nq::text::printfText;

namespace {

constexpr std::size_t kPreviewNameBytes = 24;

// The list ends at the first channel numbered outside 1 to 8, even if valid ones follow: numbers
// 1, 2, 0, 4 give two entries.
std::vector<PreviewChannel> FromFileData(const FileData& data) {
    std::vector<PreviewChannel> out;
    for (const FileChannel& c : data.channels) {
        if (c.number < 1 || c.number > 8) break;
        out.push_back({c.number, c.name, c.interval, static_cast<long>(c.samples.size()),
                       static_cast<std::time_t>(c.startTime)});
    }
    return out;
}

}  // namespace

std::string PreviewText(const std::vector<PreviewChannel>& channels, PreviewStyle style) {
    static const std::string nameLabel = Sjis("名前"), intervalLabel = Sjis("記録間隔"),
                             countLabel = Sjis("データ数"), startLabel = Sjis("開始");
    std::string text;
    for (const PreviewChannel& c : channels) {
        const std::string name = CutToBytes(c.name, kPreviewNameBytes);
        if (style == PreviewStyle::Lkz)
            text += printfText("%s%d %s:%-s  ", "Ch.", c.number, nameLabel.c_str(), name.c_str());
        else
            text += printfText("CH.%d %s:%-s  ", c.number, nameLabel.c_str(), name.c_str());
        // From 60 seconds up the interval is shown in whole minutes by integer division, so 59
        // reads "59sec" and 90 reads "1min".
        if (c.interval > 59)
            text += printfText("%s:%3d%s, ", intervalLabel.c_str(),
                               static_cast<int>(c.interval / 60), "min ");
        else
            text += printfText("%s:%3d%s, ", intervalLabel.c_str(), static_cast<int>(c.interval),
                               "sec ");
        text += printfText("%s:%4d ", countLabel.c_str(), static_cast<int>(c.count));
        text += "\r\n";
        std::string date;
        if (style == PreviewStyle::Lkz) {
            FormatDateMdy(c.start, 0, false, date);
            text += printfText("     %s %s ", date.c_str(), startLabel.c_str());
        } else {
            FormatDateYmd(c.start, '/', date);
            text += printfText("        %s %s ", date.c_str(), startLabel.c_str());
        }
        text += "\r\n";
    }
    return text;
}

std::string PreviewFile(const std::string& path, CXmlLogFile& xml) {
    // The size is unsigned, so on a shorter path the subtraction below would wrap round to a huge
    // position.
    if (path.size() < 3) return {};
    std::string ext = path.substr(path.size() - 3);
    // Lower case makes "LKX" and "lkx" pick the same reader; the unsigned char parameter keeps
    // bytes above 127 from reaching tolower as negative values.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    FileData data;
    if (ext == "lkx" || ext == "thp") {
        if (LoadLkxData(path.c_str(), data) != kReadOk) return {};
        return PreviewText(FromFileData(data), PreviewStyle::Common);
    }
    if (ext == "lk3" || ext == "lk8") {
        if (LoadLk3Data(path.c_str(), data) != kReadOk) return {};
        return PreviewText(FromFileData(data), PreviewStyle::Common);
    }
    if (ext == "kv3") {
        Kv3File kv3;
        if (ReadKv3(path.c_str(), &kv3) != kKv3Ok) return {};
        std::vector<PreviewChannel> channels;
        for (int c = 0; c < 2; ++c) {
            const Kv3Channel& in = kv3.channels[c];
            PreviewChannel p;
            p.number = c + 1;
            // The name may fill its array with no closing zero, so the search for its end is
            // bounded by the array's size.
            p.name.assign(in.name.data(), strnlen(in.name.data(), in.name.size()));
            p.interval = kv3.interval;
            p.count = in.count;
            // The start is worked back from the last sample, with one interval fewer than there
            // are samples: last time 1000, 11 samples and 60 seconds give 1000 - 600 = 400.
            p.start = static_cast<std::time_t>(kv3.lastTime) -
                      static_cast<std::time_t>(in.count - 1) * kv3.interval;
            channels.push_back(p);
        }
        return PreviewText(channels, PreviewStyle::Common);
    }
    if (ext == "lkz") {
        if (!xml.Load(path.c_str(), IsShiftJisXml(path.c_str()))) return {};
        char format[32] = {}, version[8] = {};
        if (!xml.GetFileAttribute(format, sizeof format, version, sizeof version)) return {};
        // An XML file that loads but declares another format is turned away here, before any
        // record is read.
        if (std::string(format) != "recorded_data") return {};
        std::vector<PreviewChannel> channels;
        for (unsigned i = 0; i < xml.GetRecordCount(); ++i) {
            const auto r = static_cast<unsigned char>(i);
            // Records without data are passed over, so the text can describe fewer channels than
            // GetRecordCount reports; the number shown comes from the record, not from its index.
            if (!xml.IsDataExist(r)) continue;
            PreviewChannel p;
            p.number = xml.GetChNumber(r);
            char name[65] = {};
            xml.GetName(r, name, sizeof name);
            p.name = name;
            p.interval = static_cast<std::uint32_t>(xml.GetInterval(r));
            short type = 0;
            xml.GetDataCount(r, p.count, type);
            p.start = xml.GetRecStartTime(r);
            channels.push_back(p);
        }
        return PreviewText(channels, PreviewStyle::Lkz);
    }
    return {};
}

// The last entry admits any file, so the dialog can select one for which PreviewFile has no reader
// and returns an empty text.
const std::string& OpenFilter() {
    static const std::string filter = Sjis(
        "ｸﾗｲﾏｳﾞｫ共通形式ﾃﾞｰﾀﾌｧｲﾙ (*.lkx)|*.lkx|XML Format Files(*.lkz)|*.lkz|"
        "LK-36U形式ﾃﾞｰﾀﾌｧｲﾙ (*.thp)|*.thp|LK-3ｼﾘｰｽﾞﾌｧｲﾙ (*.lk3)|*.lk3|"
        "LK-8ｼﾘｰｽﾞﾌｧｲﾙ (*.lk8)|*.lk8|KVX-3ｼﾘｰｽﾞﾌｧｲﾙ (*.kv3)|*.kv3|すべてのﾌｧｲﾙ (*.*)|*.*||");
    return filter;
}

}  // namespace curvex
