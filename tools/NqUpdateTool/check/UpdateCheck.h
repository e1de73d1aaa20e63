#pragma once
// One update check: the update server is asked item key by item key for
// "<server path>/AppVerInfo_<item key>.txt", and each reply is read into update records.
//
// The window thread runs the check: StartUpdateCheck waits for each item while it dispatches
// the window's events, so the window stays alive and its check button (which calls
// StartUpdateCheck again) can stop the check. The transfer runs on a worker thread, which only
// fetches bytes: the reply is read, logged and shown on the window thread.
//
// Failures: one that keeps the session, server or request from being opened is logged by the
// step's name and ends the check. A request that fails (no connection, no reply, a reply cut
// short or no HTTP at all) is sent again up to five times; then the check ends with the
// connection error. No answer for an item within the item limit ends the check without a word.
// A reply without the marker text is logged, and the check goes on with the next item.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "check/UpdateRecord.h"
#include "control/UpdateControlValues.h"
#include "http/HttpSession.h"
#include "log/UpdateLog.h"

// The window's side of a check; every call comes on the window thread.
class UpdateCheckView {
  public:
    virtual ~UpdateCheckView() = default;
    virtual void ClearResults() {}
    // A check starts: the check button is disabled, the counter and explanation cleared.
    virtual void CheckStarted() {}
    // The check button is "アップデート情報取得" again and enabled (a check ended or was stopped).
    virtual void CheckButtonReady() {}
    // The first reply data of an item are coming.
    virtual void ReplyArriving() {}
    // The session closed: the progress display ends.
    virtual void SessionClosed() {}
    // Requests failed five times over.
    virtual void ConnectionFailed() {}
    // Every item has been answered; records in reply order (possibly none).
    virtual void ShowResults(const std::vector<UpdateRecord>& records) { (void)records; }
};

struct UpdateCheckTimings {
    std::chrono::milliseconds itemLimit{180000};
    HttpTimeouts first{std::chrono::milliseconds(60000), std::chrono::milliseconds(30000)};
    HttpTimeouts retry{std::chrono::milliseconds(30000), std::chrono::milliseconds(10000)};
    std::chrono::milliseconds pollInterval{10};
};

class UpdateCheck {
  public:
    static constexpr int kMaxRetries = 5;
    enum State { Idle = 0, Waiting = 1, ItemDone = 2 };

    UpdateCheck(UpdateControlValues& values, UpdateLog& log, UpdateCheckView& view);
    // Stops a running transfer and waits for its worker.
    ~UpdateCheck();
    UpdateCheck(const UpdateCheck&) = delete;
    UpdateCheck& operator=(const UpdateCheck&) = delete;

    // Where the proxy settings come from (ReadProxySettings); none: the system's settings.
    void SetProxySource(std::function<ProxySettings()> source) { proxySource_ = std::move(source); }
    // What a record with version 1.0.0 does (ResetStoredVersion).
    void SetVersionReset(std::function<void(const UpdateRecord&)> reset) {
        versionReset_ = std::move(reset);
    }
    // A host that replaces the control file's one (the window's test mode); set but empty, it
    // is no host and the session cannot be opened.
    void SetTestHost(std::optional<std::wstring> host) { testHost_ = std::move(host); }
    // The server's port: 80 unless a test says otherwise.
    void SetPort(unsigned port) { port_ = port; }
    void SetTimings(const UpdateCheckTimings& timings) { timings_ = timings; }

    // Starts a check and returns when it has ended; called while one runs, stops it.
    void StartUpdateCheck();

    State state() const { return state_; }
    bool ErrorFlag() const { return error_; }
    int RepliesDone() const { return repliesDone_; }
    const std::vector<UpdateRecord>& Records() const { return records_; }

    // The failure codes of OpenUpdateSession.
    enum OpenResult {
        kOpened = 0,
        kPlatform = -1,
        kSession = -2,
        kConnection = -3,
        kRequest = -4,
        kCallback = -5,
        kSend = -6,
    };

  private:
    struct Worker;

    int OpenUpdateSession();
    int SendUpdateRequest();
    void CloseUpdateSession();
    void ReportConnectionError();
    void ProcessUpdateReply(const std::string& reply);
    // Acts on what the worker reported since the last look: headers, a reply, a failure.
    void TakeWorkerNews();
    void StopWorker();

    UpdateControlValues& values_;
    UpdateLog& log_;
    UpdateCheckView& view_;
    std::function<ProxySettings()> proxySource_;
    std::function<void(const UpdateRecord&)> versionReset_;
    std::optional<std::wstring> testHost_;
    unsigned port_ = 80;
    UpdateCheckTimings timings_;

    State state_ = Idle;
    bool error_ = false;
    int repliesDone_ = 0;
    unsigned run_ = 0;  // counts checks, so a loop can tell that its check has ended
    std::atomic<int> retries_{0};
    std::vector<UpdateRecord> records_;
    std::unique_ptr<HttpSession> session_;
    bool sessionOpen_ = false;
    std::unique_ptr<Worker> worker_;
};
