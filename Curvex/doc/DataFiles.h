#pragma once
// What the viewer takes from each kind of recorded-data file, through the format libraries it
// binds (CFileLkx, CFileLk3, CXmlLogFile) or its own kv3 reader. A file is read whole into a
// FileData before any channel slot is touched, so a file that cannot be read leaves the shown
// channels as they were.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "graph/ChannelSlot.h"

class CXmlLogFile;

namespace curvex {

// One channel as a file gives it, samples decoded to the slot's raw values but not yet
// range-checked.
struct FileChannel {
    int number = 0;    // the file's channel number; channel c belongs in slot c - 1
    bool take = true;  // false: a record the viewer does not show; a join still spends a slot
    std::string name;  // at most 32 bytes
    std::int64_t startTime = 0;
    std::uint32_t interval = 0;
    std::uint8_t chType = kTypeCelsius;  // 14 is kept as 13
    std::uint32_t modelCode = 0;
    std::array<std::uint8_t, 4> status{255, 255, 255, 255};
    std::uint8_t calibKind = 0;
    std::int32_t calibValue = 0;
    std::array<std::int16_t, 8> calibPoints{};
    SampleList samples;
};

struct FileData {
    std::vector<FileChannel> channels;  // in the file's order
};

// Results of the loaders (and of the document's readers).
enum ReadResult : int {
    kReadOk = 0,
    kReadFailed = -1,  // cannot be read: "ﾃﾞｰﾀﾌｧｲﾙの読み込みに失敗しました"
    kReadCancelled = -2,  // load question cancelled, or no free slots
    kReadNoData = -3,     // lkz without data: "記録データがありません"
};

// kv3: two channels over the file's records, both as long as the longer one (the shorter is
// padded with kNoData) and ending at the header's last-record time.
int LoadKv3Data(const char* path, FileData& out);
// lkx and thp: every channel the header lists, in file order. A file whose channels are fewer or
// more than its header lists, or whose samples are cut short, is refused.
int LoadLkxData(const char* path, FileData& out);
// lk3 or lk8 (by the name's extension): the records that hold data, 1 to 8; none is a failure.
int LoadLk3Data(const char* path, FileData& out);
// lkz through the given object (it keeps the file's records afterwards): every record with data,
// in stored order; records of types other than 13, 14, 208, 209 and 65 come with take = false.
// kReadNoData when no record holds data.
int LoadLkzData(const char* path, CXmlLogFile& xml, FileData& out);

// The encoding sniff of an lkz file: the first line with "encoding" (not at its start) decides;
// 0 when it names "UTF-8", 1 when it names "Shift_JIS" (a line naming neither is passed over);
// 1 at the end of the file or on a read error. The result is Load's legacy argument.
int IsShiftJisXml(const char* path);

}  // namespace curvex
