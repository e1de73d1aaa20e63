/*
 * Drives one command from its first request to its last answer and turns every exception into a
 * returned ExecResult. The link work is left to the virtual methods, while the command decides
 * through needsPoll how many exchanges follow.
 */
#include "Executor.h"

#include <chrono>
#include <exception>
#include <thread>

#include "ArgException.h"
#include "nq/log.h"

namespace norvaq::com {
namespace {

constexpr const char* kModule = "HubCfgCommand";
constexpr int kUnknownFault = 9999;

void SleepMs(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

ExecResult Executor::execute(Icmd& command) {
    try {
        begin(command, kCommandDeadlineMs);
        Icmd::State state = Icmd::StateFirst;
        ByteVector request = command.buildRequest(state);
        send(padFrame(request));
        for (;;) {
            receive(state, command);
            if (!command.needsPoll(state)) break;
            state = Icmd::StatePoll;
            // Cancel and deadline are looked at only here, between exchanges. A cancel asked for
            // during the sleep waits for the next answer, and a command without polling never gets
            // here.
            handleCancel(command);
            checkTimeout();
            SleepMs(command.pollInterval(Icmd::StatePoll));
            request = command.buildRequest(state);
            send(padFrame(request));
        }
        command.finish();
        return ExecResult();
    } catch (const ExecResult& result) {
        // Must come before the ComLibException handler, which would also catch this derived type
        // and lose its kind and message.
        return result;
    } catch (const ArgException& e) {
        return ExecResult(ExecResult::Error, e.name(), 0, 0);
    } catch (const ComLibException& e) {
        nq::log::write(nq::log::Level::Debug, kModule, "command failed: %s", e.describe().c_str());
        // Only the main code reaches the caller; the subcode is just logged.
        return ExecResult(e.code());
    } catch (const std::exception& e) {
        nq::log::write(nq::log::Level::Error, kModule, "command failed: %s", e.what());
        return ExecResult(kUnknownFault);
    } catch (...) {
        nq::log::write(nq::log::Level::Error, kModule, "command failed: unknown exception");
        return ExecResult(kUnknownFault);
    }
}

}  // namespace norvaq::com
