/*
 * Reads a two-channel kv3 recording, from a file or from memory, into a Kv3File. Both ways parse
 * the fixed-size header first, because its two counts decide how many record bytes must follow,
 * and then split the interleaved records into one sample list per channel. They work on a local
 * Kv3File and move it out as the last step, so the caller's object is untouched on failure.
 */
#include "doc/Kv3Reader.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "nq/bytes.h"
#include "nq/fd.h"
#include "nq/log.h"

namespace curvex {
namespace {

constexpr const char* kModule = "Curvex";

constexpr std::size_t kModelCode = 12;
constexpr std::size_t kLastTime = 281;
constexpr std::size_t kInterval = 285;
constexpr std::size_t kCount[2] = {319, 321};
constexpr std::size_t kTypeCode[2] = {331, 333};
constexpr std::size_t kName[2] = {343, 375};
constexpr std::size_t kNameSize = 32;
// The second name is the field that ends last, at 375 + 32 = 407, so this one check keeps every
// header field inside the 416 bytes.
static_assert(kName[1] + kNameSize <= kKv3HeaderSize);

using nq::le::get16;
using nq::le::get32;

// Reads exactly out.size() bytes; false on an error or an early end of the file.
bool readExactly(int fd, std::span<std::uint8_t> out) {
    // A single read may deliver less than asked, so the loop goes on from where it stopped and
    // retries after a signal. An empty span succeeds at once, as for a file with no records.
    std::size_t done = 0;
    while (done < out.size()) {
        ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void parseHeader(std::span<const std::uint8_t> h, Kv3File& f) {
    f.modelCode = get16(h, kModelCode);
    f.lastTime = get32(h, kLastTime);
    f.interval = get16(h, kInterval);
    for (int c = 0; c < 2; ++c) {
        Kv3Channel& ch = f.channels[c];
        ch.count = get16(h, kCount[c]);
        ch.typeCode = get16(h, kTypeCode[c]);
        std::memcpy(ch.name.data(), h.data() + kName[c], kNameSize);
        ch.samples.clear();
    }
}

void parseRecords(std::span<const std::uint8_t> records, Kv3File& f) {
    for (int c = 0; c < 2; ++c) {
        Kv3Channel& ch = f.channels[c];
        ch.samples.resize(ch.count);
        // The callers must pass recordCount() * 4 bytes. Sample 3 of the second channel lies at 3
        // * 4 + 2 = 14.
        for (std::size_t k = 0; k < ch.count; ++k)
            ch.samples[k] = get16(records, k * kKv3RecordSize + 2 * static_cast<std::size_t>(c));
    }
}

}  // namespace

std::size_t Kv3File::recordCount() const {
    return std::max(channels[0].count, channels[1].count);
}

int ParseKv3(std::span<const std::uint8_t> bytes, Kv3File& out) {
    if (bytes.size() < kKv3HeaderSize) return kKv3ReadFailed;
    Kv3File f;
    parseHeader(bytes.first(kKv3HeaderSize), f);
    std::size_t need = f.recordCount() * kKv3RecordSize;
    // The size test above keeps this subtraction from wrapping below zero. Bytes after the last
    // record are ignored.
    if (bytes.size() - kKv3HeaderSize < need) return kKv3ReadFailed;
    parseRecords(bytes.subspan(kKv3HeaderSize, need), f);
    out = std::move(f);
    return kKv3Ok;
}

int ReadKv3(const char* path, Kv3File* out) {
    if (out == nullptr) return kKv3NoOutput;
    if (path == nullptr) return kKv3CannotOpen;
    // The lock is advisory: it keeps out only programs that also use flock. LOCK_NB makes a held
    // lock fail at once instead of waiting.
    nq::UniqueFd fd(::open(path, O_RDONLY | O_CLOEXEC));
    // Shared with nobody: a file another of our programs is writing is not read half-made.
    if (fd.get() < 0 || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        nq::log::write(nq::log::Level::Warning, kModule, "%s: cannot open (%s)", path,
                       std::strerror(errno));
        return kKv3CannotOpen;
    }
    std::array<std::uint8_t, kKv3HeaderSize> header{};
    if (!readExactly(fd.get(), header)) {
        nq::log::write(nq::log::Level::Warning, kModule, "%s: header cut short", path);
        return kKv3ReadFailed;
    }
    Kv3File f;
    parseHeader(header, f);
    // The counts are 16-bit, so a damaged header can ask for at most 65535 * 4 = 262140 bytes.
    std::vector<std::uint8_t> records(f.recordCount() * kKv3RecordSize);
    if (!readExactly(fd.get(), records)) {
        nq::log::write(nq::log::Level::Warning, kModule, "%s: fewer than %zu records", path,
                       f.recordCount());
        return kKv3ReadFailed;
    }
    parseRecords(records, f);
    // The owner closes without a word; the reader reports a close that fails.
    if (::close(fd.release()) != 0) return kKv3CloseFailed;
    *out = std::move(f);
    return kKv3Ok;
}

}  // namespace curvex
