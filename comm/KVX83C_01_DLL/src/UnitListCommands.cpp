// The collector's unit lists and registration, its tables (0xD2 writes, 0xD3 reads), radio
// channels, clock setting and monitor outputs.
#include <algorithm>
#include <array>
#include <chrono>

#include "Exchange.h"
#include "KVX83C_01_DLL/KVX83C_01_DLL.h"
#include "LowMemory.h"
#include "NqLogger/NqLoggerFrame.h"
#include "Record.h"
#include "State.h"

using kvx::Exchange;
using kvx::ExchangeTwoStage;
using kvx::kReplyWith4;
using kvx::kReplyWith64;
using kvx::Lib;
using kvx::Request4;
using kvx::RequestBlock;
using kvx::RunCommand;

namespace {

constexpr std::uint8_t kCmdAllDelete = 0x23;
constexpr std::uint8_t kCmdMonitorOut = 0x26;
constexpr std::uint8_t kCmdMonitorState = 0x27;
constexpr std::uint8_t kCmdNewMachine = 0x60;
constexpr std::uint8_t kCmdNameDelete = 0x64;
constexpr std::uint8_t kCmdIdDelete = 0x65;
constexpr std::uint8_t kCmdFreqChannel = 0x67;
constexpr std::uint8_t kCmdTimeSet = 0x69;
constexpr std::uint8_t kCmdGroupList = 0x6E;
constexpr std::uint8_t kCmdMachineList = 0x6F;
constexpr std::uint8_t kCmdCheckMode = 0x70;
constexpr std::uint8_t kCmdMonitorData = 0x81;
constexpr std::uint8_t kCmdPower = 0x9A;
constexpr std::uint8_t kCmdTableWriteReq = 0xD0;
constexpr std::uint8_t kCmdTableWrite = 0xD2;
constexpr std::uint8_t kCmdTableRead = 0xD3;

// Table addresses of the collector.
constexpr std::uint8_t kTableCountMode = 0x2D;
constexpr std::uint8_t kTableMonitorOut = 0x32;
constexpr std::uint8_t kCountModeWide = 0x20;    // mode 1
constexpr std::uint8_t kCountModeNarrow = 0x08;  // mode 0
constexpr std::uint8_t kMonitorOutOn = 0x10;
// Radio channel replies: 15 channels of the wide plan, 60 of the narrow one.
constexpr std::size_t kWideChannels = 15;
constexpr std::size_t kNarrowChannels = 60;
constexpr std::size_t kFreqChannelArea = 61;

// The key that guards the collector's commands that delete or change every unit.
constexpr std::uint8_t kGuard[2] = {0x26, 0x04};
// The collector erases its unit table before it answers the delete-all.
constexpr std::chrono::milliseconds kAllDeleteTime{8000};

constexpr std::size_t kListEntry = 9;
constexpr std::size_t kNameSize = 8;
constexpr std::size_t kMonitorEntryData = 32;
constexpr std::size_t kMonitorEntrySize = 36;
// The monitor data command answers this status for a channel pair it does not have.
constexpr std::uint8_t kStatusNoChannel = 0x1F;

// Reads a unit list (9-byte entries) into a new buffer: its address and count to the record.
void StoreList(std::span<const std::uint8_t> data, std::size_t addressAt, std::size_t countAt) {
    kvx::LibraryState& lib = Lib();
    const std::size_t entries = std::min<std::size_t>(data.size() / kListEntry, 0xFFFF);
    std::uint8_t* list = nullptr;
    if (entries > 0) {
        list = lib.buffers.allocate(entries * kListEntry);
        std::copy_n(data.begin(), entries * kListEntry, list);
    }
    kvx::StoreU32(lib.record, addressAt, kvx::AddressOf(list));
    kvx::StoreU16(lib.record, countAt, static_cast<std::uint16_t>(entries));
}

// A table write or read whose reply's first data byte goes to `at`.
void TableExchange(const RequestBlock& request, std::size_t at) {
    const auto d = Exchange(request, kReplyWith4);
    kvx::StoreByte(Lib().record, at, d[0]);
}

int Plain(const char* name, const RequestBlock& request) {
    return RunCommand(name, [&] { Exchange(request, kReplyWith4); });
}

// A clock setting: a (16 bits), five byte values, a zero byte, then `extra`.
RequestBlock TimeSetRequest(std::uint16_t a, const std::array<std::uint8_t, 5>& v,
                            std::span<const std::uint8_t> extra) {
    std::array<std::uint8_t, 12> data{};
    nq::le::put16(data, 0, a);
    std::copy(v.begin(), v.end(), data.begin() + 2);
    std::copy(extra.begin(), extra.end(), data.begin() + 8);
    return RequestBlock(kCmdTimeSet, 0, std::span(data).first(8 + extra.size()));
}

}  // namespace

NQ_EXTERN_C NQ_EXPORT int GroupListGet(int keepOpen) {
    return RunCommand(
        "GroupListGet",
        [] {
            StoreList(ExchangeTwoStage(Request4(kCmdGroupList)), NQRECV_AT_GROUP_LIST,
                      NQRECV_AT_GROUP_COUNT);
        },
        keepOpen == 0);
}

NQ_EXTERN_C NQ_EXPORT int MachineListGet(uint8_t group, int keepOpen) {
    return RunCommand(
        "MachineListGet",
        [group] {
            StoreList(ExchangeTwoStage(Request4(kCmdMachineList, 0, {group})),
                      NQRECV_AT_MACHINE_LIST, NQRECV_AT_MACHINE_COUNT);
        },
        keepOpen == 0);
}

NQ_EXTERN_C NQ_EXPORT int SetMachineCountMode(int which, int mode) {
    return RunCommand("SetMachineCountMode", [=] {
        const std::uint8_t value = mode == 1 ? kCountModeWide : kCountModeNarrow;
        TableExchange(which == 0 ? Request4(kCmdTableWrite, 0, {kTableCountMode, value})
                                 : Request4(kCmdTableRead, 0, {kTableCountMode}),
                      NQRECV_AT_COUNT_MODE);
    });
}

NQ_EXTERN_C NQ_EXPORT int WRLimitData(uint8_t a, uint8_t value, int which, int keepOpen) {
    return RunCommand(
        "WRLimitData",
        [=] {
            TableExchange(which == 0 ? Request4(kCmdTableWrite, 0, {a, value})
                                     : Request4(kCmdTableRead, 0, {a}),
                          NQRECV_AT_LIMIT_DATA);
        },
        keepOpen == 0);
}

NQ_EXTERN_C NQ_EXPORT int SetTableWriteReq(int) {
    return Plain("SetTableWriteReq", Request4(kCmdTableWriteReq));
}

NQ_EXTERN_C NQ_EXPORT int K8MachineAllDelete(void) {
    return RunCommand("K8MachineAllDelete", [] {
        kvx::SendRequest(Request4(kCmdAllDelete, 0, {kGuard[0], kGuard[1]}));
        kvx::WaitFor(kvx::Wait::Pause, kAllDeleteTime);
        kvx::ReadSingleStage(kCmdAllDelete, kReplyWith4);
    });
}

NQ_EXTERN_C NQ_EXPORT int NewMachineSet(uint8_t a, uint8_t value, const uint8_t* name1,
                                        const uint8_t* name2, uint8_t last, uint8_t sub, int) {
    return RunCommand("NewMachineSet", [&] {
        std::array<std::uint8_t, 19> data{};
        data[0] = a;
        data[1] = value;
        if (name1) std::copy_n(name1, kNameSize, data.begin() + 2);
        if (name2) std::copy_n(name2, kNameSize, data.begin() + 10);
        data[18] = last;
        Exchange(RequestBlock(kCmdNewMachine, sub, data), kReplyWith4);
    });
}

NQ_EXTERN_C NQ_EXPORT int MachineIDDelete(uint8_t a) {
    return Plain("MachineIDDelete", Request4(kCmdIdDelete, 0, {a}));
}

NQ_EXTERN_C NQ_EXPORT int MachineNameDelete(uint8_t a, uint8_t value) {
    return Plain("MachineNameDelete", Request4(kCmdNameDelete, 0, {a, value}));
}

NQ_EXTERN_C NQ_EXPORT int FreqChannelGet(void) {
    return RunCommand("FreqChannelGet", [] {
        const auto d = ExchangeTwoStage(Request4(kCmdFreqChannel));
        NqRecvAllData& rec = Lib().record;
        kvx::StoreIn(rec, {NQRECV_AT_FREQ_CHANNELS, kFreqChannelArea}, d);
        if (d.size() == kWideChannels) kvx::StoreByte(rec, NQRECV_AT_COUNT_MODE, kCountModeWide);
        if (d.size() == kNarrowChannels)
            kvx::StoreByte(rec, NQRECV_AT_COUNT_MODE, kCountModeNarrow);
    });
}

NQ_EXTERN_C NQ_EXPORT int CheckModeSet(uint8_t a) {
    return Plain("CheckModeSet", Request4(kCmdCheckMode, 0, {a, 0, kGuard[0], kGuard[1]}));
}

NQ_EXTERN_C NQ_EXPORT int PowerSet(uint8_t a) {
    return Plain("PowerSet", Request4(kCmdPower, 0, {a}));
}

NQ_EXTERN_C NQ_EXPORT int TimeSetEng(uint16_t a, uint8_t v1, uint8_t v2, uint8_t v3, uint8_t v4,
                                     uint8_t v5, uint32_t b) {
    return RunCommand("TimeSetEng", [=] {
        std::array<std::uint8_t, 4> extra{};
        nq::le::put32(extra, 0, b);
        Exchange(TimeSetRequest(a, {v1, v2, v3, v4, v5}, extra), kReplyWith4);
    });
}

NQ_EXTERN_C NQ_EXPORT int TimeSet2(uint16_t a, uint8_t v1, uint8_t v2, uint8_t v3, uint8_t v4,
                                   uint8_t v5) {
    return RunCommand("TimeSet2", [=] {
        Exchange(TimeSetRequest(a, {v1, v2, v3, v4, v5}, {}), kReplyWith4);
    });
}

NQ_EXTERN_C NQ_EXPORT int MonitorStateWr_Set(uint8_t a, uint8_t b, uint8_t c) {
    return Plain("MonitorStateWr_Set", Request4(kCmdMonitorState, 0, {a, b, c}));
}

NQ_EXTERN_C NQ_EXPORT int MonitorWOutRead(void) {
    return RunCommand("MonitorWOutRead", [] {
        TableExchange(Request4(kCmdTableRead, 0, {kTableMonitorOut}), NQRECV_AT_MONITOR_OUT);
    });
}

NQ_EXTERN_C NQ_EXPORT int MonitorWOutWrite(uint8_t a) {
    return Plain("MonitorWOutWrite", Request4(kCmdTableWrite, 0, {kTableMonitorOut, a}));
}

NQ_EXTERN_C NQ_EXPORT int MonitorWOutPut(uint8_t a, uint8_t b) {
    return Plain("MonitorWOutPut", Request4(kCmdMonitorOut, 0, {a, b}));
}

NQ_EXTERN_C NQ_EXPORT int MonitorOutTableWrite(int on) {
    return Plain("MonitorOutTableWrite",
                 Request4(kCmdTableWrite, 0,
                          {kTableMonitorOut, static_cast<std::uint8_t>(on ? kMonitorOutOn : 0)}));
}

NQ_EXTERN_C NQ_EXPORT int MonitorDataRead(int channel) {
    return RunCommand("MonitorDataRead", [channel] {
        const int ch = static_cast<std::uint8_t>(channel);
        const auto pair = static_cast<std::uint8_t>((ch - 1) / 2);
        kvx::SendRequest(Request4(kCmdMonitorData, 0, {pair}));
        const auto r = kvx::ReadSingleStageOr(kCmdMonitorData, kReplyWith64, kStatusNoChannel,
                                              KVX_ERR_STATUS_1F);
        const auto data = r.subspan(kvx::kReplyDataAt, 2 * kMonitorEntryData);
        // Each entry: its 32 bytes spread over 36; the bytes the reply does not fill keep theirs.
        static constexpr kvx::Move kTail[] = {{28, 4, 24}};
        for (std::size_t e = 0; e < 2; ++e) {
            const auto src = data.subspan(e * kMonitorEntryData, kMonitorEntryData);
            const std::size_t base = NQRECV_AT_MONITOR + e * kMonitorEntrySize;
            kvx::StoreEntry(Lib().record, base, src, kvx::kReadingEntry);
            kvx::StoreEntry(Lib().record, base, src, kTail);
        }
    });
}
