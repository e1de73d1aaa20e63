/*
 * Holds the sets of a data file in memory and converts them to and from the file's bytes. The
 * setters fill one current set, whose memo and samples wait in vectors of their own until
 * EndSetParameter or AddRecord moves them into the collection. Save checks and writes that
 * collection, Load replaces it, and the getters read it by position. Scaling, gap expansion and
 * the time functions build on one another. CopyRecord hands out malloc blocks that ReleaseClip
 * frees. Outside the constructor, running out of memory ends in a failing result or a log entry,
 * not in an exception.
 */
#include "CFileHzf/CFileHzf.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>

#include "hzf_state.h"
#include "nq/log.h"
#include "nqfmt/bytes.h"

using namespace hzf;

namespace {

constexpr const char* kModule = "CFileHzf";
// Stands for one missing sample. As a double this is a finite number near -1.8e307, not a NaN, so
// it can be found by comparing but not with isnan.
constexpr std::uint64_t kMissingBits = 0xFFB9999999999999ULL;

// Copies the bits; a cast would convert the integer's value instead.
double missingValue() {
    double v;
    std::memcpy(&v, &kMissingBits, sizeof v);
    return v;
}

// For a gap word the low 12 bits are the number of missing samples: 0xF005 stands for five.
bool isGap(unsigned w) {
    return w >= kGapFirst && w <= kGapLast;
}

// Takes 128 bits because a sample count times an interval, both up to 32 bits, can exceed a 64-bit
// long. Times beyond the range of long stop at its limits instead of wrapping.
long clampLong(__int128 v) {
    if (v > std::numeric_limits<long>::max()) return std::numeric_limits<long>::max();
    if (v < std::numeric_limits<long>::min()) return std::numeric_limits<long>::min();
    return static_cast<long>(v);
}

// The decimal value of a text as atof reads it, whatever the locale's decimal point.
double decimalValue(const char* text, std::size_t room) {
    // Looks at no more than room bytes, so a field without a terminator is not overrun.
    std::size_t len = strnlen(text, room);
    const char* p = text;
    const char* end = text + len;
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    // from_chars accepts neither leading blanks nor a plus sign, so both are skipped first.
    if (p < end && *p == '+') ++p;
    double v = 0;
    auto r = std::from_chars(p, end, v);
    // Trailing characters are ignored, so "12.5C" gives 12.5. Text that does not start with a
    // number, or one out of range, gives 0.
    return r.ec == std::errc() ? v : 0.0;
}

// A slope or offset as a mantissa of at most four digits and its decimals.
void quantise(double x, short& mantissa, unsigned char& decimals) {
    // Multiplies by ten while four decimals still show a fraction and the value is below 1000 in
    // magnitude, then rounds half away from zero. 12.346 becomes 123.46, then 1234.6, and ends as
    // mantissa 1235 with 2 decimals, that is 12.35. 0.05 ends as 5 with 2 decimals.
    decimals = 0;
    for (int i = 0; i < 4 && x > -1000 && x < 1000; ++i) {
        char text[64];
        std::snprintf(text, sizeof text, "%.4f", x);
        const char* dot = std::strchr(text, '.');
        if (dot == nullptr || std::strncmp(dot + 1, "0000", 4) == 0) break;
        x *= 10;
        ++decimals;
    }
    if (x > 0) x += 0.5;
    if (x < 0) x -= 0.5;
    // Rounding can carry a value just under 10000 over the four-digit limit, so the mantissa is
    // held at 9999.
    if (x >= 10000)
        mantissa = 9999;
    else if (x <= -10000)
        mantissa = -9999;
    else
        mantissa = static_cast<short>(std::trunc(x));
    // Zero has one form only: mantissa 0 with no decimals.
    if (mantissa == 0) decimals = 0;
}

// The 16-bit words of an interval set's block (never more than the block holds).
std::size_t wordsOf(const HeldSet& h) {
    // The count and the block come from separate setters and may disagree. With a count of 10 and
    // a block of 7 bytes, 3 words are read.
    return std::min<std::size_t>(h.set.count, h.data.size() / 2);
}
unsigned wordAt(const HeldSet& h, std::size_t i) {
    return nqfmt::get16(h.data, 2 * i);
}

// The number of values GetExpandData produces, and so the size of the caller's array. The words
// 0x0010, 0xF003, 0x0020 give 1 + 3 + 1 = 5. Both functions must treat a word alike, or the array
// would be too small.
unsigned long expandedCount(const HeldSet& h) {
    unsigned long n = 0;
    for (std::size_t i = 0, words = wordsOf(h); i < words; ++i) {
        unsigned w = wordAt(h, i);
        n += isGap(w) ? (w & 0xFFF) : 1;
    }
    return n;
}

// Expects b to be zeroed and kSetHeaderSize long, as Save prepares it, since bytes outside the
// fields are not written. The time in seconds is not stored: only the six local date bytes go into
// the file, and Load works the time out from them.
void encodeSetHeader(const HeldSet& h, std::span<std::uint8_t> b) {
    const HZF_FL_Set& s = h.set;
    b[kChannel] = s.channel;
    b[kKind] = s.kind;
    b[kStatus] = s.status;
    b[kWidth] = s.width;
    nqfmt::put32(b, kCount, s.count);
    nqfmt::put32(b, kInterval, s.interval);
    b[kTimeKind] = s.timeKind;
    const std::uint8_t date[6] = {s.year, s.month, s.day, s.hour, s.minute, s.second};
    std::memcpy(b.data() + kDate, date, sizeof date);
    auto text = [&](std::size_t at, const char* field, std::size_t size) {
        std::memcpy(b.data() + at, field, size);
    };
    text(kName1, s.name1, kNameSize);
    text(kChannelName, s.channelName, kNameSize);
    text(kUnit, s.unit, kUnitSize);
    text(kScaleText1, s.scaleText1, kShortTextSize);
    text(kScaleText2, s.scaleText2, kShortTextSize);
    nqfmt::put32(b, kScaleRaw1, s.scaleRaw1);
    nqfmt::put32(b, kScaleRaw2, s.scaleRaw2);
    nqfmt::put32(b, kValidLow, s.validLow);
    nqfmt::put32(b, kValidHigh, s.validHigh);
    nqfmt::put32(b, kGraphValue, static_cast<std::uint32_t>(s.graphValue));
    text(kGraphText1, s.graphText1, kShortTextSize);
    b[kGraphByte] = s.graphByte;
    text(kGraphText2, s.graphText2, kShortTextSize);
    text(kGraphText3, s.graphText3, kShortTextSize);
    nqfmt::put32(b, kMemoLength, s.memoLength);
}

// Counterpart of encodeSetHeader; a field added to one must be added to the other at the same
// offset. The time stays 0 here until Load fills it in.
void decodeSetHeader(std::span<const std::uint8_t> b, HZF_FL_Set& s) {
    // Zeroes the whole set first: the text terminators and the null memo pointer come from this.
    s = HZF_FL_Set{};
    s.channel = b[kChannel];
    s.kind = b[kKind];
    s.status = b[kStatus];
    s.width = b[kWidth];
    s.count = nqfmt::get32(b, kCount);
    s.interval = nqfmt::get32(b, kInterval);
    s.timeKind = b[kTimeKind];
    s.year = b[kDate];
    s.month = b[kDate + 1];
    s.day = b[kDate + 2];
    s.hour = b[kDate + 3];
    s.minute = b[kDate + 4];
    s.second = b[kDate + 5];
    // The fields are one byte longer than the file's: their terminators stay.
    auto text = [&](std::size_t at, char* field, std::size_t size) {
        std::memcpy(field, b.data() + at, size);
    };
    text(kName1, s.name1, kNameSize);
    text(kChannelName, s.channelName, kNameSize);
    text(kUnit, s.unit, kUnitSize);
    text(kScaleText1, s.scaleText1, kShortTextSize);
    text(kScaleText2, s.scaleText2, kShortTextSize);
    s.scaleRaw1 = nqfmt::get32(b, kScaleRaw1);
    s.scaleRaw2 = nqfmt::get32(b, kScaleRaw2);
    s.validLow = nqfmt::get32(b, kValidLow);
    s.validHigh = nqfmt::get32(b, kValidHigh);
    s.graphValue = static_cast<std::int32_t>(nqfmt::get32(b, kGraphValue));
    text(kGraphText1, s.graphText1, kShortTextSize);
    s.graphByte = b[kGraphByte];
    text(kGraphText2, s.graphText2, kShortTextSize);
    text(kGraphText3, s.graphText3, kShortTextSize);
    s.memoLength = nqfmt::get32(b, kMemoLength);
}

}  // namespace

CFileHzf::CFileHzf() : d_(std::make_unique<Impl>()) {}

// Defined here and not in the header, because unique_ptr needs the complete Impl to destroy it.
CFileHzf::~CFileHzf() = default;

int CFileHzf::ReadOpen(const char* path) {
    try {
        // Kept for the log messages of Load. The string copy can throw, which is why it stands
        // inside the try.
        d_->fileName = path ? path : "";
        return d_->file.open(path, nqfmt::File::Mode::ReadExclusive) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int CFileHzf::WriteOpen(const char* path) {
    try {
        d_->fileName = path ? path : "";
        return d_->file.open(path, nqfmt::File::Mode::CreateExclusive) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int CFileHzf::Close() {
    return d_->file.close() ? 1 : 0;
}

void CFileHzf::StartSetParameter() {
    // Empties the collection only. The values already put into the current set stay there.
    d_->sets.clear();
}

void CFileHzf::SetHeader(unsigned char count) {
    // The announced number, which GetHeader returns. Save does not use it but writes the number of
    // sets it really holds.
    d_->resetHeader(count);
}

void CFileHzf::SetChanNo(unsigned char channel) {
    d_->cur.channel = channel;
}

// Nothing is checked here: Save compares width x count with the bytes given to SetRawData. Count
// and interval are stored in 32 bits, so higher bits are dropped.
void CFileHzf::SetRecStatus(unsigned char kind, unsigned char status, unsigned char width,
                            unsigned long count, unsigned long interval) {
    HZF_FL_Set& s = d_->cur;
    s.kind = kind;
    s.status = status;
    s.width = width;
    s.count = static_cast<std::uint32_t>(count);
    s.interval = static_cast<std::uint32_t>(interval);
}

void CFileHzf::SetDateTime(unsigned char timeKind, long time) {
    HZF_FL_Set& s = d_->cur;
    s.timeKind = timeKind;
    s.time = static_cast<std::int32_t>(time);
    // Converts the stored 32-bit value and not the argument, so the date bytes and the time in the
    // set agree.
    std::time_t t = s.time;
    std::tm tm{};
    if (localtime_r(&t, &tm) == nullptr) {
        s.year = s.month = s.day = s.hour = s.minute = s.second = 0;
        return;
    }
    // tm_year counts from 1900 and the field from 2000: 2024 arrives as 124 and is stored as 24.
    // The month goes from 0..11 to 1..12.
    s.year = static_cast<std::uint8_t>(tm.tm_year - 100);
    s.month = static_cast<std::uint8_t>(tm.tm_mon + 1);
    s.day = static_cast<std::uint8_t>(tm.tm_mday);
    s.hour = static_cast<std::uint8_t>(tm.tm_hour);
    s.minute = static_cast<std::uint8_t>(tm.tm_min);
    s.second = static_cast<std::uint8_t>(tm.tm_sec);
}

void CFileHzf::SetName(const char* name1, const char* channelName, const char* unit) {
    HZF_FL_Set& s = d_->cur;
    putText(s.name1, sizeof s.name1, name1);
    putText(s.channelName, sizeof s.channelName, channelName);
    putText(s.unit, sizeof s.unit, unit);
}

void CFileHzf::SetScaleValue(unsigned long raw1, unsigned long raw2, const char* text1,
                             const char* text2) {
    HZF_FL_Set& s = d_->cur;
    s.scaleRaw1 = static_cast<std::uint32_t>(raw1);
    s.scaleRaw2 = static_cast<std::uint32_t>(raw2);
    putText(s.scaleText1, sizeof s.scaleText1, text1);
    putText(s.scaleText2, sizeof s.scaleText2, text2);
}

void CFileHzf::SetValidRange(unsigned long low, unsigned long high) {
    d_->cur.validLow = static_cast<std::uint32_t>(low);
    d_->cur.validHigh = static_cast<std::uint32_t>(high);
}

void CFileHzf::SetGraphParam(long value, const char* text1, unsigned char graphByte,
                             const char* text2, const char* text3) {
    HZF_FL_Set& s = d_->cur;
    s.graphValue = static_cast<std::int32_t>(value);
    putText(s.graphText1, sizeof s.graphText1, text1);
    s.graphByte = graphByte;
    putText(s.graphText2, sizeof s.graphText2, text2);
    putText(s.graphText3, sizeof s.graphText3, text3);
}

// curMemo and cur.memoLength change together on each path, the failing one included, because Save
// writes memoLength bytes out of the memo.
void CFileHzf::SetMemo(unsigned long length, const char* memo) {
    try {
        if (length == 0 || memo == nullptr) {
            d_->curMemo.clear();
            d_->cur.memoLength = 0;
            return;
        }
        d_->curMemo.assign(memo, memo + length);
        d_->cur.memoLength = static_cast<std::uint32_t>(length);
    } catch (...) {
        d_->curMemo.clear();
        d_->cur.memoLength = 0;
        nq::log::write(nq::log::Level::Error, kModule, "memo of %lu bytes: out of memory", length);
    }
}

void CFileHzf::SetRawData(unsigned char* samples, unsigned long length) {
    if (length == 0 || samples == nullptr) return;
    try {
        d_->curData.assign(samples, samples + length);
    } catch (...) {
        d_->curData.clear();
        nq::log::write(nq::log::Level::Error, kModule, "%lu sample bytes: out of memory", length);
    }
}

// Moves the memo and samples out but copies the other fields, which therefore stay in the current
// set: a setter not called for the next set repeats this set's values. The set goes to the end of
// the collection without a check of its channel, so order and uniqueness are up to the caller.
void CFileHzf::EndSetParameter() {
    try {
        HeldSet h;
        h.set = d_->cur;
        // A held set keeps its memo in h.memo; the pointer is for clips only.
        h.set.memo = nullptr;
        h.memo = std::move(d_->curMemo);
        h.data = std::move(d_->curData);
        d_->sets.push_back(std::move(h));
    } catch (...) {
        nq::log::write(nq::log::Level::Error, kModule, "set of channel %u not kept: out of memory",
                       static_cast<unsigned>(d_->cur.channel));
    }
    // A moved-from vector has no promised content, so both are emptied explicitly. This also drops
    // the blocks of a set that could not be kept.
    d_->curMemo.clear();
    d_->curData.clear();
    d_->cur.memoLength = 0;
}

bool CFileHzf::Save() {
    const auto& sets = d_->sets;
    if (sets.size() > kMaxSets) {
        nq::log::write(nq::log::Level::Error, kModule, "%zu sets: a file holds at most 255",
                       sets.size());
        return false;
    }
    // Every set is checked before the first byte is written, so a refused set leaves the file as
    // it was. A width of 2 and a count of 100 need at least 200 bytes; surplus bytes are accepted
    // and not written.
    for (const HeldSet& h : sets) {
        if (h.data.size() < static_cast<std::size_t>(h.set.width) * h.set.count ||
            h.memo.size() < h.set.memoLength) {
            nq::log::write(nq::log::Level::Error, kModule,
                           "set of channel %u: %zu sample bytes for %u samples of %u bytes",
                           static_cast<unsigned>(h.set.channel), h.data.size(), h.set.count,
                           static_cast<unsigned>(h.set.width));
            return false;
        }
    }
    try {
        std::vector<std::uint8_t> buf(kFileHeaderSize, 0);
        std::memcpy(buf.data(), kMagicText, sizeof kMagicText - 1);
        // Fits into one byte because of the limit checked above.
        buf[kSetCount] = static_cast<std::uint8_t>(sets.size());
        if (!d_->file.write(buf)) return false;
        for (const HeldSet& h : sets) {
            std::size_t block = static_cast<std::size_t>(h.set.width) * h.set.count;
            // Clears what the previous set left in the buffer, so header bytes that belong to no
            // field are written as zero.
            buf.assign(kSetHeaderSize, 0);
            encodeSetHeader(h, buf);
            // Exactly memoLength and block bytes are taken, as Load finds the next set by these
            // two sizes. The check above guarantees that the vectors hold that many.
            buf.insert(buf.end(), h.memo.begin(), h.memo.begin() + h.set.memoLength);
            buf.insert(buf.end(), h.data.begin(),
                       h.data.begin() + static_cast<std::ptrdiff_t>(block));
            if (!d_->file.write(buf)) return false;
        }
        return true;
    } catch (...) {
        nq::log::write(nq::log::Level::Error, kModule, "save failed: out of memory");
        return false;
    }
}

// Reads the file whole and then takes it apart, so that each size can be held against the bytes
// present. The old sets go first: after a read error or a wrong header the collection is empty and
// count is 0.
bool CFileHzf::Load(int& count) {
    Impl& d = *d_;
    count = 0;
    d.sets.clear();
    try {
        std::vector<std::uint8_t> data;
        std::uint8_t chunk[65536];
        for (;;) {
            long n = d.file.read(chunk);
            if (n < 0) {
                nq::log::write(nq::log::Level::Error, kModule, "%s: read error",
                               d.fileName.c_str());
                return false;
            }
            data.insert(data.end(), chunk, chunk + n);
            // A read that does not fill the buffer is taken as the end of the file.
            if (static_cast<std::size_t>(n) < sizeof chunk) break;
        }
        std::span<const std::uint8_t> in(data);
        // The length is tested first because the other tests read the header bytes. strnlen
        // demands that the text ends right after the magic, so "HZF-BINDATA2" is refused although
        // it begins correctly.
        if (in.size() < kFileHeaderSize ||
            strnlen(reinterpret_cast<const char*>(in.data()), kHeaderTextSize) !=
                sizeof kMagicText - 1 ||
            std::memcmp(in.data(), kMagicText, sizeof kMagicText - 1) != 0) {
            nq::log::write(nq::log::Level::Warning, kModule, "%s: not an HZF-BINDATA file",
                           d.fileName.c_str());
            return false;
        }
        std::memset(d.headerText, 0, sizeof d.headerText);
        std::memcpy(d.headerText, in.data(), kHeaderTextSize);
        // The number the file announces. It stays so even when a set is cut short and fewer are
        // held; count reports the sets held.
        d.setCount = in[kSetCount];
        std::size_t at = kFileHeaderSize;
        bool whole = true;
        for (unsigned i = 0; i < d.setCount; ++i) {
            // Sizes from the file are checked against the bytes it holds before anything is
            // allocated for them.
            if (in.size() - at < kSetHeaderSize) {
                whole = false;
                break;
            }
            HeldSet h;
            decodeSetHeader(in.subspan(at, kSetHeaderSize), h.set);
            at += kSetHeaderSize;
            std::size_t memo = h.set.memoLength;
            std::size_t block = static_cast<std::size_t>(h.set.width) * h.set.count;
            // Subtracting in this order cannot wrap: at never exceeds the size, and the second
            // difference is formed only when the memo fits. Adding the sizes to at instead would
            // lose that guarantee.
            if (in.size() - at < memo || in.size() - at - memo < block) {
                whole = false;
                break;
            }
            // Reverses SetDateTime: year 24 becomes 124 and month 6 becomes 5. The bytes are local
            // time, so the same file gives other seconds in another time zone.
            std::tm tm{};
            tm.tm_year = h.set.year + 100;
            tm.tm_mon = h.set.month - 1;
            tm.tm_mday = h.set.day;
            tm.tm_hour = h.set.hour;
            tm.tm_min = h.set.minute;
            tm.tm_sec = h.set.second;
            // Lets the library decide whether summer time applied on that date; the file does not
            // record it.
            tm.tm_isdst = -1;
            h.set.time = static_cast<std::int32_t>(std::mktime(&tm));
            h.memo.assign(in.begin() + static_cast<std::ptrdiff_t>(at),
                          in.begin() + static_cast<std::ptrdiff_t>(at + memo));
            at += memo;
            h.data.assign(in.begin() + static_cast<std::ptrdiff_t>(at),
                          in.begin() + static_cast<std::ptrdiff_t>(at + block));
            at += block;
            d.sets.push_back(std::move(h));
        }
        count = static_cast<int>(d.sets.size());
        // The set after the last one held is the incomplete one, hence count + 1.
        if (!whole)
            nq::log::write(nq::log::Level::Warning, kModule, "%s: set %d cut short",
                           d.fileName.c_str(), count + 1);
        return whole;
    } catch (...) {
        count = static_cast<int>(d.sets.size());
        nq::log::write(nq::log::Level::Error, kModule, "%s: out of memory", d.fileName.c_str());
        return false;
    }
}

void CFileHzf::GetHeader(char* text, unsigned char& count) {
    if (text != nullptr) {
        std::memcpy(text, d_->headerText, kHeaderTextSize);
        text[kHeaderTextSize] = '\0';
    }
    // The announced number from SetHeader or Load, as adjusted by AddRecord and DeleteRecord. It
    // need not be the number of valid indexes.
    count = d_->setCount;
}

int CFileHzf::GetChanNo(int index) {
    const HeldSet* h = d_->at(index);
    return h ? h->set.channel : 0;
}

void CFileHzf::GetRecStatus(int index, unsigned char& kind, unsigned char& status,
                            unsigned char& width, unsigned long& count, unsigned long& interval) {
    const HeldSet* h = d_->at(index);
    if (h == nullptr) return;
    kind = h->set.kind;
    status = h->set.status;
    width = h->set.width;
    count = h->set.count;
    interval = h->set.interval;
}

void CFileHzf::GetDateTime(int index, unsigned char& timeKind, unsigned char& year,
                           unsigned char& month, unsigned char& day, unsigned char& hour,
                           unsigned char& minute, unsigned char& second, long& time) {
    const HeldSet* h = d_->at(index);
    if (h == nullptr) return;
    timeKind = h->set.timeKind;
    year = h->set.year;
    month = h->set.month;
    day = h->set.day;
    hour = h->set.hour;
    minute = h->set.minute;
    second = h->set.second;
    time = h->set.time;
}

void CFileHzf::GetName(int index, char* name1, char* channelName, char* unit) {
    const HeldSet* h = d_->at(index);
    if (h == nullptr) return;
    getText(h->set.name1, sizeof h->set.name1, name1);
    getText(h->set.channelName, sizeof h->set.channelName, channelName);
    getText(h->set.unit, sizeof h->set.unit, unit);
}

void CFileHzf::GetScaleValue(int index, unsigned long& raw1, unsigned long& raw2, char* text1,
                             char* text2) {
    const HeldSet* h = d_->at(index);
    if (h == nullptr) return;
    raw1 = h->set.scaleRaw1;
    raw2 = h->set.scaleRaw2;
    getText(h->set.scaleText1, sizeof h->set.scaleText1, text1);
    getText(h->set.scaleText2, sizeof h->set.scaleText2, text2);
}

void CFileHzf::GetValidRange(int index, unsigned long& low, unsigned long& high) {
    const HeldSet* h = d_->at(index);
    if (h == nullptr) return;
    low = h->set.validLow;
    high = h->set.validHigh;
}

void CFileHzf::GetGraphParam(int index, long& value, char* text1, unsigned char& graphByte,
                             char* text2, char* text3) {
    const HeldSet* h = d_->at(index);
    if (h == nullptr) return;
    value = h->set.graphValue;
    getText(h->set.graphText1, sizeof h->set.graphText1, text1);
    graphByte = h->set.graphByte;
    getText(h->set.graphText2, sizeof h->set.graphText2, text2);
    getText(h->set.graphText3, sizeof h->set.graphText3, text3);
}

// Meant for two calls: with a null memo to learn the length, then with a buffer of that size. No
// terminator is added.
void CFileHzf::GetMemo(int index, unsigned long& length, char* memo) {
    const HeldSet* h = d_->at(index);
    if (h == nullptr) return;
    length = h->set.memoLength;
    if (memo != nullptr && !h->memo.empty()) std::memcpy(memo, h->memo.data(), h->memo.size());
}

void CFileHzf::GetRawData(int index, unsigned char* out) {
    const HeldSet* h = d_->at(index);
    if (h == nullptr || out == nullptr) return;
    std::size_t block = static_cast<std::size_t>(h->set.width) * h->set.count;
    // Where the set holds fewer bytes than width x count, the rest reads as 0xFF. In an interval
    // set that is the word 0xFFFF, a special value and not a gap.
    std::memset(out, 0xFF, block);
    if (!h->data.empty()) std::memcpy(out, h->data.data(), std::min(block, h->data.size()));
}

// Draws a line through the two scale points. Raw 0 and 1000 with the texts "-50" and "50" give the
// slope -100 / -1000 = 0.1 and the offset 50 - 1000 x 0.1 = -50, so raw 600 means 10. The outputs
// are written only after the last check, so a false result leaves them untouched.
bool CFileHzf::GetSlopeOffset(int index, short& slopeMantissa, unsigned char& slopeDecimals,
                              short& offsetMantissa, unsigned char& offsetDecimals, double& slope,
                              double& offset) {
    const HeldSet* h = d_->at(index);
    if (h == nullptr) return false;
    const HZF_FL_Set& s = h->set;
    double p1 = decimalValue(s.scaleText1, sizeof s.scaleText1);
    double p2 = decimalValue(s.scaleText2, sizeof s.scaleText2);
    if (s.scaleRaw1 == s.scaleRaw2) return false;
    double a = (p1 - p2) / (static_cast<double>(s.scaleRaw1) - static_cast<double>(s.scaleRaw2));
    double b = p2 - static_cast<double>(s.scaleRaw2) * a;
    // Written as negated ranges so that a NaN is refused too; the texts can yield one, since
    // from_chars also reads "nan" and "inf".
    if (!(std::fabs(a) >= 0.0001 && std::fabs(a) <= 9999)) return false;
    if (!(b >= -9999 && b <= 9999)) return false;
    short sm, om;
    unsigned char sd, od;
    quantise(a, sm, sd);
    quantise(b, om, od);
    slopeMantissa = sm;
    slopeDecimals = sd;
    offsetMantissa = om;
    offsetDecimals = od;
    // Computed back from the rounded mantissa, so the doubles say the same as the mantissa and
    // decimals and carry at most four digits.
    slope = sm / std::pow(10.0, sd);
    offset = od == 0 ? om : om * std::pow(10.0, -od);
    return true;
}

// Called once with null values for the size and again to fill the array. The first call does not
// test the scale, so a scaled call can still return false after it. With slope 0.5 and offset 1
// the words 0x0010, 0xF002, 0x0020 become 9, missing, missing, 17.
bool CFileHzf::GetExpandData(int index, short scaled, unsigned long& count, double* values) {
    count = 0;
    const HeldSet* h = d_->at(index);
    if (h == nullptr || h->set.kind == kEventKind) return false;
    if (values == nullptr) {
        count = expandedCount(*h);
        return true;
    }
    double slope = 1, offset = 0;
    if (scaled != 0) {
        short sm, om;
        unsigned char sd, od;
        if (!GetSlopeOffset(index, sm, sd, om, od, slope, offset)) return false;
    }
    const double missing = missingValue();
    unsigned long n = 0;
    for (std::size_t i = 0, words = wordsOf(*h); i < words; ++i) {
        unsigned w = wordAt(*h, i);
        if (isGap(w)) {
            for (unsigned k = 0; k < (w & 0xFFF); ++k) values[n++] = missing;
        } else if (scaled != 0 && w <= kRawLast) {
            values[n++] = w * slope + offset;
        } else {
            // Special values pass through as plain numbers even when scaling is asked for: 0xF000
            // gives 61440.
            values[n++] = w;
        }
    }
    count = n;
    return true;
}

// For time kind 1 it counts back over the expanded samples, as a gap takes up time too: last
// sample at 10000, 5 expanded values 60 seconds apart, start 10000 - 4 x 60 = 9760.
long CFileHzf::GetRecStartTime(int index) {
    const HeldSet* h = d_->at(index);
    if (h == nullptr) return -2;
    const HZF_FL_Set& s = h->set;
    if (s.timeKind == 0) return s.count == 0 ? -1 : s.time;
    if (s.timeKind == 1 && s.kind != kEventKind && s.count > 0) {
        __int128 span = (static_cast<__int128>(expandedCount(*h)) - 1) * s.interval;
        return clampLong(s.time - span);
    }
    return -1;
}

// Counts stored words, with a gap as one. An array for GetExpandData has to be sized by that
// function instead.
unsigned long CFileHzf::GetMaxDataNum() {
    unsigned long most = 0;
    for (const HeldSet& h : d_->sets) most = std::max<unsigned long>(most, h.set.count);
    return most;
}

// end counts the stored words and expandedEnd the values after expansion. A start of 1000, an
// interval of 10 and three words, one of them a gap of 3, give 1020 and 1040.
void CFileHzf::GetAllTimeRange(long& start, long& end, long& expandedEnd) {
    bool first = true;
    for (std::size_t i = 0; i < d_->sets.size(); ++i) {
        const HZF_FL_Set& set = d_->sets[i].set;
        long s = GetRecStartTime(static_cast<int>(i));
        // A set without a start time (no samples, an event set kept by its end) has no range.
        if (s < 0) continue;
        long e = clampLong(s + (static_cast<__int128>(set.count) - 1) * set.interval);
        long ee = e;
        unsigned long expanded;
        // Only the count is asked for. Event sets are refused, so their expanded end stays equal
        // to the plain end.
        if (GetExpandData(static_cast<int>(i), 0, expanded, nullptr))
            ee = clampLong(s + (static_cast<__int128>(expanded) - 1) * set.interval);
        // The first set with a start time overwrites the outputs, so whatever the caller left in
        // them takes no part in the minimum and maximum.
        if (first) {
            start = s;
            end = e;
            expandedEnd = ee;
            first = false;
            continue;
        }
        start = std::min(start, s);
        end = std::max(end, e);
        expandedEnd = std::max(expandedEnd, ee);
    }
}

// The position is good for the getters by index only until a set is added or deleted, which shifts
// those behind it.
int CFileHzf::GetChanArrayPos(int channel, unsigned char& kind) {
    int i = d_->indexOf(channel);
    if (i < 0) {
        kind = 0xFF;
        return -1;
    }
    kind = d_->sets[static_cast<std::size_t>(i)].set.kind;
    return i;
}

// Builds the new set through the ordinary setters, so set and data are copied and stay the
// caller's. A set being put together with the setters is lost, because the same current set is
// used.
bool CFileHzf::AddRecord(int channel, HZF_FL_Set* set, HZF_FL_Data* data) {
    if (set == nullptr || channel < 1 || channel > 255 || d_->indexOf(channel) >= 0) return false;
    set->channel = static_cast<std::uint8_t>(channel);
    std::size_t at = 0;
    // Finds the place behind the last lower channel: adding 5 to the channels 1, 3, 8 gives
    // position 2.
    for (std::size_t i = 0; i < d_->sets.size(); ++i)
        if (d_->sets[i].set.channel < channel) at = i + 1;
    // Starting from an empty set is what leaves the graph fields zero.
    d_->cur = HZF_FL_Set{};
    d_->curMemo.clear();
    d_->curData.clear();
    SetHeader(static_cast<unsigned char>(std::min(255, d_->setCount + 1)));
    SetChanNo(set->channel);
    SetRecStatus(set->kind, set->status, set->width, set->count, set->interval);
    // The date bytes are worked out again from set->time; those in *set are not used.
    SetDateTime(set->timeKind, set->time);
    SetName(set->name1, set->channelName, set->unit);
    SetScaleValue(set->scaleRaw1, set->scaleRaw2, set->scaleText1, set->scaleText2);
    SetValidRange(set->validLow, set->validHigh);
    if (set->memoLength != 0) SetMemo(set->memoLength, set->memo);
    // data->data must hold width x count bytes. Without samples the set is still added, but Save
    // refuses it as long as width x count is not zero.
    if (set->count != 0 && data != nullptr)
        SetRawData(data->data, static_cast<unsigned long>(set->width) * set->count);
    try {
        HeldSet h;
        h.set = d_->cur;
        h.set.memo = nullptr;
        h.memo = std::move(d_->curMemo);
        h.data = std::move(d_->curData);
        d_->sets.insert(d_->sets.begin() + static_cast<std::ptrdiff_t>(at), std::move(h));
    } catch (...) {
        nq::log::write(nq::log::Level::Error, kModule, "set of channel %d not added: out of memory",
                       channel);
        return false;
    }
    d_->curMemo.clear();
    d_->curData.clear();
    d_->cur.memoLength = 0;
    return true;
}

bool CFileHzf::DeleteRecord(int channel) {
    if (channel < 1 || channel > 255) return false;
    int i = d_->indexOf(channel);
    if (i < 0) return false;
    d_->sets.erase(d_->sets.begin() + i);
    if (!d_->sets.empty()) {
        // Keeps the announced number in step, without letting it fall below zero.
        if (d_->setCount > 0) --d_->setCount;
    } else {
        d_->resetHeader(0);
    }
    return true;
}

// The clip is built in locals and handed over at the end, so a false result leaves *out and
// *outData unchanged. Blocks they pointed to before are overwritten and not freed; release an old
// clip first.
bool CFileHzf::CopyRecord(int channel, HZF_FL_Set* out, HZF_FL_Data* outData) {
    if (out == nullptr || outData == nullptr) return false;
    int i = d_->indexOf(channel);
    if (i < 0) return false;
    const HeldSet& h = d_->sets[static_cast<std::size_t>(i)];
    HZF_FL_Set clip = h.set;
    // The graph fields stay behind, as AddRecord would not take them over either.
    clip.graphValue = 0;
    std::memset(clip.graphText1, 0, sizeof clip.graphText1);
    clip.graphByte = 0;
    std::memset(clip.graphText2, 0, sizeof clip.graphText2);
    std::memset(clip.graphText3, 0, sizeof clip.graphText3);
    clip.memo = nullptr;
    unsigned char* block = nullptr;
    if (clip.memoLength != 0) {
        // malloc, because ReleaseClip gives the block back with free.
        clip.memo = static_cast<char*>(std::malloc(clip.memoLength));
        if (clip.memo == nullptr) return false;
        std::memset(clip.memo, 0, clip.memoLength);
        if (!h.memo.empty())
            std::memcpy(clip.memo, h.memo.data(),
                        std::min<std::size_t>(clip.memoLength, h.memo.size()));
    }
    std::size_t bytes = static_cast<std::size_t>(clip.width) * clip.count;
    if (bytes != 0) {
        block = static_cast<unsigned char*>(std::malloc(bytes));
        if (block == nullptr) {
            // The memo copy belongs to nobody yet and would leak on this path.
            std::free(clip.memo);
            return false;
        }
        // Bytes the set does not hold read as 0xFF, the same as in GetRawData.
        std::memset(block, 0xFF, bytes);
        if (!h.data.empty()) std::memcpy(block, h.data.data(), std::min(bytes, h.data.size()));
    }
    *out = clip;
    outData->data = block;
    return true;
}

// Only for blocks made by CopyRecord or otherwise by malloc. The pointers are cleared after
// freeing, so releasing the same clip twice does nothing the second time; either argument may be
// null.
void CFileHzf::ReleaseClip(HZF_FL_Set* set, HZF_FL_Data* data) {
    if (set != nullptr) {
        std::free(set->memo);
        *set = HZF_FL_Set{};
    }
    if (data != nullptr) {
        std::free(data->data);
        data->data = nullptr;
    }
}
