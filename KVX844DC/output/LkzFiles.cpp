/*
 * Builds recorded-data files by filling the library's input blocks and handing them to its create
 * functions. Single serves the three single-unit writers, which differ only in header length and
 * scale expression, while the two USB writers fill their own block types from a 192-byte table and
 * interleaved records. The result is 1 only when the library reports NQFL_OK, and a header or
 * table that is too short gives 0 before the library is called.
 */
#include "output/LkzFiles.h"

#include "helpers/ByteFields.h"
#include "nq/bytes.h"

namespace {

// An offset of 540 ahead of UTC gives a bias of -540.
NqFlTime TimeBlock(int offset) {
    NqFlTime t;
    // The library takes Windows' sign: UTC = local + bias.
    t.bias = -offset;
    return t;
}

// Puts the low byte first whatever the machine's own order: 0x04D2 becomes D2 04.
std::vector<std::uint8_t> SampleBytes(std::span<const std::uint16_t> samples) {
    std::vector<std::uint8_t> bytes(samples.size() * 2);
    for (std::size_t i = 0; i < samples.size(); ++i) nq::le::put16(bytes, 2 * i, samples[i]);
    return bytes;
}

// Headers longer than headerSize are cut to that length. The blocks are locals passed by address,
// so they must stay in scope until the create call returns.
int Single(const std::wstring& path, std::uint32_t serial, const std::wstring& encoding,
           std::span<const std::uint8_t> header, std::size_t headerSize,
           std::span<const std::uint16_t> samples, std::int64_t time, int offset,
           const std::string& scale) {
    if (header.size() < headerSize) return 0;
    const NqFlTime t = TimeBlock(offset);
    NqFlBase base;
    base.serial = serial;
    NqFlRemote remote;
    remote.header.assign(header.begin(), header.begin() + static_cast<std::ptrdiff_t>(headerSize));
    remote.samples = SampleBytes(samples);
    remote.time = time;
    remote.scaleExpr = scale;
    return NqFlCreateLkzRecordedData(path.c_str(), &t, &base, &remote, encoding.c_str()) == NQFL_OK
               ? 1
               : 0;
}

template <typename Block, std::size_t N>
void Deinterleave(Block& block, std::span<const std::uint16_t> records) {
    // Values after the last whole record are dropped. With N = 4 and ten values each channel gets
    // two, and channel 1 takes indexes 1 and 5. N must match the record width and not exceed the
    // block's number of channels.
    const std::size_t count = records.size() / N;
    for (std::size_t k = 0; k < N; ++k) {
        block.channels[k].resize(count);
        for (std::size_t i = 0; i < count; ++i) block.channels[k][i] = records[i * N + k];
    }
}

}  // namespace

int WriteLkzSingleUnit(const std::wstring& path, std::uint32_t serial, const std::wstring& encoding,
                       std::span<const std::uint8_t> header, std::span<const std::uint16_t> samples,
                       std::int64_t time, int offset) {
    return Single(path, serial, encoding, header, 64, samples, time, offset, {});
}

int WriteLkzSingleUnitScaled(const std::wstring& path, std::uint32_t serial,
                             const std::wstring& encoding, std::span<const std::uint8_t> header,
                             std::span<const std::uint16_t> samples, std::int64_t time, int offset,
                             const std::string& scaleExpr) {
    return Single(path, serial, encoding, header, 64, samples, time, offset, scaleExpr);
}

int WriteLkzTwoBlock(const std::wstring& path, std::uint32_t serial, const std::wstring& encoding,
                     std::span<const std::uint8_t> header, std::span<const std::uint16_t> samples,
                     std::int64_t time, int offset) {
    // The header here is 128 bytes, so a 64-byte header that the other two accept is refused.
    return Single(path, serial, encoding, header, 128, samples, time, offset, {});
}

int WriteLkzKVX832USB(const std::wstring& path, const std::wstring& encoding,
                      std::span<const std::uint8_t> table, std::span<const std::uint16_t> records,
                      std::int64_t time, int offset) {
    if (table.size() < 192) return 0;
    const NqFlTime t = TimeBlock(offset);
    NqFlRemoteKVX832USB block;
    block.table.assign(table.begin(), table.begin() + 192);
    // Sized to the records: the library reads as many as the table says, never a fixed 8000.
    Deinterleave<NqFlRemoteKVX832USB, 4>(block, records);
    // The size test above covers these reads at 54 and 166, the same offsets the four-channel iur
    // layout uses for its integrated values.
    const Bytes b(table);
    block.integrated[0] = {b.U16(54)};
    block.integrated[1] = {b.U16(166)};
    block.time = time;
    return NqFlCreateLkzRecordedDataKVX832USB(path.c_str(), &t, &block, encoding.c_str()) == NQFL_OK
               ? 1
               : 0;
}

int WriteLkzKVX835USB(const std::wstring& path, const std::wstring& encoding,
                      std::span<const std::uint8_t> table, std::span<const std::uint16_t> records,
                      std::int64_t time, int offset) {
    if (table.size() < 192) return 0;
    const NqFlTime t = TimeBlock(offset);
    NqFlRemoteKVX835USB block;
    block.table.assign(table.begin(), table.begin() + 192);
    // Records are three values wide here, and no integrated values are passed on.
    Deinterleave<NqFlRemoteKVX835USB, 3>(block, records);
    block.time = time;
    return NqFlCreateLkzRecordedDataKVX835USB(path.c_str(), &t, &block, encoding.c_str()) == NQFL_OK
               ? 1
               : 0;
}
