#pragma once
// A simulated update server: HTTP/1.1 on 127.0.0.1 at a port the system chooses. It serves the
// files it was given (version-information texts, any bytes) at their paths with status 200 and a
// Content-Length, anything else with 404 and a small HTML page, and keeps each connection open for
// further requests as a web server does.
//
//     nqsim::UpdateServer server;
//     server.setFile("/upd/AppVerInfo_App.txt", text);
//     server.setReply("/upd/AppVerInfo_Fw.txt", {.status = 200, .body = "...",
//                                                .contentLength = false});
//     server.setFault({.kind = nqsim::UpdateFault::Cut, .cutAfter = 10, .count = 2});
//     ... host sends GET http://127.0.0.1:server.port()/upd/AppVerInfo_App.txt ...
//     server.requests();   // what the host asked, in order
//
// A request in the absolute form a proxy receives ("GET http://host/path") is answered from
// its path, so the server can stand in for a proxy too.
//
// A fault applies to the next `count` requests (every request when count is negative), whatever
// their path, and then the server answers normally again, so that a host's retries can be seen
// to succeed. Each connection is served on its own thread; the files, the fault and the record of
// requests are shared.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "nq/fd.h"

namespace nqsim {

// One reply as the server sends it for a path.
struct UpdateReply {
    int status = 200;
    std::string body{};
    // Send "Content-Length"; without it the body runs to the end of the connection, which the
    // server then closes.
    bool contentLength = true;
    // Further header lines, each ending in CR LF.
    std::string extraHeaders{};
    // How long the server thinks before it answers this path.
    std::chrono::milliseconds delay{0};
};

enum class UpdateFault {
    None,
    NotFound,  // 404 with the HTML page, whatever the path
    Slow,      // wait `delay` before the status line, then send the body in pieces of
               // `pieceSize` bytes `delay` apart
    Cut,       // the headers with the whole Content-Length, `cutAfter` bytes of the body, close
    Garbage,   // bytes that are no HTTP reply at all, then close
    HangUp,    // close the connection without any answer
    Silent,    // read the request and answer nothing, keeping the connection open
};

struct UpdateFaultPlan {
    UpdateFault kind = UpdateFault::None;
    std::chrono::milliseconds delay{0};
    std::size_t pieceSize = 16;
    std::size_t cutAfter = 0;
    int count = -1;
};

struct UpdateRequest {
    std::string method;
    std::string target;   // as on the request line: path and query, or the absolute form
    std::string version;  // "HTTP/1.1"
    std::vector<std::pair<std::string, std::string>> headers;  // names as sent
    std::size_t connection = 0;  // which connection it came on (1, 2, ...)

    // The first header of this name (ASCII case ignored), or null.
    const std::string* header(const std::string& name) const;
};

class UpdateServer {
  public:
    // Listens at once. Throws std::system_error when no socket can be had.
    UpdateServer();
    // Stops listening, cuts every connection (a slow or silent one included) and joins.
    ~UpdateServer();
    UpdateServer(const UpdateServer&) = delete;
    UpdateServer& operator=(const UpdateServer&) = delete;

    static constexpr const char* host() { return "127.0.0.1"; }
    std::uint16_t port() const { return port_; }

    void setFile(const std::string& path, std::string body);
    void setReply(const std::string& path, UpdateReply reply);
    void removeFile(const std::string& path);
    void setFault(UpdateFaultPlan plan);

    std::vector<UpdateRequest> requests() const;
    std::size_t connectionsAccepted() const;
    // Waits until `count` requests have come (true) or the time-out passed.
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;

  private:
    struct Connection;

    void acceptLoop();
    void serve(Connection& connection);
    // Sleeps for d unless the server stops first; false when it stops.
    bool pause(std::chrono::milliseconds d) const;
    bool sendAll(int fd, const std::string& bytes) const;

    nq::UniqueFd listen_;
    std::uint16_t port_ = 0;
    nq::UniqueFd wakeRead_;
    nq::UniqueFd wakeWrite_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool stopping_ = false;
    std::map<std::string, UpdateReply> replies_;
    UpdateFaultPlan fault_;
    std::vector<UpdateRequest> requests_;
    std::vector<std::unique_ptr<Connection>> connections_;

    std::thread acceptThread_;
};

}  // namespace nqsim
