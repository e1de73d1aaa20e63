/*
 * Lets tests run the collector code without a device. Each FakeCollector call passes through one
 * private function that records it, tracks how many run at once and lets the test's script decide
 * the result. Received data travels through the shared record, which the script fills and the code
 * under test reads by pointer. FakeLink has no script and answers from fields set beforehand. A
 * Gate can hold a scripted call in place while a test looks at the other threads.
 */
#pragma once
// Stand-ins for the two device libraries: a collector library whose every call is recorded and
// scripted, and a USB link with canned answers.
#include <sys/mman.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "collector/CollectorLibrary.h"
#include "collector/RecvRecord.h"

namespace kvxtest {

struct Call {
    Call(std::string n, int a_ = 0, int b_ = 0, int c_ = 0)
        : name(std::move(n)), a(a_), b(b_), c(c_) {}
    std::string name;
    int a = 0, b = 0, c = 0;
    std::vector<std::uint8_t> bytes;  // MemoCheck: the 8 bytes it got
    // The bytes are left out of the comparison, so a test that cares what MemoCheck received must
    // compare them itself.
    bool operator==(const Call& o) const {
        return name == o.name && a == o.a && b == o.b && c == o.c;
    }
};

inline std::ostream& operator<<(std::ostream& os, const Call& c) {
    return os << c.name << "(" << c.a << "," << c.b << "," << c.c << ")";
}

// Blocks the calls that wait on it until it is opened.
class Gate {
  public:
    void Wait() {
        std::unique_lock<std::mutex> lock(m_);
        // The predicate covers spurious wake-ups and a gate opened before the wait. Nothing closes
        // a gate again, so later waits return at once.
        cv_.wait(lock, [this] { return open_; });
    }
    void Open() {
        std::lock_guard<std::mutex> lock(m_);
        open_ = true;
        cv_.notify_all();
    }
    bool IsOpen() {
        std::lock_guard<std::mutex> lock(m_);
        return open_;
    }

  private:
    std::mutex m_;
    std::condition_variable cv_;
    bool open_ = false;
};

class FakeCollector : public CollectorLibrary {
  public:
    // What a call does; returns the library's 1 or 0 (and may set err). Default: 1.
    std::function<int(const Call&)> behaviour;
    std::atomic<int> err{1};
    // Sized once for the whole record. Resizing it would invalidate the pointers handed out by
    // GetRecvAllData.
    std::vector<std::uint8_t> record = std::vector<std::uint8_t>(recv::kSize);

    ~FakeCollector() override {
        if (list_) ::munmap(list_, listSize_);
    }

    // A data-set list as the library leaves it: entries in low memory, count at 56.
    void SetList(const std::vector<std::uint16_t>& entries, std::uint16_t count) {
        // mmap refuses a length of 0, so an empty list still maps two bytes.
        listSize_ = std::max<std::size_t>(entries.size() * 2, 2);
        // MAP_32BIT places the list in the low 2 GB, because the record holds its address in only
        // four bytes; a higher address would lose its upper half in the cast below.
        list_ = static_cast<std::uint8_t*>(::mmap(nullptr, listSize_, PROT_READ | PROT_WRITE,
                                                  MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0));
        ASSERT_NE(list_, MAP_FAILED);
        if (!entries.empty()) std::memcpy(list_, entries.data(), entries.size() * 2);
        const auto address = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(list_));
        std::memcpy(record.data() + recv::kListAddress, &address, 4);
        std::memcpy(record.data() + recv::kListCount, &count, 2);
    }

    // Returns a copy made under the lock, so a test can walk through it while other threads go on
    // recording.
    std::vector<Call> Calls() {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    // The most calls that ever ran at once.
    int MostAtOnce() const { return most_; }

    int DllInitFunc(int port, int baudRate) override {
        // Opening a session clears the last error, so a code set by an earlier scripted call does
        // not survive into the next one.
        err = 1;
        return Do({"DllInitFunc", port, baudRate});
    }
    void DllEndFunc() override { Do({"DllEndFunc"}); }
    void ClearError() override {
        err = 1;
        Do({"ClearError"});
    }
    int GetLastErrState() override { return err; }
    const std::uint8_t* GetRecvAllData() override { return record.data(); }
    int MachineCodeGet() override { return Do({"MachineCodeGet"}); }
    int MemoCheck(int mode, const std::uint8_t* buffer) override {
        Call c{"MemoCheck", mode};
        // Only mode 0 reads the buffer, which must then hold at least 8 bytes; in other modes the
        // pointer is not touched.
        if (mode == 0) c.bytes.assign(buffer, buffer + 8);
        return Do(c);
    }
    int ReqCommand(std::uint16_t value) override { return Do({"ReqCommand", value}); }
    int DataNameListCheck() override { return Do({"DataNameListCheck"}); }
    int DataListHeaderGet(std::uint8_t index, int closeFlag) override {
        return Do({"DataListHeaderGet", index, closeFlag});
    }
    int InitDataGet(int* count, std::uint8_t index) override {
        Call c{"InitDataGet", index, *count};
        const int r = Do(c);
        // The caller's count is recorded first and replaced only on success; after a failure it
        // keeps its old value.
        if (r == 1) *count = initCount;
        return r;
    }
    int DataListGetOneCycle(int blockLength, int blockIndex, int mode) override {
        return Do({"DataListGetOneCycle", blockLength, blockIndex, mode});
    }
    int DataDelete(std::uint8_t index, std::uint8_t sub) override {
        return Do({"DataDelete", index, sub});
    }

    int initCount = 0;  // what InitDataGet reports

  private:
    int Do(const Call& call) {
        const int now = ++inside_;
        // Raises the maximum without a lock. A failed exchange loads the current maximum into m,
        // and the loop ends once m has reached now: with now = 2 and another thread storing 3
        // first, 3 stays.
        for (int m = most_; now > m && !most_.compare_exchange_weak(m, now);) {
        }
        {
            // The lock covers only the recording. Holding it during the script would block Calls()
            // and all other calls while one waits at a gate.
            std::lock_guard<std::mutex> lock(mutex_);
            calls_.push_back(call);
        }
        int r = 1;
        // ClearError and DllInitFunc are recorded but never reach the script, so opening a session
        // cannot be made to fail this way.
        if (behaviour && call.name != "ClearError" && call.name != "DllInitFunc")
            r = behaviour(call);
        --inside_;
        return r;
    }

    std::mutex mutex_;
    std::vector<Call> calls_;
    std::atomic<int> inside_{0};
    std::atomic<int> most_{0};
    std::uint8_t* list_ = nullptr;
    std::size_t listSize_ = 0;
};

// The list of calls has no lock here, so the link must be used by one thread at a time.
class FakeLink : public LinkLibrary {
  public:
    int connectNum = 0;
    std::vector<std::uint8_t> status;  // copied into the caller's status bytes
    int serialCount = 0;
    std::uint32_t serial = 0;
    int openResult = 0;
    int sendResult = 0;
    std::vector<std::uint8_t> reply;
    std::vector<std::string> calls;

    int GetConnectNum(std::uint8_t* s, int size, std::uint16_t, int) override {
        calls.push_back("GetConnectNum");
        // Copies no more than the caller's size; with a shorter status the rest of the caller's
        // buffer keeps its contents.
        std::copy_n(status.begin(), std::min<std::size_t>(status.size(), size), s);
        return connectNum;
    }
    int GetSerial(std::uint32_t* serials, int, std::uint16_t, int) override {
        calls.push_back("GetSerial");
        // One serial is written whatever the count says; with a count of 0 the buffer stays
        // untouched.
        if (serialCount > 0) serials[0] = serial;
        return serialCount;
    }
    int ClearCommBuf(std::uint32_t, int which) override {
        calls.push_back("ClearCommBuf" + std::to_string(which));
        return 0;
    }
    int OpenUSBComm(std::uint32_t) override {
        calls.push_back("OpenUSBComm");
        return openResult;
    }
    int SendComm(std::uint32_t, const std::uint8_t*, int) override {
        calls.push_back("SendComm");
        return sendResult;
    }
    int RecvComm(std::uint32_t, std::uint8_t* buffer, int maxLength, int timeoutSec) override {
        calls.push_back("RecvComm" + std::to_string(timeoutSec));
        // The reply is cut to the caller's limit and is not used up, so each receive gets it again
        // from the start.
        const int n = std::min<int>(static_cast<int>(reply.size()), maxLength);
        std::memcpy(buffer, reply.data(), n);
        return n;
    }
    int CloseComm(std::uint32_t) override {
        calls.push_back("CloseComm");
        return 0;
    }
};

}  // namespace kvxtest
