#pragma once
// The payload of the base unit's T-frames as the settings utility's older command layer builds
// and reads it: a command name, ":" and parameters, each key "=" length value.
//
// Payload (requests and answers alike):
//   offset  size  content
//   0       n     command name, ASCII, no terminator ("RUINF")
//   n       1     ":" (0x3A)
//   then, once per parameter, nothing in between:
//           k     key, ASCII, never contains "="
//           1     "=" (0x3D)
//           2     value length L, u16 little-endian
//           L     value bytes
//
// Envelope (the link library moves whole frames; the command layer builds and checks them):
//   0       1     "T" (0x54)
//   1       1     size code: "1", "2", "4" or "E"
//   2       1/2/4 payload length P, little-endian (1 byte for "1", 2 for "2", 4 for "4" and "E")
//   then    P     payload
//   then    1/2/4 sum of the payload bytes, kept to the length field's width; none for "E"
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

using TFrameBytes = std::vector<std::uint8_t>;

// Parameters ordered by the byte order of their keys, which is the order a request lists them
// in. std::string compares through char_traits<char>, which orders as unsigned bytes.
using TFrameParams = std::map<std::string, TFrameBytes>;

inline constexpr std::uint8_t kTFrameStart = 'T';
inline constexpr std::uint8_t kTFrameSize1 = '1';
inline constexpr std::uint8_t kTFrameSize2 = '2';
inline constexpr std::uint8_t kTFrameSize4 = '4';
inline constexpr std::uint8_t kTFrameSizeE = 'E';
inline constexpr std::size_t kTFrameMaxRequestPayload = 0xFFFF;

// Result codes of parsing an answer, as the command runner reports them.
enum TFrameParseResult : int {
    TFRAME_OK = 0,              // parsed, STATUS stored
    TFRAME_NO_STATUS = 4,       // no usable "STATUS" parameter (absent or shorter than 9)
    TFRAME_NOT_T = 20,          // first byte is not "T" (or the frame is empty)
    TFRAME_BAD_SIZE_CODE = 30,  // size code is not "1", "2", "4" or "E"
    TFRAME_SUM1_MISMATCH = 41,  // checksum mismatch, size code "1"
    TFRAME_SUM2_MISMATCH = 42,  // checksum mismatch, size code "2"
    TFRAME_SUM4_MISMATCH = 43,  // checksum mismatch, size code "4"
    TFRAME_TRUNCATED = 50,      // fewer bytes than the header, payload and checksum need
    TFRAME_NO_COLON = 110,      // no ":" in the payload
    TFRAME_NO_EQUALS = 120,     // a parameter key is not followed by "="
    TFRAME_NO_LENGTH = 130,     // fewer than two length bytes after "="
    TFRAME_SHORT_VALUE = 140,   // fewer value bytes than the length says
};

// What one parsed answer carries.
struct TFrameAnswer {
    std::string name;  // bytes before the first ":"; never compared with the request's name
    TFrameParams params;
    std::uint16_t statusMajor = 0;
    std::uint16_t statusMinor = 0;
};

// The payload alone: name, ":" and the parameters in key order. Empty when a value is longer
// than 65,535 bytes, since its length field could not hold it.
TFrameBytes BuildTFramePayload(const TFrameParams& params, const std::string& name);

// A whole request frame with size code "2" (P + 6 bytes). Empty when the payload would not fit
// the 16-bit length field; the requests of this layer stay far below that.
TFrameBytes BuildTFrame(const TFrameParams& params, const std::string& name);

// "%d" as ASCII bytes without terminator.
TFrameBytes IntToDecimalBytes(int value);

// Parses one answer frame of any size code. Bytes after the checksum (after the payload for
// "E") are ignored; nothing beyond frame.size() is ever read.
// On TFRAME_OK: answer.name, answer.params and both status numbers are set.
// On TFRAME_NO_STATUS: answer.name and answer.params are replaced, the status numbers are left
// as they were (the caller's last STATUS stays).
// On any other code: answer is left untouched.
int ParseTFrameResponse(std::span<const std::uint8_t> frame, TFrameAnswer& answer);

// Reads a STATUS value: characters 1-4 the major number, character 5 not examined, 6-9 the
// minor number, each converted as atoi does on those four characters alone. False (numbers
// untouched) when the value is shorter than nine characters.
bool ParseTFrameStatus(std::span<const std::uint8_t> value, std::uint16_t& major,
                       std::uint16_t& minor);

// The judgement value callers compare with their command family's success value.
inline int TFrameJudgement(std::uint16_t major, std::uint16_t minor) {
    return static_cast<int>(major) * 10000 + static_cast<int>(minor);
}
