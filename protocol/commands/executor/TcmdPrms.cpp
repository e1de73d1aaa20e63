/*
 * Reads typed values out of a map of raw byte strings. Nothing is converted when a value is
 * stored; each getter interprets the bytes anew and returns a fresh copy, or null when the key is
 * absent or the bytes do not suit the type. getStatusValues throws through the caller's factory
 * instead.
 */
#include "TcmdPrms.h"

#include <algorithm>
#include <climits>

#include "nq/bytes.h"

namespace norvaq::com {
namespace {

constexpr std::size_t kStatusLength = 9;
// STATUS is four digits, one character that is not examined, and four digits: "0001-0023" gives 1
// and 23.
constexpr std::size_t kStatusMajorAt = 0;
constexpr std::size_t kStatusMinorAt = 5;
constexpr std::size_t kStatusPartLength = 4;
constexpr int kStatusMissing = 1;
constexpr int kStatusWrongLength = 2;
constexpr int kStatusMajorNotDigits = 3;
constexpr int kStatusMinorNotDigits = 4;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool AllDigits(const std::string& text, std::size_t at, std::size_t count) {
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(at),
                       text.begin() + static_cast<std::ptrdiff_t>(at + count), IsDigit);
}

// Expects digits only, so AllDigits has to come first. Four digits give at most 9999, which fits
// the 16-bit status numbers.
int Decimal(const std::string& text, std::size_t at, std::size_t count) {
    int v = 0;
    for (std::size_t i = at; i < at + count; ++i) v = v * 10 + (text[i] - '0');
    return v;
}

std::string UpToNul(const ByteVector& bytes) {
    const auto nul = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    return std::string(bytes.begin(), nul);
}

}  // namespace

std::shared_ptr<ByteVector> TcmdPrms::getBytes(const std::string& key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return {};
    return std::make_shared<ByteVector>(it->second);
}

std::shared_ptr<std::string> TcmdPrms::getString(const std::string& key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return {};
    return std::make_shared<std::string>(UpToNul(it->second));
}

std::shared_ptr<int> TcmdPrms::getInt(const std::string& key) const {
    const auto text = getString(key);
    if (!text) return {};
    std::size_t i = 0;
    bool negative = false;
    if (i < text->size() && ((*text)[i] == '+' || (*text)[i] == '-'))
        negative = (*text)[i++] == '-';
    // An empty text or a sign alone is no number, and neither is one with a blank or a letter in
    // it.
    if (i == text->size() || !AllDigits(*text, i, text->size() - i)) return {};
    // Digits beyond int stop counting once the value is out of range either way.
    constexpr long long kCap = static_cast<long long>(INT_MAX) + 1;
    // v is at most 2147483648 before each multiplication, so it cannot overflow. For "99999999999"
    // the loop stops after ten digits and the clamp gives INT_MAX; "-2147483648" comes out exactly
    // as INT_MIN.
    long long v = 0;
    for (; i < text->size() && v <= kCap; ++i) v = v * 10 + ((*text)[i] - '0');
    if (negative) v = -v;
    return std::make_shared<int>(static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)));
}

std::shared_ptr<std::uint32_t> TcmdPrms::getUInt32(const std::string& key) const {
    const auto it = values_.find(key);
    // Bytes after the fourth are ignored.
    if (it == values_.end() || it->second.size() < 4) return {};
    const ByteVector& b = it->second;
    return std::make_shared<std::uint32_t>(nq::le::get32(b, 0));
}

std::pair<std::uint16_t, std::uint16_t> TcmdPrms::getStatusValues(
    const ErrorFunction& error) const {
    const auto status = getString("STATUS");
    if (!status) throw error(kStatusMissing);
    // The length must be checked before the digits, because AllDigits reads at fixed offsets
    // without a bounds test.
    if (status->size() != kStatusLength) throw error(kStatusWrongLength);
    if (!AllDigits(*status, kStatusMajorAt, kStatusPartLength)) throw error(kStatusMajorNotDigits);
    if (!AllDigits(*status, kStatusMinorAt, kStatusPartLength)) throw error(kStatusMinorNotDigits);
    return {static_cast<std::uint16_t>(Decimal(*status, kStatusMajorAt, kStatusPartLength)),
            static_cast<std::uint16_t>(Decimal(*status, kStatusMinorAt, kStatusPartLength))};
}

}  // namespace norvaq::com
