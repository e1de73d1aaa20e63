#pragma once
// The library against the simulated collector, with its waits recorded: every reply read
// notes its timing class and the poll rounds it slept, and the waits run shortened (a tenth,
// never below 20 ms a poll round), so that slow classes and long radio pauses do not make the
// tests slow while the rounds counted stay exactly the library's.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <thread>
#include <vector>

#include "KVX83C_01_DLL/KVX83C_01_DLL.h"
#include "State.h"
#include "TimedRead.h"
#include "nq/bytes.h"
#include "nq/serial.h"
#include "nq/testing.h"
#include "nqsim/CollectorDevice.h"

namespace kvxtest {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using std::chrono::milliseconds;

// A request frame whose data are exactly `data`: 0x01, command, sub, length, data, the 16-bit
// sum (for the requests of two data bytes).
inline Bytes ExactFrame(std::uint8_t cmd, std::uint8_t sub, const Bytes& data) {
    Bytes f{0x01, cmd, sub};
    nq::le::append16(f, static_cast<std::uint16_t>(data.size()));
    f.insert(f.end(), data.begin(), data.end());
    unsigned sum = 0;
    for (auto b : f) sum += b;
    nq::le::append16(f, static_cast<std::uint16_t>(sum));
    return f;
}

// A request frame as the commands send it: at least four data bytes, zero-padded.
inline Bytes Frame(std::uint8_t cmd, std::uint8_t sub, Bytes data) {
    if (data.size() < 4) data.resize(4, 0);
    return ExactFrame(cmd, sub, data);
}

// The poll rounds of a read that got nothing at all: every empty round its class allows.
inline std::vector<milliseconds> EmptyRounds(int timingClass) {
    const kvx::TimingClass t = kvx::TimingOf(timingClass);
    return std::vector<milliseconds>(static_cast<std::size_t>(t.emptyRounds), t.poll);
}

inline Bytes RecordAt(std::size_t offset, std::size_t size) {
    const std::uint8_t* p = NqRecvAllDataAt(GetRecvAllData(), offset);
    return Bytes(p, p + size);
}

// For presetting record bytes that a command must leave alone.
inline std::uint8_t* MutableRecordAt(std::size_t offset) {
    return reinterpret_cast<std::uint8_t*>(GetRecvAllData()) + offset;
}

inline Bytes Text(const char* s, std::size_t size) {
    Bytes b(size, 0);
    std::memcpy(b.data(), s, std::min(size, std::strlen(s)));
    return b;
}

// What the library waited for.
class WaitLog {
  public:
    struct Read {
        int timingClass;
        std::vector<milliseconds> polls;
    };

    void install() {
        kvx::SetTimingHooks({
            [this](int c) {
                std::lock_guard lock(mutex_);
                reads_.push_back({c, {}});
            },
            [this](kvx::Wait kind, milliseconds d) {
                {
                    std::lock_guard lock(mutex_);
                    if (kind == kvx::Wait::Poll && !reads_.empty())
                        reads_.back().polls.push_back(d);
                    if (kind == kvx::Wait::Pause) pauses_.push_back(d);
                }
                std::this_thread::sleep_for(Shortened(kind, d));
            },
        });
    }
    static void uninstall() { kvx::SetTimingHooks({}); }

    std::vector<int> classes() const {
        std::lock_guard lock(mutex_);
        std::vector<int> out;
        for (const Read& r : reads_) out.push_back(r.timingClass);
        return out;
    }
    std::vector<Read> reads() const {
        std::lock_guard lock(mutex_);
        return reads_;
    }
    std::vector<milliseconds> pauses() const {
        std::lock_guard lock(mutex_);
        return pauses_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        reads_.clear();
        pauses_.clear();
    }

  private:
    static milliseconds Shortened(kvx::Wait kind, milliseconds d) {
        if (kind == kvx::Wait::WakeUp) return d;
        if (kind == kvx::Wait::Pause) return d / 10;
        return std::max(d / 10, std::min(d, milliseconds(20)));
    }

    mutable std::mutex mutex_;
    std::vector<Read> reads_;
    std::vector<milliseconds> pauses_;
};

class SimTest : public ::testing::Test {
  protected:
    void SetUp() override {
        log_.install();
        DllInitFunc(collector_->comNumber(), 38400);
    }
    void TearDown() override {
        DllEndFunc();
        WaitLog::uninstall();
    }

    // Whether the library has left the port free (it closed it).
    bool PortFree() {
        nq::serial::Port port;
        return nq::serial::open(collector_->comNumber(), 38400, port).status ==
               nq::serial::OpenStatus::Ok;
    }
    std::vector<Bytes> Frames() const {
        std::vector<Bytes> out;
        for (const auto& r : collector_->requests()) out.push_back(r.frame);
        return out;
    }

    nq::testing::ScopedStore store_;
    std::unique_ptr<nqsim::CollectorDevice> collector_ =
        std::make_unique<nqsim::CollectorDevice>(nqsim::CollectorOptions{.deleteTime = 20ms});
    WaitLog log_;
};

// One command of a table: what it sends, the classes of the replies it reads, what it stores.
struct CommandRow {
    const char* name;
    std::function<void(nqsim::CollectorState&)> setup;
    std::function<int()> call;
    std::function<std::vector<Bytes>()> frames;  // the requests, in order
    std::vector<int> classes;                    // of each reply read (two-stage: two reads)
    std::function<void(const nqsim::CollectorState&)> check;
    bool portOpen = false;
    int want = 1;
    std::vector<milliseconds> pauses{};  // the command's own waits
};

inline void PrintTo(const CommandRow& row, std::ostream* os) {
    *os << row.name;
}

inline auto FramesOf(std::vector<Bytes> f) {
    return [f] { return f; };
}

class CommandTest : public SimTest, public ::testing::WithParamInterface<CommandRow> {
  protected:
    void RunRow() {
        const CommandRow& row = GetParam();
        if (row.setup) collector_->update(row.setup);
        EXPECT_EQ(row.call(), row.want);
        EXPECT_EQ(GetLastErrState(), KVX_ERR_NONE);
        EXPECT_EQ(Frames(), row.frames());
        EXPECT_EQ(collector_->wakeUps(), 1u);
        EXPECT_EQ(log_.classes(), row.classes);
        EXPECT_EQ(log_.pauses(), row.pauses);
        EXPECT_EQ(PortFree(), !row.portOpen);
        if (row.check) row.check(collector_->state());
    }
};

}  // namespace kvxtest
