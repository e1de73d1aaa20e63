#pragma once
// The download of a USB logger's recorded data over its own link, shared by the builds (four
// channels in 8-byte records, or the KVX-835's three in 6-byte records).
//
// GetRecData reads the 192-byte header (NqLoggerTable, its byte 58 the count of recorded bytes)
// by three '@' requests, then the recorded bytes in blocks of 1024 by 'A' requests: 0x06 asks for
// the next block, 0x15 for the last one again. A block is tried three times (a request and two
// repeats) before the download ends with the last reply's code. Each reply carries a sequence
// number in place of the status; the first is taken as it comes and every later one must follow
// it by one (modulo 256).
//
// Progress and cancel: GetRcvStatus and CancelDownload may run while GetRecData runs, on another
// thread or in an event handler that the transport's write dispatches on the downloading thread.
// The cancel flag is looked at before every block request, so a cancel takes effect within one
// block's wait. The caller's arrays are written only once the last block has arrived.
#include <cstdint>
#include <span>

#include "NqLoggerCore/LoggerVariant.h"

namespace nq::logger {

inline constexpr std::uint16_t kMaxDownloadRecords = 8000;
inline constexpr std::size_t kDownloadBlockSize = 1024;

// channels: one array per channel of the build (v.channels), each holding maxRecords values.
// Returns the number of records written to each array, or a negative code.
int GetRecData(const LoggerVariant& v, std::uint32_t serial,
               std::span<std::int16_t* const> channels, std::uint8_t* header,
               std::uint16_t maxRecords);
// 0 with the total and received block counts of the running download; -32 for a logger not
// identified, -33 when no download runs. Both outputs are 0 unless the result is 0.
int GetRcvStatus(std::uint32_t serial, std::uint16_t* total, std::uint16_t* received);
// Asks the running download to stop (-15); a flag set while none runs is dropped when the next
// one starts. 0, or -32 for a logger not identified.
int CancelDownload(std::uint32_t serial);

}  // namespace nq::logger
