#pragma once
// The binary commands of the Bluetooth remote units (the KVX848B family). Each travels inside
// the base unit's tunnel command (KVX844BM::CmdEISOH, CmdKVX844BM.h) and is checked by CRC.
//
//   class                  code  sub         request data
//   CmdInitKVX848B          40   0           mode byte, flag byte, 0, 0
//   CmdInitRemoteUnit       80   0           0, 0; then one poll with code 90
//   CmdGetDeviceName        98   0           0, 0, 0, 0      answerData: the name, UTF-8
//   CmdGetAdvertisingInfo  158   0 or 1      0, 0, 0, 0      answerData: advertising info
//   CmdSetDeviceName        97   0           the name, 0-padded to 26 bytes
//   CmdSetBlePasscode      117   0           passcode, u32 little-endian (5 s for the answer)
//   CmdSetEnableBluetooth   35   0           0x00 enable / 0xFF disable, 0, 0, 0
#include <cstdint>
#include <string>

#include "Scmd.h"

namespace norvaq::com::KVX844B {

// Sets the input mode of a KVX848B to the cable plugged in.
class CmdInitKVX848B : public Scmd {
  public:
    enum Mode : int {
        Default = 0,
        Pulse = 1,
        NoiseVibration = 2,
    };

    CmdInitKVX848B();
    // A mode other than 1 and 2 goes as 0.
    ByteVector payload(State state) override;

    Mode mode = Default;
    bool flag = true;
};

// Initialises the remote unit: the request, then exactly one polling exchange (code 90) after
// the poll interval.
class CmdInitRemoteUnit : public Scmd {
  public:
    static constexpr std::uint8_t kPollCode = 90;

    CmdInitRemoteUnit();
    ByteVector buildRequest(State state) override;
    bool needsPoll(State state) const override { return state == StateFirst; }
};

class CmdGetDeviceName : public Scmd {
  public:
    CmdGetDeviceName();
};

class CmdGetAdvertisingInfo : public Scmd {
  public:
    CmdGetAdvertisingInfo();
    // The flag goes into the sub byte.
    ByteVector buildRequest(State state) override;

    bool flag = false;
};

class CmdSetDeviceName : public Scmd {
  public:
    static constexpr std::size_t kNameField = 26;

    CmdSetDeviceName();
    // The name up to its first NUL must fit its field (IllegalValue, "setDeviceName.name").
    void validate() override;
    // A name that fills the field goes without a terminating 0; one that was never validated
    // is cut to the field.
    ByteVector payload(State state) override;

    std::string name;  // UTF-8 bytes (WStringToUtf8)
};

class CmdSetBlePasscode : public Scmd {
  public:
    // The unit takes its time to store a passcode.
    static constexpr std::uint16_t kTimeoutMs = 5000;

    CmdSetBlePasscode();
    ByteVector payload(State state) override;

    std::uint32_t passcode = 0;
};

class CmdSetEnableBluetooth : public Scmd {
  public:
    CmdSetEnableBluetooth();
    ByteVector payload(State state) override;

    bool enable = true;
};

}  // namespace norvaq::com::KVX844B
