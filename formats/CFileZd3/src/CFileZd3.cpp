/*
 * Holds a file's records in memory and converts them to and from its bytes, with one current
 * record as the place where a record is composed or inspected. For writing, StartSetRecord clears
 * it, the setters and SetRawData fill it, and EndSetRecord hands it to the collection that
 * SaveFile encodes. For reading, LoadFile fills the collection and StartLoadRecord copies one head
 * and borrows its blocks. The owned flags say whether the current record or the collection frees a
 * block. Registration and sample width come from the header's bitmaps, which must therefore agree
 * with the flags given to SetRawData.
 */
#include "CFileZd3/CFileZd3.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "nq/log.h"
#include "nqfmt/bytes.h"
#include "nqfmt/tmcheck.h"
#include "zd3_state.h"

using namespace zd3;

namespace {

constexpr const char* kModule = "CFileZd3";
constexpr unsigned long kVersionWordOfAdd = 16497;  // 0x4071

// Copies a text of len bytes into a field, zero-padded.
void putField(char* field, std::size_t size, const char* text, std::size_t len) {
    std::memset(field, 0, size);
    // A null text comes with length 0 and must not reach memcpy. Callers keep len within size.
    if (len > 0) std::memcpy(field, text, len);
}

// A field that does not parse counts as 0. In a date, GetRecSTime's check then refuses it as year
// 0, month -1 or day 0; in a time it reads as zero hours, minutes or seconds.
int fieldNumber(const char* field, std::size_t len) {
    auto n = nqfmt::parseField(std::span(reinterpret_cast<const std::uint8_t*>(field), len));
    return n.ok ? static_cast<int>(n.value) : 0;
}

}  // namespace

// Turns the current record into a stored one at position at. Blocks the current record owns change
// hands without a copy, borrowed ones are duplicated, so two stored records never share a block.
// On failure the collection and the current record stay as they were.
bool CFileZd3::Impl::insertCurrent(std::size_t at) {
    // Copies of the blocks the current record borrowed come first: until they all exist, no
    // block has changed hands.
    std::array<Block, 3> copies{};
    auto freeCopies = [&] {
        for (Block& b : copies) std::free(b.p);
    };
    for (int k = 0; k < 3; ++k) {
        const Block& b = cur.blk[k];
        // A missing block needs no copy, and an owned one is handed over below.
        if (b.p == nullptr || cur.owned[k]) continue;
        // malloc(0) may return null, which would look like exhausted memory, so at least one byte
        // is requested.
        copies[k] =
            Block{static_cast<unsigned char*>(std::malloc(b.size > 0 ? b.size : 1)), b.size};
        if (copies[k].p == nullptr) {
            freeCopies();
            nq::log::write(nq::log::Level::Error, kModule,
                           "record of channel %u not kept: out of memory",
                           static_cast<unsigned>(cur.head.channel));
            return false;
        }
        std::memcpy(copies[k].p, b.p, b.size);
    }
    std::unique_ptr<Held> h;
    try {
        h = std::make_unique<Held>();
        // With the room reserved, the insert below only moves pointers and cannot throw once
        // blocks have changed hands.
        records.reserve(records.size() + 1);
    } catch (...) {
        freeCopies();
        nq::log::write(nq::log::Level::Error, kModule,
                       "record of channel %u not kept: out of memory",
                       static_cast<unsigned>(cur.head.channel));
        return false;
    }
    // Nothing below throws.
    h->head = cur.head;
    // A stored record keeps its blocks in blk; the pointers in the head stay null so that no
    // second path leads to them.
    h->head.samples = h->head.converted = h->head.status = nullptr;
    h->id = nextId++;
    for (int k = 0; k < 3; ++k) {
        // For a block the record lacks, copies[k] is still the empty one, so the stored record
        // lacks it too.
        h->blk[k] = cur.owned[k] ? cur.blk[k] : copies[k];
        // The current record can still read the blocks but no longer frees them. A second
        // EndSetRecord would therefore copy them for the new record.
        cur.owned[k] = false;
        cur.blk[k] = h->blk[k];
    }
    // The id names the lender, which lets DeleteRecord find out whether the current record still
    // points into the record it removes.
    cur.from = h->id;
    records.insert(records.begin() + static_cast<std::ptrdiff_t>(std::min(at, records.size())),
                   std::move(h));
    return true;
}

CFileZd3::CFileZd3() : d_(std::make_unique<Impl>()) {}

CFileZd3::~CFileZd3() {
    d_->releaseAll();
}

int CFileZd3::ReadOpen(const char* path) {
    try {
        // The name is kept before the open is tried, so GetFileName gives the last path even when
        // the open fails.
        d_->fileName = path ? path : "";
        return d_->file.open(path, nqfmt::File::Mode::ReadExclusive) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

// Opening touches neither the header nor the records, so a set loaded from one file can, after
// Close, be written to another.
int CFileZd3::WriteOpen(const char* path) {
    try {
        d_->fileName = path ? path : "";
        return d_->file.open(path, nqfmt::File::Mode::CreateExclusive) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int CFileZd3::Close() {
    return d_->file.close() ? 1 : 0;
}

std::string CFileZd3::GetFileName() const {
    return d_->fileName;
}

// Points at the live header. SaveFile starts from it, so the reserved bytes reach the file, but it
// rebuilds the bitmaps and block lengths itself. Fill it after StartSetHeader or LoadFile, as both
// reset it.
ZDZ_file* CFileZd3::GetFileBuffer() {
    return &d_->header;
}

void CFileZd3::StartSetHeader() {
    d_->releaseAll();
    d_->freshHeader();
}

int CFileZd3::RegistChannelNo(short channel, short eventFlag) {
    if (channel < 1 || channel > kChannels) return 0;
    setBit(d_->header.channelBitmap, channel, true);
    // The event bit is only ever set here: registering a channel again with another flag does not
    // take it back.
    if (eventFlag == 1) setBit(d_->header.eventBitmap, channel, true);
    return 1;
}

bool CFileZd3::StartSetRecord(unsigned short channel) {
    // Clearing comes before the range test, so after a refused channel the record has channel 0
    // and SetRawData refuses it as well.
    d_->cur.clear();
    if (channel < 1 || channel > kChannels) return false;
    d_->cur.head.channel = channel;
    return true;
}

int CFileZd3::SetChannelName(const char* name) {
    if (name == nullptr) return 0;
    // Looking at 33 bytes is enough to tell a name of exactly 32, which is stored without a
    // terminator, from one that is too long.
    std::size_t len = strnlen(name, kNameSize + 1);
    if (len > kNameSize) return 0;
    putField(d_->cur.head.name, kNameSize, name, len);
    return 1;
}

void CFileZd3::SetVersion(unsigned short value1, unsigned short value2, unsigned short value3,
                          unsigned long word) {
    ZDZ_file_data& h = d_->cur.head;
    h.version1 = value1;
    h.version2 = value2;
    h.version3 = value3;
    h.versionWord = static_cast<std::uint32_t>(word);
}

void CFileZd3::SetStatusVal(unsigned char s1, unsigned char s2) {
    d_->cur.head.status1 = s1;
    d_->cur.head.status2 = s2;
}

void CFileZd3::SetRecordInterval(unsigned short interval, unsigned char value1,
                                 unsigned char value2) {
    d_->cur.head.interval = interval;
    d_->cur.head.intervalValue1 = value1;
    d_->cur.head.intervalValue2 = value2;
}

int CFileZd3::SetRecSTime(struct tm* time, unsigned short ms) {
    int code = CheckTmStruct(time);
    // A fifth year digit would not fit the date text.
    if (code == 0 && 1900LL + time->tm_year > 9999) code = 1;
    if (code != 0) return code;
    // 2010-05-09 08:07:06 with 123 ms becomes "20100509" and "080706123". The buffers are larger
    // than the fields because the milliseconds can have up to five digits; with 1234 ms the field
    // keeps "123".
    char date[32], clock[32];
    std::snprintf(date, sizeof date, "%04d%02d%02d", time->tm_year + 1900, time->tm_mon + 1,
                  time->tm_mday);
    std::snprintf(clock, sizeof clock, "%02d%02d%02d%03u", time->tm_hour, time->tm_min,
                  time->tm_sec, static_cast<unsigned>(ms));
    std::memcpy(d_->cur.head.startDate, date, kDateSize);
    std::memcpy(d_->cur.head.startTime, clock, kTimeSize);  // a fourth ms digit is cut
    return 0;
}

void CFileZd3::SetTimeOffset(long offset, short value) {
    d_->cur.head.timeOffset = static_cast<std::int32_t>(offset);
    d_->cur.head.timeOffset2 = value;
}

void CFileZd3::SetVScrollOffset(int offset) {
    d_->cur.head.vScrollOffset = offset;
}

void CFileZd3::SetVScrollOffsetData(double value) {
    d_->cur.head.vScrollOffsetData = value;
}

void CFileZd3::SetUnitInfo(const char* unit, short u1, unsigned char u2, short u3,
                           unsigned char u4) {
    ZDZ_file_data& h = d_->cur.head;
    // A unit longer than the field is cut to its size, while SetChannelName refuses a name that is
    // too long. Null gives an empty unit.
    putField(h.unit, kUnitSize, unit, unit ? strnlen(unit, kUnitSize) : 0);
    h.unit1 = u1;
    h.unit2 = u2;
    h.unit3 = u3;
    h.unit4 = u4;
}

void CFileZd3::SetVScaleState(unsigned char state) {
    d_->cur.head.vScaleState = state;
}

void CFileZd3::SetGraphlimit(double first, double second) {
    d_->cur.head.graphLimit1 = first;
    d_->cur.head.graphLimit2 = second;
}

namespace {

// The checks and sizes shared by SetRawData and SetConvData. False when the block cannot be.
bool blockSizes(unsigned long count, int eventFlag, int channel, std::size_t& bytes,
                std::size_t& blockLength) {
    // The channel test also guards the block length table, which the callers index with channel -
    // 1.
    if (count == 0 || channel < 1 || channel > kChannels) return false;
    std::size_t width = eventFlag != 0 ? 4 : 2;
    // Five samples take 10 bytes and a block of 16; five events take 20 bytes and a block of 32.
    bytes = static_cast<std::size_t>(count) * width;
    blockLength = roundUp16(bytes);
    // The file's table holds 32-bit lengths.
    return blockLength <= std::numeric_limits<std::uint32_t>::max();
}

}  // namespace

// Replaces the sample and status blocks of the current record. The width here follows eventFlag,
// but GetRawData and SaveFile take it from the channel's event bit, so the two must agree.
bool CFileZd3::SetRawData(int eventFlag, unsigned long first, unsigned long count, void* samples,
                          unsigned char* status) {
    Current& cur = d_->cur;
    std::size_t bytes, blockLength;
    if (samples == nullptr || !blockSizes(count, eventFlag, cur.head.channel, bytes, blockLength))
        return false;
    std::size_t width = eventFlag != 0 ? 4 : 2;
    std::size_t statusLength = roundUp16(count);
    // Both new blocks must exist before the old ones are dropped; if either fails, the other is
    // freed and the record keeps what it had.
    unsigned char* s = allocFilled(blockLength);
    unsigned char* st = allocFilled(statusLength);
    if (s == nullptr || st == nullptr) {
        std::free(s);
        std::free(st);
        nq::log::write(nq::log::Level::Error, kModule, "%lu samples: out of memory", count);
        return false;
    }
    // first counts samples, not bytes: with first 10 and a width of 4 the copy starts at byte 40.
    std::memcpy(s, static_cast<const unsigned char*>(samples) + first * width, bytes);
    // Without event status the block keeps the 0xFF it was filled with.
    if (eventFlag == 1 && status != nullptr) std::memcpy(st, status + first, count);
    cur.drop(kSamples);
    cur.drop(kStatus);
    cur.blk[kSamples] = Block{s, blockLength};
    cur.blk[kStatus] = Block{st, statusLength};
    // As owned blocks they move into the collection at EndSetRecord instead of being copied there.
    cur.owned[kSamples] = cur.owned[kStatus] = true;
    // The table entry changes at once, before the record is stored.
    d_->header.blockLength[cur.head.channel - 1] = static_cast<std::uint32_t>(blockLength);
    cur.head.count = static_cast<std::uint32_t>(count);
    return true;
}

// Works like SetRawData but leaves the sample and status blocks alone. It sets the count and the
// table entry too, so a count that differs from the one given to SetRawData also changes how many
// samples the getters and SaveFile see.
bool CFileZd3::SetConvData(int eventFlag, unsigned long first, unsigned long count, void* values) {
    Current& cur = d_->cur;
    std::size_t bytes, blockLength;
    if (values == nullptr || !blockSizes(count, eventFlag, cur.head.channel, bytes, blockLength))
        return false;
    std::size_t width = eventFlag != 0 ? 4 : 2;
    unsigned char* c = allocFilled(blockLength);
    if (c == nullptr) {
        nq::log::write(nq::log::Level::Error, kModule, "%lu values: out of memory", count);
        return false;
    }
    std::memcpy(c, static_cast<const unsigned char*>(values) + first * width, bytes);
    cur.drop(kConverted);
    cur.blk[kConverted] = Block{c, blockLength};
    cur.owned[kConverted] = true;
    d_->header.blockLength[cur.head.channel - 1] = static_cast<std::uint32_t>(blockLength);
    cur.head.count = static_cast<std::uint32_t>(count);
    return true;
}

void CFileZd3::EndSetRecord() {
    // Appends whatever the channel, as SaveFile sorts for itself. A record that could not be kept
    // shows only in the log.
    d_->insertCurrent(d_->records.size());
}

bool CFileZd3::SaveFile() {
    try {
        // Which records make a file that reads back: LoadFile expects one record for every
        // channel of the bitmap, in ascending order, with the table's block length.
        std::vector<const Held*> order;
        // Sorts pointers, so the collection keeps its own order. The sort is stable, which means
        // that of two records of one channel the one stored first is written.
        for (const auto& r : d_->records) order.push_back(r.get());
        std::stable_sort(order.begin(), order.end(), [](const Held* a, const Held* b) {
            return a->head.channel < b->head.channel;
        });
        // Works on a copy, so the header in memory still lists registered channels that get no
        // record in the file.
        ZDZ_file out = d_->header;
        std::memset(out.channelBitmap, 0, kBitmapSize);
        std::memset(out.eventBitmap, 0, kBitmapSize);
        std::fill(std::begin(out.blockLength), std::end(out.blockLength), 0u);
        std::vector<const Held*> written;
        for (const Held* r : order) {
            int ch = r->head.channel;
            if (!d_->registered(ch) || r->head.count == 0) continue;
            // The bit in the new bitmap doubles as the mark that this channel already has its
            // record.
            if (bit(out.channelBitmap, ch)) {
                nq::log::write(nq::log::Level::Warning, kModule,
                               "a second record of channel %d is not written", ch);
                continue;
            }
            setBit(out.channelBitmap, ch, true);
            setBit(out.eventBitmap, ch, d_->isEvent(ch));
            // The length is worked out anew from count and width, because the table in memory may
            // come from a later setter call. Five events give 32 bytes, and with 16 status bytes
            // and the header the record takes 256 + 32 + 16 = 304 bytes.
            out.blockLength[ch - 1] =
                static_cast<std::uint32_t>(roundUp16(r->head.count * d_->width(ch)));
            written.push_back(r);
        }
        // A separate pass for the log, since the loop above skips such records silently, as it
        // does those without samples.
        for (const auto& r : d_->records) {
            int ch = r->head.channel;
            if (!d_->registered(ch))
                nq::log::write(nq::log::Level::Warning, kModule,
                               "record of unregistered channel %d is not written", ch);
        }

        std::vector<std::uint8_t> buf(kFileHeaderSize);
        encodeFileHeader(out, buf);
        if (!d_->file.write(buf)) return false;
        for (const Held* r : written) {
            int ch = r->head.channel;
            std::size_t sampleLength = out.blockLength[ch - 1];
            std::size_t statusLength = roundUp16(r->head.count);
            // assign refills the whole buffer, so nothing of the previous record remains and bytes
            // that no block covers go out as 0xFF.
            buf.assign(kRecordHeaderSize + sampleLength + statusLength, 0xFF);
            encodeRecordHeader(r->head, buf);
            auto put = [&](const Block& b, std::size_t at, std::size_t length) {
                // The stored block may be longer or shorter than the length written, so the copy
                // stops at the smaller of the two.
                if (b.p != nullptr) std::memcpy(buf.data() + at, b.p, std::min(length, b.size));
            };
            put(r->blk[kSamples], kRecordHeaderSize, sampleLength);
            put(r->blk[kStatus], kRecordHeaderSize + sampleLength, statusLength);
            if (!d_->file.write(buf)) return false;
        }
        return true;
    } catch (...) {
        nq::log::write(nq::log::Level::Error, kModule, "save failed: out of memory");
        return false;
    }
}

// Reads the whole file first and then cuts it into records, so every size can be checked against
// the bytes at hand. The old records go before anything is read, even if the load then fails.
int CFileZd3::LoadFile() {
    Impl& d = *d_;
    d.releaseAll();
    d.cur.clear();
    d.header = ZDZ_file{};
    try {
        std::vector<std::uint8_t> data;
        bool readError = false;
        std::uint8_t chunk[65536];
        for (;;) {
            long n = d.file.read(chunk);
            if (n < 0) {
                // The bytes read before the error are still used: complete records are kept, and
                // the error is reported only at the end.
                readError = true;
                break;
            }
            data.insert(data.end(), chunk, chunk + n);
            // A short chunk marks the end. A file of exactly 65536 bytes takes a second read,
            // which brings nothing.
            if (static_cast<std::size_t>(n) < sizeof chunk) break;
        }
        if (data.size() < kFileHeaderSize) {
            if (readError) return -3;
            nq::log::write(nq::log::Level::Warning, kModule, "%s: header cut short",
                           d.fileName.c_str());
            return -1;
        }
        std::span<const std::uint8_t> in(data);
        if (std::memcmp(in.data() + kMagic, kMagicText, kMagicCompared) != 0) {
            nq::log::write(nq::log::Level::Warning, kModule, "%s: not a ZDZ39 file",
                           d.fileName.c_str());
            return -2;
        }
        decodeFileHeader(in, d.header);

        std::size_t at = kFileHeaderSize;
        // The records carry no index, so their place follows from the bitmap alone: one per
        // registered channel, in ascending order.
        for (int ch = 1; ch <= kChannels; ++ch) {
            if (!d.registered(ch)) continue;
            // Cannot wrap, because at only moves over bytes already found to be there.
            std::size_t left = in.size() - at;
            if (left < kRecordHeaderSize) {
                nq::log::write(nq::log::Level::Warning, kModule,
                               "%s: file ends before the record of channel %d", d.fileName.c_str(),
                               ch);
                break;
            }
            auto h = std::make_unique<Held>();
            decodeRecordHeader(in.subspan(at, kRecordHeaderSize), h->head);
            if (h->head.channel != ch) {
                nq::log::write(nq::log::Level::Warning, kModule,
                               "%s: record of channel %u where the bitmap lists %d",
                               d.fileName.c_str(), static_cast<unsigned>(h->head.channel), ch);
                return -5;
            }
            // Sizes from the file are checked against the bytes it holds before anything is
            // allocated for them.
            std::size_t sampleLength = d.header.blockLength[ch - 1];
            std::size_t statusLength = roundUp16(h->head.count);
            // The order of the tests matters: the second subtraction is reached only when the
            // sample block fits, so neither of them can wrap.
            if (left - kRecordHeaderSize < sampleLength ||
                left - kRecordHeaderSize - sampleLength < statusLength) {
                nq::log::write(nq::log::Level::Warning, kModule,
                               "%s: record of channel %d cut short by the end of the file",
                               d.fileName.c_str(), ch);
                break;
            }
            at += kRecordHeaderSize;
            // Room for count samples even when the table states fewer bytes.
            std::size_t room = std::max(sampleLength, roundUp16(h->head.count * d.width(ch)));
            unsigned char* s = allocFilled(room);
            unsigned char* st = allocFilled(statusLength);
            // Both blocks go into the record before the null check, so if only one was allocated
            // it already belongs to h on return.
            h->blk[kSamples] = Block{s, room};
            h->blk[kStatus] = Block{st, statusLength};
            if (s == nullptr || st == nullptr) return -4;
            std::memcpy(s, in.data() + at, sampleLength);
            at += sampleLength;
            std::memcpy(st, in.data() + at, statusLength);
            at += statusLength;
            h->id = d.nextId++;
            d.records.push_back(std::move(h));
        }
        if (!d.records.empty()) d.cur.borrow(*d.records.back());
        if (readError) return -5;
        return 1;
    } catch (...) {
        nq::log::write(nq::log::Level::Error, kModule, "%s: out of memory", d.fileName.c_str());
        return -4;
    }
}

// Passing max 0 just counts. With channels 1, 3 and 7 registered and max 2, the lists hold 1 and 3
// while the result is 3, so a caller can tell that its arrays were too small.
short CFileZd3::GetChannelNum(int max, unsigned short* channels, unsigned char* eventFlags) {
    for (int i = 0; i < max; ++i) {
        if (channels) channels[i] = 0;
        if (eventFlags) eventFlags[i] = 0xFF;
    }
    short n = 0;
    for (int ch = 1; ch <= kChannels; ++ch) {
        if (!d_->registered(ch)) continue;
        if (n < max) {
            if (channels) channels[n] = static_cast<unsigned short>(ch);
            if (eventFlags) eventFlags[n] = d_->isEvent(ch) ? 1 : 0;
        }
        ++n;
    }
    return n;
}

// Counts the registered channels below the one sought: with 1, 3 and 7 registered, channel 7 is at
// position 2, its index in the GetChannelNum list.
int CFileZd3::GetChanArrayPos(int channel, unsigned char& eventFlag) {
    int pos = 0;
    for (int ch = 1; ch <= kChannels; ++ch) {
        if (!d_->registered(ch)) continue;
        if (ch == channel) {
            eventFlag = d_->isEvent(ch) ? 1 : 0;
            return pos;
        }
        ++pos;
    }
    eventFlag = 0xFF;
    return -1;
}

// Looks the record up before clearing, so an unknown channel leaves the current record as it was.
// The head is a copy: setters called afterwards do not change the stored record.
bool CFileZd3::StartLoadRecord(unsigned short channel) {
    Held* h = d_->find(channel);
    if (h == nullptr) return false;
    d_->cur.clear();
    d_->cur.head = h->head;
    d_->cur.borrow(*h);
    return true;
}

void CFileZd3::GetChannelName(char* out) {
    if (out == nullptr) return;
    std::memcpy(out, d_->cur.head.name, kNameSize);
    // The stored field has no terminator when all 32 bytes are used, hence the 33rd byte of the
    // buffer.
    out[kNameSize] = 0;
}

void CFileZd3::GetVersion(unsigned short& value1, unsigned short& value2, unsigned short& value3,
                          unsigned long& word) {
    const ZDZ_file_data& h = d_->cur.head;
    value1 = h.version1;
    value2 = h.version2;
    value3 = h.version3;
    word = h.versionWord;
}

void CFileZd3::GetStatusVal(unsigned char& s1, unsigned char& s2) {
    s1 = d_->cur.head.status1;
    s2 = d_->cur.head.status2;
}

void CFileZd3::GetRecordInterval(unsigned short& interval, unsigned char& value1,
                                 unsigned char& value2) {
    interval = d_->cur.head.interval;
    value1 = d_->cur.head.intervalValue1;
    value2 = d_->cur.head.intervalValue2;
}

void CFileZd3::GetTimeOffset(long& offset, short& value) {
    offset = d_->cur.head.timeOffset;
    value = d_->cur.head.timeOffset2;
}

void CFileZd3::GetVScrollOffset(int& offset) {
    offset = d_->cur.head.vScrollOffset;
}

void CFileZd3::GetVScrollOffsetData(double& value) {
    value = d_->cur.head.vScrollOffsetData;
}

void CFileZd3::GetVScaleState(unsigned char& state) {
    state = d_->cur.head.vScaleState;
}

void CFileZd3::GetGraphlimit(double& first, double& second) {
    first = d_->cur.head.graphLimit1;
    second = d_->cur.head.graphLimit2;
}

void CFileZd3::GetUnitInfo(char* unit, short& u1, unsigned char& u2, short& u3, unsigned char& u4) {
    const ZDZ_file_data& h = d_->cur.head;
    // A null buffer skips just the text; the four numbers are still delivered.
    if (unit != nullptr) {
        std::memcpy(unit, h.unit, kUnitSize);
        unit[kUnitSize] = 0;
    }
    u1 = h.unit1;
    u2 = h.unit2;
    u3 = h.unit3;
    u4 = h.unit4;
}

int CFileZd3::GetRecSTime(struct tm* out, unsigned short& ms) {
    if (out == nullptr) return 1;
    const ZDZ_file_data& h = d_->cur.head;
    *out = std::tm{};
    // The reverse of SetRecSTime: "2010" becomes 110 and month "05" becomes 4. The fields are
    // filled in even when the check at the end reports an error.
    out->tm_year = fieldNumber(h.startDate, 4) - 1900;
    out->tm_mon = fieldNumber(h.startDate + 4, 2) - 1;
    out->tm_mday = fieldNumber(h.startDate + 6, 2);
    out->tm_hour = fieldNumber(h.startTime, 2);
    out->tm_min = fieldNumber(h.startTime + 2, 2);
    out->tm_sec = fieldNumber(h.startTime + 4, 2);
    int milli = fieldNumber(h.startTime + 6, 3);
    // A negative number would wrap to a large value in an unsigned short, so it becomes 0.
    ms = static_cast<unsigned short>(milli > 0 ? milli : 0);
    return CheckTmStruct(out);
}

unsigned long CFileZd3::GetDataNumber() {
    return d_->cur.head.count;
}

unsigned long CFileZd3::GetDataNumber(unsigned char& eventFlag) {
    // The flag comes from the file header, not from the record, and tells the caller whether
    // GetRawData needs 4 or 2 bytes per sample.
    eventFlag = d_->isEvent(d_->cur.head.channel) ? 1 : 0;
    return d_->cur.head.count;
}

void CFileZd3::GetRawData(void* samples, unsigned char* status) {
    const Current& cur = d_->cur;
    const Block& s = cur.blk[kSamples];
    // Without samples neither buffer is touched, not even filled.
    if (s.p == nullptr) return;
    std::size_t count = cur.head.count;
    if (samples != nullptr) {
        std::size_t n = count * d_->width(cur.head.channel);
        // The fill covers the tail when the block is shorter than count x width, so the caller
        // gets 0xFF there instead of old memory.
        std::memset(samples, 0xFF, n);
        std::memcpy(samples, s.p, std::min(n, s.size));
    }
    if (status != nullptr) {
        const Block& st = cur.blk[kStatus];
        std::memset(status, 0xFF, count);
        if (st.p != nullptr) std::memcpy(status, st.p, std::min(count, st.size));
    }
}

void CFileZd3::GetConvData(void* values) {
    const Current& cur = d_->cur;
    const Block& c = cur.blk[kConverted];
    // LoadFile creates no converted block, so for a record read from a file the buffer stays as it
    // was.
    if (c.p == nullptr || values == nullptr) return;
    std::size_t n = static_cast<std::size_t>(cur.head.count) * d_->width(cur.head.channel);
    std::memset(values, 0xFF, n);
    std::memcpy(values, c.p, std::min(n, c.size));
}

int CFileZd3::AddRecord(int channel, ZDZ_file_data* record, unsigned long, short eventFlag) {
    // All refusals come before the first change to the header or the current record.
    if (record == nullptr || channel < 1 || channel > kChannels || d_->find(channel) != nullptr)
        return -1;
    std::size_t at = 0;
    // Finds the place behind the last record with a lower channel: among 1, 3 and 7, channel 5
    // goes to index 2.
    for (std::size_t i = 0; i < d_->records.size(); ++i)
        if (d_->records[i]->head.channel < channel) at = i + 1;
    RegistChannelNo(static_cast<short>(channel), eventFlag);
    // Builds the new record in the current one, so whatever was being composed there is lost.
    StartSetRecord(static_cast<unsigned short>(channel));
    ZDZ_file_data& h = d_->cur.head;
    // SetChannelName would look at a 33rd byte, but this field ends after 32 and may have no
    // terminator.
    putField(h.name, kNameSize, record->name, strnlen(record->name, kNameSize));
    SetVersion(record->version1, record->version2, record->version3, kVersionWordOfAdd);
    SetStatusVal(record->status1, record->status2);
    SetRecordInterval(record->interval, record->intervalValue1, record->intervalValue2);
    SetTimeOffset(record->timeOffset, record->timeOffset2);
    SetVScrollOffset(record->vScrollOffset);
    SetVScrollOffsetData(record->vScrollOffsetData);
    SetVScaleState(record->vScaleState);
    SetGraphlimit(record->graphLimit1, record->graphLimit2);
    putField(h.unit, kUnitSize, record->unit, strnlen(record->unit, kUnitSize));
    h.unit1 = record->unit1;
    h.unit2 = record->unit2;
    h.unit3 = record->unit3;
    h.unit4 = record->unit4;
    // The blocks are copied, so those of the record passed in stay the caller's, to be freed with
    // ReleaseClip if it is a clip.
    if (record->count > 0) SetRawData(eventFlag, 0, record->count, record->samples, record->status);
    // The start texts go over unchecked, as the record holds them.
    std::memcpy(h.startDate, record->startDate, kDateSize);
    std::memcpy(h.startTime, record->startTime, kTimeSize);
    if (!d_->insertCurrent(at)) return -1;
    return 1;
}

bool CFileZd3::DeleteRecord(int channel) {
    if (channel < 1 || channel > kChannels) return false;
    auto& records = d_->records;
    auto it = std::find_if(records.begin(), records.end(),
                           [&](const auto& r) { return r->head.channel == channel; });
    if (it == records.end()) return false;
    // The current record may be reading this record's blocks, so it has to let go of them before
    // the record is erased.
    if (d_->cur.from == (*it)->id) d_->cur.forgetBorrowed();
    records.erase(it);
    if (!records.empty()) {
        setBit(d_->header.channelBitmap, channel, false);
        setBit(d_->header.eventBitmap, channel, false);
        d_->header.blockLength[channel - 1] = 0;
    } else {
        // With the last record gone the whole header starts afresh, including registrations
        // without a record and the reserved bytes.
        d_->freshHeader();
    }
    return true;
}

// Builds the clip in a local and assigns it last, so a failed call leaves out alone. Blocks that
// out still holds are not freed; release them first.
bool CFileZd3::CopyRecord(int channel, ZDZ_file_data* out, unsigned long& blockLength) {
    if (out == nullptr) return false;
    const Held* h = d_->find(channel);
    if (h == nullptr) return false;
    ZDZ_file_data clip = h->head;
    // The pointers are cleared so that ReleaseClip, on the failure path, frees just what was
    // allocated here.
    clip.samples = clip.converted = clip.status = nullptr;
    std::size_t count = h->head.count;
    if (count > 0) {
        std::size_t n = count * d_->width(channel);
        clip.samples = allocFilled(roundUp16(n));
        clip.status = allocFilled(roundUp16(count));
        if (clip.samples == nullptr || clip.status == nullptr) {
            ReleaseClip(&clip);
            return false;
        }
        const Block& s = h->blk[kSamples];
        if (s.p != nullptr) std::memcpy(clip.samples, s.p, std::min(n, s.size));
        const Block& st = h->blk[kStatus];
        // Only event channels carry status bytes over; for others the clip's status block stays
        // filled with 0xFF.
        if (d_->isEvent(channel) && st.p != nullptr)
            std::memcpy(clip.status, st.p, std::min(count, st.size));
    }
    *out = clip;
    blockLength = d_->header.blockLength[channel - 1];
    return true;
}

// Zeroing the clip afterwards makes a second call harmless, as free accepts null.
void CFileZd3::ReleaseClip(ZDZ_file_data* clip) {
    if (clip == nullptr) return;
    std::free(clip->samples);
    std::free(clip->converted);
    std::free(clip->status);
    *clip = ZDZ_file_data{};
}

int CFileZd3::CheckTmStruct(struct tm* t) {
    return nqfmt::checkTm(t);
}
