/*
 * Saves downloaded data sets through CXmlLogFile, one channel at a time. Both writers set the
 * file-wide data with Begin, then run the same sequence for each channel: PrepareChannel, times,
 * serial, name, limits, values, StoreChannel. Save ends the work once all channels are stored.
 * Samples arrive interleaved by record, and ChannelBytes picks out one channel's share for each
 * round.
 */
#include "output/XmlFiles.h"

#include <vector>

#include "CXmlLogFile/CXmlLogFile.h"
#include "helpers/ByteFields.h"
#include "nq/bytes.h"
#include "nq/strformat.h"
#include "output/OutputFiles.h"

namespace {

// The light channels mark a missing limit with one value in the device's block and another in the
// limit logic below; WriteXmlLightQuad translates the first into the second.
constexpr std::uint16_t kDeviceLightNone = 0xEEEE;
constexpr std::uint16_t kFileLightNone = 0xFFFE;

std::string Hex(std::uint32_t v, bool upper) {
    return nq::text::printfText(upper ? "%X" : "%x", v);
}

void Begin(CXmlLogFile& x, std::uint32_t serial) {
    x.SetFileAttribute("", "1.10");
    x.SetBaseInfo(Hex(serial, true).c_str(), "");
}

void ChannelTimes(CXmlLogFile& x, int channel, int offset, std::uint32_t start,
                  std::uint16_t interval) {
    x.SetWhichChOfDevice(static_cast<unsigned char>(channel));
    x.SetTimezoneInfo(offset, 0, 0, "");
    x.SetRecStartTime(static_cast<long>(start));
    x.SetInterval(interval);
}

// The library is given the number of 16-bit values, half the byte count, and null when there are
// none.
void PutValues(CXmlLogFile& x, std::vector<std::uint8_t>& bytes, short type, long dataId) {
    x.SetRawData(static_cast<long>(bytes.size() / 2), type, bytes.empty() ? nullptr : bytes.data(),
                 dataId);
}

// Takes value k of each record of width values, keeping the byte order. With width 4 and k 1,
// record 2 is read from bytes 18 and 19. The caller must make sure that samples holds count *
// width values, since nothing is checked here.
std::vector<std::uint8_t> ChannelBytes(std::span<const std::uint8_t> samples, std::size_t count,
                                       std::size_t width, std::size_t k) {
    std::vector<std::uint8_t> out(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        out[2 * i] = samples[2 * (i * width + k)];
        out[2 * i + 1] = samples[2 * (i * width + k) + 1];
    }
    return out;
}

bool Save(CXmlLogFile& x, const std::wstring& path, int shiftJis) {
    return x.Save(SystemPath(path).c_str(), shiftJis);
}

}  // namespace

int WriteXmlTemperatureHumidity(const std::wstring& path, std::uint16_t model, std::uint32_t start,
                                std::uint32_t serial, int offset, std::uint16_t interval,
                                int shiftJis, const LkxChannelRecord& r) {
    CXmlLogFile x;
    Begin(x, serial);
    const bool pair = model == 94 || model == 1077 || model == 85;
    const std::size_t width = pair ? 2 : 1;
    const std::size_t count = r.samples.size() / width;
    std::vector<std::uint8_t> bytes(r.samples.size() * 2);
    // Laid out as little-endian bytes so that ChannelBytes can split these samples too.
    for (std::size_t i = 0; i < r.samples.size(); ++i) nq::le::put16(bytes, 2 * i, r.samples[i]);
    // Only these models pass on their last data number; the others pass -1.
    const bool numbered = model == 92 || model == 93 || model == 94 || model == 1127 || model == 85;
    for (std::size_t n = 1; n <= width; ++n) {
        x.PrepareChannel();
        ChannelTimes(x, static_cast<int>(n), offset, start, interval);
        if (r.uniqueSerial != 0) x.SetSerial(Hex(r.uniqueSerial, true).c_str());
        x.SetName(r.name.c_str());
        const std::uint16_t upper = n == 1 ? r.ch1Upper : r.ch2Upper;
        const std::uint16_t lower = n == 1 ? r.ch1Lower : r.ch2Lower;
        // SetLimit is skipped when the rule finds no limit for the channel. Otherwise 11000 above
        // and 61536 below each stand for an unset side, so one limit can be saved without the
        // other.
        if (LimitRuleT(static_cast<int>(n), upper, lower).letter != 0)
            x.SetLimit(upper == 11000 ? CXmlLogFile::kNoLimit : upper,
                       lower == 61536 ? CXmlLogFile::kNoLimit : lower);
        std::vector<std::uint8_t> ch = ChannelBytes(bytes, count, width, n - 1);
        PutValues(x, ch, n == 1 ? 13 : 208, numbered ? r.lastDataNumber : -1);
        x.StoreChannel();
    }
    return Save(x, path, shiftJis) ? 1 : 0;
}

int WriteXmlLightQuad(const std::wstring& path, const std::string& name, std::uint32_t start,
                      std::uint32_t serial, int offset, std::uint16_t interval, int shiftJis,
                      std::span<const std::uint8_t> block, std::span<const std::uint8_t> samples) {
    const Bytes H(block);
    // A record is four 16-bit values, 8 bytes, so a size field of 800 gives 100 records. The field
    // comes from the block, hence the check against the samples really present before ChannelBytes
    // indexes them.
    const std::size_t count = H.U16(62) / 8;
    if (count * 8 > samples.size()) return 0;
    CXmlLogFile x;
    Begin(x, serial);
    const short types[4] = {'I', 'U', 13, 208};
    // Offsets in the block as {upper, lower} for each channel; the lower limit is stored first
    // there.
    const std::size_t limits[4][2] = {{20, 18}, {26, 24}, {32, 30}, {38, 36}};
    for (std::size_t n = 1; n <= 4; ++n) {
        x.PrepareChannel();
        ChannelTimes(x, static_cast<int>(n), offset, start, interval);
        x.SetSerial(Hex(H.U32(48), false).c_str());
        x.SetName(name.c_str());
        std::uint16_t upper = H.U16(limits[n - 1][0]), lower = H.U16(limits[n - 1][1]);
        if (n <= 2) {
            // Equal light limits mean that none are set, and so does a pair in which both sides
            // are marked missing; neither reaches SetLimit.
            if (upper != lower) {
                if (upper == kDeviceLightNone) upper = kFileLightNone;
                if (lower == kDeviceLightNone) lower = kFileLightNone;
                if (!(upper == kFileLightNone && lower == kFileLightNone))
                    x.SetLimit(upper == kFileLightNone ? CXmlLogFile::kNoLimit : upper,
                               lower == kFileLightNone ? CXmlLogFile::kNoLimit : lower);
            }
        } else if (LimitRuleT(static_cast<int>(n) - 2, upper, lower).letter != 0) {
            // Channels 3 and 4 are temperature and humidity, passed to LimitRuleT as 1 and 2 and
            // treated as in WriteXmlTemperatureHumidity.
            x.SetLimit(upper == 11000 ? CXmlLogFile::kNoLimit : upper,
                       lower == 61536 ? CXmlLogFile::kNoLimit : lower);
        }
        std::vector<std::uint8_t> ch = ChannelBytes(samples, count, 4, n - 1);
        PutValues(x, ch, types[n - 1], H.U16(60));
        x.StoreChannel();
    }
    return Save(x, path, shiftJis) ? 1 : 0;
}
