/*
 * Runs a task on a worker thread while the calling thread pumps messages, and turns the way the
 * task ended into an ExecResult. The result and the busy flag live on the caller's stack and are
 * shared with the worker by reference. The worker fills in the result before its guard clears the
 * flag, and the caller reads it only after joining.
 */
#include "app/AppStuff.h"

#include <atomic>
#include <system_error>
#include <thread>

#include "CmdRunner.h"
#include "ComTextConvert.h"
#include "Tcmd.h"
#include "app/ExecResultText.h"
#include "nq/log.h"

namespace AppStuff {
namespace {

using norvaq::com::ExecResult;

constexpr const char* kModule = "HubCfgCommand";
// The code preset before the task starts; it remains when the thread cannot start or the task ends
// with an exception RunTask does not know.
constexpr int kNotFinished = 9999;
constexpr unsigned kPumpStepMs = 100;

// Clears the busy flag however the thread function ends.
class BusyGuard {
  public:
    explicit BusyGuard(std::atomic<bool>& busy) : busy_(busy) {}
    ~BusyGuard() { busy_ = false; }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

  private:
    std::atomic<bool>& busy_;
};

void RunTask(const std::function<void()>& task, ExecResult& result) {
    try {
        task();
        // Reached only if the task did not throw; it replaces the preset code with success.
        result = ExecResult();
    } catch (const ExecResult& thrown) {
        result = thrown;
    } catch (const norvaq::com::Tcmd& failed) {
        result = ExecResult(ExecResult::Error,
                            norvaq::com::WStringToAnsi(norvaq::com::TcmdFailureText(failed)), 0, 0);
    } catch (const std::exception& e) {
        result = ExecResult(ExecResult::Error, e.what(), 0, 0);
    }
}

void ThreadMain(const std::function<void()>& task, ExecResult& result,
                std::atomic<bool>& busy) noexcept {
    // Declared before the try block, so the flag is cleared after the result is stored and a
    // failure is logged. If it were never cleared, the caller would pump forever.
    BusyGuard guard(busy);
    try {
        RunTask(task, result);
    } catch (...) {
        // Nothing may leave the thread (nor a failing allocation while a result was being
        // made); the preset result stands for "ended unknown".
        nq::log::write(nq::log::Level::Error, kModule, "task ended by an unknown exception");
    }
}

}  // namespace

ExecResult ExecuteInOtherThread(const std::function<void()>& task) {
    ExecResult result(kNotFinished);
    std::atomic<bool> busy{true};
    std::thread worker;
    try {
        // Capturing by reference relies on the join below, which keeps the locals alive until the
        // worker is done.
        worker = std::thread([&] { ThreadMain(task, result, busy); });
    } catch (const std::system_error& e) {
        nq::log::write(nq::log::Level::Error, kModule, "cannot start the task thread: %s",
                       e.what());
        return result;
    }
    while (busy) PumpMessagesFor(kPumpStepMs);
    // The flag falls shortly before the thread ends, so the join is still needed; destroying a
    // joinable std::thread terminates the program.
    worker.join();
    return result;
}

}  // namespace AppStuff
