#pragma once
// A scripted stand-in for the base-unit link library, and a notice target that hands the
// runner's notices to the test thread through the pump, as a window's event queue would.
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CmdLink.h"
#include "CmdRunner.h"
#include "TFrame.h"
#include "nq/pump.h"

namespace cmdtest {

// What one receive delivers: a frame, or a negative link code.
struct Receipt {
    TFrameBytes frame;
    int code = 0;  // 0: deliver frame
};

inline TFrameBytes Text(const std::string& s) {
    return TFrameBytes(s.begin(), s.end());
}

// An answer with size code "2" from name and params.
inline TFrameBytes AnswerFrame(const std::string& name, const TFrameParams& params) {
    return BuildTFrame(params, name);
}

inline Receipt Status(const std::string& name, const char* status) {
    return {AnswerFrame(name, {{"STATUS", Text(status)}}), 0};
}

inline Receipt Code(int code) {
    return {{}, code};
}

// Every call lands in calls() as one line: "openUSB 5", "openLAN host:port", "close 5",
// "send 5 NAME", "recv 5 t=5"; purges are not recorded (they come in pairs before every send).
// Results are taken from the queues in order; an empty queue gives success, and a receive
// without a scripted receipt answers STATUS 0002/0000 under the name of the last request.
class FakeLink : public CmdLink {
  public:
    int OpenUSB(int serial) override {
        std::lock_guard lock(mutex_);
        calls_.push_back("openUSB " + std::to_string(serial));
        return Take(usbOpen_);
    }
    int OpenLAN(const std::string& host, std::uint16_t port, const std::string& password,
                int& handle) override {
        std::lock_guard lock(mutex_);
        calls_.push_back("openLAN " + host + ":" + std::to_string(port));
        passwords_.push_back(password);
        const int r = Take(lanOpen_);
        handle = r == 0 ? nextLanHandle_++ : 0;
        return r;
    }
    int Close(int handle) override {
        std::lock_guard lock(mutex_);
        calls_.push_back("close " + std::to_string(handle));
        return 0;
    }
    int ClearBuf(int, int) override { return 0; }
    int Send(int handle, const std::uint8_t* bytes, int length) override {
        std::function<void(int)> hook;
        int r;
        int count;
        {
            std::lock_guard lock(mutex_);
            TFrameBytes frame(bytes, bytes + length);
            TFrameAnswer parsed;
            ParseTFrameResponse(frame, parsed);
            lastName_ = parsed.name;
            sent_.push_back(frame);
            calls_.push_back("send " + std::to_string(handle) + " " + parsed.name);
            r = Take(send_);
            count = static_cast<int>(sent_.size());
            hook = onSend_;
        }
        if (hook) hook(count);
        return r;
    }
    int Recv(int handle, std::uint8_t* buffer, int capacity, int timeoutSec) override {
        std::function<void(int)> hook;
        Receipt receipt;
        int count;
        {
            std::lock_guard lock(mutex_);
            calls_.push_back("recv " + std::to_string(handle) + " t=" + std::to_string(timeoutSec));
            count = ++receives_;
            if (!receipts_.empty()) {
                receipt = receipts_.front();
                receipts_.pop_front();
            } else {
                receipt = Status(lastName_, "0002/0000");
            }
            hook = onRecv_;
        }
        if (hook) hook(count);
        if (receipt.code != 0) return receipt.code;
        if (static_cast<int>(receipt.frame.size()) > capacity) return -27;
        std::copy(receipt.frame.begin(), receipt.frame.end(), buffer);
        return static_cast<int>(receipt.frame.size());
    }

    // Scripting, before the run.
    void QueueUsbOpen(std::vector<int> results) { Append(usbOpen_, results); }
    void QueueLanOpen(std::vector<int> results) { Append(lanOpen_, results); }
    void QueueSend(std::vector<int> results) { Append(send_, results); }
    void QueueReceipts(std::vector<Receipt> r) {
        for (auto& x : r) receipts_.push_back(std::move(x));
    }
    // Runs on the worker thread with the count of receives (sends) so far, before it returns.
    void OnRecv(std::function<void(int)> hook) { onRecv_ = std::move(hook); }
    void OnSend(std::function<void(int)> hook) { onSend_ = std::move(hook); }

    // Reading, after the run.
    std::vector<std::string> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    std::vector<std::string> callsStartingWith(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& c : calls())
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        return out;
    }
    std::vector<TFrameBytes> sent() const {
        std::lock_guard lock(mutex_);
        return sent_;
    }
    std::vector<std::string> passwords() const {
        std::lock_guard lock(mutex_);
        return passwords_;
    }

  private:
    static int Take(std::deque<int>& q) {
        if (q.empty()) return 0;
        const int r = q.front();
        q.pop_front();
        return r;
    }
    static void Append(std::deque<int>& q, const std::vector<int>& v) {
        q.insert(q.end(), v.begin(), v.end());
    }

    mutable std::mutex mutex_;
    std::deque<int> usbOpen_, lanOpen_, send_;
    std::deque<Receipt> receipts_;
    std::function<void(int)> onRecv_, onSend_;
    std::vector<std::string> calls_;
    std::vector<TFrameBytes> sent_;
    std::vector<std::string> passwords_;
    std::string lastName_;
    int receives_ = 0;
    int nextLanHandle_ = 1;
};

struct Notice {
    unsigned message;
    CmdThreadParam* param;
    std::intptr_t lParam;
    bool operator==(const Notice&) const = default;
};

// Queues notices from the worker; the pump hook, installed on the constructing (test) thread,
// delivers them there, as a window's event loop would.
class PumpedWindow : public CmdNotifyWindow {
  public:
    PumpedWindow() : owner_(std::this_thread::get_id()) {
        nq::pump::setHook([this] { Deliver(); });
    }
    ~PumpedWindow() override { nq::pump::clearHook(); }

    void PostCmdNotice(unsigned message, CmdThreadParam* param,
                       std::intptr_t lParam) noexcept override {
        std::lock_guard lock(mutex_);
        queued_.push_back({message, param, lParam});
    }

    // Test thread: waits for the run while pumping, then takes the last notices too.
    void RunToEnd(CmdThreadParam& run) {
        while (run.busy) PumpMessagesFor(100);
        nq::pump::DispatchPending();
    }

    const std::vector<Notice>& received() const { return received_; }
    int pumps() const { return pumps_.load(); }
    bool deliveredOnOwnerThread() const { return onOwnerThreadOnly_; }

  private:
    void Deliver() {
        ++pumps_;
        if (std::this_thread::get_id() != owner_) onOwnerThreadOnly_ = false;
        std::lock_guard lock(mutex_);
        received_.insert(received_.end(), queued_.begin(), queued_.end());
        queued_.clear();
    }

    std::thread::id owner_;
    std::mutex mutex_;
    std::vector<Notice> queued_;
    std::vector<Notice> received_;
    std::atomic<int> pumps_{0};
    bool onOwnerThreadOnly_ = true;
};

}  // namespace cmdtest
