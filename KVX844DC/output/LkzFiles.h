#pragma once
// The ".lkz" recorded-data files of downloaded data sets, written by the recorded-data file
// library NqFl: the data set packed into the library's input blocks, one export call. Every
// writer returns 1 when the library wrote the file and 0 for any of its failure codes; the
// library itself keeps an earlier file at the path when it fails.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "NqFl/NqFl.h"

// The input blocks: plain holders of copies, filled by the writers below.
class NqFlTime : public INqFlTime {
  public:
    int GetBias() const override { return bias; }
    int GetStandardBias() const override { return standardBias; }
    int GetDaylightBias() const override { return daylightBias; }
    const wchar_t* GetTimeZoneName() const override { return zoneName.c_str(); }
    int bias = 0, standardBias = 0, daylightBias = 0;
    std::wstring zoneName;
};

class NqFlBase : public INqFlBase {
  public:
    std::uint32_t GetSerialNumber() const override { return serial; }
    const wchar_t* GetName() const override { return name.c_str(); }
    std::uint32_t serial = 0;
    std::wstring name;
};

class NqFlRemote : public INqFlRemote {
  public:
    const std::uint8_t* GetHeader() const override {
        return header.empty() ? nullptr : header.data();
    }
    std::uint32_t GetHeaderSize() const override {
        return static_cast<std::uint32_t>(header.size());
    }
    const std::uint8_t* GetSamples() const override {
        return samples.empty() ? nullptr : samples.data();
    }
    std::uint32_t GetSampleSize() const override {
        return static_cast<std::uint32_t>(samples.size());
    }
    std::int64_t GetTime() const override { return time; }
    const char* GetScaleExpr() const override { return scaleExpr.c_str(); }
    // The collector manager never names the unit itself: the library takes the header's name.
    const wchar_t* GetName() const override { return nullptr; }
    std::vector<std::uint8_t> header;
    std::vector<std::uint8_t> samples;
    std::int64_t time = 0;
    std::string scaleExpr;
};

// What both USB blocks hold: the 192-byte table, N channels of 16-bit samples, the time. Sizes
// are in bytes, cut down to an even number; an empty vector hands out null.
template <typename Interface, std::size_t N>
class NqFlUsbBlock : public Interface {
  public:
    const std::uint8_t* GetTable() const override { return table.empty() ? nullptr : table.data(); }
    std::uint32_t GetTableSize() const override { return static_cast<std::uint32_t>(table.size()); }
    std::int64_t GetTime() const override { return time; }
    std::vector<std::uint8_t> table;
    std::vector<std::uint16_t> channels[N];
    std::int64_t time = 0;

  protected:
    static const std::uint16_t* Data(const std::vector<std::uint16_t>& v) {
        return v.empty() ? nullptr : v.data();
    }
    static std::uint32_t Size(const std::vector<std::uint16_t>& v) {
        return static_cast<std::uint32_t>(v.size() * 2) & ~1u;
    }
};

class NqFlRemoteKVX832USB : public NqFlUsbBlock<INqFlRemoteKVX832USB, 4> {
  public:
    const std::uint16_t* GetCh1Samples() const override { return Data(channels[0]); }
    std::uint32_t GetCh1Size() const override { return Size(channels[0]); }
    const std::uint16_t* GetCh2Samples() const override { return Data(channels[1]); }
    std::uint32_t GetCh2Size() const override { return Size(channels[1]); }
    const std::uint16_t* GetCh3Samples() const override { return Data(channels[2]); }
    std::uint32_t GetCh3Size() const override { return Size(channels[2]); }
    const std::uint16_t* GetCh4Samples() const override { return Data(channels[3]); }
    std::uint32_t GetCh4Size() const override { return Size(channels[3]); }
    const std::uint16_t* GetIntegratedIlluminance() const override { return Data(integrated[0]); }
    std::uint32_t GetIntegratedIlluminanceSize() const override { return Size(integrated[0]); }
    const std::uint16_t* GetIntegratedUv() const override { return Data(integrated[1]); }
    std::uint32_t GetIntegratedUvSize() const override { return Size(integrated[1]); }
    std::vector<std::uint16_t> integrated[2];
};

class NqFlRemoteKVX835USB : public NqFlUsbBlock<INqFlRemoteKVX835USB, 3> {
  public:
    const std::uint16_t* GetCh1Samples() const override { return Data(channels[0]); }
    std::uint32_t GetCh1Size() const override { return Size(channels[0]); }
    const std::uint16_t* GetCh2Samples() const override { return Data(channels[1]); }
    std::uint32_t GetCh2Size() const override { return Size(channels[1]); }
    const std::uint16_t* GetCh3Samples() const override { return Data(channels[2]); }
    std::uint32_t GetCh3Size() const override { return Size(channels[2]); }
};

// header: 64 bytes (128 for WriteLkzTwoBlock); samples: count 16-bit values; time: the data
// set's last data time; offset: the collector's offset from UTC in minutes.
int WriteLkzSingleUnit(const std::wstring& path, std::uint32_t serial, const std::wstring& encoding,
                       std::span<const std::uint8_t> header, std::span<const std::uint16_t> samples,
                       std::int64_t time, int offset);
int WriteLkzSingleUnitScaled(const std::wstring& path, std::uint32_t serial,
                             const std::wstring& encoding, std::span<const std::uint8_t> header,
                             std::span<const std::uint16_t> samples, std::int64_t time, int offset,
                             const std::string& scaleExpr);
int WriteLkzTwoBlock(const std::wstring& path, std::uint32_t serial, const std::wstring& encoding,
                     std::span<const std::uint8_t> header, std::span<const std::uint16_t> samples,
                     std::int64_t time, int offset);
// records: count records of four (KVX-832) or three (KVX-835) values; the channels hold as many
// samples as there are records.
int WriteLkzKVX832USB(const std::wstring& path, const std::wstring& encoding,
                      std::span<const std::uint8_t> table, std::span<const std::uint16_t> records,
                      std::int64_t time, int offset);
int WriteLkzKVX835USB(const std::wstring& path, const std::wstring& encoding,
                      std::span<const std::uint8_t> table, std::span<const std::uint16_t> records,
                      std::int64_t time, int offset);
