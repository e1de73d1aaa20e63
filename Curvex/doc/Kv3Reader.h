#pragma once
// Reader of the ".kv3" file: the two-channel recorded-data file of an older logger series. The
// viewer only reads it. All numbers are little-endian: a 416-byte header, then one 4-byte
// record per sample time (channel 1's raw sample, then channel 2's).
//
//   offset  size  meaning (the fields the viewer uses; the rest is not interpreted)
//   12      u16   model code of the recording device
//   281     u32   time of the last record, seconds since 1970 UTC
//   285     u16   recording interval in seconds
//   319     u16   number of samples of channel 1
//   321     u16   number of samples of channel 2
//   331     u16   channel type code of channel 1 (low byte used)
//   333     u16   channel type code of channel 2 (low byte used)
//   343     32    name of channel 1, not necessarily terminated
//   375     32    name of channel 2
//   416           records: max(count1, count2) of them; a channel with fewer samples uses only
//                 its first count records
//
// Times are not stored per record: record k of n was taken at last - interval * (n - 1 - k).
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace curvex {

inline constexpr std::size_t kKv3HeaderSize = 416;
inline constexpr std::size_t kKv3RecordSize = 4;

struct Kv3Channel {
    std::uint16_t count = 0;
    std::uint16_t typeCode = 0;  // the viewer uses the low byte
    std::array<char, 32> name{};
    std::vector<std::uint16_t> samples;  // count raw samples
};

struct Kv3File {
    std::uint16_t modelCode = 0;
    std::uint32_t lastTime = 0;
    std::uint16_t interval = 0;
    std::array<Kv3Channel, 2> channels;

    std::size_t recordCount() const;  // the larger of the two counts
};

// Result codes of ReadKv3.
enum Kv3Result : int {
    kKv3Ok = 0,
    kKv3CannotOpen = -1,
    kKv3ReadFailed = -2,  // also a file shorter than its header announces
    kKv3CloseFailed = -3,
    kKv3NoOutput = -4,
};

// Reads the file, opened for reading with no other opener allowed. out is filled only on
// success. A file that ends before its announced records is refused (kKv3ReadFailed): nothing
// beyond the file's own bytes enters the sample lists.
int ReadKv3(const char* path, Kv3File* out);

// The same from bytes in memory: kKv3Ok, or kKv3ReadFailed for a short buffer.
int ParseKv3(std::span<const std::uint8_t> bytes, Kv3File& out);

}  // namespace curvex
