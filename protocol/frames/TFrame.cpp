/*
 * Builds request frames and takes answer frames apart. Building goes from the payload to the
 * envelope around it, with an empty result passed up as the failure sign. Parsing goes the other
 * way: the size code selects a layout, the declared length is checked against the received bytes,
 * then the checksum, and after that the name and parameters are read. Results gather in locals and
 * reach the caller's answer once the whole payload has proved well formed.
 */
#include "TFrame.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr std::uint8_t kColon = ':';
constexpr std::uint8_t kEquals = '=';
constexpr std::size_t kStatusLength = 9;
constexpr std::size_t kStatusMajorAt = 0;
constexpr std::size_t kStatusMinorAt = 5;
constexpr std::size_t kStatusPartLength = 4;

std::uint32_t PayloadSum(std::span<const std::uint8_t> bytes) {
    std::uint32_t sum = 0;
    for (std::uint8_t b : bytes) sum += b;
    return sum;
}

// Walks from the last byte to the first, so 34 12 gives 0x1234; eight bytes are the most the
// result can hold.
std::uint64_t ReadLittleEndian(std::span<const std::uint8_t> bytes) {
    std::uint64_t v = 0;
    for (std::size_t i = bytes.size(); i > 0; --i) v = (v << 8) | bytes[i - 1];
    return v;
}

void AppendU16(TFrameBytes& out, std::size_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

// atoi over a fixed field: blanks, an optional sign and the leading digits, never past the field.
int FieldAtoi(std::span<const std::uint8_t> field) {
    std::size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || (field[i] >= '\t' && field[i] <= '\r'))) ++i;
    bool negative = false;
    // Either sign is consumed, but just "-" negates; a second sign then stops the digit loop and
    // the result is 0.
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
    // Cannot overflow for the four-character fields passed in here, whose largest value is 9999.
    int v = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
        v = v * 10 + (field[i] - '0');
    return negative ? -v : v;
}

// How a size code shapes the envelope: the widths of the length and checksum fields, and the
// result code for a wrong sum.
struct SizeCodeLayout {
    std::size_t lengthBytes;
    std::size_t checksumBytes;
    int mismatchCode;
};

bool LayoutOf(std::uint8_t sizeCode, SizeCodeLayout& layout) {
    switch (sizeCode) {
        case kTFrameSize1:
            layout = {1, 1, TFRAME_SUM1_MISMATCH};
            return true;
        case kTFrameSize2:
            layout = {2, 2, TFRAME_SUM2_MISMATCH};
            return true;
        case kTFrameSize4:
            layout = {4, 4, TFRAME_SUM4_MISMATCH};
            return true;
        case kTFrameSizeE:
            // Zero checksum bytes make the parser skip the comparison, so the mismatch code 0 is
            // never returned.
            layout = {4, 0, 0};
            return true;
        default:
            return false;
    }
}

}  // namespace

TFrameBytes BuildTFramePayload(const TFrameParams& params, const std::string& name) {
    TFrameBytes payload(name.begin(), name.end());
    // The colon is written even without parameters, so a successful payload is never empty and
    // callers can read empty as failure.
    payload.push_back(kColon);
    for (const auto& [key, value] : params) {
        if (value.size() > 0xFFFF) return {};
        payload.insert(payload.end(), key.begin(), key.end());
        payload.push_back(kEquals);
        AppendU16(payload, value.size());
        payload.insert(payload.end(), value.begin(), value.end());
    }
    return payload;
}

// For "RUINF" without parameters the payload is the 6 bytes "RUINF:", whose sum is 446 (0x01BE),
// so the 12-byte frame is "T2", 06 00, the payload, BE 01.
TFrameBytes BuildTFrame(const TFrameParams& params, const std::string& name) {
    const TFrameBytes payload = BuildTFramePayload(params, name);
    if (payload.empty() || payload.size() > kTFrameMaxRequestPayload) return {};
    TFrameBytes frame;
    frame.reserve(payload.size() + 6);
    frame.push_back(kTFrameStart);
    frame.push_back(kTFrameSize2);
    AppendU16(frame, payload.size());
    frame.insert(frame.end(), payload.begin(), payload.end());
    AppendU16(frame, PayloadSum(payload) & 0xFFFF);
    return frame;
}

TFrameBytes IntToDecimalBytes(int value) {
    // The longest 32-bit value, "-2147483648", needs 12 bytes with its terminator.
    char text[16];
    const int n = std::snprintf(text, sizeof text, "%d", value);
    return TFrameBytes(text, text + n);
}

bool ParseTFrameStatus(std::span<const std::uint8_t> value, std::uint16_t& major,
                       std::uint16_t& minor) {
    // Nine characters cover both fields: "0004/0002" gives major 4 from offset 0 and minor 2 from
    // offset 5. Checking first keeps both outputs untouched on failure.
    if (value.size() < kStatusLength) return false;
    // Stored into the 16-bit status fields as the device's answer gives them; a negative text
    // wraps as it would in an unsigned 16-bit field.
    major = static_cast<std::uint16_t>(FieldAtoi(value.subspan(kStatusMajorAt, kStatusPartLength)));
    minor = static_cast<std::uint16_t>(FieldAtoi(value.subspan(kStatusMinorAt, kStatusPartLength)));
    return true;
}

int ParseTFrameResponse(std::span<const std::uint8_t> frame, TFrameAnswer& answer) {
    if (frame.empty() || frame[0] != kTFrameStart) return TFRAME_NOT_T;
    if (frame.size() < 2) return TFRAME_TRUNCATED;
    SizeCodeLayout layout{};
    if (!LayoutOf(frame[1], layout)) return TFRAME_BAD_SIZE_CODE;

    // The "T" and the size code, then the length field: 4 bytes for size code "2".
    const std::size_t headerBytes = 2 + layout.lengthBytes;
    if (frame.size() < headerBytes) return TFRAME_TRUNCATED;
    const std::uint64_t declared = ReadLittleEndian(frame.subspan(2, layout.lengthBytes));
    // 64-bit arithmetic: a 4-byte length near 4 GiB must not wrap past the received size.
    if (static_cast<std::uint64_t>(frame.size()) < headerBytes + declared + layout.checksumBytes)
        return TFRAME_TRUNCATED;
    const auto payload = frame.subspan(headerBytes, static_cast<std::size_t>(declared));

    if (layout.checksumBytes > 0) {
        // Cuts the 32-bit sum to the width sent, 0xFF for one byte and 0xFFFF for two. Four bytes
        // need no cut, as the sum itself wraps at 32 bits.
        const std::uint64_t mask = (layout.checksumBytes == 4)
                                       ? 0xFFFFFFFFull
                                       : ((1ull << (8 * layout.checksumBytes)) - 1);
        const std::uint64_t want = PayloadSum(payload) & mask;
        const std::uint64_t got =
            ReadLittleEndian(frame.subspan(headerBytes + payload.size(), layout.checksumBytes));
        if (want != got) return layout.mismatchCode;
    }

    // The first colon ends the name; later ones may occur freely inside values.
    const auto colon = std::find(payload.begin(), payload.end(), kColon);
    if (colon == payload.end()) return TFRAME_NO_COLON;
    std::string name(payload.begin(), colon);

    TFrameParams params;
    std::size_t pos = static_cast<std::size_t>(colon - payload.begin()) + 1;
    while (pos < payload.size()) {
        // The search starts behind the previous value, so "=" bytes within a value are skipped by
        // its length and never taken for a separator.
        const auto equals = std::find(payload.begin() + pos, payload.end(), kEquals);
        if (equals == payload.end()) return TFRAME_NO_EQUALS;
        std::string key(payload.begin() + pos, equals);
        pos = static_cast<std::size_t>(equals - payload.begin()) + 1;
        // pos never exceeds the payload size, so this subtraction and the one below cannot wrap;
        // comparing what remains also avoids adding an unchecked length to pos.
        if (payload.size() - pos < 2) return TFRAME_NO_LENGTH;
        const std::size_t length = payload[pos] | (static_cast<std::size_t>(payload[pos + 1]) << 8);
        pos += 2;
        if (payload.size() - pos < length) return TFRAME_SHORT_VALUE;
        // A repeated key keeps its last value.
        params[std::move(key)] = TFrameBytes(payload.begin() + pos, payload.begin() + pos + length);
        pos += length;
    }

    // Stored before STATUS is looked up, so a caller told that STATUS is missing can still see the
    // name and parameters.
    answer.name = std::move(name);
    answer.params = std::move(params);
    const auto status = answer.params.find("STATUS");
    if (status == answer.params.end()) return TFRAME_NO_STATUS;
    if (!ParseTFrameStatus(status->second, answer.statusMajor, answer.statusMinor))
        return TFRAME_NO_STATUS;
    return TFRAME_OK;
}
