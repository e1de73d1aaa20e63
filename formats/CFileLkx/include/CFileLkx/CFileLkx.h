#pragma once
// CFileLkx: writer and reader of the "lkx" recorded-data file: a 256-byte file header with a
// channel bitmap, then for each channel a 256-byte channel header and its 16-bit samples,
// padded with 0xFF to a multiple of 16 bytes. The class stores what the caller gives and
// returns what the file holds; the caller owns every buffer it passes.
//
// Write: WriteOpen, StartSetHeader, RegistChannelNo per channel, [SetVKMflagON], SaveHeader;
//   per channel StartSetParameter, SetChannel, setters (SetTimeZoneInfo only after SetChannel),
//   SetSampleNum, SetRawData (same count), SaveChannel; Close.
// Read: ReadOpen, LoadHeader; per channel LoadChannel (0 ends), getters, GetRawData; Close.
//
// int results are 1 for success and 0 for failure unless stated. Files are opened exclusively
// (no other opener may read or write). No exception leaves the class except std::bad_alloc
// from the constructor. One object serves one thread at a time.
#include <cstddef>
#include <memory>
#include <string>

#include "nq/export.h"

class NQ_EXPORT CFileLkx {
  public:
    static constexpr unsigned long kMaxSamples = 16000;

    CFileLkx();
    ~CFileLkx();  // closes a file left open
    CFileLkx(const CFileLkx&) = delete;
    CFileLkx& operator=(const CFileLkx&) = delete;

    int ReadOpen(const char* path);
    int WriteOpen(const char* path);
    int Close();
    std::string GetFileName() const;

    // File header.
    void StartSetHeader();
    int RegistChannelNo(short ch);  // 0 when ch is not 1..64
    void SetVKMflagON();
    bool IsVKMflagON() const;
    int SaveHeader();

    // Channel header and samples (writing).
    void StartSetParameter();
    int SetChannel(short ch, const char* name);     // first 32 bytes of name
    void SetDate(const long* t);                    // local-time text and the time itself
    void SetRecordInterval(unsigned long seconds);  // above 99,999: stores nothing
    void SetUnit(unsigned char unit);
    void SetUnitSub(unsigned char unitSub);
    void SetMachineCode(unsigned long code);
    void SetStatusVal(unsigned char s1, unsigned char s2, unsigned char s3, unsigned char s4);
    void SetCalibrateInfo(unsigned char kind, long value, short* points);
    void SetSampleNum(unsigned long count);                         // above 16,000: stores nothing
    void SetRawData(unsigned long count, unsigned short* samples);  // above 16,000: nothing
    void SetUniqueSerial(unsigned char kind, unsigned char* serial);
    void SetLimit(short first, short second, unsigned char letter);
    void SetTimeZoneInfo(short bias, short standardBias, short daylightBias, unsigned char state);
    void SetLastDataNumber(unsigned char flag, unsigned short number);
    void SetIntegVal(unsigned short value);
    int SaveChannel();

    // Reading.
    int LoadHeader();
    // The channel number (1..64) of the next channel header, 0 at the end of the file, on a
    // read error, or for a header that is not a channel header of this format (number outside
    // 1..64, count above 16,000 or not a number).
    int LoadChannel();
    void GetChannel(char* out) const;  // 32 bytes, no terminator added
    void GetDate(char* out) const;     // 23 bytes, no terminator added
    void GetDate(long* out) const;
    unsigned long GetRecordInterval() const;
    unsigned char GetUnit() const;
    unsigned char GetUnitSub() const;
    unsigned long GetMachineCode() const;
    void GetStatusVal(unsigned char* s1, unsigned char* s2, unsigned char* s3,
                      unsigned char* s4) const;
    void GetCalibrateInfo(unsigned char& kind, long& value, short* points) const;
    unsigned long GetSampleNum() const;
    // Reads the loaded channel's samples. out must hold the padded length (2 x count rounded up
    // to 16 bytes): that much is filled with 0xFF before the count samples are copied. Returns
    // the count, 0 for an empty channel (out untouched) or a short read.
    int GetRawData(unsigned short* out);
    // The same for a buffer of `capacity` samples: never writes beyond it. A channel with more
    // samples than capacity is skipped in the file and gives 0, out untouched.
    int GetRawData(unsigned short* out, std::size_t capacity);
    int GetUniqueSerial(unsigned char& kind, unsigned char* serial) const;
    int GetLimit(short& first, short& second, unsigned char& letter) const;
    int GetTimeZoneInfo(short& bias, short& standardBias, short& daylightBias,
                        unsigned char& state) const;
    int GetLastDataNumber(unsigned short& number) const;
    int GetIntegVal(unsigned short& value) const;

    // Channels registered in the named file's bitmap, -1 when it cannot be opened or its
    // header read. Replaces this object's file header; leaves an open file alone.
    short GetChannelNum(const char* path);

  private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};
