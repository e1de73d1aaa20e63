/*
 * Runs HTTP GET requests through one libcurl easy handle, driven by a multi handle so that a
 * transfer can be timed out and cancelled while it waits. Open prepares the handles and Connect
 * the server part of the URL; both must succeed before OpenRequest adds the path, and Send then
 * performs the request. While Send runs, the two callbacks collect the body and its flags in a
 * Transfer and push its deadline forward. Send finally turns that state and libcurl's own result
 * into a FetchResult.
 */
#include "http/HttpSession.h"

#include <curl/curl.h>

#include <algorithm>

#include "nq/codepage.h"

namespace {

using Clock = std::chrono::steady_clock;

CURLM* M(void* p) {
    return static_cast<CURLM*>(p);
}
CURL* E(void* p) {
    return static_cast<CURL*>(p);
}
CURLU* U(void* p) {
    return static_cast<CURLU*>(p);
}

}  // namespace

// The state of one Send, living on its stack; the callbacks reach it through the data pointers set
// on the easy handle.
struct HttpSession::Transfer {
    CURL* easy = nullptr;
    std::string body;
    bool lengthKnown = false;
    curl_off_t length = 0;
    bool withoutLength = false;
    bool tooLarge = false;
    bool headersDone = false;
    const std::function<void()>* onHeaders = nullptr;
    Clock::time_point deadline;
    std::chrono::milliseconds idle{0};

    // Makes the limit count from the last data received: with an idle limit of 30 s, a chunk
    // arriving at second 50 moves the deadline to second 80.
    void activity() { deadline = Clock::now() + idle; }
};

bool HttpSession::PlatformReady() {
    // The static runs the global initialisation once per process and keeps its outcome, so a
    // failure is also the answer to later calls.
    static const bool ready = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    return ready;
}

HttpSession::HttpSession() = default;

HttpSession::~HttpSession() {
    // The easy handle has to leave the multi handle before either is cleaned up, and the header
    // list goes last because the easy handle refers to it without a copy. The tests allow for a
    // session that was opened partly or not at all.
    if (multi_ && easy_) curl_multi_remove_handle(M(multi_), E(easy_));
    if (easy_) curl_easy_cleanup(E(easy_));
    if (multi_) curl_multi_cleanup(M(multi_));
    if (urlHandle_) curl_url_cleanup(U(urlHandle_));
    if (headers_) curl_slist_free_all(static_cast<curl_slist*>(headers_));
}

int HttpSession::Open(const ProxySettings& proxy) {
    multi_ = curl_multi_init();
    easy_ = curl_easy_init();
    // On a failure here or below, what was created stays in the members for the destructor to
    // release.
    if (!multi_ || !easy_) return CURLE_OUT_OF_MEMORY;
    CURL* e = E(easy_);
    // The refresh flag of the request: no cached copy on the way may answer.
    curl_slist* list = curl_slist_append(nullptr, "Pragma: no-cache");
    if (list) headers_ = list;
    // A failed append returns null and leaves the old list intact, so headers_ is replaced only on
    // success and the first entry is still freed.
    if (list && (list = curl_slist_append(list, "Cache-Control: no-cache"))) headers_ = list;
    if (!list) return CURLE_OUT_OF_MEMORY;

    CURLcode rc = CURLE_OK;
    // The first failure sticks: later options are skipped and its code is what Open returns.
    auto set = [&](CURLoption option, auto value) {
        if (rc == CURLE_OK) rc = curl_easy_setopt(e, option, value);
    };
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, 10L);
    set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    set(CURLOPT_HTTPGET, 1L);
    set(CURLOPT_HTTPHEADER, static_cast<curl_slist*>(headers_));
    set(CURLOPT_WRITEFUNCTION, &HttpSession::onBody);
    set(CURLOPT_HEADERFUNCTION, &HttpSession::onHeader);
    if (proxy.use) {
        // The named proxy for every host, whatever the environment says.
        proxy_ = nq::codepage::wideToUtf8(proxy.address) + ":" + std::to_string(proxy.port);
        set(CURLOPT_PROXY, proxy_.c_str());
        set(CURLOPT_NOPROXY, "");
    }
    return rc;
}

// Nothing is sent yet; this only fills the URL handle. Failures are CURLU codes, unlike those of
// Open, but 0 means success in both.
int HttpSession::Connect(const std::wstring& host, unsigned port) {
    if (!urlHandle_) urlHandle_ = curl_url();
    if (!urlHandle_) return CURLUE_OUT_OF_MEMORY;
    if (host.empty()) return CURLUE_NO_HOST;
    // Set as a host part of its own, so that what the host text holds (a user, a port, a path)
    // can never make the request go elsewhere: such a text is refused.
    const std::string name = nq::codepage::wideToUtf8(host);
    // So "[::1]" passes, while "host:8080" is refused for its colon.
    const bool bracketed = name.front() == '[';  // an IPv6 address holds colons
    // The cast to unsigned keeps UTF-8 bytes of 0x80 and above, negative where char is signed,
    // from counting as control characters.
    for (char c : name)
        if (c == '@' || c == '/' || c == '\\' || c == '?' || c == '#' || c == ' ' ||
            (c == ':' && !bracketed) || static_cast<unsigned char>(c) < 0x20)
            return CURLUE_BAD_HOSTNAME;
    CURLUcode rc = curl_url_set(U(urlHandle_), CURLUPART_SCHEME, "http", 0);
    if (rc == CURLUE_OK) rc = curl_url_set(U(urlHandle_), CURLUPART_HOST, name.c_str(), 0);
    if (rc == CURLUE_OK)
        rc = curl_url_set(U(urlHandle_), CURLUPART_PORT, std::to_string(port).c_str(), 0);
    return rc;
}

int HttpSession::OpenRequest(const std::wstring& path) {
    if (!urlHandle_ || !easy_) return CURLUE_NO_HOST;
    const std::string p = nq::codepage::wideToUtf8(path);
    // Encoding lets the path hold characters that a URL cannot carry as they are; a blank becomes
    // %20.
    CURLUcode rc = curl_url_set(U(urlHandle_), CURLUPART_PATH, p.c_str(), CURLU_URLENCODE);
    if (rc != CURLUE_OK) return rc;
    char* full = nullptr;
    rc = curl_url_get(U(urlHandle_), CURLUPART_URL, &full, CURLU_NO_DEFAULT_PORT);
    if (rc != CURLUE_OK) return rc;
    url_ = full;
    curl_free(full);
    return curl_easy_setopt(E(easy_), CURLOPT_URL, url_.c_str());
}

std::size_t HttpSession::onHeader(char* data, std::size_t size, std::size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    const std::size_t bytes = size * count;
    t->activity();
    long status = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
    // libcurl delivers headers line by line, and the empty line closes a header block. The data
    // are not NUL-terminated, hence the test by size.
    const bool blank = bytes <= 2 && (bytes == 0 || data[0] == '\r' || data[0] == '\n');
    // The headers of a redirect that is followed, or of an interim reply, are not the reply's.
    if (blank && !t->headersDone && status >= 200 && !(status >= 300 && status < 400)) {
        // Set before the call, so the caller hears of the headers at most once per Send.
        t->headersDone = true;
        if (t->onHeaders && *t->onHeaders) (*t->onHeaders)();
    }
    return bytes;
}

std::size_t HttpSession::onBody(char* data, std::size_t size, std::size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    const std::size_t bytes = size * count;
    t->activity();
    // The length is settled at the first body bytes, when the headers are complete, and then holds
    // for the rest of the transfer.
    if (!t->lengthKnown) {
        curl_off_t length = -1;
        curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        // Returning short ends the transfer: neither body is read.
        if (length < 0) {
            t->withoutLength = true;
            return 0;
        }
        if (static_cast<std::uint64_t>(length) > kMaxReplyBytes) {
            t->tooLarge = true;
            return 0;
        }
        t->lengthKnown = true;
        t->length = length;
        t->body.reserve(static_cast<std::size_t>(length));
    }
    // The body may not outgrow the announced length: with 100 announced and 90 stored, a chunk of
    // 20 would make 110 and ends the transfer.
    if (t->body.size() + bytes > static_cast<std::size_t>(t->length)) {
        t->tooLarge = true;
        return 0;
    }
    t->body.append(data, bytes);
    return bytes;
}

// Blocks the calling thread until the transfer ends, fails, times out or is cancelled, and runs
// onHeaders on that thread. It can be called again for a retry, since each call starts with a
// fresh Transfer.
FetchResult HttpSession::Send(const HttpTimeouts& timeouts, const std::atomic<bool>& cancel,
                              const std::function<void()>& onHeaders) {
    FetchResult result;
    Transfer t;
    t.easy = E(easy_);
    t.onHeaders = &onHeaders;
    t.idle = timeouts.idle;
    // Until the first header line arrives both limits apply together: 60 s to connect and 30 s
    // idle allow 90 s. From then on activity() counts the idle limit alone.
    t.deadline = Clock::now() + timeouts.connect + timeouts.idle;
    CURL* e = E(easy_);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.connect.count()));

    if (curl_multi_add_handle(M(multi_), e) != CURLM_OK) {
        result.code = CURLE_FAILED_INIT;
        return result;
    }
    int running = 1;
    bool timedOut = false;
    for (;;) {
        if (curl_multi_perform(M(multi_), &running) != CURLM_OK) break;
        if (!running || cancel) break;
        const auto now = Clock::now();
        // Tested after the perform, so data that have just come in have already moved the
        // deadline.
        if (now >= t.deadline) {
            timedOut = true;
            break;
        }
        // Rounding up keeps a rest of under 1 ms from becoming a wait of 0, which would spin. The
        // cap of 1000 ms makes the loop look at cancel about once a second even without a Wake.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(t.deadline - now);
        curl_multi_poll(M(multi_), nullptr, 0,
                        static_cast<int>(std::min<long long>(left.count(), 1000)), nullptr);
        if (cancel) break;
    }
    CURLcode code = CURLE_OPERATION_TIMEDOUT;
    bool finished = false;
    int queued = 0;
    // The messages must be read before the handle is removed, as libcurl does not keep them beyond
    // that.
    while (CURLMsg* msg = curl_multi_info_read(M(multi_), &queued))
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == e) {
            code = msg->data.result;
            finished = true;
        }
    // Removed on every outcome, otherwise the next Send could not add the handle again.
    curl_multi_remove_handle(M(multi_), e);
    // The Transfer ends with this call, so the handle must not keep its address.
    curl_easy_setopt(e, CURLOPT_WRITEDATA, nullptr);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, nullptr);

    // Cancelling wins even over a transfer that has finished in the meantime.
    if (cancel) {
        result.outcome = FetchOutcome::Cancelled;
        return result;
    }
    if (!finished) {
        result.code = timedOut ? CURLE_OPERATION_TIMEDOUT : CURLE_RECV_ERROR;
        return result;
    }
    // A stop that onBody asked for appears as a write error; the flags tell it from a real one,
    // and it is passed on as a reply without a body.
    if (code == CURLE_WRITE_ERROR && (t.withoutLength || t.tooLarge)) code = CURLE_OK;
    if (code != CURLE_OK) {
        result.code = code;
        return result;
    }
    // The HTTP status is not tested, so an error page such as a 404 is a reply too and is left to
    // the reader of the body.
    result.outcome = FetchOutcome::Reply;
    result.withoutLength = t.withoutLength;
    result.tooLarge = t.tooLarge;
    curl_off_t length = -1;
    curl_easy_getinfo(e, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    // An empty body may never reach onBody, so a missing length is looked for here as well.
    if (length < 0) result.withoutLength = true;
    if (!result.withoutLength && !result.tooLarge) result.body = std::move(t.body);
    return result;
}

// Meant for another thread while Send waits. It only cuts the wait short, so cancel has to be set
// first; otherwise the loop goes on waiting.
void HttpSession::Wake() {
    if (multi_) curl_multi_wakeup(M(multi_));
}
