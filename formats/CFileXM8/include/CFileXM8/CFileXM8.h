#pragma once
// CFileXM8: writer and reader of the "PQW89 " data file: a 128-byte file header with a channel
// bitmap, then for each channel a 256-byte channel header and its signed 16-bit samples,
// padded with 0xFF to a multiple of 16 bytes. The class stores what the caller gives and
// returns what the file holds; the caller owns every buffer it passes.
//
// Write: WriteOpen, StartSetHeader, RegistChannelNo per channel, SaveHeader; per channel
//   StartSetRecord, the setters, SetRawData, SaveChannel; Close.
// Read: ReadOpen, LoadHeader, [GetChannelNum]; per channel LoadChannel (0 ends), the getters,
//   GetRawData; Close.
//
// An object built with the int constructor also keeps eight copies of the channel header
// (channels of the text export): StartSetRecord(n) selects copy n, and the setters marked
// "mirrored" then write the copy as well.
//
// int results are 1 for success and 0 for failure unless stated. Files are opened exclusively
// (no other opener may read or write). No exception leaves the class except std::bad_alloc
// from the constructors. One object serves one thread at a time.
#include <cstddef>
#include <ctime>
#include <memory>
#include <string>

#include "nq/export.h"

class NQ_EXPORT CFileXM8 {
  public:
    // Base values of the copies that carry no value.
    static constexpr double kNoValue = 2.2250738585072014e-308;
    static constexpr unsigned long kCopyValues = 16000;  // base values a copy holds

    CFileXM8();              // no copies
    explicit CFileXM8(int);  // with the eight copies (the argument is not used)
    ~CFileXM8();             // closes a file left open
    CFileXM8(const CFileXM8&) = delete;
    CFileXM8& operator=(const CFileXM8&) = delete;

    int ReadOpen(const char* path);
    int WriteOpen(const char* path);
    int Close();
    std::string GetFileName() const;

    // File header.
    void StartSetHeader();
    int RegistChannelNo(short ch);  // 0 when ch is not 1..64
    int SaveHeader();

    // Channel header (writing). StartSetRecord() zeroes the working header and releases its
    // sample and base-value buffers; StartSetRecord(n) with n 1..8 selects copy n, marks it
    // used and zeroes it (other n: nothing).
    void StartSetRecord();
    void StartSetRecord(int n);
    // Mirrored. 0 when ch is not 1..64 or name is longer than 32 characters.
    int SetChannelName(unsigned short ch, const char* name);
    int SetChannelNameW(unsigned short ch, const char* name);
    void SetVersion(unsigned short first, unsigned short second, unsigned short third,
                    unsigned long fourth);  // mirrored
    void SetHeadPart36(unsigned char b1, unsigned char b2, unsigned char b3,
                       unsigned char b4);  // mirrored
    void SetStatusVal(unsigned char s1, unsigned char s2, unsigned char s3,
                      unsigned char s4);  // mirrored
    // unit 1: milliseconds, any other value: seconds. Mirrored.
    void SetRecordInterval(unsigned long interval, unsigned char unit);
    // The CheckTmStruct code of t; when 0, the start time (t as local time) is stored. Not
    // mirrored. ms is not used.
    int SetRecSTimeBase(struct tm* t, unsigned short ms);
    // As SetRecSTimeBase, and when the code is 0 the date and time texts (mirrored). A year
    // beyond 9999 (code 1) or ms beyond 999 (code 6) does not fit the texts: nothing stored.
    int SetRecSTime(struct tm* t, unsigned short ms);
    void SetTimeOffset(long a, short b);      // mirrored
    void SetVScrollOffset(int offset);        // mirrored
    void SetVScrollOffsetData(double value);  // mirrored
    // 0 for a valid time; else 1 year before 1970, 2 month, 3 day, 4 hour, 5 minute, 6 second
    // out of range (the first failing test); 1 for a null pointer.
    int CheckTmStruct(struct tm* t);
    // First eight characters of text, then the four values. Mirrored.
    void SetUnitInfo(const char* text, short value1, unsigned char value2, short value3,
                     unsigned char value4);
    // Stores the count and takes src[start] .. src[start + count - 1] as the channel's
    // samples. The copy gets the count only. 0 (nothing stored) for a null src with a
    // nonzero count or a count beyond the format's 32 bits.
    int SetRawData(unsigned long start, unsigned long count, short* src);
    // Stores the count and takes src[start] .. as the channel's base values (never written to
    // the file). Mirrored: the selected copy's 16,000 values become kNoValue and receive the
    // count values. 0 (nothing stored) when a copy is selected and count exceeds 16,000, or
    // for a null src with a nonzero count.
    int SetBaseData(unsigned long start, unsigned long count, double* src);
    // Writes the channel header and the count samples with their padding, then releases the
    // working buffers whatever the outcome. 0, nothing written, when the samples given by
    // SetRawData are fewer than the header's count (SetRawData missing or given earlier).
    int SaveChannel();
    // Mirrored. 0 when ch is not 1..64 or name is longer than 8 characters.
    int SetGroupName(unsigned short ch, const char* name);
    int SetMachineName(unsigned short ch, const char* name);
    void SetPulseState(int state);
    int SetFreqChannel(int channel);  // 0 when not 0..3
    int SetLimitData(unsigned short first, unsigned short second);
    void SetVScaleState(unsigned char state);
    void SetGraphlimit(double first, double second);
    void SetChAttr88(unsigned char attr);
    void SetLastDataNumber(unsigned short number);
    void SetLastDataNumberClear();
    void ClearHeapData();  // releases the working sample and base-value buffers

    // Reading.
    int LoadHeader();             // 1 when all 128 bytes arrived; the magic is not compared
    short GetChannelNum() const;  // channels registered in the loaded header
    // Reads the next channel header and its samples: the channel number 1..64, or 0 at the
    // end of the file, on a read error, for a number outside 1..64, or for a count the rest of
    // the file cannot hold (refused before anything is allocated for it).
    int LoadChannel();
    void GetChannelName(unsigned short& ch, char* out) const;  // out: 33 bytes
    void GetChannelNameW(unsigned short& ch, char* out) const;
    void GetVersion(unsigned short& first, unsigned short& second, unsigned short& third,
                    unsigned long& fourth) const;
    void GetHeadPart36(unsigned char& mark, unsigned char& b1, unsigned char& b2, unsigned char& b3,
                       unsigned char& b4) const;
    void GetStatusVal(unsigned char& s1, unsigned char& s2, unsigned char& s3,
                      unsigned char& s4) const;
    void GetRecordInterval(unsigned long& interval, unsigned char& unit,
                           unsigned char& extra) const;
    void GetTimeOffset(long& a, short& b) const;
    void GetVScrollOffset(int& offset) const;
    void GetVScrollOffsetData(double& value) const;
    // The start time: from the stored time when it is nonzero (ms 0), else from the texts.
    // Returns the CheckTmStruct code of the result.
    int GetRecSTime(struct tm* out, unsigned short& ms) const;
    void GetUnitInfo(char* text, short& value1, unsigned char& value2, short& value3,
                     unsigned char& value4) const;  // text: 9 bytes
    unsigned long GetDataNumber() const;
    // Copies the loaded channel's count samples to out (GetDataNumber values) and releases
    // them: one call per LoadChannel. 0 when no samples are held (a second call, no
    // LoadChannel) or out is null.
    int GetRawData(short* out);
    // The same for a buffer of `capacity` values: 0, out untouched and the samples kept, when
    // the channel holds more.
    int GetRawData(short* out, std::size_t capacity);
    void GetGroupName(unsigned short& ch, char* out) const;    // out: 9 bytes
    void GetMachineName(unsigned short& ch, char* out) const;  // out: 9 bytes
    int GetPulseState() const;
    int GetFreqChannel() const;
    int GetLimitData(unsigned short& first, unsigned short& second) const;  // 1: either set
    unsigned char GetVScaleState() const;
    unsigned char GetChAttr88() const;
    void GetGraphlimit(double& first, double& second) const;
    int GetLastDataNumber(unsigned short& number) const;  // 1 when the flag is 1

    // Text export of the copies (object built with the int constructor): up to eight channels
    // as one quoted table on a common time grid, written through the file of WriteOpen.
    //   WriteOpen; per channel n 1..8 StartSetRecord(n), SetRecordInterval, SetRecSTime,
    //   SetUnitInfo, SetBaseData; SaveTextHeader; SaveTextUnitLine; SaveTextData; Close.
    // Times are seconds since 1970 and milliseconds. Texts are the caller's bytes (ANSI code
    // page) as they stand. A writer that meets a file error closes the file and returns 0.

    // Separator kind 0 comma, 1 tab, 2 blank, 3 semicolon, any other comma; a null title gives
    // "< Voltage Recorder Data Text Output >". Writes the title line, an empty line (both CR LF)
    // and the column line (LF).
    int SaveTextHeader(int separatorKind, const char* title);
    // The unit line: each used copy's unit text (LF).
    int SaveTextUnitLine();
    // The rows of the grid times in [start, end] at which some channel has a value. 1; 0 when no
    // copy has an interval, when the grid has 1,966,050 rows or more (logged as an error), or
    // after a file error; -1 when the row tables cannot be allocated.
    int SaveTextData(long startS, unsigned short startMs, long endS, unsigned short endMs);
    int IsRecIntvlMsec();  // 1 when a used copy records in milliseconds
    // The grid step in milliseconds: the greatest common divisor of the used copies' nonzero
    // intervals; 0 when there is none.
    unsigned long GetMinimumInterval();
    // The number of grid rows between the earliest start and the latest end of the used copies,
    // with that start, end and the step. 0 and the outputs untouched when no copy is used; 0 with
    // the outputs set when there is no step.
    unsigned long GetItemNumberByInterval(long& startS, unsigned short& startMs, long& endS,
                                          unsigned short& endMs, unsigned long& stepMs);
    // Start (from its date and time texts, local time without daylight saving) and end of copy
    // index 0..7. The CheckTmStruct code of the start / of the end in local time; the outputs
    // are 0 when the start's code is not 0 (1 for an index out of range). The end of a copy in
    // milliseconds lies count x interval after the start second, else (count - 1) x interval.
    int TxtGetRecSTime(int copy, long& s, unsigned short& ms);
    int TxtGetRecETime(int copy, long& s, unsigned short& ms);
    // "YYYY/MM/DD hh:mm'ss.mmm" of t in local time ("MM/DD/YYYY ..." with order 1), without
    // ".mmm" when withMs is 0. out: 24 bytes, untouched when t has no local time.
    void DateTimeToStrings(long t, unsigned short ms, int withMs, char* out, unsigned char order);
    // "%5dday hh:mm'ss.mmm" of an elapsed time, without ".mmm" when withMs is 0; empty for a
    // negative time. out: 24 bytes.
    void PastTimeToStrings(double seconds, char* out, int withMs);
    // Right-aligned value text, width positions before the point (sign included). 0; -1 when it
    // does not fit outSize bytes; -2 when the integer part does not fit the width.
    int MakeDataStrings(double value, int width, int decimals, char* out, int outSize);
    // The width a column of n values needs for MakeDataStrings.
    int GetNecessaryKeta(unsigned long n, double* values);
    // a + b and b - a of two times; 1, or 0 with both outputs 0 when the result's seconds lie
    // outside -2,147,483,648 .. 2,147,483,647. The milliseconds carry the sign of the result.
    static int MakeDispTimeFromOffset(long aS, short aMs, long bS, short bMs, long& outS,
                                      short& outMs);
    static int MakeOffsetFromTwo(long aS, short aMs, long bS, short bMs, long& outS, short& outMs);

  private:
    friend struct CFileXM8Inspect;  // tests read the copies
    struct Impl;
    std::unique_ptr<Impl> d_;
};
