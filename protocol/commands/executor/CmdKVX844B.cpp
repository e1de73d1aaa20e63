/*
 * Builds the request bytes of the remote unit's binary commands. Each constructor hands its
 * command code and the CRC check to Scmd, and the overrides supply what differs: data bytes, the
 * sub byte or a second frame. Argument checks stay apart from the building, so the builders also
 * cope with values that were not validated.
 */
#include "CmdKVX844B.h"

#include <algorithm>

#include "ArgException.h"
#include "nq/bytes.h"

namespace norvaq::com::KVX844B {
namespace {

constexpr std::uint8_t kCodeInitKVX848B = 40;
constexpr std::uint8_t kCodeInitRemoteUnit = 80;
constexpr std::uint8_t kCodeGetDeviceName = 98;
constexpr std::uint8_t kCodeGetAdvertisingInfo = 158;
constexpr std::uint8_t kCodeSetDeviceName = 97;
constexpr std::uint8_t kCodeSetBlePasscode = 117;
constexpr std::uint8_t kCodeSetEnableBluetooth = 35;

constexpr std::uint8_t kBluetoothOn = 0x00;
// The byte is inverted against the usual sense: zero switches Bluetooth on.
constexpr std::uint8_t kBluetoothOff = 0xFF;

std::string UpToNul(const std::string& text) {
    // Without a NUL, find gives npos and substr then returns the whole text.
    return text.substr(0, text.find('\0'));
}

}  // namespace

CmdInitKVX848B::CmdInitKVX848B() : Scmd(kCodeInitKVX848B, CheckCrc) {}

ByteVector CmdInitKVX848B::payload(State) {
    const std::uint8_t modeByte =
        (mode == Pulse || mode == NoiseVibration) ? static_cast<std::uint8_t>(mode) : 0;
    return {modeByte, static_cast<std::uint8_t>(flag ? 1 : 0), 0, 0};
}

CmdInitRemoteUnit::CmdInitRemoteUnit() : Scmd(kCodeInitRemoteUnit, CheckCrc) {}

ByteVector CmdInitRemoteUnit::buildRequest(State state) {
    // Any state but StateFirst sends the poll code, with the same two zero bytes; needsPoll is
    // then false, so the exchange ends after one poll.
    const std::uint8_t code = state == StateFirst ? commandByte : kPollCode;
    const ByteVector data(2, 0);
    requestFrame = BuildFrame(startByte, code, subByte, data, checkMode);
    return requestFrame;
}

CmdGetDeviceName::CmdGetDeviceName() : Scmd(kCodeGetDeviceName, CheckCrc) {}

CmdGetAdvertisingInfo::CmdGetAdvertisingInfo() : Scmd(kCodeGetAdvertisingInfo, CheckCrc) {}

ByteVector CmdGetAdvertisingInfo::buildRequest(State state) {
    // Must be set before the base builds the frame, since the flag travels in the sub byte and not
    // in the data.
    subByte = flag ? 1 : 0;
    return Scmd::buildRequest(state);
}

CmdSetDeviceName::CmdSetDeviceName() : Scmd(kCodeSetDeviceName, CheckCrc) {}

void CmdSetDeviceName::validate() {
    // The limit counts bytes, not characters: 13 two-byte UTF-8 letters already fill the field.
    ThrowUnless(UpToNul(name).size() <= kNameField,
                ArgException::IllegalValueFunctor("setDeviceName.name"));
}

ByteVector CmdSetDeviceName::payload(State) {
    const std::string text = UpToNul(name);
    ByteVector field(kNameField, 0);
    // The smaller size keeps the copy inside the field; the bytes after a shorter name stay 0.
    std::copy_n(text.begin(), std::min(text.size(), kNameField), field.begin());
    return field;
}

CmdSetBlePasscode::CmdSetBlePasscode() : Scmd(kCodeSetBlePasscode, CheckCrc) {
    timeout = kTimeoutMs;
}

ByteVector CmdSetBlePasscode::payload(State) {
    ByteVector bytes;
    // Lowest byte first: 123456 (0x0001E240) goes out as 40 E2 01 00.
    nq::le::append32(bytes, passcode);
    return bytes;
}

CmdSetEnableBluetooth::CmdSetEnableBluetooth() : Scmd(kCodeSetEnableBluetooth, CheckCrc) {}

ByteVector CmdSetEnableBluetooth::payload(State) {
    return {enable ? kBluetoothOn : kBluetoothOff, 0, 0, 0};
}

}  // namespace norvaq::com::KVX844B
