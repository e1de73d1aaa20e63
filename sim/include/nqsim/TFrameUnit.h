#pragma once
// What every simulated base unit does with T-frames, whatever line it sits on: it reads requests
// out of the bytes the host sends, records them, and answers each with a configurable reply,
// misbehaving on request (late, silent, trickling, bad checksum, line cut part-way). The USB unit
// (BaseUnit, on a pseudo-terminal) and the network unit (NetBaseUnit, on TCP) add their line.
//
// Requests are recognised by their envelope (any size code); bytes before a "T" and frames the
// host leaves unfinished for half a second are dropped. A request whose checksum is wrong is
// recorded and not answered, as a device drops a corrupt frame.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "TFrame.h"

namespace nqsim {

// The STATUS a base unit gives for a command it carried out: 2/0000 (judgement value 20000).
inline const char* const kStatusDone = "0002/0000";

TFrameBytes Text(const std::string& s);

// What a reply says.
struct Reply {
    std::string name{};                    // empty: the request's command name
    TFrameParams params{};                 // STATUS included when the reply should carry one
    std::uint8_t sizeCode = kTFrameSize2;  // '1', '2', '4', 'E' or any byte for a broken header
    // When set, these bytes go out as they stand in place of a frame built from the above.
    std::optional<TFrameBytes> raw{};
};

// How a reply goes out.
struct Fault {
    std::chrono::milliseconds delay{0};    // before the first byte
    bool silent = false;                   // no reply at all
    std::chrono::milliseconds perByte{0};  // trickle: one byte, then this pause
    bool badChecksum = false;              // checksum one off (no effect for size code 'E')
    // Only the first so many bytes go out. A network unit then cuts the line: it closes the
    // connection (0: closes it without a byte). A pseudo-terminal line stays as it is.
    std::optional<std::size_t> cutAfter{};
    std::optional<Reply> reply{};  // this content in place of the command's reply
};

struct Request {
    TFrameBytes frame;  // as received
    std::string name;   // empty when the frame could not be parsed
    TFrameParams params;
    int parseResult = 0;  // of ParseTFrameResponse: 0 or 4 for a well-formed request
};

// The envelope around a payload with any size code: length and checksum in the width the code
// gives ('1': 1 byte, '2': 2, '4': 4, 'E': 4 and no checksum; another byte: 2 and 2), both
// written modulo their width, the checksum plus checksumDelta.
TFrameBytes EncodeTFrame(std::uint8_t sizeCode, std::span<const std::uint8_t> payload,
                         int checksumDelta = 0);

class TFrameUnit {
  public:
    TFrameUnit(std::uint32_t serial, TFrameParams unitInfo);
    virtual ~TFrameUnit() = default;
    TFrameUnit(const TFrameUnit&) = delete;
    TFrameUnit& operator=(const TFrameUnit&) = delete;

    std::uint32_t serial() const { return serial_; }
    std::string serialText() const;  // "%08X", as SER carries it

    // The reply to every request named `command` from now on. Without one, RUINF gets STATUS
    // 2/0000, SER and the unit information, any other command STATUS 2/0000.
    void setReply(const std::string& command, Reply reply);
    // Makes the reply to every request named `command` from now on, for units that keep state
    // (a parameter set, a clock). Called on the line's thread without the unit's lock held;
    // a queued fault's reply still wins. Replaces a setReply for the command, and setReply
    // replaces it.
    using Responder = std::function<Reply(const Request&)>;
    void setResponder(const std::string& command, Responder responder);
    // The default answer to `command` as the unit would give it without setReply.
    Reply builtinReply(const std::string& command) const;
    // Applies to every reply that has no queued fault.
    void setDefaultFault(Fault fault);
    // Applies to the next reply only; queued faults are used in order.
    void queueFault(Fault fault);

    std::vector<Request> requests() const;
    void clearRequests();
    // Waits until at least `count` requests came in (true) or the time-out passed (false).
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
    // Replies finished (sent whole, cut, or deliberately withheld by a silent fault).
    std::size_t repliesDone() const;
    bool waitForRepliesDone(std::size_t count, std::chrono::milliseconds timeout) const;

  protected:
    // The line of one host: a pseudo-terminal, or one TCP connection.
    class Line {
      public:
        virtual ~Line() = default;
        // Writes every byte; false when the unit stops or the line failed.
        virtual bool write(std::span<const std::uint8_t> bytes) = 0;
        // Waits, ending early (false) when the unit stops.
        virtual bool pause(std::chrono::milliseconds duration) = 0;
        virtual bool stopping() const = 0;
        // After a reply cut part-way.
        virtual void cut() = 0;
        // Names the line in log lines ("COM5", "127.0.0.1:40123").
        virtual std::string label() const = 0;
    };

    // What one line has received towards its next request. The line's own thread only.
    struct Reader {
        TFrameBytes pending;
        std::chrono::steady_clock::time_point lastByte;
    };

    // For the line's thread: bytes from the host; answers every request they complete.
    void onBytes(Reader& reader, Line& line, std::span<const std::uint8_t> bytes);
    // For the line's thread: nothing arrived for a while.
    void onIdle(Reader& reader, Line& line);

    // Wakes the waiters after a derived class changed state they wait for under mutex_.
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;

  private:
    void extractFrames(Reader& reader, Line& line);
    void answer(const Request& request, Line& line);
    void send(const TFrameBytes& frame, const Fault& fault, Line& line);

    const std::uint32_t serial_;
    const TFrameParams unitInfo_;

    std::map<std::string, Reply> replies_;
    std::map<std::string, Responder> responders_;
    Fault defaultFault_;
    std::deque<Fault> queuedFaults_;
    std::vector<Request> requests_;
    std::size_t repliesDone_ = 0;
};

}  // namespace nqsim
