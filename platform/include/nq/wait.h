#pragma once
// Waiting for something that another thread or process brings about, with a deadline.
#include <chrono>
#include <thread>

namespace nq {

// Asks `done` until it says yes or `timeout` has passed, sleeping `step` between asks. Returns
// whether it said yes; it is asked once more at the deadline, so a late yes still counts.
template <class Done>
bool waitUntil(Done&& done, std::chrono::steady_clock::duration timeout,
               std::chrono::steady_clock::duration step = std::chrono::milliseconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        std::this_thread::sleep_for(step);
    }
    return static_cast<bool>(done());
}

}  // namespace nq
