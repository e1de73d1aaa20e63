// Fuzz entry: the collector library's commands over a port whose replies come from memory and
// whose waits take no time. The input is a run of commands, each a byte that picks the export
// and then the line's bytes for its replies (an nqfuzz::Line whose frames are replies of the
// logger frame's layout); once the input is used up, reads find nothing and the command times
// out. Every reply goes through the real
// checks and record stores, and the block downloads into the buffer their preparation made.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <iterator>

#include "KVX83C_01_DLL/KVX83C_01_DLL.h"
#include "State.h"
#include "nqfuzz/input.h"
#include "nqfuzz/line.h"
#include "nqfuzz/loggerframe.h"

namespace {

nqfuzz::Input* g_in = nullptr;

nqfuzz::Line* g_line = nullptr;

std::ptrdiff_t readLine(std::uint8_t* into, std::size_t max) {
    return g_line == nullptr ? 0 : g_line->read(into, max);
}

std::uint8_t arg() {
    return g_in->take<std::uint8_t>();
}
int block() {
    return static_cast<int>(g_in->below(1100));
}
int index() {
    return static_cast<int>(g_in->below(80));
}

const std::uint8_t kBlock64[64] = {1, 2, 3};

const std::function<void()> kCommands[] = {
    [] { MachineCodeGet(); },
    [] { MemoCheck(1, nullptr); },
    [] { DataNameListCheck(); },
    [] { DataListHeaderGet(arg(), 1); },
    [] {
        int count = 0;
        InitDataGet(&count, arg());
    },
    [] { DataListGetOneCycle(block(), index(), arg() % 3); },
    [] { DataDelete(arg(), arg()); },
    [] { K8CrntDataGet(); },
    [] { K8GetDataCount(); },
    [] { K8MachineCodeGet(); },
    [] { K88iMachineCodeGet(arg()); },
    [] { K8MachineNameGet(); },
    [] { K8SRNumberGet(); },
    [] { K8HeaderGetByte(arg()); },
    [] { K8HeaderGetAll(); },
    [] { K8MemoGetAll(); },
    [] { K8GetArmTime(); },
    [] { K8GetCrtData(); },
    [] { K8iGetSecID(); },
    [] { K8iGetIrDA(); },
    [] { K8iGetEEPROM(); },
    [] { K8iGetEEPROMTest(arg()); },
    [] { K8iGetUserMemo(arg()); },
    [] { K8iGetUserMemoAll(); },
    [] { K88iGetAdj(); },
    [] { K88iGetAdjHist(arg()); },
    [] { K88iAplMemoGetAll(); },
    [] { K88iGetSensor(); },
    [] { GroupListGet(0); },
    [] { MachineListGet(arg(), 0); },
    [] { FreqChannelGet(); },
    [] { MonitorWOutRead(); },
    [] { MonitorDataRead(arg() % 4); },
    [] { Common_DataListGet(arg()); },
    [] { Common_GetDataHeader(); },
    [] { CommonDataListGetOneCycle(block(), index(), arg() % 3); },
    [] { Common_TrendTemplGet(0); },
    [] { Common_MCodeGet(); },
    [] {
        int count = 0;
        K8InitDataGet(&count, arg() % 3);
    },
    [] {
        std::uint8_t status = 0;
        K8DataGet1(block(), index(), arg() % 3, &status);
    },
    [] { K8DataGet2(block(), index(), arg() % 3); },
    [] { K8DataGetEvent(index(), arg() % 3); },
    [] { Wr_Remote_Data_Get_Start(arg(), arg(), static_cast<std::uint16_t>(g_in->below(600))); },
    [] { Wr_Remote_Data_Get(arg(), arg(), static_cast<std::uint16_t>(g_in->below(600))); },
    [] { Wr_Remote_Data_Get_OneCycle(); },
    [] { Wr_Remote_Search(arg(), arg()); },
    [] { Wr_Remote_RealScan(arg(), arg(), arg(), arg() & 1, arg()); },
    [] { Wr_Temp_Get(arg(), arg(), arg(), arg() & 1, arg()); },
    [] { Wr_Rec_Start(arg(), arg(), arg(), kBlock64); },
    [] { Wr_Memo_Write(arg(), arg(), kBlock64); },
    [] { Wr_Memo_Read(arg(), arg(), arg()); },
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool hooked = [] {
        kvx::SetTimingHooks({nullptr, [](kvx::Wait, std::chrono::milliseconds) {}});
        kvx::SetPortHooks({[](int) { return ::open("/dev/null", O_RDWR | O_CLOEXEC); }, readLine});
        return true;
    }();
    (void)hooked;
    nqfuzz::Input in(data, size);
    nqfuzz::Line line(in, nqfuzz::LoggerReplyFrame);
    g_in = &in;
    g_line = &line;
    DllInitFunc(1, 19200);
    // A few commands per input: a download's blocks follow its preparation.
    for (int i = 0; i < 16 && in.left() > 0; ++i)
        kCommands[in.take<std::uint8_t>() % std::size(kCommands)]();
    DllEndFunc();
    g_in = nullptr;
    g_line = nullptr;
    return 0;
}
