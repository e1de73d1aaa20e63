#pragma once
// One HTTP session of the update check over libcurl: a proxy choice, one server (host and port)
// and a GET request at a time on the same connection. The steps keep the failure points of the
// check (open the session, name the server, open the request, send) so that each can be logged
// by its name. Send blocks; the check runs it on its worker thread and may cut it short from the
// window thread through the cancel flag and Wake.
//
// What the server sends back is only ever read into memory, and at most kMaxReplyBytes of it:
// a reply is a short text file.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

struct ProxySettings {
    bool use = false;      // false: the system's settings (the http_proxy environment)
    std::wstring address;  // proxy host
    std::uint32_t port = 0;
};

struct HttpTimeouts {
    std::chrono::milliseconds connect{60000};  // name resolution and connect
    std::chrono::milliseconds idle{30000};     // no byte of the reply for this long
};

enum class FetchOutcome {
    Reply,         // a whole reply came (whatever its status)
    RequestError,  // connect, send or receive failed, or the reply was cut or no HTTP
    Cancelled,
};

struct FetchResult {
    FetchOutcome outcome = FetchOutcome::RequestError;
    // The reply's Content-Length bytes. Empty when the reply announced no length or more than
    // kMaxReplyBytes (such a body is not read at all).
    std::string body;
    bool withoutLength = false;
    bool tooLarge = false;
    int code = 0;  // libcurl's code of a request error
};

class HttpSession {
  public:
    static constexpr std::size_t kMaxReplyBytes = 1 << 20;

    // False when the HTTP library cannot be set up in this process.
    static bool PlatformReady();

    HttpSession();
    ~HttpSession();
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    // Each step: 0, or libcurl's error code.
    int Open(const ProxySettings& proxy);
    // The server every request goes to: a host name or an address, nothing more.
    int Connect(const std::wstring& host, unsigned port);
    // The path of the next request (encoded where it holds characters a URL cannot).
    int OpenRequest(const std::wstring& path);
    const std::string& Url() const { return url_; }

    // Sends the request and reads the reply. onHeaders runs on the calling thread once the
    // reply's headers are in.
    FetchResult Send(const HttpTimeouts& timeouts, const std::atomic<bool>& cancel,
                     const std::function<void()>& onHeaders);
    // From another thread: makes a Send in progress look at its cancel flag now.
    void Wake();

  private:
    struct Transfer;
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self);

    void* multi_ = nullptr;      // CURLM*
    void* easy_ = nullptr;       // CURL*
    void* urlHandle_ = nullptr;  // CURLU*
    void* headers_ = nullptr;    // curl_slist*
    std::string proxy_;
    std::string url_;
};
