#pragma once
// CFileZd3: writer and reader of the "ZDZ39" data file: a 512-byte file header (channel and
// event bitmaps, a block-length table), then up to 64 channel records, each a 256-byte record
// header, its sample block and its status block. A channel holds 16-bit samples, or, when its
// event bit is set, events: a 32-bit time (seconds since 1970 UTC) and a status byte each.
//
// The object keeps every record of a file in memory, in ascending channel order, and composes
// or reads one record at a time through its current record.
//   Write: WriteOpen; StartSetHeader; RegistChannelNo per channel; per channel in ascending
//     order StartSetRecord, the setters, SetRawData, EndSetRecord (or one AddRecord);
//     SaveFile; Close.
//   Read: ReadOpen; LoadFile; GetChannelNum; per channel StartLoadRecord, the getters,
//     GetDataNumber, GetRawData; Close.
// The event records can also be written as quoted text (SaveTextFile, SaveTextFile2).
//
// The caller owns every buffer it passes; the object owns the blocks of the records it holds.
// A clip (CopyRecord) owns its own blocks until the caller hands it to ReleaseClip. Files are
// opened exclusively (no other opener may read or write). No exception leaves the class except
// std::bad_alloc from the constructor. One object serves one thread at a time; the static
// functions may run on any thread.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <type_traits>

#include "nq/export.h"

// The file header, as it lies in the file.
struct ZDZ_file {
    char magic[6];  // "ZDZ39" and a zero
    std::uint8_t zero6[2];
    std::uint8_t channelBitmap[8];  // channel n: bit (n-1) % 8 of byte (n-1) / 8
    std::uint8_t eventBitmap[8];    // the same bits, set for event channels
    std::uint32_t blockLength[64];  // [n-1]: bytes of channel n's sample block in the file
    std::uint8_t reserved[232];     // the caller's, zero unless filled
};
static_assert(sizeof(ZDZ_file) == 512);
static_assert(offsetof(ZDZ_file, blockLength) == 24);
static_assert(std::is_trivially_copyable_v<ZDZ_file>);

// One record: the 256 bytes of its record header, as they lie in the file (byte-packed), and
// its three blocks. The sample block holds count samples of 2 bytes (4 for event channels), the
// status block one byte per sample, each allocated rounded up to 16 bytes and filled with 0xFF
// beyond the samples; the converted block is the in-memory companion of SetConvData. A block
// pointer is null when the record has no such block.
#pragma pack(push, 1)
struct ZDZ_file_data {
    std::uint16_t channel;        // 0    1..64
    std::uint32_t versionWord;    // 2
    std::uint16_t version1;       // 6
    std::uint16_t version2;       // 8
    std::uint16_t version3;       // 10
    char name[32];                // 12   zero-padded, no terminator when 32 long
    std::uint8_t zero44[20];      // 44
    std::uint8_t status1;         // 64
    std::uint8_t intervalValue2;  // 65
    std::uint16_t interval;       // 66
    std::uint8_t intervalValue1;  // 68
    char startDate[8];            // 69   "%04d%02d%02d", no terminator
    std::uint8_t zero77[2];       // 77
    char startTime[9];            // 79   "%02d%02d%02d%03d", no terminator
    std::uint8_t zero88;          // 88
    std::int32_t timeOffset;      // 89
    std::int16_t timeOffset2;     // 93
    std::uint8_t zero95[33];      // 95
    std::uint8_t status2;         // 128
    std::uint32_t count;          // 129  samples (events of an event channel)
    char unit[8];                 // 133  zero-padded, no terminator
    std::uint8_t zero141[19];     // 141
    std::int16_t unit1;           // 160
    std::uint8_t unit2;           // 162
    std::int16_t unit3;           // 163
    std::uint8_t unit4;           // 165
    std::int32_t vScrollOffset;   // 166
    double vScrollOffsetData;     // 170
    std::uint8_t vScaleState;     // 178
    double graphLimit1;           // 179
    double graphLimit2;           // 187
    std::uint8_t zero195[61];     // 195
    unsigned char* samples;       // 256
    unsigned char* converted;
    unsigned char* status;
};
#pragma pack(pop)
static_assert(offsetof(ZDZ_file_data, samples) == 256);
static_assert(offsetof(ZDZ_file_data, count) == 129);
static_assert(offsetof(ZDZ_file_data, graphLimit2) == 187);
static_assert(std::is_trivially_copyable_v<ZDZ_file_data>);

class NQ_EXPORT CFileZd3 {
  public:
    CFileZd3();   // header and current record zeroed, no records
    ~CFileZd3();  // frees every record's blocks; closes a file left open
    CFileZd3(const CFileZd3&) = delete;
    CFileZd3& operator=(const CFileZd3&) = delete;

    int ReadOpen(const char* path);   // nonzero, or 0
    int WriteOpen(const char* path);  // creates or truncates; nonzero, or 0
    int Close();                      // 1, or 0 when the close reports an error
    std::string GetFileName() const;
    // The 512-byte header, for the reserved bytes a caller fills.
    ZDZ_file* GetFileBuffer();

    // Releases every record, zeroes the header and writes the magic.
    void StartSetHeader();
    // Channel 1..64: its bit, and with eventFlag 1 its event bit; 1. Other channels: 0.
    int RegistChannelNo(short channel, short eventFlag);

    // Zeroes the current record (a block it made and never handed over is freed); false, and
    // the channel left 0, for a channel outside 1..64.
    bool StartSetRecord(unsigned short channel);
    int SetChannelName(const char* name);  // 0 for a name longer than 32 bytes
    void SetVersion(unsigned short value1, unsigned short value2, unsigned short value3,
                    unsigned long word);
    void SetStatusVal(unsigned char s1, unsigned char s2);
    void SetRecordInterval(unsigned short interval, unsigned char value1, unsigned char value2);
    // The CheckTmStruct code (1 also for a year beyond 9999, which has no 4-digit text);
    // nothing stored unless 0. Milliseconds beyond 999 keep their first three digits.
    int SetRecSTime(struct tm* time, unsigned short ms);
    void SetTimeOffset(long offset, short value);
    void SetVScrollOffset(int offset);
    void SetVScrollOffsetData(double value);
    void SetUnitInfo(const char* unit, short u1, unsigned char u2, short u3, unsigned char u4);
    void SetVScaleState(unsigned char state);
    void SetGraphlimit(double first, double second);
    // count samples from samples + first (2 bytes each, 4 with eventFlag nonzero) and, with
    // eventFlag exactly 1, count status bytes from status + first, as the current record's
    // blocks (a null status leaves them 0xFF); its count and the channel's block length
    // follow. False, nothing changed, for a count of 0, null samples, a current record without
    // channel, a block beyond 4 GiB or exhausted memory.
    bool SetRawData(int eventFlag, unsigned long first, unsigned long count, void* samples,
                    unsigned char* status);
    // The same for the converted block (never written to the file).
    bool SetConvData(int eventFlag, unsigned long first, unsigned long count, void* values);
    // Appends the current record; the collection owns its blocks from now on.
    void EndSetRecord();

    // Writes the header and the records, in ascending channel order. A file that reads back:
    // only registered channels with samples are written, each once, and the written header
    // lists just those with their block lengths. True, or false on a file error.
    bool SaveFile();
    // Reads the open file: 1; -1 header shorter than 512 bytes; -2 wrong magic; -3 read error
    // in the header; -4 memory exhausted; -5 read error in a record or a record whose channel
    // number is not the one the bitmap lists. The records before a failure stay. A record cut
    // short by the end of the file is left out (its bytes are not there to be presented).
    int LoadFile();

    // Fills max entries with 0 and 0xFF, then lists up to max registered channels ascending
    // with their event bits; returns the number registered.
    short GetChannelNum(int max, unsigned short* channels, unsigned char* eventFlags);
    // The channel's position in that list and its event bit; -1 and 0xFF when not registered.
    int GetChanArrayPos(int channel, unsigned char& eventFlag);
    // Makes the channel's record the current record (its blocks stay the collection's).
    bool StartLoadRecord(unsigned short channel);

    // Getters of the current record.
    void GetChannelName(char* out);  // 33 bytes
    void GetVersion(unsigned short& value1, unsigned short& value2, unsigned short& value3,
                    unsigned long& word);
    void GetStatusVal(unsigned char& s1, unsigned char& s2);
    void GetRecordInterval(unsigned short& interval, unsigned char& value1, unsigned char& value2);
    void GetTimeOffset(long& offset, short& value);
    void GetVScrollOffset(int& offset);
    void GetVScrollOffsetData(double& value);
    void GetVScaleState(unsigned char& state);
    void GetGraphlimit(double& first, double& second);
    void GetUnitInfo(char* unit, short& u1, unsigned char& u2, short& u3,
                     unsigned char& u4);  // unit: 9 bytes
    // The start from the two texts; the CheckTmStruct code of the result.
    int GetRecSTime(struct tm* out, unsigned short& ms);
    unsigned long GetDataNumber();
    unsigned long GetDataNumber(unsigned char& eventFlag);  // and the channel's event bit
    // count x width bytes of samples (width 4 for an event channel, else 2) and count status
    // bytes, each filled with 0xFF first; nothing when the record has no sample block. Either
    // pointer may be null.
    void GetRawData(void* samples, unsigned char* status);
    void GetConvData(void* values);

    // Inserts a record for channel made from *record at its sorted place, registered with
    // eventFlag; the version word becomes 16497. 1; -1 when the channel is present, outside
    // 1..64, or record is null.
    int AddRecord(int channel, ZDZ_file_data* record, unsigned long unused, short eventFlag);
    bool DeleteRecord(int channel);
    // A copy of the channel's record with blocks of its own (no converted block); blockLength
    // = the channel's table entry. False when the channel has no record or memory fails.
    bool CopyRecord(int channel, ZDZ_file_data* out, unsigned long& blockLength);
    // Frees a clip's blocks and zeroes it.
    void ReleaseClip(ZDZ_file_data* clip);

    // 0 valid; 1 year before 1970 (or null); 2 month outside 0..11; 3 day outside the month;
    // 4 hour, 5 minute, 6 second out of range; the first failing test.
    static int CheckTmStruct(struct tm* time);

    // The event channels as one quoted table: a column pair (time, event text) per event
    // channel, a row per event; lines end with LF. The event text is chosen by the status
    // byte: 0 text2, 1 text1, 2 text3, 3 text4, 4 text5, others empty; null texts are empty.
    // elapsed: times since the event listed before instead of dates; reverse: last event first.
    // 1 written; -1 no event channel holds an event (nothing created); -2 the file could not be
    // written. The text goes to a temporary file beside path that replaces it once complete.
    int SaveTextFile(const char* path, short elapsed, short reverse, char* separator, char* text1,
                     char* text2, char* text3, char* text4, char* text5);
    // Only the events of a group: filter 1 the statuses 1 to 4, any other 0, 2, 3 and 4.
    int SaveTextFile2(const char* path, short elapsed, short reverse, short filter, char* separator,
                      char* text1, char* text2, char* text3, char* text4, char* text5);

    // "YYYY/MM/DD hh:mm'ss.mmm" of time in local time, without ".mmm" when withMs is 0.
    // out: 24 bytes, untouched when the time has no local time.
    static void DateTimeToStrings(long time, unsigned short ms, int withMs, char* out);
    // "%5dday hh:mm'ss.mmm" of an elapsed time, without ".mmm" when withMs is 0; empty for a
    // negative or not-a-number time. out: 24 bytes.
    static void PastTimeToStrings(double seconds, char* out, int withMs);
    // Right-aligned value text, width positions before the point (sign included). 0; -1 when it
    // does not fit outSize bytes; -2 when the integer part does not fit the width.
    static int MakeDataStrings(double value, int width, int decimals, char* out, int outSize);
    // The width a column of count values needs for MakeDataStrings.
    static int GetNecessaryKeta(unsigned long count, double* values);

  private:
    friend struct CFileZd3Inspect;  // tests read the collection
    struct Impl;
    std::unique_ptr<Impl> d_;
};
