// The radio commands: the collector accepts a request for a remote unit at once and answers
// with its result after the radio exchange, so each command reads an acceptance and then a
// completion, a result of its own length, or a series of progress replies.
#include <algorithm>
#include <array>
#include <chrono>

#include "Exchange.h"
#include "KVX83C_01_DLL/KVX83C_01_DLL.h"
#include "NqLogger/NqLoggerFrame.h"
#include "Record.h"
#include "State.h"
#include "TimedRead.h"

using kvx::Exchange;
using kvx::Fail;
using kvx::Guarded;
using kvx::kReplyWith4;
using kvx::kReplyWith64;
using kvx::Lib;
using kvx::Request4;
using kvx::RequestBlock;
using kvx::RunCommand;
using std::chrono::milliseconds;

namespace {

constexpr std::uint8_t kCmdRecState = 0x24;
constexpr std::uint8_t kCmdRealScan = 0x28;
constexpr std::uint8_t kCmdMemoWrite = 0x29;
constexpr std::uint8_t kCmdDataGet = 0x2A;
constexpr std::uint8_t kCmdRecStart = 0x2B;
constexpr std::uint8_t kCmdTemp = 0x2C;
constexpr std::uint8_t kCmdSearch = 0x2D;
constexpr std::uint8_t kCmdMemoRead = 0x2E;
constexpr std::uint8_t kCmdCancel = 0x2F;

constexpr std::uint8_t kAccepted = 1;   // data byte 0 of an acceptance
constexpr std::uint8_t kCompleted = 2;  // data byte 0 of a completion
constexpr std::uint8_t kStatusRunning = 0x00;
constexpr std::uint8_t kStatusDone = kvx::kStatusAck;
constexpr std::uint8_t kRecStateMark = 0x30;
constexpr std::uint8_t kTempFlagValue = 0x10;

// The radio needs this long per hop before the collector has a result.
constexpr milliseconds kHopTime{70};
constexpr milliseconds kScanHopTime{160};

constexpr std::size_t kTempReply = 29;  // 22 data bytes
constexpr std::size_t kSearchArea = 256;
constexpr std::size_t kRecStartArea = 512;
constexpr std::size_t kMemoSize = 64;
constexpr std::size_t kRadioRequest = 66;
constexpr std::size_t kSettingsSize = 33;
constexpr std::size_t kReading = 22;
constexpr std::size_t kScanEntry = 32;

// Sends the request and reads the acceptance: whether the collector took it on.
bool Accepted(const RequestBlock& request) {
    return Exchange(request, kReplyWith4)[0] == kAccepted;
}

// Reads a completion reply of the command: its data; data byte 0 other than 2 gives -111.
std::span<const std::uint8_t> ReadCompletion(std::uint8_t command) {
    const auto r = kvx::ReadSingleStage(command, kReplyWith4);
    const auto d = r.subspan(kvx::kReplyDataAt, 4);
    if (d[0] != kCompleted) Fail(KVX_ERR_NOT_ACKNOWLEDGED);
    return d;
}

void PauseForRoute(milliseconds perHop, std::uint8_t route) {
    kvx::WaitFor(kvx::Wait::Pause, perHop * route);
}

// A result area, zero-filled, then the result cut to it.
void StoreResult(kvx::Area area, std::span<const std::uint8_t> data) {
    NqRecvAllData& rec = Lib().record;
    const std::array<std::uint8_t, kRecStartArea> zeros{};
    kvx::StoreIn(rec, area, std::span(zeros).first(std::min(area.size, zeros.size())));
    kvx::StoreIn(rec, area, data);
}

// One progress reply of a remote unit's download: true at its end.
bool ReadProgress() {
    return kvx::PurgeOnFailure([] {
        const auto r = kvx::ReadRaw(kReplyWith4, kvx::TimingClassOf(kCmdDataGet));
        if (r[0] != nq::logger::kFrameStart || r[1] != kCmdDataGet) Fail(KVX_ERR_BAD_REPLY);
        const std::size_t sumAt = r.size() - kvx::kReplySumSize;
        if (nq::logger::LoggerByteSum(r.first(sumAt)) != nq::le::get16(r, sumAt)) Fail(KVX_ERR_SUM);
        const auto d = r.subspan(kvx::kReplyDataAt, 4);
        NqRecvAllData& rec = Lib().record;
        if (r[2] == kStatusRunning) {
            kvx::StoreIn(rec, {NQRECV_AT_PROGRESS, 2}, d.first(2));
            kvx::StoreIn(rec, {NQRECV_AT_DATA_COUNT, 2}, d.subspan(2, 2));
        } else if (r[2] != kStatusDone) {
            Fail(KVX_ERR_NOT_ACKNOWLEDGED);
        }
        kvx::StoreByte(rec, NQRECV_AT_RADIO_D1, d[1]);
        kvx::StoreByte(rec, NQRECV_AT_RADIO_D2, d[2]);
        return r[2] == kStatusDone;
    });
}

RequestBlock DataGetRequest(std::uint8_t a, std::uint8_t b, std::uint16_t count) {
    return Request4(
        kCmdDataGet, 0,
        {a, b, static_cast<std::uint8_t>(count & 0xFF), static_cast<std::uint8_t>(count >> 8)});
}

// The request data of 0x29 and 0x2B: a, b (or route), then the command's own bytes.
RequestBlock RadioRequest(std::uint8_t command, std::uint8_t sub,
                          const std::array<std::uint8_t, kRadioRequest>& data) {
    return RequestBlock(command, sub, data);
}

}  // namespace

NQ_EXTERN_C NQ_EXPORT int Wr_Remote_Data_Get_Start(uint8_t a, uint8_t b, uint16_t count) {
    return Guarded("Wr_Remote_Data_Get_Start", 0, [=] {
        // The progress replies come on this port: it stays open once the download runs, for
        // Wr_Remote_Data_Get_OneCycle to read them.
        bool running = false;
        try {
            running = Accepted(DataGetRequest(a, b, count));
        } catch (const kvx::CollectorError&) {
            kvx::ClosePortQuietly();
            throw;
        }
        if (!running) kvx::ClosePortQuietly();
        return 1;
    });
}

NQ_EXTERN_C NQ_EXPORT int Wr_Remote_Data_Get(uint8_t a, uint8_t b, uint16_t count) {
    return RunCommand("Wr_Remote_Data_Get", [=] {
        if (!Accepted(DataGetRequest(a, b, count))) return;
        // The collector reports until the transfer ends; the cancel flag ends a wait early.
        while (!ReadProgress()) {
        }
    });
}

NQ_EXTERN_C NQ_EXPORT int Wr_Remote_Data_Get_OneCycle(void) {
    const int result = Guarded("Wr_Remote_Data_Get_OneCycle", -1, [] {
        if (!kvx::PortOpen()) kvx::OpenPort(Lib().portNumber);  // nothing is sent
        if (!ReadProgress()) return 0;
        kvx::ClosePortQuietly();
        return 1;
    });
    if (result < 0) kvx::ClosePortQuietly();
    return result;
}

NQ_EXTERN_C NQ_EXPORT int Wr_Com_Cancel(void) {
    return RunCommand("Wr_Com_Cancel", [] { Exchange(Request4(kCmdCancel), kReplyWith4); });
}

NQ_EXTERN_C NQ_EXPORT int Wr_RecState_Set(uint8_t a, uint8_t b, uint8_t state) {
    return RunCommand("Wr_RecState_Set", [=] {
        const auto d =
            Exchange(Request4(kCmdRecState, 0, {a, b, kRecStateMark, state}), kReplyWith4);
        if (d[0] == kAccepted) kvx::StoreByte(Lib().record, NQRECV_AT_RADIO_D1, d[1]);
    });
}

NQ_EXTERN_C NQ_EXPORT int Wr_Remote_Search(uint8_t a, uint8_t route) {
    return RunCommand("Wr_Remote_Search", [=] {
        if (!Accepted(Request4(kCmdSearch, 0, {a, route}))) return;
        PauseForRoute(kHopTime, route);
        StoreResult({NQRECV_AT_SEARCH, kSearchArea}, kvx::ReadTwoStage(kCmdSearch));
    });
}

NQ_EXTERN_C NQ_EXPORT int Wr_Remote_RealScan(uint8_t a, uint8_t route, uint8_t sub, int withValue,
                                             uint8_t value) {
    return RunCommand("Wr_Remote_RealScan", [=] {
        const std::uint8_t d2 = withValue == 1 ? value : 0;
        if (!Accepted(Request4(kCmdRealScan, sub, {a, route, d2}))) return;
        PauseForRoute(kScanHopTime, route);
        const auto data = kvx::ReadTwoStage(kCmdRealScan);
        const std::size_t received = data.size() / kReading;
        std::size_t n = sub == 0 ? received : sub == 0x10 ? (received + 1) / 2 * 2 : sub;
        n = std::min<std::size_t>(n, NQRECV_SCAN_ENTRIES);
        static constexpr kvx::Move kTail[] = {{28, 4, 5}};
        NqRecvAllData& rec = Lib().record;
        for (std::size_t i = 0; i < n; ++i) {
            // An entry the collector did not send is built from zero bytes.
            std::array<std::uint8_t, kReading> reading{};
            if (i < received)
                std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(i * kReading), kReading,
                            reading.begin());
            const std::size_t base = NQRECV_AT_SCAN + i * kScanEntry;
            kvx::StoreEntry(rec, base, reading, kvx::kReadingEntry);
            kvx::StoreEntry(rec, base, reading, kTail);
            kvx::StoreByte(rec, base + 25, static_cast<std::uint8_t>(received & 0xFF));
        }
    });
}

NQ_EXTERN_C NQ_EXPORT int Wr_Temp_Get(uint8_t a, uint8_t b, uint8_t type, int flag, uint8_t value) {
    return RunCommand("Wr_Temp_Get", [=] {
        const bool flagged = flag == 1 && (type == 0x01 || type == 0x11);
        const std::uint8_t d2 = flagged ? kTempFlagValue : value;
        if (!Accepted(Request4(kCmdTemp, type, {a, b, d2}))) Fail(KVX_ERR_NOT_ACKNOWLEDGED);
        NqRecvAllData& rec = Lib().record;
        if ((type & 0xF0) == 0x10) {
            const auto r = kvx::ReadSingleStage(kCmdTemp, kTempReply);
            static constexpr kvx::Move kMoves[] = {
                {0, 2, 0},   {2, 2, 2},   {4, 1, 4},   {6, 2, 5},   {8, 2, 7}, {10, 2, 9},
                {12, 4, 11}, {16, 4, 15}, {21, 1, 19}, {22, 1, 20}, {28, 4, 5}};
            kvx::StoreEntry(rec, NQRECV_AT_RADIO_TEMP_DETAIL,
                            r.subspan(kvx::kReplyDataAt, kReading), kMoves);
            return;
        }
        const auto d = ReadCompletion(kCmdTemp);
        kvx::StoreIn(rec, {NQRECV_AT_RADIO_TEMP, 2}, d.subspan(2, 2));
    });
}

NQ_EXTERN_C NQ_EXPORT int Wr_Rec_Start(uint8_t a, uint8_t route, uint8_t sub,
                                       const uint8_t* settings33) {
    return RunCommand("Wr_Rec_Start", [=] {
        if (!settings33) Fail(KVX_ERR_WRITE);
        const std::span<const std::uint8_t> s(settings33, kSettingsSize);
        std::array<std::uint8_t, kRadioRequest> d{};
        d[0] = a;
        d[1] = route;
        // The settings record's fields in the places the radio request has for them.
        static constexpr kvx::Move kPlaces[] = {{2, 2, 0},   {20, 12, 2}, {32, 2, 14}, {34, 1, 17},
                                                {35, 1, 18}, {44, 1, 19}, {45, 1, 20}, {50, 1, 21},
                                                {53, 2, 22}, {55, 2, 24}, {57, 1, 26}, {60, 2, 28},
                                                {62, 2, 30}, {65, 1, 32}};
        for (const kvx::Move& m : kPlaces)
            std::copy_n(s.begin() + m.from, m.width, d.begin() + m.to);
        if (!Accepted(RadioRequest(kCmdRecStart, sub, d))) return;
        if (sub != 0) {
            PauseForRoute(kHopTime, route);
            StoreResult({NQRECV_AT_REC_START, kRecStartArea}, kvx::ReadTwoStage(kCmdRecStart));
            return;
        }
        kvx::StoreByte(Lib().record, NQRECV_AT_RADIO_D1, ReadCompletion(kCmdRecStart)[1]);
    });
}

NQ_EXTERN_C NQ_EXPORT int Wr_Memo_Write(uint8_t a, uint8_t b, const uint8_t* memo64) {
    return RunCommand("Wr_Memo_Write", [=] {
        if (!memo64) Fail(KVX_ERR_WRITE);
        std::array<std::uint8_t, kRadioRequest> d{};
        d[0] = a;
        d[1] = b;
        std::copy_n(memo64, kMemoSize, d.begin() + 2);
        if (!Accepted(RadioRequest(kCmdMemoWrite, 0, d))) return;
        ReadCompletion(kCmdMemoWrite);
    });
}

NQ_EXTERN_C NQ_EXPORT int Wr_Memo_Read(uint8_t a, uint8_t b, uint8_t sub) {
    return RunCommand("Wr_Memo_Read", [=] {
        if (!Accepted(Request4(kCmdMemoRead, sub, {a, b}))) return;
        const auto r = kvx::ReadSingleStage(kCmdMemoRead, kReplyWith64);
        kvx::StoreIn(Lib().record, {NQRECV_AT_RADIO_MEMO, kMemoSize},
                     r.subspan(kvx::kReplyDataAt, kMemoSize));
    });
}
