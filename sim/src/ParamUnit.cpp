/*
 * Answers a T-frame unit's parameter commands from one in-memory state: parameter groups, clock,
 * battery, switch value and registration block. The constructor installs a responder per command,
 * and the accessors let other code change or inspect the same state while requests are being
 * answered. Registration data is read in slices and written in consecutive blocks, which replace
 * the stored block once they form a complete record structure. Responders and accessors share the
 * state through a mutex, except that the clock is reached directly.
 */
#include "nqsim/ParamUnit.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace nqsim {

// The mutex guards the options, pending write, write list, busy count and switch value. The serial
// text and clock pointer are set in the constructor and not reassigned afterwards.
struct ParamUnit::State {
    std::string serialText;
    mutable std::mutex mutex;
    ParamUnitOptions options;
    TFrameBytes pendingWrite;
    std::vector<SetfWrite> writes;
    int busy = 0;
    std::shared_ptr<UnitClock> clock;
    // Stays -1 until an EBSTS request brings a numeric SWOUT.
    int swout = -1;
};

namespace {

constexpr const char* kRefused = "0002/0001";
constexpr const char* kBusy = "0003/0090";

// STATUS is set last, so it overrides one already present in the parameters.
Reply Done(TFrameParams params = {}) {
    params["STATUS"] = Text(kStatusDone);
    return {.params = std::move(params)};
}

Reply Status(const char* status) {
    return {.params = {{"STATUS", Text(status)}}};
}

std::string Value(const Request& r, const std::string& key) {
    const auto it = r.params.find(key);
    return it == r.params.end() ? std::string() : std::string(it->second.begin(), it->second.end());
}

// Fails on a missing or empty value and on trailing characters such as "12x"; out is then left
// untouched.
bool Number(const Request& r, const std::string& key, std::size_t& out) {
    const std::string text = Value(r, key);
    if (text.empty()) return false;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    if (*end != '\0') return false;
    out = static_cast<std::size_t>(v);
    return true;
}

// A clock whose DTIME is UTC plus the bias and the offset, as the options describe it.
std::shared_ptr<UnitClock> OwnClock(const ParamUnitOptions& o) {
    // The bias is in minutes and the offset in seconds: a bias of 60 and an offset of 5 add 3605
    // seconds. The skew is then taken relative to PcLocalTime().
    const std::int64_t wall =
        static_cast<std::int64_t>(std::time(nullptr)) + o.clockOffset + o.biasMinutes * 60;
    return std::make_shared<UnitClock>(UnitClockOptions{.skew = wall - PcLocalTime(),
                                                        .biasMinutes = o.biasMinutes,
                                                        .diff = o.diff,
                                                        .zone = o.zone});
}

}  // namespace

// Walks records that each start with a little-endian length counting the whole record, then a tag
// byte. One 0xFB record gives the number of groups; each 0xFC group record gives the counts of the
// records following it. The shortest complete block is 04 00 FB 00, with no groups. Bytes after
// the last expected record are not examined.
bool IsCompleteRegistration(const TFrameBytes& b) {
    std::size_t at = 0;
    auto record = [&](std::size_t minimum, std::size_t& length) {
        if (b.size() - at < 3) return false;
        length = static_cast<std::size_t>(b[at]) | static_cast<std::size_t>(b[at + 1]) << 8;
        // The minimum guarantees that the count bytes read by the caller exist, and the upper
        // bound keeps the position from passing the end.
        return length >= minimum && length <= b.size() - at;
    };
    std::size_t length = 0;
    if (!record(4, length) || b[at + 2] != 0xFB) return false;
    const int groups = b[at + 3];
    at += length;
    for (int g = 0; g < groups; ++g) {
        if (!record(5, length) || b[at + 2] != 0xFC) return false;
        const int repeaters = b[at + 3];
        const int units = b[at + 4];
        at += length;
        for (int i = 0; i < repeaters + units; ++i) {
            if (!record(3, length)) return false;
            at += length;
        }
    }
    return true;
}

ParamUnit::ParamUnit(TFrameUnit& unit, ParamUnitOptions options)
    : state_(std::make_shared<State>()) {
    state_->serialText = unit.serialText();
    state_->options = std::move(options);
    state_->clock = state_->options.clock ? state_->options.clock : OwnClock(state_->options);
    // The answers hold the state: they may run after this object is gone.
    auto on = [&unit, s = state_](const std::string& command, auto answer) {
        // The lock is held for the whole answer, so an answer must not call a ParamUnit method
        // that takes this non-recursive mutex.
        unit.setResponder(command, [s, answer](const Request& r) {
            std::lock_guard lock(s->mutex);
            return answer(*s, r);
        });
    };

    on("RUINF", [](State& s, const Request&) {
        TFrameParams p = s.options.groups["UINF"];
        p["SER"] = Text(s.serialText);
        return Done(p);
    });
    // Only NAME and DESC are stored; other parameters are ignored, yet the request still reports
    // done.
    on("WUINF", [](State& s, const Request& r) {
        for (const char* key : {"NAME", "DESC"})
            if (auto it = r.params.find(key); it != r.params.end())
                s.options.groups["UINF"][key] = it->second;
        return Done();
    });
    for (const char* group : {"NETP", "NSRV", "WLAN", "WARP", "CURP", "SUCP", "PRXY", "ENCD"}) {
        on(std::string("R") + group, [g = std::string(group)](State& s, const Request&) {
            return Done(s.options.groups[g]);
        });
    }
    on("EBSTS", [](State& s, const Request& r) {
        std::size_t swout = 0;
        if (Number(r, "SWOUT", swout)) s.swout = static_cast<int>(swout);
        TFrameParams p = s.options.groups["EBSTS"];
        p["BATT"] = Text(std::to_string(s.options.battery));
        return Done(p);
    });
    // Reads and writes of the time draw on the same busy count: after queueBusy(2), an RDTIM and a
    // WDTIM are both answered busy, and the third request reaches the clock.
    on("RDTIM", [](State& s, const Request&) {
        if (s.busy > 0) {
            --s.busy;
            return Status(kBusy);
        }
        return s.clock->readReply();
    });
    on("WDTIM", [](State& s, const Request& r) {
        if (s.busy > 0) {
            --s.busy;
            return Status(kBusy);
        }
        return s.clock->write(r);
    });
    on("RSETF", [](State& s, const Request& r) {
        std::size_t size = 0, offset = 0;
        if (!Number(r, "SIZE", size) || !Number(r, "OFFSET", offset)) return Status(kRefused);
        const TFrameBytes& block = s.options.registration;
        // Clamping the offset first keeps the subtraction below from wrapping. With a 10-byte
        // block, OFFSET 8 and SIZE 5 return 2 bytes; an offset past the end returns empty DATA
        // with a done status.
        const std::size_t from = std::min(offset, block.size());
        const std::size_t n = std::min(size, block.size() - from);
        TFrameParams p;
        p["DATA"] = TFrameBytes(block.begin() + static_cast<std::ptrdiff_t>(from),
                                block.begin() + static_cast<std::ptrdiff_t>(from + n));
        return Done(p);
    });
    on("WSETF", [](State& s, const Request& r) {
        SetfWrite w;
        const auto data = r.params.find("DATA");
        const bool wellFormed = Number(r, "SIZE", w.size) && Number(r, "OFFSET", w.offset) &&
                                data != r.params.end() && data->second.size() == w.size;
        // A well-formed block at offset 0 restarts the transfer. Every later one must begin where
        // the data so far ends: after 200 bytes only offset 200 is accepted, so a repeated or
        // skipped block is refused.
        if (wellFormed && w.offset == 0) s.pendingWrite.clear();
        w.accepted = wellFormed && w.offset == s.pendingWrite.size();
        // Refused attempts are recorded too.
        s.writes.push_back(w);
        if (!w.accepted) return Status(kRefused);
        s.pendingWrite.insert(s.pendingWrite.end(), data->second.begin(), data->second.end());
        // Until the records are complete, RSETF keeps returning the previous registration.
        if (IsCompleteRegistration(s.pendingWrite)) s.options.registration = s.pendingWrite;
        return Done();
    });
}

void ParamUnit::setGroup(const std::string& group, TFrameParams params) {
    std::lock_guard lock(state_->mutex);
    state_->options.groups[group] = std::move(params);
}

TFrameParams ParamUnit::group(const std::string& group) const {
    std::lock_guard lock(state_->mutex);
    const auto it = state_->options.groups.find(group);
    return it == state_->options.groups.end() ? TFrameParams{} : it->second;
}

void ParamUnit::setRegistration(TFrameBytes bytes) {
    std::lock_guard lock(state_->mutex);
    state_->options.registration = std::move(bytes);
}

TFrameBytes ParamUnit::registration() const {
    std::lock_guard lock(state_->mutex);
    return state_->options.registration;
}

std::vector<SetfWrite> ParamUnit::writes() const {
    std::lock_guard lock(state_->mutex);
    return state_->writes;
}

// Adds to busy answers still outstanding instead of replacing them.
void ParamUnit::queueBusy(int count) {
    std::lock_guard lock(state_->mutex);
    state_->busy += count;
}

std::string ParamUnit::writtenTime() const {
    return state_->clock->writtenTime();
}

std::string ParamUnit::writtenDiff() const {
    return state_->clock->writtenDiff();
}

UnitClock& ParamUnit::clock() const {
    return *state_->clock;
}

int ParamUnit::swout() const {
    std::lock_guard lock(state_->mutex);
    return state_->swout;
}

}  // namespace nqsim
