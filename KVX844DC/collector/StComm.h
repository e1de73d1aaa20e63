#pragma once
// Every exchange of the collector manager with the collector. The commands of the collector
// library run one at a time, each on a new worker thread, while the calling window thread keeps
// dispatching its events and polls for the result within the command's time-out; the USB link
// calls (connection count, port lookup, clock) run on the calling thread itself.
//
// A worker that outlives its time-out is the normal case with a slow collector (a block read
// may take longer than the block's wait). Such a worker is abandoned, never stopped: its result
// is dropped (each command carries a token), and no further command, and no other call into
// either library, starts until it has ended. Until then the caller keeps dispatching events.
// The destructor joins every worker.
//
// Results: the St_ functions return 0 or a count on success, the collector library's negative
// error code (GetLastErrState) when the library reported a failure, and -1 when the time-out
// passed. Each function appends its line to the communication log.
//
// Window thread only; the functions must not be nested (the callers' busy flags see to that).
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "collector/CollectorLibrary.h"
#include "collector/CommLog.h"

// The block through which the window thread hands a command to its worker and gets its result.
struct St_CommParam {
    std::uint16_t port = 0;
    int result = -1;  // -1 pending, then the library call's own 1 (success) or 0 (failure)
    const std::uint8_t* recvAllData = nullptr;  // the receive record, after a success
    int arg1 = 0, arg2 = 0, arg3 = 0;
    std::uint8_t memo[8] = {};
};

// One running download, owned by its caller: the caller sets cancel, its progress timer reads
// the block counts.
struct St_DownloadProgress {
    int cancel = 0;
    int blockCount = 0;
    int blocksDone = 0;
};

// Time-outs and limits of the collector commands.
inline constexpr int kCommandTimeoutSec = 10;
inline constexpr int kBlockTimeoutSec = 3;
inline constexpr int kDeleteTimeoutSec = 45;
inline constexpr int kBytesPerBlock = 1024;
inline constexpr int kRetriesPerBlock = 3;
inline constexpr int kCollectorBaudRate = 38400;
inline constexpr std::uint16_t kCollectorProductId = 0xDC01;

// Collector commands of the worker.
enum StCommand {
    kCmdMachineCode = 1,
    kCmdMemoRead = 2,
    kCmdMemoWrite = 3,
    kCmdDataSetList = 4,
    kCmdDataSetHeader = 5,
    kCmdReqCommand = 6,
    kCmdDownloadBlock = 7,
    kCmdDelete = 8,
};

// Results of St_DownloadData besides the byte count.
inline constexpr int kDownloadRefused = -113;
inline constexpr int kDownloadCancelled = -112;
inline constexpr int kDownloadBlockFailed = -200;
// A data-set number the collector cannot be asked for: it numbers data sets in one byte.
inline constexpr int kDataSetNumberRefused = -201;
inline constexpr int kMaxDataSetNumber = 255;
inline bool IsCollectorDataSetNumber(int number) {
    return number >= 1 && number <= kMaxDataSetNumber;
}

class StComm {
  public:
    struct Options {
        // Whole seconds of a clock that only moves forward; default: the steady clock.
        std::function<std::int64_t()> nowSeconds;
        // One round of a wait: dispatch the thread's events, sleep 10 ms (the default).
        std::function<void()> pause;
    };

    StComm(CollectorLibrary& collector, LinkLibrary& link, CommLog& log);
    StComm(CollectorLibrary& collector, LinkLibrary& link, CommLog& log, Options options);
    ~StComm();
    StComm(const StComm&) = delete;
    StComm& operator=(const StComm&) = delete;

    // The collector's machine code (1144 for a KVX844DC).
    int St_GetMacCode(std::uint16_t port);
    // The memo's 8 bytes and its flag byte.
    int St_GetMemoData(std::uint16_t port, std::span<std::uint8_t, 9> memo);
    int St_SetMemoData(std::uint16_t port, std::span<const std::uint8_t, 8> memo);
    // The model code of every data set in collector order, as many as models holds; returns
    // that number.
    int St_GetDataListNo(std::uint16_t port, std::span<std::uint16_t> models);
    // Data-set headers: each copies the 64-byte data-set header, then its model's blocks.
    int St_GetDataHeader(std::uint16_t port, int number, std::span<std::uint8_t, 64> header,
                         std::span<std::uint8_t> raw);
    int St_GetDataHeader832(std::uint16_t port, int number, std::span<std::uint8_t, 64> header,
                            std::span<std::uint8_t, 192> table,
                            std::span<std::uint8_t, 128> channels);
    int St_GetDataHeader835(std::uint16_t port, int number, std::span<std::uint8_t, 64> header,
                            std::span<std::uint8_t, 192> block192,
                            std::span<std::uint8_t, 128> block128);
    int St_GetDataHeader32(std::uint16_t port, int number, std::span<std::uint8_t, 64> header,
                           std::span<std::uint8_t, 196> block196);
    int St_DeleteData(std::uint16_t port, int number);
    // Downloads one data set in blocks and copies the receive record into destination (its
    // samples stay in the library's buffer until DllEndFunc). Returns the byte count (0 for an
    // empty data set), the library's error code when the preparation failed (-113: refused),
    // -200 when a block failed four times in a row, -112 when cancelled.
    int St_DownloadData(St_DownloadProgress& progress, std::uint16_t port, int number,
                        std::span<std::uint8_t> destination);

    // Collectors on USB, negative on failure.
    int St_IsConnect();
    // The one collector's COM port; -1 with none, -2 with several.
    int St_GetConnectPortNum();
    // The collector's clock (seconds since 1970), its serial number and its offset from UTC in
    // minutes; -1 to -6 when it could not be read (ClockReplyResult).
    std::int64_t St_Get_DataCollector_BaseInfo(std::uint32_t& serial, int& minutes);

    // The collector library's own calls from the window thread, once no worker runs.
    void St_DllEndFunc();
    void St_ClearError();

  private:
    struct Arguments {
        std::uint16_t port;
        int arg1, arg2, arg3;
        std::uint8_t memo[8];
    };

    void WaitForWorkers();
    // Starts command with the arguments in param_ and waits for it: the library's result (1 or
    // 0), or -1 when the time-out passed.
    int Run(int command, int timeoutSec);
    int RunOnCollector(int command, const Arguments& args);
    void St_Comm_Thread(std::uint64_t token, int command, Arguments args);
    // After a Run: 0 for success, else the error code or -1.
    int Outcome(int result);
    int RunHeader(std::uint16_t port, int number, std::span<std::uint8_t, 64> header,
                  const std::uint8_t*& record);

    CollectorLibrary& collector_;
    LinkLibrary& link_;
    CommLog& log_;
    Options options_;

    std::mutex mutex_;  // param_.result, param_.recvAllData, token_, running_
    St_CommParam param_;
    std::uint64_t token_ = 0;
    int running_ = 0;
    std::vector<std::thread> workers_;  // window thread only
};

// The message text of a collector error code (strings 6002 to 6008); returns 0, 1 for "no
// recorded data", -1 for a code without text (text unchanged).
int St_GetErrorText(int code, std::wstring& text);
