#pragma once
// Base64 as the Windows CryptBinaryToString / CryptStringToBinary calls give it (RFC 4648
// alphabet, "=" padding).
//
// Encoding forms (the flag values are the Windows ones, so callers may pass them through):
//  - kBase64 (the default): lines of 64 characters, every line, the last one included, ended
//    by CR LF; 48 bytes give 64 characters and CR LF.
//  - kBase64 | kNoCr: the same lines ended by LF only.
//  - kBase64 | kNoCrLf: one line without any line break.
// An empty byte string encodes to an empty text.
//
// Decoding skips blanks, tabs, CR and LF anywhere; any other character outside the alphabet,
// data after the padding, or a length that cannot be Base64 fails the whole decode.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nq::base64 {

inline constexpr std::uint32_t kBase64 = 0x00000001;  // CRYPT_STRING_BASE64
inline constexpr std::uint32_t kNoCrLf = 0x40000000;  // CRYPT_STRING_NOCRLF
inline constexpr std::uint32_t kNoCr = 0x80000000;    // CRYPT_STRING_NOCR
inline constexpr std::size_t kLineLength = 64;

// Characters the encoded form of `size` bytes takes (without a terminator).
std::size_t encodedLength(std::size_t size, std::uint32_t flags = kBase64);

std::string encode(std::span<const std::uint8_t> bytes, std::uint32_t flags = kBase64);
std::wstring encodeWide(std::span<const std::uint8_t> bytes, std::uint32_t flags = kBase64);

// The decoded bytes, or nothing when the text is not Base64. An empty (or all-blank) text
// decodes to an empty byte string.
std::optional<std::vector<std::uint8_t>> decode(std::string_view text);
std::optional<std::vector<std::uint8_t>> decode(std::wstring_view text);

// Bytes the text decodes to, or nothing when it is not Base64 (no output is produced).
std::optional<std::size_t> decodedLength(std::string_view text);
std::optional<std::size_t> decodedLength(std::wstring_view text);

}  // namespace nq::base64
