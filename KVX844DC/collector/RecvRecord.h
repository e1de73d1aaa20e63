#pragma once
// The fields of the collector library's receive record (NqRecvAllData) that the collector
// manager reads, by byte offset; little-endian.
//
//   offset  size  content
//   52      4     32-bit address of the data-set list (2 bytes an entry)
//   56      2     number of entries in that list
//   64      516   raw data-set header as received
//   128     192   the data set's channel block / logger table (raw header bytes 64..255)
//   256           scale-expression text (four lines a channel, zero-terminated)
//   840     196   header of model code 1111
//   1036    192   logger table of model code 1127
//   1420    64    data-set header in one form for every model; byte 34 the block form
//   1632    4     32-bit address of the downloaded samples
//   1636    2     machine code
//   635498  8     memo value, then its flag byte at 635506
#include <cstddef>
#include <cstdint>

#include "nq/bytes.h"

namespace recv {

inline constexpr std::size_t kSize = 645004;
inline constexpr std::size_t kListAddress = 52;
inline constexpr std::size_t kListCount = 56;
inline constexpr std::size_t kRawHeader = 64;
inline constexpr std::size_t kRawHeaderSize = 516;
inline constexpr std::size_t kChannelBlock = 128;
inline constexpr std::size_t kScaleText = 256;
inline constexpr std::size_t kHeader1111 = 840;
inline constexpr std::size_t kHeader1111Size = 196;
inline constexpr std::size_t kLoggerTable = 1036;
inline constexpr std::size_t kLoggerTableSize = 192;
inline constexpr std::size_t kDataSetHeader = 1420;
inline constexpr std::size_t kDataSetHeaderSize = 64;
inline constexpr std::size_t kHeaderBlockForm = 34;  // within the data-set header
inline constexpr std::size_t kSamplesAddress = 1632;
inline constexpr std::size_t kMachineCode = 1636;
inline constexpr std::size_t kMemo = 635498;
inline constexpr std::size_t kMemoWithFlagSize = 9;

// A field of a whole record (kSize bytes).
inline std::uint16_t U16(const std::uint8_t* record, std::size_t at) {
    return nq::le::get16({record, kSize}, at);
}
inline std::uint32_t U32(const std::uint8_t* record, std::size_t at) {
    return nq::le::get32({record, kSize}, at);
}
// A buffer the record names by its 32-bit address (the library allocates below 2 GiB).
inline const std::uint8_t* Address(const std::uint8_t* record, std::size_t at) {
    return reinterpret_cast<const std::uint8_t*>(static_cast<std::uintptr_t>(U32(record, at)));
}

}  // namespace recv
