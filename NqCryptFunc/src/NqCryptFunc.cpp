// The exported entry points: argument checks, file I/O and the conversion of every failure into
// its result code. No exception leaves these functions.
#include "NqCryptFunc/NqCryptFunc.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <string_view>

#include "CryptError.h"
#include "FileIo.h"
#include "ScrambleKey.h"
#include "Scrambler.h"
#include "nq/exportguard.h"
#include "nq/log.h"

namespace nq::crypt {
namespace {

constexpr const char* kModule = "NqCryptFunc";
// A time stamp this far or farther from the file's modification time is reported.
constexpr std::time_t kStampTolerance = 11;

// Key strings are bounded before anything is read: longer ones cannot be mixed.
std::string_view CheckedKey(const char* key) {
    const std::size_t length = ::strnlen(key, kMaxKeyLength + 1);
    if (length > kMaxKeyLength)
        throw CryptError(NqCryptFunc_BadArgument, "key longer than 63 characters refused");
    return std::string_view(key, length);
}

void CheckArguments(const char* source, const char* target, const char* firstKey,
                    const char* secondKey) {
    if (!source || !target || !firstKey || !secondKey)
        throw CryptError(NqCryptFunc_BadArgument, "null argument refused");
}

template <typename Body>
int Guarded(const char* what, Body body) noexcept {
    return guardExport<CryptError>(
        kModule, what, {NqCryptFunc_NoMemory, NqCryptFunc_InternalError},
        [](const CryptError& e) { return e.code(); }, body);
}

int EnCode(const char* source, const char* target, const char* firstKey, const char* secondKey) {
    CheckArguments(source, target, firstKey, secondKey);
    const std::string_view first = CheckedKey(firstKey);
    const std::string_view second = CheckedKey(secondKey);
    const FileContents plain = ReadWholeFile(source);

    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!::localtime_r(&now, &local))
        throw CryptError(NqCryptFunc_InternalError, "local time unavailable");
    WriteFileReplacing(target, Scramble(plain.bytes, first, second, local));
    return NqCryptFunc_Ok;
}

int DeCode(const char* source, const char* target, const char* firstKey, const char* secondKey) {
    CheckArguments(source, target, firstKey, secondKey);
    const std::string_view first = CheckedKey(firstKey);
    const std::string_view second = CheckedKey(secondKey);
    FileContents scrambled = ReadWholeFile(source);
    if (scrambled.bytes.size() < kTrailerSize)
        throw CryptError(NqCryptFunc_NotScrambled,
                         std::string(source) + " is too short to be a scrambled file");

    const Unscrambled plain = Unscramble(scrambled.bytes, first, second);
    if (plain.result == NqCryptFunc_KeyMismatch)
        throw CryptError(plain.result, std::string(source) + ": key copies differ");
    if (plain.result == NqCryptFunc_SumMismatch)
        throw CryptError(plain.result, std::string(source) + ": byte sum differs");
    WriteFileReplacing(target, std::span(scrambled.bytes).first(plain.sourceSize));

    // The contents are already proven by the key copies and the sum; the stamp only tells the
    // caller whether the file has been touched since it was scrambled.
    const auto stamped = ParseTimeStamp(plain.stamp);
    if (!stamped ||
        std::labs(static_cast<long>(*stamped - scrambled.modified)) >= kStampTolerance) {
        log::write(log::Level::Info, kModule, "%s: time stamp differs from the file's", source);
        return NqCryptFunc_TimeStampOff;
    }
    return NqCryptFunc_Ok;
}

}  // namespace
}  // namespace nq::crypt

int NqCryptFunc_EnCode(const char* source, const char* target, const char* firstKey,
                       const char* secondKey) {
    return nq::crypt::Guarded(
        "EnCode", [&] { return nq::crypt::EnCode(source, target, firstKey, secondKey); });
}

int NqCryptFunc_DeCode(const char* source, const char* target, const char* firstKey,
                       const char* secondKey) {
    return nq::crypt::Guarded(
        "DeCode", [&] { return nq::crypt::DeCode(source, target, firstKey, secondKey); });
}
