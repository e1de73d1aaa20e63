// Fuzz entry: any text a resource library may hold, filled with any arguments. The input is
// the arguments' description, a NUL byte, then the text (one character per byte, or per two
// bytes after a leading 0xFE, so that the text may hold characters above Latin-1). Each byte of
// the description before the NUL makes one argument: an even byte a number from it (scaled so
// that large and negative values come up), an odd byte a text of that many "x". Besides the
// sanitizers, the output must stay within what the text and the arguments can make.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "nq/textformat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::size_t i = 0;
    std::vector<std::wstring> texts;
    std::vector<long long> numbers;
    std::vector<bool> isText;
    while (i < size && data[i] != 0 && isText.size() < 16) {
        const std::uint8_t b = data[i++];
        if (b & 1) {
            texts.emplace_back(b >> 1, L'x');
            isText.push_back(true);
        } else {
            const auto wide = static_cast<unsigned long long>(static_cast<std::int8_t>(b));
            numbers.push_back(static_cast<long long>(wide << (b % 61)));
            isText.push_back(false);
        }
    }
    while (i < size && data[i] != 0) ++i;
    if (i < size) ++i;
    std::wstring pattern;
    const bool wide = i < size && data[i] == 0xFE;
    if (wide) ++i;
    for (; i < size; i += wide ? 2 : 1) {
        wchar_t c = data[i];
        if (wide && i + 1 < size) c = static_cast<wchar_t>(data[i] | data[i + 1] << 8);
        pattern += c;
    }
    std::vector<nq::text::Arg> args;
    std::size_t t = 0, n = 0;
    for (bool text : isText) {
        if (text)
            args.emplace_back(texts[t++]);
        else
            args.emplace_back(numbers[n++]);
    }
    const std::wstring out = nq::text::format(pattern, args);
    // Each character of the text makes at most one field of 4096 characters plus a sign and a
    // "0X", or itself.
    std::size_t longest = 0;
    for (const std::wstring& s : texts) longest = std::max(longest, s.size());
    if (out.size() > pattern.size() * (4096 + 3 + longest)) std::abort();
    return 0;
}
