// Fuzz entry: the USB loggers' commands (the KVX-832, KVX-835 and LK-32Ui builds: the first
// byte picks the build's variant) over a line whose replies come from memory and whose pauses
// take no time. Then a run of commands, each a byte that picks it and then its replies over an
// nqfuzz::Line whose frames are well-formed replies. Every reply goes through the real checks,
// the Modbus answers of the KVX-835 included, and the download assembles its 192-byte table
// and 1024-byte blocks with their sequence numbers.
#include <cstdint>
#include <functional>
#include <iterator>

#include "NqLoggerCore/Kvx835Commands.h"
#include "NqLoggerCore/Lk32UiCommands.h"
#include "NqLoggerCore/LoggerCommands.h"
#include "NqLoggerCore/LoggerDownload.h"
#include "NqLoggerCore/LoggerError.h"
#include "NqLoggerCore/LoggerLink.h"
#include "NqLoggerCore/LoggerNodes.h"
#include "nqfuzz/input.h"
#include "nqfuzz/line.h"
#include "nqfuzz/loggerframe.h"

namespace {

using namespace nq::logger;

constexpr std::uint32_t kSerial = 0x00C00777;
nqfuzz::Input* g_in = nullptr;
const LoggerVariant* g_v = &kKvx832Variant;

nqfuzz::Line* g_line = nullptr;

// As the transport's timed read: what arrives until the line goes quiet or the reply's length
// is there. The next request purges what is left.
int readReply(std::uint8_t* into, int length) {
    std::size_t got = 0;
    while (got < static_cast<std::size_t>(length)) {
        const std::ptrdiff_t n = g_line->read(into + got, static_cast<std::size_t>(length) - got);
        if (n < 0 && got == 0) return -1;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    g_line->purge();
    return static_cast<int>(got);
}

std::uint8_t arg() {
    return g_in->take<std::uint8_t>();
}

void download() {
    static std::int16_t channels[4][kMaxDownloadRecords];
    std::int16_t* const arrays[4] = {channels[0], channels[1], channels[2], channels[3]};
    std::uint8_t header[192];
    GetRecData(*g_v, kSerial, std::span(arrays, static_cast<std::size_t>(g_v->channels)), header,
               static_cast<std::uint16_t>(g_in->below(kMaxDownloadRecords + 1)));
}

const std::function<void()> kCommands[] = {
    download,
    [] {
        int a, b, c, d;
        int* out[4] = {&a, &b, &c, &d};
        GetRadioCommSettings(*g_v, kSerial, out);
    },
    [] {
        std::int16_t x[6];
        std::int16_t* out[6] = {x, x + 1, x + 2, x + 3, x + 4, x + 5};
        GetCurrent(*g_v, kSerial, out);
    },
    [] {
        std::uint16_t n;
        GetRecNum(*g_v, kSerial, &n);
    },
    [] {
        std::uint16_t n;
        GetMacCode(*g_v, kSerial, &n);
    },
    [] {
        std::uint16_t a, b, c, d;
        std::uint32_t e, f, g;
        GetFirmVersion(*g_v, kSerial, &a, &b, &c, &d, &e, &f, &g);
    },
    [] {
        std::int16_t x[4];
        std::int16_t* out[4] = {x, x + 1, x + 2, x + 3};
        GetBattery(*g_v, kSerial, out);
    },
    [] {
        std::uint8_t table[192];
        GetRecTbl(*g_v, kSerial, table);
    },
    [] {
        char names[4][17];
        char* out[4] = {names[0], names[1], names[2], names[3]};
        GetChName(*g_v, kSerial, std::span(out, static_cast<std::size_t>(g_v->channels)));
    },
    [] {
        std::uint32_t v0;
        std::int16_t x[4];
        std::int16_t* out[4] = {x, x + 1, x + 2, x + 3};
        GetCalibration(*g_v, kSerial, arg() % 3, &v0, out);
    },
    [] {
        std::uint8_t history[kHistorySize];
        GetHistory(*g_v, kSerial, arg() % 3, history);
    },
    [] {
        char group[17], device[33];
        std::uint8_t a, b;
        GetComInfo(*g_v, kSerial, group, device, &a, &b);
    },
    [] {
        std::int16_t x[3];
        std::int16_t* out[3] = {x, x + 1, x + 2};
        GetCurrentKvx835(*g_v, kSerial, out);
    },
    [] {
        std::uint16_t v;
        GetFirmVersionKvx835(*g_v, kSerial, &v);
    },
    [] {
        std::uint16_t v;
        std::uint32_t w;
        GetRfVersion(*g_v, kSerial, &v, &w);
    },
    [] {
        std::int16_t x[2];
        std::int16_t* out[2] = {x, x + 1};
        GetBatteryKvx835(*g_v, kSerial, out);
    },
    [] {
        int on;
        GetAutoCalibSetting(*g_v, kSerial, &on);
    },
    [] {
        int hPa;
        GetAirPressureSetting(*g_v, kSerial, &hPa);
    },
    [] { SetAirPressureSetting(*g_v, kSerial, 900 + static_cast<int>(g_in->below(200))); },
    [] {
        char name[kMacNameSize + 1];
        GetMacName(*g_v, kSerial, name);
    },
    [] {
        std::int16_t x[2];
        std::int16_t* out[2] = {x, x + 1};
        GetBatteryLk32Ui(*g_v, kSerial, out);
    },
};

const LoggerVariant* const kVariants[] = {&kKvx832Variant, &kKvx835Variant, &kLk32UiVariant};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        SetLinkStandIn({readReply});
        return RecordLogger(kSerial, 1) == 0;
    }();
    if (!ready) return 0;
    nqfuzz::Input in(data, size);
    nqfuzz::Line line(in, nqfuzz::LoggerReplyFrame);
    g_in = &in;
    g_line = &line;
    g_v = kVariants[in.take<std::uint8_t>() % std::size(kVariants)];
    for (int i = 0; i < 8 && in.left() > 0; ++i) {
        try {
            kCommands[in.take<std::uint8_t>() % std::size(kCommands)]();
        } catch (const LoggerError&) {
        }
    }
    g_in = nullptr;
    g_line = nullptr;
    return 0;
}
