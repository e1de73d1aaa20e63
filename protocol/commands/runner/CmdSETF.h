#pragma once
// Moving the base unit's registration data (one block of tagged records) in chunks: RSETF
// reads it, WSETF writes it.
//
// Parameters (requests carry exactly these, whatever params holds):
//   SIZE    RSETF request: chunk size asked for; WSETF request: DATA bytes in this request
//   OFFSET  both requests: byte position of the chunk in the block
//   DATA    RSETF answer, WSETF request: the chunk's bytes
//
// Record heads the stream check follows; every record starts with its own length, head
// included:
//   record       offset 0-1       2     3                 4
//   header       u16 LE length    0xFB  group count
//   group        u16 LE length    0xFC  repeater count    remote-unit count
//   repeater     u16 LE length    0xFD
//   remote unit  u16 LE length    0xF7, 0xF8, 0xF9, 0xFA or 0xFE
// The block: the header, then per group its group record, its repeaters and its remote units.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "CmdBase.h"

// Follows the record structure of registration data as its chunks arrive, so that a read can
// stop exactly when the block is complete.
class SetfStreamCheck {
  public:
    enum Result : int { kFormatError = 0, kWorking = 1, kNeedMore = 2, kComplete = 3 };
    enum Stage : int { kHeader = 0, kGroup = 1, kRepeaters = 2, kRemoteUnits = 3 };

    // Appends the bytes and consumes every whole record; true when more bytes are needed or
    // the block is complete, false after a format error. A format error and completion are
    // final: later bytes change nothing.
    bool Feed(const std::uint8_t* bytes, std::size_t count);
    void Reset();

    int stage = kHeader;
    TFrameBytes pending;         // received and not yet consumed
    int lastResult = kNeedMore;  // before the first byte the header is still to come
    std::uint8_t groupsLeft = 0;
    std::uint8_t repeatersLeft = 0;
    std::uint8_t remoteUnitsLeft = 0;

  private:
    int Step();
};

// The common base; the parameter set also keeps one of these holding registration data in
// its DATA parameter.
class CmdSETF : public CmdBase {
  public:
    CmdSETF(const std::string& name, int handle, int retries);
    std::unique_ptr<CmdBase> Clone() const override;
};

class CmdRSETF : public CmdSETF {
  public:
    // Results of CheckResponse besides 0 and the refusal 4.
    enum : int {
        kNotRegistrationData = 5,  // the stream check found a record it cannot belong to
        kBlockIncomplete = 6,      // the base unit sent nothing more before the block ended
    };

    CmdRSETF(int handle, int retries);
    std::unique_ptr<CmdBase> Clone() const override;

    int Validate() override;
    int BuildRequest(int phase, TFrameBytes& request) override;
    int CheckResponse(int phase) override;
    int Complete() override;
    int PollIntervalMs() override;
    bool PollAgain() override;

    int chunkSize = 4096;
    TFrameBytes block;  // the bytes read so far
    SetfStreamCheck streamCheck;
    bool useStreamCheck = false;  // the stream check decides when reading ends

  private:
    // Without the stream check reading goes on to this many bytes.
    static constexpr std::size_t kPlainReadBytes = 8192;
    bool lastAnswerEmpty_ = false;
};

class CmdWSETF : public CmdSETF {
  public:
    explicit CmdWSETF(int handle);
    std::unique_ptr<CmdBase> Clone() const override;

    int Validate() override;
    int BuildRequest(int phase, TFrameBytes& request) override;
    int PollIntervalMs() override;
    bool PollAgain() override;

    int chunkSize = 2048;
    TFrameBytes block;  // the whole block to write
    int sent = 0;       // bytes of block already put into requests
};
