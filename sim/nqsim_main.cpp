// nqsim: starts simulated devices and runs until SIGINT or SIGTERM. Base units sit on
// pseudo-terminals registered in the settings store (NQ_REGISTRY names the store's file) and
// are unregistered at the end; network base units listen on 127.0.0.1 at a port the system
// chooses.
//
//   nqsim baseunit [--serial HEX] [--com N] [--vid HEX] [--pid HEX] [--latch HEX|none]
//                  [--info KEY=VALUE]... [baseunit ... | netunit ...]
//   nqsim netunit [--serial HEX] [--password TEXT] [--info KEY=VALUE]... [...]
//   nqsim collector [baseunit options] [--baud N] [--families] [--clock-skew SECONDS]
//                   [--zone-offset +HHMM] [...]
//   nqsim kvx832|kvx835 [--serial HEX] [--com N] [...]
//   nqsim --help
//
// Base units and collectors take besides: --registration (they answer the parameter set and the
// registration data, which start empty, as ParamUnit does, RUINF with the --info values),
// --registration-file PATH (the same, the registration data starting as the file's bytes),
// --remote HEX (a remote unit with that serial lies on the unit, answering the relay commands
// and, over the radio, the writes of its settings block; with --module WORD that unit is a
// KVX-848 fitted with an input module: tc, pt, ma, v, p, lx for the noise input, which needs a
// serial of the Bluetooth variant, or none for a unit reporting input type 160, which has no
// module) and --radio-levels HEX (the radio-link tests EWLRU and EWLEX answer LEVEL with these
// bytes, over every route).
//
// kvx832 and kvx835 are the USB loggers, each on a port of its own under the logger's USB ids.
//
// For each device one line goes to stdout, "baseunit COM<n> <serial> <device path>",
// "netunit 127.0.0.1 <port> <serial>", "collector COM<n> <serial> <device path>" or
// "kvx832 COM<n> <serial> <device path>" (kvx835 alike), then "ready" once all are up, so
// scripts can wait for that line. A network unit without
// --password accepts the empty password. A collector is a KVX844DC holding the sample data
// sets, answering its logger frames and T-frames on one port; with --baud it keeps the pace
// of a line at that rate; with --families it holds one data set of every family the
// collector manager writes files for besides them. Its clock answers RDTIM with the PC's local
// time plus --clock-skew seconds (default 0) and the zone offset --zone-offset (default
// +0900), with or without --registration; WDTIM moves it to the written time.
#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "nq/log.h"
#include "nqsim/BaseUnit.h"
#include "nqsim/CollectorDataSets.h"
#include "nqsim/CollectorDevice.h"
#include "nqsim/Kvx848Module.h"
#include "nqsim/LoggerDevice.h"
#include "nqsim/NetBaseUnit.h"
#include "nqsim/ParamUnit.h"
#include "nqsim/UnitClock.h"
#include "nqsim/VerifiedRemote.h"
#include "nqsim/WirelessRadio.h"
#include "nqsim/WirelessRelay.h"

namespace {

void usage(std::FILE* out) {
    std::fprintf(
        out,
        "usage: nqsim DEVICE [options] [DEVICE [options]]...\n"
        "devices:\n"
        "  baseunit [--serial HEX] [--com N] [--vid HEX] [--pid HEX] [--latch HEX|none]\n"
        "           [--info KEY=VALUE]...\n"
        "  netunit [--serial HEX] [--password TEXT] [--info KEY=VALUE]...\n"
        "  collector [baseunit options] [--baud N] [--families]\n"
        "            [--clock-skew SECONDS] [--zone-offset +HHMM]\n"
        "  kvx832 [--serial HEX] [--com N]   a KVX-832 USB logger on its own port\n"
        "                                    (serial 00C01234 unless given)\n"
        "  kvx835 [--serial HEX] [--com N]   a KVX-835 USB logger (serial 00C60835)\n"
        "base units and collectors also take:\n"
        "  --registration            answer the parameter set and the registration data\n"
        "                            (RUINF keeps the --info values)\n"
        "  --registration-file PATH  the same, the registration data from the file\n"
        "  --remote HEX              a remote unit with that serial lies on the unit\n"
        "  --module tc|pt|ma|v|p|lx|none\n"
        "                            that unit is a KVX-848 with this input module (none:\n"
        "                            input type 160); a serial 00C2xxxx is a KVX-848,\n"
        "                            00C3xxxx a KVX848B (lx needs the KVX848B)\n"
        "  --radio-levels HEX        the LEVEL bytes of the radio-link tests\n"
        "a collector's clock (RDTIM) reads the PC's local time plus --clock-skew seconds\n"
        "(default 0; 600 or more sets off the collector manager's clock warning) with the\n"
        "zone offset --zone-offset (DIFF, default +0900); WDTIM sets it.\n"
        "Each device prints \"<device> COM<n> <serial> <path>\" (a netunit \"netunit\n"
        "127.0.0.1 <port> <serial>\"), then \"ready\"; SIGINT or SIGTERM ends them.\n");
}

bool parseNumber(const char* text, int base, unsigned long max, unsigned long& out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtoul(text, &end, base);
    return errno == 0 && end && *end == '\0' && out <= max;
}

// One device named on the command line.
struct Device {
    bool network = false;
    bool collector = false;
    std::optional<nqsim::LoggerModel> logger;  // a USB logger on its own port
    nqsim::LoggerOptions loggerOptions{};
    std::uint32_t baud = 0;            // collector: 0, or the line rate it keeps
    std::int64_t clockSkew = 0;        // collector: its clock minus the PC's local time
    std::string zoneOffset = "+0900";  // collector: the zone offset its clock reports
    bool families = false;             // collector: every family, not only the sample set
    nqsim::BaseUnitOptions base{};
    nqsim::NetBaseUnitOptions net{};
    bool registration = false;
    std::string registrationFile;               // empty: the registration starts empty
    std::uint32_t remote = 0;                   // 0: no remote unit placed on it
    std::optional<nqsim::Kvx848Module> module;  // the placed KVX-848's input module
    bool radio = false;
    TFrameBytes radioLevels;
};

// What a base unit holds beyond its line: the parameter set and the placed remote unit.
struct UnitContents {
    std::unique_ptr<nqsim::ParamUnit> params;
    std::unique_ptr<nqsim::WirelessRelay> relay;
    std::unique_ptr<nqsim::VerifiedRemote> radio;
    std::unique_ptr<nqsim::WirelessRadio> linkTests;
};

// The bytes of a file; false when it cannot be read.
bool ReadFileBytes(const std::string& path, TFrameBytes& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    out.clear();
    std::uint8_t buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
        out.insert(out.end(), buf, buf + n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool ParseHexBytes(const char* text, TFrameBytes& out) {
    if (!text) return false;
    const std::size_t n = std::strlen(text);
    if (n % 2 != 0) return false;
    out.clear();
    for (std::size_t i = 0; i < n; i += 2) {
        unsigned long b = 0;
        const std::string pair(text + i, 2);
        if (!parseNumber(pair.c_str(), 16, 0xFF, b)) return false;
        out.push_back(static_cast<std::uint8_t>(b));
    }
    return true;
}

// `clock`: the collector's own clock, which its parameter set answers with; null for a base unit.
UnitContents Fill(nqsim::TFrameUnit& unit, const Device& d,
                  std::shared_ptr<nqsim::UnitClock> clock = nullptr) {
    UnitContents c;
    // An empty registration: the 16-byte header record alone (tag 0xFB, no group, the unit's
    // serial).
    if (d.registration) {
        TFrameBytes header(16, 0);
        header[0] = 16;
        header[2] = 0xFB;
        for (int i = 0; i < 4; ++i)
            header[4 + i] = static_cast<std::uint8_t>(unit.serial() >> (8 * i));
        if (!d.registrationFile.empty() && !ReadFileBytes(d.registrationFile, header))
            throw std::runtime_error("cannot read " + d.registrationFile);
        // The unit information of --info answers RUINF as it does without the parameter set.
        c.params = std::make_unique<nqsim::ParamUnit>(
            unit, nqsim::ParamUnitOptions{.groups = {{"UINF", d.base.unitInfo}},
                                          .registration = header,
                                          .clock = std::move(clock)});
    }
    if (d.radio) {
        c.linkTests = std::make_unique<nqsim::WirelessRadio>(
            unit, std::vector<std::string>{"EWLRU", "EWLEX"});
        for (const char* command : {"EWLRU", "EWLEX"})
            c.linkTests->setPlan(command, {.result = {{"LEVEL", d.radioLevels}}});
    }
    if (d.remote != 0) {
        // The firmware query's answer: version 0x0123.
        const TFrameBytes firmware = {0x01, 0x72, 0x06, 0x02, 0x00, 0x23, 0x01, 0x9F, 0x00};
        const TFrameBytes block = d.module ? nqsim::Kvx848ModuleBlock(d.remote, *d.module)
                                           : nqsim::RemoteUnitBlock(d.remote);
        c.relay = std::make_unique<nqsim::WirelessRelay>(unit);
        c.relay->placeRemote({.serial = d.remote, .block = block, .tunnelReply = firmware});
        c.radio = std::make_unique<nqsim::VerifiedRemote>(
            unit, nqsim::VerifiedRemoteOptions{.block = block});
    }
    return c;
}

// Parses the arguments into device options; false (with a message) on a mistake.
bool parseArgs(int argc, char** argv, std::vector<Device>& devices) {
    std::uint32_t nextSerial = 0x2A0012AB;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "baseunit" || a == "netunit") {
            Device d;
            d.network = a == "netunit";
            d.base.serial = d.net.serial = nextSerial++;
            devices.push_back(d);
            continue;
        }
        if (a == "collector") {
            Device d;
            d.collector = true;
            d.base.serial = nqsim::kCollectorSerial;
            devices.push_back(d);
            continue;
        }
        if (a == "kvx832" || a == "kvx835") {
            Device d;
            d.logger = a == "kvx832" ? nqsim::LoggerModel::Kvx832 : nqsim::LoggerModel::Kvx835;
            d.loggerOptions.model = *d.logger;
            d.loggerOptions.serial = a == "kvx832" ? 0x00C01234 : 0x00C60835;
            devices.push_back(d);
            continue;
        }
        if (devices.empty()) {
            std::fprintf(stderr, "nqsim: '%s' before a device name\n", a.c_str());
            return false;
        }
        Device& d = devices.back();
        auto& o = d.base;
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        unsigned long n = 0;
        bool ok = false;
        if (d.logger && a != "--serial" && a != "--com") {
            std::fprintf(stderr, "nqsim: unknown option '%s' for %s\n", a.c_str(),
                         *d.logger == nqsim::LoggerModel::Kvx832 ? "kvx832" : "kvx835");
            return false;
        }
        if (d.logger && a == "--serial") {
            ok = parseNumber(v, 16, 0xFFFFFFFFul, n);
            d.loggerOptions.serial = static_cast<std::uint32_t>(n);
        } else if (d.logger && a == "--com") {
            ok = parseNumber(v, 10, 256, n) && n >= 1;
            d.loggerOptions.comNumber = static_cast<int>(n);
        } else if (a == "--serial") {
            ok = parseNumber(v, 16, 0xFFFFFFFFul, n);
            o.serial = d.net.serial = static_cast<std::uint32_t>(n);
            nextSerial = o.serial + 1;
        } else if (a == "--info") {
            const char* eq = v ? std::strchr(v, '=') : nullptr;
            ok = eq && eq != v;
            if (ok) {
                o.unitInfo[std::string(v, eq)] = nqsim::Text(eq + 1);
                d.net.unitInfo = o.unitInfo;
            }
        } else if (d.network && a == "--password") {
            ok = v != nullptr;
            if (ok) d.net.password = v;
        } else if (!d.network && a == "--com") {
            ok = parseNumber(v, 10, 256, n) && n >= 1;
            o.comNumber = static_cast<int>(n);
        } else if (!d.network && a == "--vid") {
            ok = parseNumber(v, 16, 0xFFFF, n);
            o.vendorId = static_cast<std::uint16_t>(n);
        } else if (!d.network && a == "--pid") {
            ok = parseNumber(v, 16, 0xFFFF, n);
            o.productId = static_cast<std::uint16_t>(n);
        } else if (d.collector && a == "--baud") {
            ok = parseNumber(v, 10, 4000000, n) && n > 0;
            d.baud = static_cast<std::uint32_t>(n);
        } else if (d.collector && a == "--clock-skew") {
            char* end = nullptr;
            errno = 0;
            const long long skew = v ? std::strtoll(v, &end, 10) : 0;
            // Within a century either way: the clock still has a four-digit year.
            ok = v && *v && errno == 0 && *end == '\0' && skew >= -3155760000LL &&
                 skew <= 3155760000LL;
            d.clockSkew = skew;
        } else if (d.collector && a == "--zone-offset") {
            ok = v && nqsim::IsDiffText(v);
            if (ok) d.zoneOffset = v;
        } else if (d.collector && a == "--families") {
            d.families = true;
            continue;
        } else if (!d.network && a == "--registration") {
            d.registration = true;
            continue;
        } else if (!d.network && a == "--registration-file") {
            ok = v != nullptr && *v != '\0';
            d.registration = ok;
            if (ok) d.registrationFile = v;
        } else if (!d.network && a == "--radio-levels") {
            ok = ParseHexBytes(v, d.radioLevels);
            d.radio = ok;
        } else if (!d.network && a == "--remote") {
            ok = parseNumber(v, 16, 0xFFFFFFFFul, n) && n != 0;
            d.remote = static_cast<std::uint32_t>(n);
        } else if (!d.network && a == "--module") {
            nqsim::Kvx848Module m{};
            ok = v && nqsim::Kvx848ModuleFromWord(v, m);
            d.module = m;
        } else if (!d.network && a == "--latch") {
            if (v && std::strcmp(v, "none") == 0) {
                o.latch.reset();
                ok = true;
            } else {
                ok = parseNumber(v, 16, 0xFF, n);
                o.latch = static_cast<std::uint8_t>(n);
            }
        } else {
            std::fprintf(stderr, "nqsim: unknown option '%s' for %s\n", a.c_str(),
                         d.network     ? "netunit"
                         : d.collector ? "collector"
                                       : "baseunit");
            return false;
        }
        if (!ok) {
            std::fprintf(stderr, "nqsim: bad value for %s\n", a.c_str());
            return false;
        }
        ++i;
    }
    return !devices.empty();
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            usage(stdout);
            return 0;
        }
    std::vector<Device> devices;
    if (!parseArgs(argc, argv, devices)) {
        usage(stderr);
        return 2;
    }
    nq::log::setSink(
        [](nq::log::Level, const char* module, const std::string& message) {
            std::fprintf(stderr, "%s: %s\n", module, message.c_str());
        },
        nq::log::Level::Warning);

    // Block the stop signals before any thread starts, so that only sigwait below sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    std::vector<std::unique_ptr<nqsim::TFrameUnit>> units;
    std::vector<std::unique_ptr<nqsim::CollectorDevice>> collectors;
    std::vector<std::unique_ptr<nqsim::LoggerDevice>> loggers;
    std::vector<UnitContents> contents;
    try {
        for (const auto& d : devices) {
            if (d.logger) {
                auto l = std::make_unique<nqsim::LoggerDevice>(d.loggerOptions);
                std::printf("%s COM%d %08X %s\n",
                            *d.logger == nqsim::LoggerModel::Kvx832 ? "kvx832" : "kvx835",
                            l->comNumber(), static_cast<unsigned>(l->serial()),
                            l->devicePath().c_str());
                loggers.push_back(std::move(l));
            } else if (d.collector) {
                auto c = std::make_unique<nqsim::CollectorDevice>(
                    nqsim::CollectorOptions{.unit = d.base,
                                            .baud = d.baud,
                                            .clockSkew = d.clockSkew,
                                            .zoneDiff = d.zoneOffset});
                if (d.families)
                    c->update([](nqsim::CollectorState& s) {
                        s.dataSets = nqsim::CollectorAllFamilyDataSets();
                    });
                std::printf("collector COM%d %s %s\n", c->comNumber(),
                            c->baseUnit().serialText().c_str(), c->devicePath().c_str());
                contents.push_back(Fill(c->baseUnit(), d, c->clock()));
                collectors.push_back(std::move(c));
            } else if (d.network) {
                auto u = std::make_unique<nqsim::NetBaseUnit>(d.net);
                std::printf("netunit %s %u %s\n", u->host(), unsigned{u->port()},
                            u->serialText().c_str());
                units.push_back(std::move(u));
            } else {
                auto u = std::make_unique<nqsim::BaseUnit>(d.base);
                std::printf("baseunit COM%d %s %s\n", u->comNumber(), u->serialText().c_str(),
                            u->devicePath().c_str());
                contents.push_back(Fill(*u, d));
                units.push_back(std::move(u));
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "nqsim: %s\n", e.what());
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    contents.clear();
    loggers.clear();
    collectors.clear();
    units.clear();
    return 0;
}
