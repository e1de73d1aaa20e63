/*
 * Turns kv3, lkx or thp, lk3 or lk8, and lkz recordings into one common FileData. Each loader
 * drives the reader for its format, copies names, times, intervals and samples into FileChannel
 * entries, and gathers these in a local FileData. That local object is moved into the caller's
 * just before kReadOk is returned, so a load that fails halfway leaves the caller's data as it
 * was. Fixed-size names, Fahrenheit types and the lkx form of negative samples are converted on
 * the way, and the lkz loader sniffs the text encoding before it parses.
 */
#include "doc/DataFiles.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "CFileLk3/CFileLk3.h"
#include "CFileLkx/CFileLkx.h"
#include "CXmlLogFile/CXmlLogFile.h"
#include "doc/Kv3Reader.h"
#include "nq/bytes.h"
#include "nq/log.h"
#include "text/TextHelpers.h"

namespace curvex {
namespace {

constexpr const char* kModule = "Curvex";

// The readers store a file's Fahrenheit type as the Celsius one; the view turns them as its
// unit changes.
std::uint8_t storedType(int type) {
    // The cast keeps the low byte only; the codes the lkz loader accepts, up to 209, fit in it
    // unchanged.
    auto t = static_cast<std::uint8_t>(type);
    return t == kTypeFahrenheit ? kTypeCelsius : t;
}

std::string fixedName(const char* bytes, std::size_t size) {
    // Stops at the first zero byte or after size bytes, so a name that fills its field without a
    // terminator is taken whole and nothing behind the field is read.
    return std::string(bytes, strnlen(bytes, size));
}

// lkx keeps raw values -1730 .. -1 as 31037 .. 32766 and a missing sample as 0xFFFF.
std::uint16_t decodeLkxSample(std::uint16_t v) {
    // Has to come before the range test: as a signed number 0xFFFF is -1, which misses the range
    // below and would be returned as an ordinary sample.
    if (v == 0xFFFF) return kNoData;
    auto s = static_cast<std::int16_t>(v);
    // Undoes the shift EncodeSampleForSave makes for lkx. 31037 - 32767 gives -1730, held as
    // 63806, and 32766 gives -1, held as 65535. Other values, 32767 included, pass through
    // unchanged.
    if (s >= 31037 && s <= 32766) return static_cast<std::uint16_t>(s - 32767);
    return v;
}

}  // namespace

int LoadKv3Data(const char* path, FileData& out) {
    Kv3File kv3;
    if (ReadKv3(path, &kv3) != kKv3Ok) return kReadFailed;
    std::size_t n = kv3.recordCount();
    // The header holds the time of the last record, so the start is counted back over n - 1
    // intervals: last time 1000, interval 10 and 4 records give 1000 - 10 * 3 = 970. Signed 64-bit
    // terms keep the subtraction from wrapping.
    std::int64_t start =
        static_cast<std::int64_t>(kv3.lastTime) -
        static_cast<std::int64_t>(kv3.interval) * (static_cast<std::int64_t>(n) - 1);
    FileData data;
    for (int c = 0; c < 2; ++c) {
        Kv3Channel& in = kv3.channels[c];
        FileChannel ch;
        ch.number = c + 1;
        ch.name = fixedName(in.name.data(), in.name.size());
        ch.startTime = start;
        ch.interval = kv3.interval;
        ch.chType = storedType(in.typeCode & 0xFF);
        ch.modelCode = kv3.modelCode;
        ch.samples = std::move(in.samples);
        // With counts 5 and 3, the second channel gets two kNoData samples at its end. Both
        // channels share one start time, so the padding keeps index k at the same moment in each.
        ch.samples.resize(n, kNoData);
        data.channels.push_back(std::move(ch));
    }
    out = std::move(data);
    return kReadOk;
}

int LoadLkxData(const char* path, FileData& out) {
    CFileLkx lkx;
    // The listed count is fetched before the file is opened for reading, and serves twice: as the
    // upper bound inside the loop and as the exact number required after it.
    short announced = lkx.GetChannelNum(path);
    if (announced < 0) return kReadFailed;
    if (!lkx.ReadOpen(path)) return kReadFailed;
    if (!lkx.LoadHeader()) {
        lkx.Close();
        return kReadFailed;
    }
    FileData data;
    // LoadChannel returns the channel's number, and 0 ends the loop. The getters below take no
    // channel argument, so they must run before the next LoadChannel call.
    for (int number; (number = lkx.LoadChannel()) != 0;) {
        // More channels than the header lists: not a file this format writes. Stop before
        // reading on, so a damaged file cannot make the list grow without bound.
        if (data.channels.size() == static_cast<std::size_t>(announced)) {
            nq::log::write(nq::log::Level::Warning, kModule, "%s: more channels than the %d listed",
                           path, announced);
            return kReadFailed;
        }
        FileChannel ch;
        ch.number = number;
        ch.chType = storedType(lkx.GetUnit());
        char name[kSlotNameBytes];
        lkx.GetChannel(name);
        ch.name = fixedName(name, sizeof name);
        long start = 0;
        lkx.GetDate(&start);
        ch.startTime = start;
        ch.interval = static_cast<std::uint32_t>(lkx.GetRecordInterval());
        ch.modelCode = static_cast<std::uint32_t>(lkx.GetMachineCode());
        lkx.GetStatusVal(&ch.status[0], &ch.status[1], &ch.status[2], &ch.status[3]);
        long calib = 0;
        short points[4] = {};
        lkx.GetCalibrateInfo(ch.calibKind, calib, points);
        ch.calibValue = static_cast<std::int32_t>(calib);
        std::copy(std::begin(points), std::end(points), ch.calibPoints.begin());
        // The padding adds at most 7 samples: 5 samples are 10 bytes, padded to 16, which is 8
        // values, and the buffer has room for 13.
        std::size_t n = lkx.GetSampleNum();
        // The library fills the whole padded length (two bytes per sample rounded up to 16).
        std::vector<unsigned short> buffer(n + 8);
        int got = n > 0 ? lkx.GetRawData(buffer.data(), buffer.size()) : 0;
        // A channel with no samples is accepted and stays empty; only one that announces samples
        // and delivers none is refused.
        if (n > 0 && got <= 0) {
            nq::log::write(nq::log::Level::Warning, kModule, "%s: channel %d cut short", path,
                           number);
            return kReadFailed;
        }
        // The returned number may count the padding, so it is capped at the announced one: 8
        // values got for 5 announced keep 5.
        std::size_t m = std::min<std::size_t>(static_cast<std::size_t>(got), n);
        ch.samples.resize(m);
        for (std::size_t i = 0; i < m; ++i) ch.samples[i] = decodeLkxSample(buffer[i]);
        data.channels.push_back(std::move(ch));
    }
    lkx.Close();
    // Fewer channels than listed: the file ends early (a cut at a channel's boundary reads as
    // the end of the file).
    if (data.channels.size() != static_cast<std::size_t>(announced)) {
        nq::log::write(nq::log::Level::Warning, kModule, "%s: %zu of %d listed channels", path,
                       data.channels.size(), announced);
        return kReadFailed;
    }
    out = std::move(data);
    return kReadOk;
}

int LoadLk3Data(const char* path, FileData& out) {
    CFileLk3 lk3;
    if (!lk3.Load(path)) return kReadFailed;
    FileData data;
    // Record numbers start at 1 and may have gaps. The number is stored with the channel, so its
    // place in the list need not match it.
    for (int r = 1; r <= 8; ++r) {
        if (!lk3.IsDataExist(r)) continue;
        FileChannel ch;
        ch.number = r;
        // One byte more than the 8 name bytes used, and zeroed, so the name has an end even when
        // all 8 are filled.
        char name[9] = {};
        lk3.GetChName(r, name);
        ch.name = fixedName(name, 8);
        long start = 0;
        lk3.GetStartTime(r, start);
        ch.startTime = start;
        unsigned short interval = 0;
        unsigned char unit = 0;
        lk3.GetInterval(r, interval, unit);
        ch.interval = interval;
        ch.chType = storedType(unit);
        ch.modelCode = 0;
        ch.samples.resize(lk3.GetDataNumber(r));
        if (!ch.samples.empty()) lk3.GetRawdata(r, ch.samples.data());
        data.channels.push_back(std::move(ch));
    }
    if (data.channels.empty()) return kReadFailed;
    out = std::move(data);
    return kReadOk;
}

int LoadLkzData(const char* path, CXmlLogFile& xml, FileData& out) {
    if (!xml.Load(path, IsShiftJisXml(path))) return kReadFailed;
    FileData data;
    unsigned records = xml.GetRecordCount();
    for (unsigned i = 0; i < records; ++i) {
        auto r = static_cast<unsigned char>(i);
        if (!xml.IsDataExist(r)) continue;
        FileChannel ch;
        ch.number = xml.GetChNumber(r);
        long count = 0;
        short type = 0;
        xml.GetDataCount(r, count, type);
        ch.take = type == kTypeCelsius || type == kTypeFahrenheit || type == kTypeHumidity ||
                  type == kTypeHumidityWide || type == kTypePressure;
        // A record of another type is still added to the list, with its number but no samples,
        // because a join counts it when handing out slots.
        if (ch.take) {
            // Checked before any buffer is sized from it. The test for zero or less comes first,
            // so the unsigned cast sees positive counts only, and a negative count cannot turn
            // into a huge one.
            if (count <= 0 || static_cast<unsigned long>(count) > kMaxSlotSamples) {
                nq::log::write(nq::log::Level::Warning, kModule, "%s: record %u holds %ld samples",
                               path, i, count);
                return kReadFailed;
            }
            ch.chType = storedType(type);
            // Longer names are kept cut at a character boundary rather than dropped.
            char name[512] = {};
            if (xml.GetName(r, name, sizeof name)) ch.name = CutToBytes(name, kSlotNameBytes);
            ch.startTime = xml.GetRecStartTime(r);
            ch.interval = static_cast<std::uint32_t>(xml.GetInterval(r));
            ch.modelCode = 0;
            std::vector<unsigned char> bytes(2 * static_cast<std::size_t>(count));
            long dataId = 0;
            if (!xml.GetRawData(r, bytes.data(), bytes.size(), dataId)) {
                nq::log::write(nq::log::Level::Warning, kModule, "%s: record %u samples unreadable",
                               path, i);
                return kReadFailed;
            }
            ch.samples.resize(static_cast<std::size_t>(count));
            // Samples arrive as byte pairs, low byte first, whatever the host's byte order: 0x34
            // 0x12 becomes 0x1234.
            for (std::size_t k = 0; k < ch.samples.size(); ++k)
                ch.samples[k] = nq::le::get16(bytes, 2 * k);
        }
        data.channels.push_back(std::move(ch));
    }
    // Records with take false count here too, so a file holding only such records returns kReadOk,
    // not kReadNoData.
    if (data.channels.empty()) return kReadNoData;
    out = std::move(data);
    return kReadOk;
}

int IsShiftJisXml(const char* path) {
    std::ifstream in(path ? path : "", std::ios::binary);
    std::string line;
    while (in && std::getline(in, line)) {
        std::size_t at = line.find("encoding");
        if (at == std::string::npos || at == 0) continue;
        // UTF-8 is looked for first, so a line naming both encodings gives 0. Like "encoding", it
        // does not count at the very start of a line.
        std::size_t utf8 = line.find("UTF-8");
        if (utf8 != std::string::npos && utf8 > 0) return 0;
        if (line.find("Shift_JIS") != std::string::npos) return 1;
    }
    return 1;
}

}  // namespace curvex
