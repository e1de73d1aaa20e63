// The older loggers' download: the preparation 0x40/0x44 with the 64-byte header, and the
// blocks 0x41 (block number in the status byte, or a two-stage event block) and 0x45; also the
// recording start that lays the caller's values over the header the preparation read.
#include <algorithm>
#include <array>

#include "Download.h"
#include "Exchange.h"
#include "HeaderBlock.h"
#include "HeaderLayout.h"
#include "KVX83C_01_DLL/KVX83C_01_DLL.h"
#include "NqLogger/NqLoggerFrame.h"
#include "Record.h"
#include "State.h"
#include "TimedRead.h"

using kvx::Fail;
using kvx::Guarded;
using kvx::kReplyWith4;
using kvx::kReplyWith64;
using kvx::Lib;
using kvx::Request4;
using kvx::RequestBlock;

namespace {

constexpr std::uint8_t kCmdPrepare = 0x40;
constexpr std::uint8_t kCmdPrepareAgain = 0x44;          // mode 1
constexpr std::uint8_t kCmdBlock = kvx::kCommandKBlock;  // 0x41
constexpr std::uint8_t kCmdBlockAcknowledged = 0x45;
constexpr std::uint8_t kCmdDataSetStart = 0x3D;
constexpr int kEventSecondClass = 3;
constexpr std::size_t kHeaderCountAt = 62;

// A failed block whose error state says nothing still fails.
int NotAcknowledgedIfSilent(int result) {
    if (result == 0 && Lib().errState == KVX_ERR_NONE) Lib().errState = KVX_ERR_NOT_ACKNOWLEDGED;
    return result;
}

// Reads the 64-byte header and prepares the download: the header. The port stays open for the
// blocks.
kvx::HeaderBlock Prepare(int* count, int mode) {
    kvx::ForgetDownload();
    const int wanted = count ? *count : 0;
    const auto requested = static_cast<std::uint16_t>(std::clamp(wanted, 0, 0xFFFF));
    const std::uint8_t command = mode == 1 ? kCmdPrepareAgain : kCmdPrepare;
    const auto d = kvx::Exchange(Request4(command, 0,
                                          {static_cast<std::uint8_t>(requested & 0xFF),
                                           static_cast<std::uint8_t>(requested >> 8)}),
                                 kReplyWith64);
    kvx::HeaderBlock header{};
    std::copy_n(d.begin(), header.size(), header.begin());
    NqRecvAllData& rec = Lib().record;
    kvx::StoreShortHeader(rec, header);
    const std::uint16_t held = nq::le::get16(header, kHeaderCountAt);
    const std::uint16_t n = requested == 0 || requested > held ? held : requested;
    kvx::PrepareDownload(n);
    rec.downloadByteCount = n;
    if (count) *count = n;
    return header;
}

}  // namespace

NQ_EXTERN_C NQ_EXPORT int K8InitDataGet(int* count, int mode) {
    return Guarded("K8InitDataGet", 0, [=] {
        Prepare(count, mode);
        return 1;
    });
}

NQ_EXTERN_C NQ_EXPORT int K8DataGet1(int blockLength, int blockIndex, int mode, uint8_t* status) {
    return NotAcknowledgedIfSilent(Guarded("K8DataGet1", 0, [=] {
        const std::span<std::uint8_t> place = kvx::BlockPlace(blockLength, blockIndex);
        kvx::SendRequest(Request4(kCmdBlock, kvx::BlockSub(mode)));
        const auto r = kvx::PurgeOnFailure([&] {
            const auto reply = kvx::ReadRaw(place.size() + nq::logger::kFrameOverhead,
                                            kvx::TimingClassOf(kCmdBlock));
            if (status) *status = reply[2];  // the block number
            if (const std::int32_t rc = kvx::CheckSingleStage(reply, kCmdBlock); rc != KVX_ERR_NONE)
                Fail(rc);
            return reply;
        });
        std::copy_n(r.begin() + kvx::kReplyDataAt, place.size(), place.begin());
        return 1;
    }));
}

NQ_EXTERN_C NQ_EXPORT int K8DataGet2(int blockLength, int blockIndex, int mode) {
    return NotAcknowledgedIfSilent(Guarded("K8DataGet2", 0, [=] {
        const std::span<std::uint8_t> place = kvx::BlockPlace(blockLength, blockIndex);
        const auto d = kvx::Exchange(Request4(kCmdBlockAcknowledged, kvx::BlockSub(mode)),
                                     place.size() + nq::logger::kFrameOverhead);
        std::copy(d.begin(), d.end(), place.begin());
        return 1;
    }));
}

NQ_EXTERN_C NQ_EXPORT int K8DataGetEvent(int blockIndex, int mode) {
    return NotAcknowledgedIfSilent(Guarded("K8DataGetEvent", 0, [=] {
        kvx::BlockPlace(0, blockIndex);  // a download must be prepared
        const auto d =
            kvx::ExchangeTwoStage(Request4(kCmdBlock, kvx::BlockSub(mode)), kEventSecondClass);
        // The block is as long as the logger makes it; one that would run past the buffer is
        // not stored.
        const std::span<std::uint8_t> place =
            kvx::BlockPlace(static_cast<int>(d.size()), blockIndex);
        std::copy(d.begin(), d.end(), place.begin());
        return 1;
    }));
}

NQ_EXTERN_C NQ_EXPORT int K8DataSetStart_LK8S(uint16_t a1, const uint8_t* id8,
                                              const uint8_t* time14, uint8_t a4, uint8_t a5,
                                              uint8_t a6, uint8_t a7, uint8_t a8, uint16_t a9,
                                              uint16_t a10, uint16_t a11, uint8_t a12, uint8_t a13,
                                              uint8_t a14, uint32_t a15) {
    return Guarded("K8DataSetStart_LK8S", 0, [&] {
        kvx::PortCloser closer;
        int count = 0;
        kvx::HeaderBlock b = Prepare(&count, 0);
        nq::le::put16(b, 0, a1);
        kvx::PutBytes(b, 2, id8, 8);
        kvx::PutBytes(b, 18, time14, 14);
        b[33] = a4;
        b[35] = a5;
        b[42] = a6;
        b[43] = a7;
        b[48] = a8;
        nq::le::put16(b, 49, a9);
        nq::le::put16(b, 51, a10);
        nq::le::put16(b, 53, a11);
        b[55] = a12;
        b[56] = a13;
        b[57] = a14;
        nq::le::put32(b, 58, a15);
        kvx::Exchange(RequestBlock(kCmdDataSetStart, 0, b), kReplyWith4);
        return 1;
    });
}
