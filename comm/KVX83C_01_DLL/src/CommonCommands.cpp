// The 0x11 data family: a data set's data header in four parts, its blocks with status answers
// in their place, recording start in four parts, and the template and machine-code reads.
#include <time.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "Download.h"
#include "Exchange.h"
#include "HeaderLayout.h"
#include "KVX83C_01_DLL/KVX83C_01_DLL.h"
#include "NqLogger/NqLoggerFrame.h"
#include "Record.h"
#include "State.h"

using kvx::Exchange;
using kvx::Fail;
using kvx::Guarded;
using kvx::kReplyWith4;
using kvx::Lib;
using kvx::Request4;
using kvx::RequestBlock;
using kvx::RunCommand;

namespace {

constexpr std::uint8_t kCmdDataList = 0x11;
constexpr std::uint8_t kCmdRecStart = 0x12;
constexpr std::uint8_t kCmdTrendTemplate = 0x13;
constexpr std::uint8_t kCmdTemplateUnit = 0x14;
constexpr std::uint8_t kCmdMachineCode = 0x15;
constexpr std::uint8_t kCmdBlock = kvx::kCommandBlock;  // 0x21

// The data list's reply class: the collector looks the data set up before it answers.
constexpr int kDataListClass = 1;
// The parts of the data header and the blocks are read in class 0 and 3.
constexpr int kPartClass = 0;
constexpr int kBlockClass = 3;

constexpr std::uint8_t kListFound = 1;
constexpr std::size_t kHeaderParts = 4;
constexpr std::size_t kPartSize = 16;
constexpr std::size_t kStatusAnswerSize = 4;
constexpr std::size_t kHeaderByteCountAt = 58;
// The header's byte count includes two bytes that are not data.
constexpr std::uint16_t kByteCountExtra = 2;

constexpr std::uint8_t kStartBlockMark1 = 0x0D;  // d32
constexpr std::uint8_t kStartBlockMark2 = 0x51;  // d34
constexpr std::size_t kTimeTextSize = 14;
constexpr std::uint8_t kTrendRequest = 1;
constexpr std::uint8_t kUnitOn = 0x0F;
constexpr std::uint8_t kUnitOff = 0x0E;

// The error state of a status answer's result byte (its second data byte); 0 for a result
// that names none of them.
std::int32_t ResultState(std::uint8_t result) {
    switch (result) {
        case 1:
            return KVX_ERR_RESULT_1;
        case 2:
            return KVX_ERR_RESULT_2;
        case 4:
            return KVX_ERR_NO_RECORDS;
        default:
            return 0;
    }
}

// The rest of a reply whose 5 header bytes have been read: `dataLength` data bytes and the sum,
// checked against the header and data (-110): the data.
std::span<const std::uint8_t> ReadRest(std::span<const std::uint8_t, kvx::kReplyHeaderSize> head,
                                       std::size_t dataLength, int timingClass) {
    const auto rest = kvx::ReadRawSecond(dataLength + kvx::kReplySumSize, timingClass);
    if (const std::int32_t rc = kvx::CheckSecondStage(head, rest); rc != KVX_ERR_NONE) Fail(rc);
    return rest.first(dataLength);
}

// Reads one part of the data header into `into` (16 bytes); a status answer in its place fails
// with the state of its result byte.
void ReadHeaderPart(std::span<std::uint8_t> into) {
    const auto head =
        kvx::ReadRaw(kvx::kReplyHeaderSize, kPartClass).first<kvx::kReplyHeaderSize>();
    if (head[1] != kCmdDataList) Fail(KVX_ERR_BAD_REPLY);
    const std::uint16_t n = kvx::AnnouncedLength(head);
    if (n == kPartSize) {
        const auto data = ReadRest(head, kPartSize, kPartClass);
        std::copy(data.begin(), data.end(), into.begin());
        return;
    }
    if (n != kStatusAnswerSize) Fail(KVX_ERR_BAD_REPLY);
    const auto data = ReadRest(head, kStatusAnswerSize, kPartClass);
    const std::int32_t state = ResultState(data[1]);
    Fail(state != 0 ? state : KVX_ERR_NOT_ACKNOWLEDGED);
}

// The start block of the recording start: laid out like the older loggers' header block.
std::array<std::uint8_t, 64> StartBlock(std::uint16_t a, const std::uint8_t* id8,
                                        const std::uint8_t* time14, std::uint8_t b, std::uint8_t c,
                                        std::uint32_t last) {
    std::array<std::uint8_t, 64> s{};
    nq::le::put16(s, 0, a);
    if (id8) std::copy_n(id8, 8, s.begin() + 2);
    if (time14) std::copy_n(time14, kTimeTextSize, s.begin() + 18);
    s[32] = kStartBlockMark1;
    s[34] = kStartBlockMark2;
    s[42] = b;
    s[43] = c;
    nq::le::put32(s, 58, last);
    return s;
}

// Sends the start block in four parts; the first that fails ends the start, so that a start
// the collector did not take whole is not reported as done.
int SendStartBlock(const char* name, const std::array<std::uint8_t, 64>& block) {
    return RunCommand(name, [&] {
        for (std::size_t part = 0; part < kHeaderParts; ++part) {
            Exchange(RequestBlock(kCmdRecStart, static_cast<std::uint8_t>(part),
                                  std::span(block).subspan(part * kPartSize, kPartSize)),
                     kReplyWith4);
        }
    });
}

}  // namespace

NQ_EXTERN_C NQ_EXPORT int Common_DataListGet(uint8_t sub) {
    return Guarded("Common_DataListGet", 0, [sub] {
        try {
            const auto d = Exchange(Request4(kCmdDataList, sub), kReplyWith4, kDataListClass);
            if (d[0] != kListFound) Fail(KVX_ERR_NOT_ACKNOWLEDGED);
            kvx::StoreIn(Lib().record, {NQRECV_AT_COMMON_LIST, 2}, d.subspan(2, 2));
        } catch (const kvx::CollectorError&) {
            // No header follows a failed list request: the port is not kept for it.
            kvx::ClosePortQuietly();
            throw;
        }
        return 1;
    });
}

NQ_EXTERN_C NQ_EXPORT int Common_GetDataHeader(void) {
    kvx::ForgetDownload();
    const int count = Guarded("Common_GetDataHeader", 0, [] {
        // The parts follow the list request on the port it left open; without it there is
        // nothing to read them from.
        if (!kvx::PortOpen()) Fail(KVX_ERR_READ);
        std::array<std::uint8_t, kvx::kShortHeaderSize> header{};
        kvx::PurgeOnFailure([&] {
            for (std::size_t part = 0; part < kHeaderParts; ++part)
                ReadHeaderPart(std::span(header).subspan(part * kPartSize, kPartSize));
        });
        NqRecvAllData& rec = Lib().record;
        kvx::StoreCommonHeader(rec, header);
        const std::uint16_t bytes = nq::le::get16(header, kHeaderByteCountAt);
        const std::uint16_t n = bytes > kByteCountExtra ? bytes - kByteCountExtra : 0;
        if (n == 0) Fail(KVX_ERR_NO_RECORDS);
        kvx::StoreU16(rec, NQRECV_AT_COMMON_BYTE_COUNT, n);
        kvx::PrepareDownload(n);
        return int{n};
    });
    if (count == 0) kvx::ClosePortQuietly();
    return count;
}

NQ_EXTERN_C NQ_EXPORT int CommonDataListGetOneCycle(int blockLength, int blockIndex, int mode) {
    kvx::LibraryState& lib = Lib();
    const int result = Guarded("CommonDataListGetOneCycle", 0, [=]() -> int {
        const std::span<std::uint8_t> place = kvx::BlockPlace(blockLength, blockIndex);
        const std::uint8_t data[2] = {};
        kvx::SendRequest(RequestBlock(kCmdBlock, kvx::BlockSub(mode), data));
        try {
            return kvx::PurgeOnFailure([&]() -> int {
                const auto head =
                    kvx::ReadRaw(kvx::kReplyHeaderSize, kBlockClass).first<kvx::kReplyHeaderSize>();
                if (head[1] == kCmdBlock) {
                    const auto block = ReadRest(head, place.size(), kBlockClass);
                    std::copy(block.begin(), block.end(), place.begin());
                    return 1;
                }
                if (head[1] != kCmdDataList) Fail(KVX_ERR_BAD_REPLY);
                // A status answer where the block would be: no more records, or not ready.
                const auto answer = ReadRest(head, kStatusAnswerSize, kBlockClass);
                const std::int32_t state = ResultState(answer[1]);
                if (state == 0) Fail(KVX_ERR_NOT_ACKNOWLEDGED);
                kvx::SetErrState(state);
                return -1;
            });
        } catch (const kvx::CollectorError& e) {
            if (e.state() == KVX_ERR_TIMEOUT) Fail(KVX_ERR_READ);
            throw;
        }
    });
    if (result == 0 && lib.errState == KVX_ERR_NONE) lib.errState = KVX_ERR_NOT_ACKNOWLEDGED;
    return result;
}

NQ_EXTERN_C NQ_EXPORT int Common_RecStart(uint16_t a, const uint8_t* id8, int64_t time, uint8_t b,
                                          uint8_t c, uint32_t last) {
    return Guarded("Common_RecStart", 0, [=] {
        std::array<std::uint8_t, kTimeTextSize> text{};
        if (time > 0) {
            const auto t = static_cast<time_t>(time);
            tm local{};
            if (!localtime_r(&t, &local)) Fail(KVX_ERR_WRITE);
            char buf[80];
            std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d ", local.tm_year + 1900,
                          local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                          local.tm_sec);
            std::copy_n(buf, text.size(), text.begin());
        }
        return SendStartBlock("Common_RecStart", StartBlock(a, id8, text.data(), b, c, last));
    });
}

NQ_EXTERN_C NQ_EXPORT int Common_RecStart2(uint16_t a, const uint8_t* id8, const uint8_t* block14,
                                           uint8_t b, uint8_t c, uint32_t last) {
    return Guarded("Common_RecStart2", 0, [=] {
        return SendStartBlock("Common_RecStart2", StartBlock(a, id8, block14, b, c, last));
    });
}

NQ_EXTERN_C NQ_EXPORT int Common_TrendTemplGet(int) {
    NqRecvAllData& rec = Lib().record;
    kvx::StoreByte(rec, NQRECV_AT_TREND + 2, 0);
    return RunCommand("Common_TrendTemplGet", [&rec] {
        static constexpr kvx::Move kMoves[] = {{NQRECV_AT_TREND, 1, 4},
                                               {NQRECV_AT_TREND + 1, 1, 5}};
        kvx::ApplyMoves(rec, kvx::ExchangeTwoStage(Request4(kCmdTrendTemplate, 0, {kTrendRequest})),
                        kMoves);
        kvx::StoreByte(rec, NQRECV_AT_TREND + 2, 1);
    });
}

NQ_EXTERN_C NQ_EXPORT int Common_TemplUnitSet(int a) {
    return RunCommand("Common_TemplUnitSet", [a] {
        const std::uint8_t unit = (a & 0xFF) != 0 ? kUnitOn : kUnitOff;
        const auto d = Exchange(Request4(kCmdTemplateUnit, 0, {unit}), kReplyWith4);
        kvx::StoreByte(Lib().record, NQRECV_AT_TEMPL_UNIT, d[0]);
    });
}

NQ_EXTERN_C NQ_EXPORT int Common_MCodeGet(void) {
    return RunCommand("Common_MCodeGet", [] {
        const auto d = Exchange(Request4(kCmdMachineCode), kReplyWith4);
        kvx::StoreIn(Lib().record, {NQRECV_AT_COMMON_MCODE, 2}, d.subspan(2, 2));
    });
}
