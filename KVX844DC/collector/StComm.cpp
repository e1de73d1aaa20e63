/*
 * Runs collector library commands on worker threads and USB link calls on the calling thread. For
 * a command, an St_ function fills param_, Run hands a copy to a new worker, and St_Comm_Thread
 * makes the library call through RunOnCollector and stores result and record pointer under mutex_,
 * where the polling Run finds them. Outcome turns the result into a return value, and the St_
 * function copies what it needs out of the library's record before the next command. St_ functions
 * that call a library directly go through WaitForWorkers first, because an abandoned worker may
 * still be inside it.
 */
#include "collector/StComm.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <system_error>

#include "collector/ClockReply.h"
#include "collector/RecvRecord.h"
#include "nq/bytes.h"
#include "nq/pump.h"
#include "text/LoadText.h"

namespace {

// The same value as the pending mark in param_.result, so Run returns it only when the wait
// expired or no thread could be started.
constexpr int kTimedOut = -1;

std::int64_t SteadySeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Decides the byte order of a list entry in St_GetDataListNo. No code here gives another listed
// code when its two bytes are swapped, and a new code must keep that true, or the test becomes
// ambiguous.
bool KnownModelCode(std::uint16_t v) {
    switch (v) {
        case 85:
        case 92:
        case 93:
        case 94:
        case 161:
        case 162:
        case 163:
        case 164:
        case 165:
        case 175:
        case 1111:
        case 1127:
        case 1152:
        case 21761:
        case 21762:
        case 21763:
        case 21764:
        case 21765:
        case 21774:
        case 21775:
            return true;
        default:
            return false;
    }
}

// The length comes from out alone; at plus that length must stay within the record's recv::kSize
// bytes.
void Copy(const std::uint8_t* record, std::size_t at, std::span<std::uint8_t> out) {
    std::memcpy(out.data(), record + at, out.size());
}

}  // namespace

StComm::StComm(CollectorLibrary& collector, LinkLibrary& link, CommLog& log)
    : StComm(collector, link, log, Options{}) {}

StComm::StComm(CollectorLibrary& collector, LinkLibrary& link, CommLog& log, Options options)
    : collector_(collector), link_(link), log_(log), options_(std::move(options)) {
    // An empty std::function throws when called, so both hooks are filled before any wait can use
    // them.
    if (!options_.nowSeconds) options_.nowSeconds = SteadySeconds;
    if (!options_.pause) options_.pause = [] { nq::pump::DispatchAndSleep(10); };
}

// Destroying a joinable std::thread ends the program, hence the joins. Unlike WaitForWorkers this
// dispatches no events, so it blocks until a worker still inside the library returns.
StComm::~StComm() {
    for (std::thread& t : workers_)
        if (t.joinable()) t.join();
}

void StComm::WaitForWorkers() {
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (running_ == 0) break;
        }
        // Outside the lock: a worker needs mutex_ to lower running_, and holding it here would
        // stall that worker for the whole pause.
        options_.pause();
    }
    // Each worker has already done its last step, lowering running_, so these joins return almost
    // at once.
    for (std::thread& t : workers_) t.join();
    workers_.clear();
}

int StComm::Run(int command, int timeoutSec) {
    WaitForWorkers();
    // The worker gets its own copy: the next command's arguments may be stored while an
    // abandoned worker still runs.
    Arguments args{param_.port, param_.arg1, param_.arg2, param_.arg3, {}};
    std::memcpy(args.memo, param_.memo, sizeof args.memo);
    std::uint64_t token;
    {
        // The new token makes any earlier worker's report stale. running_ is raised here rather
        // than in the worker, so WaitForWorkers cannot see 0 before the thread has begun.
        std::lock_guard<std::mutex> lock(mutex_);
        param_.result = -1;
        param_.recvAllData = nullptr;
        token = ++token_;
        ++running_;
    }
    try {
        workers_.emplace_back(&StComm::St_Comm_Thread, this, token, command, args);
    } catch (const std::system_error&) {
        std::lock_guard<std::mutex> lock(mutex_);
        // No worker exists to lower the count, and leaving it raised would make the next
        // WaitForWorkers wait forever.
        --running_;
        return kTimedOut;
    }
    const std::int64_t start = options_.nowSeconds();
    for (;;) {
        options_.pause();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The result is looked at before the clock, so one that arrived during the last pause
            // still counts.
            if (param_.result != -1) return param_.result;
            // Whole seconds compared with >, so a time-out of 3 expires when the difference
            // reaches 4: between 3 and 4 seconds of real time, depending on where in a second the
            // start fell.
            if (options_.nowSeconds() - start > timeoutSec) {
                ++token_;  // whatever this worker reports from now on is dropped
                return kTimedOut;
            }
        }
    }
}

// Runs on the worker. The first five commands initialise the library for the port; the last three
// call it as it was last initialised, so for them the port only reaches the log.
int StComm::RunOnCollector(int command, const Arguments& a) {
    switch (command) {
        case kCmdMachineCode:
            collector_.DllInitFunc(a.port, kCollectorBaudRate);
            return collector_.MachineCodeGet();
        case kCmdMemoRead: {
            collector_.DllInitFunc(a.port, kCollectorBaudRate);
            const std::uint8_t buffer[256] = {};
            // The zeroed buffer only fills the parameter; St_GetMemoData takes the memo from the
            // receive record.
            return collector_.MemoCheck(1, buffer);
        }
        case kCmdMemoWrite: {
            collector_.DllInitFunc(a.port, kCollectorBaudRate);
            std::uint8_t buffer[256] = {};
            // The 8 memo bytes go first and the other 248 stay zero.
            std::memcpy(buffer, a.memo, sizeof a.memo);
            return collector_.MemoCheck(0, buffer);
        }
        case kCmdDataSetList:
            collector_.DllInitFunc(a.port, kCollectorBaudRate);
            return collector_.DataNameListCheck();
        case kCmdDataSetHeader:
            collector_.DllInitFunc(a.port, kCollectorBaudRate);
            return collector_.DataListHeaderGet(static_cast<std::uint8_t>(a.arg1), 1);
        case kCmdReqCommand:
            return collector_.ReqCommand(0xFFFF);
        case kCmdDownloadBlock:
            return collector_.DataListGetOneCycle(a.arg1, a.arg2, a.arg3);
        case kCmdDelete:
            return collector_.DataDelete(static_cast<std::uint8_t>(a.arg1), 0);
        default:
            // An unknown command counts as a library failure, so Outcome answers with the
            // library's error state.
            return 0;
    }
}

void StComm::St_Comm_Thread(std::uint64_t token, int command, Arguments args) {
    int result = 0;
    const std::uint8_t* record = nullptr;
    try {
        // Cleared before the command, so that the state Outcome reads after a failure is not left
        // over from an earlier one.
        collector_.ClearError();
        log_.Addf("St_Comm_Thread() port=%d command=%d a1=%d a2=%d a3=%d", args.port, command,
                  args.arg1, args.arg2, args.arg3);
        result = RunOnCollector(command, args);
        if (result == 1) record = collector_.GetRecvAllData();
    } catch (...) {
        result = 0;  // a worker has no one to tell but its result
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Pointer and result are stored under one lock, so Run never sees a result without its record.
    // Once Run has returned, nothing writes them until the next Run, which is why the St_
    // functions read param_.recvAllData without the lock.
    if (token == token_) {
        param_.recvAllData = record;
        param_.result = result;
    }
    // Done for dropped workers too, since WaitForWorkers counts every running thread, not only the
    // current one.
    --running_;
}

int StComm::Outcome(int result) {
    if (result == 1) return 0;
    // The library must not be asked for its error here: the timed-out worker may still be inside
    // it.
    if (result == kTimedOut) return kTimedOut;
    return collector_.GetLastErrState();
}

int StComm::St_GetMacCode(std::uint16_t port) {
    param_.port = port;
    const int r = Run(kCmdMachineCode, kCommandTimeoutSec);
    const int code = r == 1 ? recv::U16(param_.recvAllData, recv::kMachineCode) : Outcome(r);
    log_.Addf("St_GetMacCode() macCode or err=%d", code);
    return code;
}

int StComm::St_GetMemoData(std::uint16_t port, std::span<std::uint8_t, 9> memo) {
    param_.port = port;
    const int r = Run(kCmdMemoRead, kCommandTimeoutSec);
    // On failure memo keeps the caller's bytes. The 9-byte span takes the 8 memo bytes and the
    // flag byte right behind them.
    if (r == 1) Copy(param_.recvAllData, recv::kMemo, memo);
    const int code = Outcome(r);
    log_.Addf("St_GetMemoData() rtn=%d", code);
    return code;
}

int StComm::St_SetMemoData(std::uint16_t port, std::span<const std::uint8_t, 8> memo) {
    param_.port = port;
    std::memcpy(param_.memo, memo.data(), memo.size());
    const int code = Outcome(Run(kCmdMemoWrite, kCommandTimeoutSec));
    log_.Addf("St_SetMemoData() rtn=%d", code);
    return code;
}

int StComm::St_GetDataListNo(std::uint16_t port, std::span<std::uint16_t> models) {
    param_.port = port;
    const int r = Run(kCmdDataSetList, kCommandTimeoutSec);
    int code = Outcome(r);
    if (r == 1) {
        const std::uint8_t* record = param_.recvAllData;
        const std::uint8_t* list = recv::Address(record, recv::kListAddress);
        // The collector may announce up to 65,535 entries; the caller's list holds what it
        // holds.
        const std::size_t count =
            list ? std::min<std::size_t>(recv::U16(record, recv::kListCount), models.size()) : 0;
        const std::span<const std::uint8_t> entries(list, 2 * count);
        for (std::size_t i = 0; i < count; ++i) {
            // The list carries big-endian codes, except where a value already reads as a known
            // model code.
            const std::uint16_t v = nq::le::get16(entries, 2 * i);
            // Code 85 sent as bytes 00 55 (hex) reads little-endian as 21760, which is not listed,
            // so it is swapped back to 85. An entry that already reads as 85 stays as it is.
            models[i] = KnownModelCode(v) ? v : static_cast<std::uint16_t>((v >> 8) | (v << 8));
        }
        code = static_cast<int>(count);
    }
    log_.Addf("St_GetDataListNo() rtn=%d", code);
    return code;
}

// The common first half of the header functions. A non-null record tells the caller that header is
// filled and that the model's blocks may be copied; on refusal or failure header is untouched. The
// record is library memory, so callers copy from it at once.
int StComm::RunHeader(std::uint16_t port, int number, std::span<std::uint8_t, 64> header,
                      const std::uint8_t*& record) {
    record = nullptr;
    if (!IsCollectorDataSetNumber(number)) return kDataSetNumberRefused;
    param_.port = port;
    param_.arg1 = number;
    const int r = Run(kCmdDataSetHeader, kCommandTimeoutSec);
    record = r == 1 ? param_.recvAllData : nullptr;
    if (record) Copy(record, recv::kDataSetHeader, header);
    return Outcome(r);
}

int StComm::St_GetDataHeader(std::uint16_t port, int number, std::span<std::uint8_t, 64> header,
                             std::span<std::uint8_t> raw) {
    const std::uint8_t* record = nullptr;
    const int code = RunHeader(port, number, header, record);
    // The raw header area holds 516 bytes; a larger buffer gets those.
    if (record)
        Copy(record, recv::kRawHeader, raw.first(std::min(raw.size(), recv::kRawHeaderSize)));
    log_.Addf("St_GetDataHeader() rtn=%d", code);
    return code;
}

int StComm::St_GetDataHeader832(std::uint16_t port, int number, std::span<std::uint8_t, 64> header,
                                std::span<std::uint8_t, 192> table,
                                std::span<std::uint8_t, 128> channels) {
    const std::uint8_t* record = nullptr;
    const int code = RunHeader(port, number, header, record);
    if (record) {
        Copy(record, recv::kLoggerTable, table);
        // Only block form 2 fills channels; with another form the caller's bytes stay as they
        // were.
        if (header[recv::kHeaderBlockForm] == 2) Copy(record, recv::kChannelBlock, channels);
    }
    log_.Addf("St_GetDataHeader832() rtn=%d", code);
    return code;
}

int StComm::St_GetDataHeader835(std::uint16_t port, int number, std::span<std::uint8_t, 64> header,
                                std::span<std::uint8_t, 192> block192,
                                std::span<std::uint8_t, 128> block128) {
    const std::uint8_t* record = nullptr;
    const int code = RunHeader(port, number, header, record);
    if (record) {
        const std::uint8_t form = header[recv::kHeaderBlockForm];
        // Both buffers come from the same record offset and differ only in length. Just one of
        // them is written, so the caller must look at the form byte to know which.
        if (form == 1 || form == 2)
            Copy(record, recv::kChannelBlock, block128);
        else
            Copy(record, recv::kChannelBlock, block192);
    }
    log_.Addf("St_GetDataHeader835() rtn=%d", code);
    return code;
}

int StComm::St_GetDataHeader32(std::uint16_t port, int number, std::span<std::uint8_t, 64> header,
                               std::span<std::uint8_t, 196> block196) {
    const std::uint8_t* record = nullptr;
    const int code = RunHeader(port, number, header, record);
    if (record) Copy(record, recv::kHeader1111, block196);
    log_.Addf("St_GetDataHeader32() rtn=%d", code);
    return code;
}

int StComm::St_DeleteData(std::uint16_t port, int number) {
    // The number is later cut to one byte, so without this check 257 would delete data set 1.
    if (!IsCollectorDataSetNumber(number)) {
        log_.Addf("St_DeleteData() rtn=%d", kDataSetNumberRefused);
        return kDataSetNumberRefused;
    }
    param_.port = port;
    param_.arg1 = number;
    const int code = Outcome(Run(kCmdDelete, kDeleteTimeoutSec));
    log_.Addf("St_DeleteData() rtn=%d", code);
    return code;
}

int StComm::St_DownloadData(St_DownloadProgress& progress, std::uint16_t port, int number,
                            std::span<std::uint8_t> destination) {
    if (!IsCollectorDataSetNumber(number)) {
        log_.Addf("St_DownloadData() rtn=%d", kDataSetNumberRefused);
        return kDataSetNumberRefused;
    }
    // InitDataGet below runs on this thread, not through Run, so the wait has to be made here.
    WaitForWorkers();
    int count = 0;
    if (collector_.InitDataGet(&count, static_cast<std::uint8_t>(number)) != 1) {
        // Only a prepared download may report its size: a failure taken for an empty data set
        // would overwrite the files of an earlier download.
        const int err = collector_.GetLastErrState();
        if (err == kDownloadRefused) return kDownloadRefused;
        // A failure without a negative library error becomes -1, so the caller cannot take it for
        // a byte count.
        const int code = err < 0 ? err : kTimedOut;
        log_.Addf("St_DownloadData() rtn=%d", code);
        return code;
    }
    count = std::max(count, 0);
    // For 2500 bytes this gives 2 full blocks and a rest of 452, so 3 blocks; 2048 bytes give
    // exactly 2, and 0 bytes skip the loop.
    const int blocks = count / kBytesPerBlock + (count % kBytesPerBlock != 0 ? 1 : 0);
    param_.port = port;
    progress.cancel = 0;
    progress.blockCount = blocks;
    progress.blocksDone = 0;
    int block = 0, attempts = 0, retry = 0;
    while (block < blocks) {
        const int rest = count % kBytesPerBlock;
        // Only the last block may be shorter: with 2500 bytes blocks 0 and 1 ask for 1024 and
        // block 2 for 452.
        param_.arg1 = block == blocks - 1 && rest != 0 ? rest : kBytesPerBlock;
        param_.arg2 = block;
        param_.arg3 = retry;
        ++attempts;
        // A timed-out block counts as failed even if its worker succeeds later. The next Run first
        // waits for that worker, then asks for the same block with the retry flag set.
        if (Run(kCmdDownloadBlock, kBlockTimeoutSec) == 1) {
            progress.blocksDone = ++block;
            attempts = 0;
            retry = 0;
        } else {
            retry = 1;  // the collector sends the same block again
        }
        // attempts restarts at 0 after each good block, so the limit of 3 is passed only by the
        // fourth failure in a row.
        if (attempts > kRetriesPerBlock) {
            log_.Addf("St_DownloadData() rtn=%d", kDownloadBlockFailed);
            return kDownloadBlockFailed;
        }
        // Looked at between blocks only, so a cancel can take a whole block wait to act. One set
        // during the last block still returns the cancel code although every block arrived.
        if (progress.cancel) {
            log_.Addf("St_DownloadData() rtn=%d", kDownloadCancelled);
            return kDownloadCancelled;
        }
    }
    // The last worker may have reported its result without having ended; it is joined before the
    // record is fetched on this thread.
    WaitForWorkers();
    const std::uint8_t* record = collector_.GetRecvAllData();
    if (record) std::memcpy(destination.data(), record, std::min(destination.size(), recv::kSize));
    log_.Addf("St_DownloadData() rtn=%d", count);
    return count;
}

int StComm::St_IsConnect() {
    WaitForWorkers();
    std::uint8_t status[256] = {};
    const int n = link_.GetConnectNum(status, 256, kCollectorProductId, 1);
    log_.Addf("St_IsConnect() rtn=%d", n);
    return n;
}

int StComm::St_GetConnectPortNum() {
    WaitForWorkers();
    std::uint8_t status[256] = {};
    const int n = link_.GetConnectNum(status, 256, kCollectorProductId, 1);
    int port = 1;
    if (n <= 0) {
        port = -1;
    } else if (n >= 2) {
        port = -2;
    } else {
        // The position of the first non-zero status byte, counted from 1, is the port: status[4]
        // set gives 5. If no byte is set, port stays 1.
        const auto* found = std::find_if(std::begin(status), std::end(status),
                                         [](std::uint8_t s) { return s != 0; });
        if (found != std::end(status)) port = static_cast<int>(found - status) + 1;
    }
    log_.Addf("St_GetConnectPortNum() rtn=%d", port);
    return port;
}

std::int64_t StComm::St_Get_DataCollector_BaseInfo(std::uint32_t& serial, int& minutes) {
    WaitForWorkers();
    std::uint32_t serials[256] = {};
    const int found = link_.GetSerial(serials, 256, kCollectorProductId, 1);
    if (found <= 0) {
        log_.Addf("St_Get_DataCollector_BaseInfo() NqKVX844_GetSerial=%d", found);
        return kClockNoReply;
    }
    // With several collectors attached, the first one listed is used.
    const std::uint32_t handle = serials[0];
    link_.ClearCommBuf(handle, 1);
    link_.ClearCommBuf(handle, 0);
    std::uint8_t reply[256] = {};
    int size = 0;
    const int opened = link_.OpenUSBComm(handle);
    if (opened != 0) {
        log_.Addf("St_Get_DataCollector_BaseInfo() NqKVX844_OpenUSBComm=%d", opened);
    } else {
        const auto request = RdtimRequest();
        const int sent = link_.SendComm(handle, request.data(), static_cast<int>(request.size()));
        // Nothing is received unless the request was sent; size then stays 0 and the function ends
        // with kClockNoReply.
        if (sent == 0) size = link_.RecvComm(handle, reply, sizeof reply, 0);
        log_.Addf("St_Get_DataCollector_BaseInfo() NqKVX844_SendComm=%d rSize=%d", sent, size);
    }
    // The serial number is handed out even when the clock cannot be read, whereas minutes is left
    // to ParseClockReply.
    serial = handle;
    link_.CloseComm(handle);
    if (size <= 0) return kClockNoReply;
    // Keeps the span within reply, whatever size the link reports.
    const std::size_t got = std::min<std::size_t>(static_cast<std::size_t>(size), sizeof reply);
    return ParseClockReply(std::span<const std::uint8_t>(reply, got), minutes);
}

void StComm::St_DllEndFunc() {
    WaitForWorkers();
    collector_.DllEndFunc();
}

void StComm::St_ClearError() {
    WaitForWorkers();
    collector_.ClearError();
}

// The download's own codes -112, -200 and -201 have no text here and return -1, so callers must
// handle them separately.
int St_GetErrorText(int code, std::wstring& text) {
    unsigned id = 0;
    int result = 0;
    switch (code) {
        case -1:
            id = 6007;
            break;
        case -102:
            id = 6008;
            break;
        case -109:
            id = 6002;
            break;
        case -110:
            id = 6003;
            break;
        case -111:
            id = 6004;
            break;
        case -113:
            id = 6005;
            break;
        case -116:
            id = 6006;
            result = 1;
            break;
        default:
            return -1;
    }
    text = kvx844dc::LoadText(id);
    return result;
}
