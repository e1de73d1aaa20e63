// nqdemo-host: a small host of the base-unit link. It finds the base units attached by USB,
// lists their serial numbers, opens one by its serial number, sends one command frame and
// prints the whole reply with its parameters and STATUS.
//
//   nqdemo-host [--pid HEX] [--serial HEX] [--command NAME] [--param KEY=VALUE]...
//
// Exit status: 0 when the unit answered with STATUS, 1 when no unit was found or the exchange
// failed, 2 for a usage mistake.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Nq844UsbSerialEx/UsbVendorId.h"
#include "NqKVX844Comm/NqKVX844Comm.h"
#include "TFrame.h"

namespace {

// Sizes both the status and the serial array. A status entry's index plus one is its COM number,
// so COM1 to COM256 can be listed.
constexpr int kMaxUnits = 256;
constexpr int32_t kMaxReply = 1 << 20;
constexpr int kStatusDone = 20000;

// Holds the defaults for options that are not given. The serial needs its own flag because 0 is a
// value the user may type.
struct Options {
    std::uint16_t productId = NQKVX844_PID_COLLECTOR;
    bool haveSerial = false;
    std::uint32_t serial = 0;
    std::string command = "RUINF";
    TFrameParams params;
};

void usage() {
    std::fprintf(stderr,
                 "usage: nqdemo-host [--pid HEX] [--serial HEX] [--command NAME] "
                 "[--param KEY=VALUE]...\n");
}

bool parseHex(const char* text, unsigned long max, unsigned long& out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    // strtoul sets errno on overflow but does not clear it, so an old error would otherwise look
    // like a new one. The end check refuses text with anything left over, such as "12G", and max
    // refuses "10000" for a 16-bit id. out may be overwritten even when the result is false.
    errno = 0;
    out = std::strtoul(text, &end, 16);
    return errno == 0 && *end == '\0' && out <= max;
}

bool parseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Null when the option is the last argument; each branch below tests for that, so a
        // missing value ends in the usage message like an unknown option.
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        unsigned long n = 0;
        if (a == "--pid" && parseHex(v, 0xFFFF, n)) {
            o.productId = static_cast<std::uint16_t>(n);
        } else if (a == "--serial" && parseHex(v, 0xFFFFFFFF, n)) {
            o.serial = static_cast<std::uint32_t>(n);
            o.haveSerial = true;
        } else if (a == "--command" && v && *v && !std::strchr(v, ':')) {
            o.command = v;
        } else if (a == "--param" && v && std::strchr(v, '=') && *v != '=') {
            // The split is at the first equals sign, so "A=B=C" gives key A with value "B=C", and
            // "A=" gives an empty value. A text that starts with the sign has no key and is
            // refused.
            const char* eq = std::strchr(v, '=');
            o.params[std::string(v, eq)] = TFrameBytes(eq + 1, eq + std::strlen(eq));
        } else {
            return false;
        }
        // Skips the value just used; the loop's own step then moves to the next option.
        ++i;
    }
    return true;
}

std::string hex(const std::uint8_t* bytes, std::size_t n) {
    std::string out;
    // Room for the longest piece, a space, two digits and the closing zero. The bytes 0A FF come
    // out as "0A FF", without a leading space.
    char b[4];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, i ? " %02X" : "%02X", bytes[i]);
        out += b;
    }
    return out;
}

// A value as text when it is printable ASCII, else as hexadecimal bytes.
std::string shown(const TFrameBytes& v) {
    // One byte outside the range turns the whole value into hexadecimal: 41 0A is shown as [41
    // 0A]. An empty value counts as text and is shown as "".
    bool text = true;
    for (std::uint8_t c : v) text = text && c >= 0x20 && c < 0x7F;
    if (text) return "\"" + std::string(v.begin(), v.end()) + "\"";
    return "[" + hex(v.data(), v.size()) + "]";
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parseArgs(argc, argv, o)) {
        usage();
        return 2;
    }
    // Only the base units with product id 0x0500 have their bridge's latch checked.
    const int32_t noLatch = o.productId == NQKVX844_PID_BASE_UNIT ? 0 : 1;
    std::printf("USB id %s\n", nq::UsbIdText(o.productId).c_str());

    std::uint8_t status[kMaxUnits] = {};
    // This count is only printed. Whether the program goes on is decided by the serial scan below.
    const int32_t count = NqKVX844_GetConnectNum(status, kMaxUnits, o.productId, noLatch);
    std::printf("Base units attached: %d\n", count);
    for (int i = 0; i < kMaxUnits; ++i)
        if (status[i]) std::printf("  COM%d status %u\n", i + 1, status[i]);

    std::uint32_t serials[kMaxUnits] = {};
    const int32_t found = NqKVX844_GetSerial(serials, kMaxUnits, o.productId, noLatch);
    if (found < 0) {
        std::printf("Serial scan failed (%d)\n", found);
        return 1;
    }
    std::printf("Serial numbers: %d\n", found);
    // Bounded by the array as well as by found, so a larger count cannot read past the end.
    for (int i = 0; i < found && i < kMaxUnits; ++i) std::printf("  %08X\n", serials[i]);
    // Must come before serials[0] is taken as the default.
    if (found == 0) return 1;

    // A serial given by the user is not compared with the list; opening it decides.
    const std::uint32_t serial = o.haveSerial ? o.serial : serials[0];
    std::printf("Opening %08X\n", serial);
    if (int32_t r = NqKVX844_OpenUSBComm(serial); r != NQKVX844_OK) {
        std::printf("Open failed (%d)\n", r);
        return 1;
    }

    // Stays 1 unless a STATUS is read. From here on each path runs down to the close at the end,
    // so the opened unit is released after a failure too.
    int exitCode = 1;
    const TFrameBytes request = BuildTFrame(o.params, o.command);
    std::vector<std::uint8_t> reply(kMaxReply);
    std::printf("Request %s (%zu bytes): %s\n", o.command.c_str(), request.size(),
                hex(request.data(), request.size()).c_str());
    // Both buffers are emptied before sending, so that bytes left from an earlier exchange are not
    // taken for this reply.
    NqKVX844_ClearCommBuf(serial, 1);
    NqKVX844_ClearCommBuf(serial, 0);
    int32_t n = NqKVX844_SendComm(serial, request.data(), static_cast<int32_t>(request.size()));
    // n first holds the result of the send and, if that was OK, then the length of the reply. An
    // empty reply counts as a failed exchange.
    if (n == NQKVX844_OK) n = NqKVX844_RecvComm(serial, reply.data(), kMaxReply, 0);
    if (n <= 0) {
        std::printf("Exchange failed (%d)\n", n);
    } else {
        std::printf("Reply (%d bytes): %s\n", n,
                    hex(reply.data(), static_cast<std::size_t>(n)).c_str());
        TFrameAnswer answer;
        const int parsed = ParseTFrameResponse({reply.data(), static_cast<std::size_t>(n)}, answer);
        // A reply without STATUS is still readable: its parameters are printed, but the exit
        // status stays 1.
        if (parsed != TFRAME_OK && parsed != TFRAME_NO_STATUS) {
            std::printf("Reply not readable (%d)\n", parsed);
        } else {
            std::printf("Command %s, %zu parameters\n", answer.name.c_str(), answer.params.size());
            for (const auto& [key, value] : answer.params)
                std::printf("  %s = %s\n", key.c_str(), shown(value).c_str());
            if (parsed == TFRAME_NO_STATUS) {
                std::printf("No STATUS in the reply\n");
            } else {
                const int judgement = TFrameJudgement(answer.statusMajor, answer.statusMinor);
                std::printf("STATUS %u/%u, judgement value %d: %s\n", answer.statusMajor,
                            answer.statusMinor, judgement,
                            judgement == kStatusDone ? "done" : "not done");
                // Success means that a STATUS arrived, whatever it says: a unit that answers "not
                // done" also gives 0.
                exitCode = 0;
            }
        }
    }
    NqKVX844_CloseComm(serial);
    return exitCode;
}
