// Fuzz entry: the settings utility's readers of what comes from a unit or a file. The first byte
// picks the reader, the rest is its input: the registration data, the XML settings file, a
// remote unit's settings block (both families), a logger's settings table (both models) and the
// unit texts of the scale expressions (ANSI and UTF-8).
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "params/PrmBase.h"
#include "params/PrmBaseRegInfo.h"
#include "params/PrmRemoteBlock.h"
#include "params/ScaleExpr.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t pick = data[0] % 8;
    const std::vector<std::uint8_t> bytes(data + 1, data + size);
    switch (pick) {
        case 0: {
            PrmBase target;
            PrmBaseRegInfo().Parse(bytes, &target);
            break;
        }
        case 1: {
            PrmBase target;
            std::int32_t last = 0;
            target.LoadXmlFromBuffer(std::string(bytes.begin(), bytes.end()), last);
            break;
        }
        case 2: {
            PrmRemote r;
            PrmRemoteFromUnitBlock(bytes, &r);
            break;
        }
        case 3: {
            PrmRemote r;
            PrmRemoteFromKVX848Block(bytes, &r);
            break;
        }
        case 4:
        case 5: {
            // The table is a fixed-size record: the input is laid into it, short input zero-filled.
            std::uint8_t table[kLoggerTableSize] = {};
            std::copy_n(bytes.begin(), std::min(bytes.size(), kLoggerTableSize), table);
            PrmRemote r;
            if (pick == 4) {
                PrmRemoteFromKVX832Table(LoggerTableBytes(table), &r);
            } else {
                PrmRemoteFromKVX835Table(LoggerTableBytes(table), &r);
            }
            break;
        }
        default: {
            std::vector<ScaleExpr> list;
            const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            ParseScaleExprList(text, list, pick == 6 ? 0u : 65001u);
            break;
        }
    }
    return 0;
}
