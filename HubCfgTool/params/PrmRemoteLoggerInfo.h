#pragma once
// The USB loggers' settings table record (NqLoggerTable) read into a PrmRemote. Header-only:
// the parameter model reads the table's bytes (PrmRemoteBlock.h) and leaves the logger
// library's headers to the callers that talk to the loggers.
#include "NqLogger/NqLoggerTable.h"
#include "params/PrmRemoteBlock.h"

static_assert(sizeof(NqLoggerTable::bytes) == kLoggerTableSize);

// 0; kTableNoRecord without a record.
inline int PrmRemoteFromKVX832Info(const NqLoggerTable& table, PrmRemote* out) {
    return PrmRemoteFromKVX832Table(LoggerTableBytes(table.bytes), out);
}
inline int PrmRemoteFromKVX835Info(const NqLoggerTable& table, PrmRemote* out) {
    return PrmRemoteFromKVX835Table(LoggerTableBytes(table.bytes), out);
}
