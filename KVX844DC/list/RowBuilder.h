#pragma once
// The row builders: each turns the header of a data set (and, for some logger families, a
// further block the collector sent with it) into the data set's record: names, recording
// settings, channel kinds, times and their texts, alarm limits, the path it will be saved
// under and its save options, which come from the file-name history.
//
// Data-set header (64 bytes, the same form for every model; little-endian):
//   offset  size  content
//   0       2     model code
//   2       2     recording interval, seconds
//   4       9     group name (ANSI, zero-terminated)
//   13      11    remote-unit name (ANSI, zero-terminated)
//   24      4     recording start time, seconds since 1970
//   28      4     last data time
//   32, 33  1     channel type bytes (219: decibel)
//   34      1     block form (1127: 2 = two-channel block; 1152: 3 = 192-byte block)
//   35      1     recording mode
//   36      1     start method
//   37      1     flags (bit 0: Fahrenheit)
//   40..47  2     channel 1 lower, upper, channel 2 lower, upper limit (raw)
//   48      8     remote-unit name, 8-byte form (LK-88i family)
//   56      4     collection time
//   60      2     recorded data, bytes
// The blocks are read where each builder says; a field beyond the end of what was given reads
// as zero.
#include <cstdint>
#include <span>
#include <string>

#include "list/DataSetRow.h"
#include "list/FileNameHistory.h"

using HeaderBytes = std::span<const std::uint8_t, 64>;
using BlockBytes = std::span<const std::uint8_t>;

class RowBuilder {
  public:
    // japanese: the system's default language is Japanese (dates in Japanese order, the date
    // format of the save options 0). dataFolder: the default folder of downloaded data.
    RowBuilder(bool japanese, const FileNameHistory& history, std::wstring dataFolder);

    // 161, 162, 175 and the LK-88i temperature models 21761, 21762, 21774, 21775. The channel
    // block is the raw header from its byte 64 on.
    void BuildRowTemperature(DataSetRow& row, HeaderBytes header, BlockBytes channelBlock,
                             std::uint8_t variant) const;
    // 165 and 21765 (pulse); the channel block holds the scale text at its byte 128.
    void BuildRowAnalog165(DataSetRow& row, HeaderBytes header, BlockBytes channelBlock,
                           std::uint8_t variant) const;
    // 163, 164, 21763, 21764 (current, voltage); a decibel channel makes the record 166.
    void BuildRowAnalog163(DataSetRow& row, HeaderBytes header, BlockBytes channelBlock,
                           std::uint8_t variant) const;
    // 85, 92, 93, 94, 1060, 1061, 1077.
    void BuildRowSingle(DataSetRow& row, HeaderBytes header, std::uint8_t variant) const;
    // 1127 (KVX-832): its 192-byte logger table, or its 128-byte two-channel block.
    void BuildRowKVX832Table(DataSetRow& row, HeaderBytes header, BlockBytes table) const;
    void BuildRowKVX832Pair(DataSetRow& row, HeaderBytes header, BlockBytes block) const;
    // 1152 (KVX-835): its 192-byte three-channel block, or its 128-byte block.
    void BuildRowKVX835Triple(DataSetRow& row, HeaderBytes header, BlockBytes block) const;
    void BuildRowKVX835Block(DataSetRow& row, HeaderBytes header, BlockBytes block) const;
    // 1111 (LK-32Ui): its 196-byte block.
    void BuildRowQuad1111(DataSetRow& row, HeaderBytes header, BlockBytes block) const;

    // The save path the file-name history prescribes for the record: by the naming rule of
    // the last history record of its remote unit, the record's folder with the model name, the
    // remote-unit name and the collection date in the rule's order (rules 1 to 6), that
    // record's own path (rule 20) or nothing (rule 0). Empty when no record prescribes one.
    std::wstring GetSavedFilePath(const DataSetRow& row) const;

  private:
    void Begin(DataSetRow& row, HeaderBytes header, bool trimNames) const;
    void Finish(DataSetRow& row, HeaderBytes header, const wchar_t* extension,
                const std::wstring& modelName) const;

    bool japanese_;
    const FileNameHistory& history_;
    std::wstring dataFolder_;
};
