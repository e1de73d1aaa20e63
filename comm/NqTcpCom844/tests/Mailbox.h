/*
 * Queues the connection results that the library posts from a thread of its own and hands them,
 * oldest first, to the test thread, which blocks until one arrives or its time-out passes.
 */
#pragma once
// The owner of the tests' connections: a mailbox, as the link library's worker keeps one.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

#include "NqTcpCom844/NqTcpCom844.h"

namespace nqtcptest {

using namespace std::chrono_literals;

struct Posted {
    std::uint32_t message;
    intptr_t wParam;
    intptr_t lParam;
};

class Mailbox {
  public:
    // The owner's context is this object's address, so the mailbox must outlive a connection that
    // may still post to it.
    Mailbox() : owner_{&Mailbox::post, this} {}
    const NqTcpComOwner* owner() const { return &owner_; }

    std::optional<Posted> wait(std::chrono::milliseconds timeout = 5s) {
        std::unique_lock lock(mutex_);
        // The predicate is tested before sleeping, so a result posted earlier returns at once.
        if (!cv_.wait_for(lock, timeout, [&] { return !queue_.empty(); })) return std::nullopt;
        Posted p = queue_.front();
        queue_.pop_front();
        return p;
    }
    std::size_t size() {
        std::lock_guard lock(mutex_);
        return queue_.size();
    }

  private:
    static void post(void* context, std::uint32_t message, intptr_t wParam, intptr_t lParam) {
        auto* self = static_cast<Mailbox*>(context);
        {
            std::lock_guard lock(self->mutex_);
            self->queue_.push_back({message, wParam, lParam});
        }
        self->cv_.notify_all();
    }

    NqTcpComOwner owner_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Posted> queue_;
};

}  // namespace nqtcptest
