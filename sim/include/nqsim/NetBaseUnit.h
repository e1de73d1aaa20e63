#pragma once
// A simulated network base unit: TCP on 127.0.0.1 at a port the system chooses. Each connection
// gets the login exchange first: the unit sends its prompt ("login:"), reads the password up to
// a carriage return and answers "OK" when it matches, "NG" when not (and then closes the
// connection). After "OK" the connection carries T-frames, answered as TFrameUnit describes,
// with the same replies and faults as the USB unit; cutAfter closes the connection.
//
//     nqsim::NetBaseUnit unit({.serial = 0x2A0012AB, .password = "secret"});
//     ... host connects to 127.0.0.1:unit.port(), logs in, sends requests ...
//     unit.setLogin({.prompt = ""});              // later connections get no prompt
//     unit.setAcceptPaused(true);                 // connects stay pending (a slow unit)
//     unit.hangUpAll();                           // cut every connection now
//
// Several connections may be open at once, each served on its own thread; the replies, faults
// and the record of requests are shared. What the host sends as password is kept for tests
// (loginAttempts) and never logged.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "nq/fd.h"
#include "nqsim/TFrameUnit.h"

namespace nqsim {

struct NetBaseUnitOptions {
    std::uint32_t serial = 0x2A0012AB;
    // The password the unit accepts, without the carriage return that ends it on the line.
    std::string password{};
    // Further parameters of the unit-information answer (RUINF), such as NAME, FWV or RFV.
    TFrameParams unitInfo{};
};

// How the unit behaves in the login exchange of the connections that come after setLogin.
struct Login {
    std::string prompt = "login:";             // empty: no prompt at all
    std::chrono::milliseconds promptDelay{0};  // after the connect, before the prompt
    bool refuse = false;                       // refuse the right password too
    std::optional<std::string> answer{};       // sent in place of "OK" or "NG"
    // Close the connection as soon as the password has come, without an answer.
    bool hangUpAtPassword = false;
};

struct LoginAttempt {
    std::string password;  // as received, without the carriage return
    bool accepted = false;
};

class NetBaseUnit : public TFrameUnit {
  public:
    // Listens at once. Throws std::system_error when no socket can be had.
    explicit NetBaseUnit(const NetBaseUnitOptions& options = {});
    // Stops listening, cuts every connection and joins their threads.
    ~NetBaseUnit() override;

    static constexpr const char* host() { return "127.0.0.1"; }
    std::uint16_t port() const { return port_; }

    void setLogin(Login login);
    // While paused the unit takes no connection: a connect stays pending (the system drops its
    // first tries and the host's system tries again later, after about 1, 3, 7 ... s). Resuming
    // takes the pending connects. Connections already open are not affected.
    void setAcceptPaused(bool paused);
    // Closes every open connection now, as a cable pulled in the middle of anything.
    void hangUpAll();

    std::size_t connectionsAccepted() const;
    std::size_t openConnections() const;
    // Waits until the count of open connections is `count` (true) or the time-out passed.
    bool waitForOpenConnections(std::size_t count, std::chrono::milliseconds timeout) const;
    std::vector<LoginAttempt> loginAttempts() const;
    bool waitForLoginAttempts(std::size_t count, std::chrono::milliseconds timeout) const;

  private:
    class Connection;

    void acceptLoop();
    void acceptPending();
    void reapFinished();
    void serve(Connection& connection);
    bool logIn(Connection& connection, Reader& reader);

    NetBaseUnitOptions options_;
    nq::UniqueFd listen_;
    std::uint16_t port_ = 0;
    nq::UniqueFd wakeRead_;
    nq::UniqueFd wakeWrite_;
    std::atomic<bool> stopping_{false};

    // Under mutex_ (TFrameUnit's, shared with the waits).
    Login login_;
    bool paused_ = false;
    nq::UniqueFd holder_;  // the unit's own connect that keeps the queue full while paused
    std::uint16_t holderPort_ = 0;
    std::vector<std::unique_ptr<Connection>> connections_;
    std::size_t accepted_ = 0;
    std::vector<LoginAttempt> attempts_;

    std::thread acceptThread_;
};

}  // namespace nqsim
