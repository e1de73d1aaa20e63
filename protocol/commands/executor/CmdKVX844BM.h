#pragma once
// The base unit's relay commands for the Bluetooth remote unit placed on it, in the newer layer.
// All three succeed with STATUS 5/0000 (judgement value 50000).
//
//   class          name   request                               answer
//   CmdEISOH<T>    EISOH  DATA = T's binary frame, TIME opt.    DATA = the unit's answer frame
//   CmdEISET       EISET  ACT (0 write, 1 read), DATA           DATA = the 64-byte block
//   CmdEISCL       EISCL  ACT (0 write, 1 read), DATA 64 bytes
//
// The tunnel runs its inner binary command (CmdKVX844B.h) through the base unit: the inner
// command builds the frame, and when the base unit relayed it (50000) the inner command takes
// the unit's answer apart, so a unit that refuses fails the run with 201 (Scmd.h). A relay the
// base unit refuses is no fault of the run: isOk is false, and the caller throws a copy of the
// tunnel, which the task runner reports as "EISOH" with its judgement value.
//
// Exchange timing, polling and cancel are the inner command's: the executor waits whole
// seconds, so the 300 ms of most binary commands leave the link library its default of 2 s.
#include <memory>
#include <type_traits>
#include <utility>

#include "ArgException.h"
#include "CmdKVX844B.h"
#include "TcmdArgChecks.h"

namespace norvaq::com::KVX844BM {

inline constexpr int kRelayDone = 50000;

template <typename T>
class CmdEISOH : public Tcmd {
    static_assert(std::is_base_of_v<Scmd, T>, "the tunnel carries binary commands");

  public:
    // An empty pointer throws ArgException (IllegalValue, "EISOH").
    explicit CmdEISOH(std::shared_ptr<T> command) : Tcmd("EISOH"), inner_(std::move(command)) {
        ThrowUnless(inner_ != nullptr, ArgException::IllegalValueFunctor("EISOH"));
    }
    // The mode change's tunnel makes its own CmdInitKVX848B (mode 0, flag set).
    CmdEISOH() requires std::is_same_v<T, KVX844B::CmdInitKVX848B>
        : CmdEISOH(std::make_shared<T>()) {}
    // Copies share the inner command.
    CmdEISOH(const CmdEISOH&) = default;
    CmdEISOH(CmdEISOH&&) = default;
    CmdEISOH& operator=(const CmdEISOH&) = default;
    CmdEISOH& operator=(CmdEISOH&&) = default;
    ~CmdEISOH() override = default;

    // The inner command's arguments, then TIME (0..65535) and DATA (not empty) when present.
    void validate() override {
        inner_->validate();
        CheckIntArg(*this, "TIME", 0, 65535);
        CheckBytesArg(*this, "DATA", 1, kMaxPrm);
    }
    void clearAnswer() override {
        Tcmd::clearAnswer();
        inner_->clearAnswer();
    }
    void finish() override { inner_->finish(); }
    ByteVector buildRequest(State state) override {
        request.set("DATA", inner_->buildRequest(state));
        return Tcmd::buildRequest(state);
    }
    // The T frame's faults are thrown by stage; a relayed answer's DATA (empty when absent)
    // goes to the inner command, whose faults are thrown as well.
    void parseFrame(State state, const ByteVector& frame) override {
        Tcmd::parseFrame(state, frame);
        if (judgement() != kRelayDone) return;
        const auto data = answer.getBytes("DATA");
        inner_->parseFrame(state, data ? *data : ByteVector{});
    }
    bool hasCancel() const override { return inner_->hasCancel(); }
    bool needsPoll(State state) const override { return inner_->needsPoll(state); }
    int pollInterval(State state) const override { return inner_->pollInterval(state); }
    int timeoutMs(State state) const override { return inner_->timeoutMs(state); }
    bool isOk() const override { return judgement() == kRelayDone && inner_->isOk(); }

    const std::shared_ptr<T>& inner() const { return inner_; }

  private:
    static constexpr std::size_t kMaxPrm = 0xFFFF;

    std::shared_ptr<T> inner_;
};

// Writes (ACT 0, DATA the 64-byte settings block) or reads (ACT 1) the placed unit's settings.
class CmdEISET : public Tcmd {
  public:
    CmdEISET();
    // ACT, when present, is 0 or 1.
    void validate() override;
    bool isOk() const override { return judgement() == kRelayDone; }
};

// Writes (ACT 0, DATA 64 bytes) or reads (ACT 1) the placed unit's scale expressions; also
// clears the unit before a mode change.
class CmdEISCL : public Tcmd {
  public:
    static constexpr std::size_t kDataSize = 64;

    CmdEISCL();
    // ACT, when present, is 0 or 1; DATA, when present, is exactly 64 bytes.
    void validate() override;
    bool isOk() const override { return judgement() == kRelayDone; }
};

}  // namespace norvaq::com::KVX844BM
