#pragma once
// CFileHzf: writer and reader of the "HZF-BINDATA" data file: a 64-byte file header, then up to
// 255 data sets, each a 256-byte set header, an optional memo and a sample block. A set is an
// interval recording (16-bit samples at a fixed interval, with gap markers, and a two-point scale
// from raw to physical values) or an event recording (kind 3: one 32-bit word per event, the
// event code in bits 30-31, the seconds after the set's start in bits 0-29).
//
// Interval samples: 0x0000..0xEFFF raw values; 0xF001..0xFFEF a gap of (word & 0xFFF) missing
// samples; 0xF000 and 0xFFF0..0xFFFF special values, never scaled.
//
//   Write: WriteOpen; StartSetParameter; SetHeader with the number of sets; per set in
//     ascending channel order the setters and EndSetParameter; Save; Close.
//   Read: ReadOpen; Load; the getters by index (0-based position); Close.
// Sets can also be expanded into scaled values, and exported as text: interval sets through
// the outside data-list library NqDataWin (NqDataWin.h), event sets through CFileZd3.
//
// The caller owns every buffer it passes; the object owns the memo and sample blocks of its
// sets. A clip (CopyRecord) owns its own blocks until the caller hands it to ReleaseClip.
// Getters by index do nothing for an index outside the collection. Texts are the caller's bytes
// (ANSI code page) as they stand. Files are opened exclusively. No exception leaves the class
// except std::bad_alloc from the constructor. One object serves one thread at a time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "nq/export.h"

#pragma pack(push, 1)
// One set in memory. Texts are zero-terminated within their fields.
struct HZF_FL_Set {
    std::uint8_t channel;  // 1..255
    std::uint8_t kind;     // 3 event recording, any other value interval recording
    std::uint8_t status;
    std::uint8_t width;      // bytes per sample: 2 interval, 4 event
    std::uint32_t count;     // samples (events)
    std::uint32_t interval;  // seconds between samples
    std::uint8_t timeKind;   // 0: time of the first sample, 1: of the last
    std::uint8_t year;       // local time of `time`: year - 2000, month 1..12, ...
    std::uint8_t month;
    std::uint8_t day;
    std::uint8_t hour;
    std::uint8_t minute;
    std::uint8_t second;
    std::int32_t time;  // seconds since 1970 UTC
    char name1[37];
    char channelName[37];
    char unit[25];
    char scaleText1[17];  // physical value of scaleRaw1, decimal text
    char scaleText2[17];  // physical value of scaleRaw2
    std::uint32_t scaleRaw1;
    std::uint32_t scaleRaw2;
    std::uint32_t validLow;
    std::uint32_t validHigh;
    std::int32_t graphValue;
    char graphText1[17];
    std::uint8_t graphByte;
    char graphText2[17];
    char graphText3[17];
    std::uint32_t memoLength;
    char* memo;  // memoLength bytes, no terminator
};
// A set's sample block: width x count bytes.
struct HZF_FL_Data {
    unsigned char* data;
};
#pragma pack(pop)
static_assert(offsetof(HZF_FL_Set, time) == 19);
static_assert(offsetof(HZF_FL_Set, scaleRaw1) == 156);
static_assert(offsetof(HZF_FL_Set, memoLength) == 228);
static_assert(std::is_trivially_copyable_v<HZF_FL_Set>);

class NQ_EXPORT CFileHzf {
  public:
    CFileHzf();
    ~CFileHzf();  // frees every memo and sample block; closes a file left open
    CFileHzf(const CFileHzf&) = delete;
    CFileHzf& operator=(const CFileHzf&) = delete;

    int ReadOpen(const char* path);   // nonzero, or 0
    int WriteOpen(const char* path);  // creates or truncates; nonzero, or 0
    int Close();                      // 1, or 0 when the close reports an error

    // Releases every set with its memo and sample block.
    void StartSetParameter();
    void SetHeader(unsigned char count);  // "HZF-BINDATA" and the number of sets

    // Setters of the current set.
    void SetChanNo(unsigned char channel);
    void SetRecStatus(unsigned char kind, unsigned char status, unsigned char width,
                      unsigned long count, unsigned long interval);
    // The time kind and time, and the six date bytes from the local time of time (zero when it
    // has none).
    void SetDateTime(unsigned char timeKind, long time);
    // Texts of at most 36, 36 and 24 characters (longer ones are cut); null leaves a text empty.
    void SetName(const char* name1, const char* channelName, const char* unit);
    void SetScaleValue(unsigned long raw1, unsigned long raw2, const char* text1,
                       const char* text2);  // texts of at most 16 characters
    void SetValidRange(unsigned long low, unsigned long high);
    void SetGraphParam(long value, const char* text1, unsigned char graphByte, const char* text2,
                       const char* text3);  // texts of at most 16 characters
    // A copy of length bytes becomes the memo (none for length 0 or a null memo).
    void SetMemo(unsigned long length, const char* memo);
    // A copy of length bytes becomes the sample block (none for length 0 or null samples).
    void SetRawData(unsigned char* samples, unsigned long length);
    // Appends the current set; its memo and sample block go with it.
    void EndSetParameter();

    // Writes the header and every set. The header counts the sets written. False, nothing
    // written, when there are more than 255 sets or a set holds fewer sample bytes than width x
    // count; false on a file error (what was written stays).
    bool Save();
    // Reads the open file. False for a missing or wrong header, a set, memo or sample block cut
    // short, or a read error; the sets read before stay. count = the number of sets held.
    bool Load(int& count);

    void GetHeader(char* text, unsigned char& count);  // text: 17 bytes, may be null
    int GetChanNo(int index);                          // 0 for an invalid index
    void GetRecStatus(int index, unsigned char& kind, unsigned char& status, unsigned char& width,
                      unsigned long& count, unsigned long& interval);
    void GetDateTime(int index, unsigned char& timeKind, unsigned char& year, unsigned char& month,
                     unsigned char& day, unsigned char& hour, unsigned char& minute,
                     unsigned char& second, long& time);
    // 36, 36 and 24 bytes, each with a terminator; any pointer may be null.
    void GetName(int index, char* name1, char* channelName, char* unit);
    void GetScaleValue(int index, unsigned long& raw1, unsigned long& raw2, char* text1,
                       char* text2);  // texts: 17 bytes, may be null
    void GetValidRange(int index, unsigned long& low, unsigned long& high);
    void GetGraphParam(int index, long& value, char* text1, unsigned char& graphByte, char* text2,
                       char* text3);                             // texts: 17 bytes, may be null
    void GetMemo(int index, unsigned long& length, char* memo);  // memo: length bytes, may be null
    void GetRawData(int index, unsigned char* out);              // width x count bytes

    // Slope and offset of the two-point scale, each also as a mantissa of at most four digits
    // with its decimals. False for an invalid index, equal raw points, a slope outside
    // 0.0001 .. 9999 in magnitude or an offset outside -9999 .. 9999.
    bool GetSlopeOffset(int index, short& slopeMantissa, unsigned char& slopeDecimals,
                        short& offsetMantissa, unsigned char& offsetDecimals, double& slope,
                        double& offset);
    // The interval set's samples with every gap expanded into missing values (the
    // double of high word 0xFFB99999 and low word 0x99999999), scaled when
    // `scaled` is nonzero (raw values only). values null: count = the number of values. False
    // for an invalid index, an event set, or a scale that GetSlopeOffset refuses.
    bool GetExpandData(int index, short scaled, unsigned long& count, double* values);
    // Time of the first sample: the set time (time kind 0), or that less the expanded span (time
    // kind 1, interval sets). -2 invalid index; -1 when the set has no such time.
    long GetRecStartTime(int index);
    unsigned long GetMaxDataNum();  // the largest sample count; 0 without sets
    // First start, last end, and last end of the expanded samples over the sets that have a
    // start time; nothing when none has.
    void GetAllTimeRange(long& start, long& end, long& expandedEnd);
    int GetChanArrayPos(int channel, unsigned char& kind);  // -1 and 0xFF when absent

    // Inserts a set for channel (1..255) made from *set and *data at its sorted place; the
    // graph fields are not taken over. set->channel becomes channel. False when the channel is
    // present, out of range, or set is null.
    bool AddRecord(int channel, HZF_FL_Set* set, HZF_FL_Data* data);
    bool DeleteRecord(int channel);
    // A copy with a memo and sample block of its own (graph fields zero). False when the
    // channel has no set, a pointer is null or memory fails.
    bool CopyRecord(int channel, HZF_FL_Set* out, HZF_FL_Data* outData);
    void ReleaseClip(HZF_FL_Set* set, HZF_FL_Data* data);

    // The interval sets (channels 1 to 8) between start and end as text through NqDataWin.
    // False when the library or its window object is not available, when the list refuses the
    // range, or as the library's text writer answers.
    bool SaveTextIntvl(const char* path, int scaled, long start, long end, int separatorKind,
                       int option1, int option2, const char* headerLine);
    // The event sets (channels 1 to 64) as quoted text through CFileZd3: separator 0 comma,
    // 1 tab, 2 blank, 3 semicolon, other comma; event code 0 is written with text2, 1 with
    // text1, 2 with text4, 3 with text5; filter 1 keeps codes 1 to 3, filter 2 codes 0, 2 and 3,
    // other values all. 1; -3 no event set with events and a start time; -1 and -2 as
    // CFileZd3::SaveTextFile.
    int SaveTextEvent(const char* path, short elapsed, short reverse, int separator,
                      const char* text1, const char* text2, const char* text3, const char* text4,
                      const char* text5, short filter);

  private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};
