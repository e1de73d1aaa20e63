#pragma once
// A binary-frame command of the newer layer. Bluetooth remote units do not speak T frames: the
// base unit relays a binary frame to them inside its tunnel command (EISOH, CmdKVX844BM.h) and
// hands their answer back the same way. The frame and its checks are laid out in SFrame.h;
// mode 0 is the byte sum, mode 1 the CRC.
//
// Faults of an answer are thrown as ExecResult of kind 5 whose message names the failing step
// and whose one code tells the fault (the user sees "失敗(code)"):
//   201  Scmd::DoVerifyParseFrameCmd2     the unit refused (status not 0x06), or no status byte
//   202  Scmd::DoVerifyParseValidateValue the CRC of a CRC-mode frame does not match
//   203  Scmd::GetDataLength              shorter than the header or than its data length
//
// The executor hands parseFrame whole frames. The base unit that relays the frame checks it on
// its own side, so parseFrame does not compare the check bytes; verifyFrame does, for receivers
// that gather frames out of a byte stream (syncFrameStart, extractFrame).
#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>

#include "Icmd.h"
#include "SFrame.h"

namespace norvaq::com {

class Scmd : public Icmd {
  public:
    enum CheckMode : int {
        CheckByteSum = kSFrameByteSum,
        CheckCrc = kSFrameCrc,
    };

    static constexpr std::uint8_t kStartByte = kSFrameStart;
    static constexpr std::uint8_t kAccepted = kSFrameAccepted;
    static constexpr std::size_t kStartAt = kSFrameStartAt;
    static constexpr std::size_t kCommandAt = kSFrameCommandAt;
    static constexpr std::size_t kSubAt = kSFrameSubAt;
    static constexpr std::size_t kLengthAt = kSFrameLengthAt;
    static constexpr std::size_t kDataAt = kSFrameDataAt;
    static constexpr std::size_t kFrameOverhead = kSFrameOverhead;
    static constexpr std::size_t kMaxData = kSFrameMaxData;

    // The answer time-out of a command that sets no other.
    static constexpr std::uint16_t kDefaultTimeoutMs = 300;

    static constexpr int kFaultRefused = 201;
    static constexpr int kFaultCrc = 202;
    static constexpr int kFaultLength = 203;

    Scmd(std::uint8_t code, int checkMode);
    Scmd(const Scmd&) = default;
    Scmd(Scmd&&) = default;
    Scmd& operator=(const Scmd&) = default;
    Scmd& operator=(Scmd&&) = default;
    ~Scmd() override = default;

    // Empties the last request and answer.
    void clearAnswer() override;
    // requestFrame = the frame of payload(state); returns a copy of it.
    ByteVector buildRequest(State state) override;
    // answerFrame = frame; then the status (201) and the length (203) are checked and the data
    // go to answerData. The state is not used.
    void parseFrame(State state, const ByteVector& frame) override;
    int pollInterval(State) const override { return 50; }
    int timeoutMs(State) const override { return timeout; }
    // The last answer carries the accepted status.
    bool isOk() const override;

    // Stream receiver: drops bytes in front of a frame start. Returns 0 when the queue is left
    // empty, 1 when it holds only a start byte, else the queue's length (start and this
    // command's byte at its front). A start followed by another command's byte is dropped
    // whole.
    virtual int syncFrameStart(std::deque<std::uint8_t>& queue);
    // Whether frame answers this command's last request (start and command byte); when it
    // does, its check is verified (202 thrown when it fails).
    virtual bool verifyFrame(State state, const ByteVector& frame);
    // Byte 1 of the frame is byte 1 of the last request.
    virtual bool matchesCommand(State state, const ByteVector& frame);
    // 201 unless the frame's status byte is 0x06.
    virtual void DoVerifyParseFrameCmd2(const ByteVector& frame);
    // In CRC mode, 202 unless the last two bytes (high first) are the CRC of the rest.
    virtual void DoVerifyParseValidateValue(State state, const ByteVector& frame);
    // Stream receiver: takes one whole frame from the front of the queue into out (true), or
    // leaves the queue as it is (false) while it holds no whole frame starting with 0x01 or
    // 0x02.
    virtual bool extractFrame(std::deque<std::uint8_t>& queue, ByteVector& out);
    // A figure for stream receivers; nothing in this program reads it.
    virtual int streamFigure() const { return 500; }
    // The request's data field: four 0 bytes unless the command says otherwise.
    virtual ByteVector payload(State state);

    // BuildSFrame's frame. Throws norvaq::detail::SeriousError for a mode other than 0 and 1,
    // and for more data than the length field holds.
    static ByteVector BuildFrame(std::uint8_t start, std::uint8_t command, std::uint8_t sub,
                                 std::span<const std::uint8_t> data, int mode);
    static std::uint16_t Crc16(std::span<const std::uint8_t> bytes) { return SFrameCrc16(bytes); }

    int checkMode;
    ByteVector requestFrame;                    // the last request built
    ByteVector answerFrame;                     // the last answer parsed
    ByteVector answerData;                      // its data field
    std::uint16_t timeout = kDefaultTimeoutMs;  // milliseconds allowed for an answer
    std::uint8_t startByte = kStartByte;
    std::uint8_t commandByte;
    std::uint8_t subByte = 0;

  private:
    // 203 unless the frame holds its header and the data its length announces; returns n.
    static std::size_t GetDataLength(const ByteVector& frame);
};

}  // namespace norvaq::com
