/*
 * Drives one complete read of the collector, from the connection checks to the clock comparison.
 * GetDataInfo fetches the list of model codes, then ReadRow maps each code to a family, which
 * decides the header command to send and the row builder that decodes the answer. The records stay
 * in collector order, and the chosen sort affects only the order in which rows reach the view.
 * Rows are shown only after every header has been read without error, and the clock is checked
 * after that.
 */
#include "list/DataInfo.h"

#include <cstdlib>
#include <ctime>

#include "collector/RecvRecord.h"
#include "helpers/AppSettings.h"
#include "list/RowBuilder.h"
#include "nq/textformat.h"
#include "text/LoadText.h"

namespace {

// Which header request and row builder a data set's model code takes.
enum class Family {
    Single,       // 64 raw bytes
    Temperature,  // 320 raw bytes
    Analog163,
    Analog165,
    Quad1111,
    Kvx832,
    Kvx835,
    Unknown,
};

// Models share a family when the same header command and row builder serve them. A code not listed
// here falls to Unknown and gets a row with its number only.
Family FamilyOf(std::uint16_t model) {
    switch (model) {
        case 85:
        case 92:
        case 93:
        case 94:
        case 1060:
        case 1061:
        case 1077:
            return Family::Single;
        case 161:
        case 162:
        case 175:
        case 21761:
        case 21762:
        case 21774:
        case 21775:
            return Family::Temperature;
        case 163:
        case 164:
        case 21763:
        case 21764:
            return Family::Analog163;
        case 165:
        case 21765:
            return Family::Analog165;
        case 1111:
            return Family::Quad1111;
        case 1127:
            return Family::Kvx832;
        case 1152:
            return Family::Kvx835;
        default:
            return Family::Unknown;
    }
}

constexpr std::size_t kRawSize = 320;
// This is the last of the first 64 bytes, so even the short read of the Single family delivers it.
constexpr std::size_t kVariantAt = 63;   // in the raw header
constexpr std::size_t kChannelsAt = 64;  // the channel block in the raw header

std::int64_t WallClock() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

}  // namespace

CommResultText CommResultMessage(int code) {
    std::wstring text;
    // A negative result means there is no text for the code, and 1 asks for the information icon.
    // Code -7 without a text becomes text 6001 followed by "(-7)".
    const int r = St_GetErrorText(code, text);
    if (r < 0)
        return {
            nq::text::format(L"%s(%d)", {kvx844dc::LoadText(6001), static_cast<long long>(code)}),
            false};
    return {text, r == 1};
}

CollectorDataInfo::CollectorDataInfo(StComm& comm, AppFlags& flags, nq::Profile& profile,
                                     const FileNameHistory& history, Options options)
    : comm_(comm),
      flags_(flags),
      profile_(profile),
      history_(history),
      options_(std::move(options)) {
    // Filling in the defaults here lets the later calls skip a test; calling an empty
    // std::function would throw.
    if (!options_.now) options_.now = WallClock;
    if (!options_.graphPrograms) options_.graphPrograms = DetectGraphPrograms;
}

// False means that the header command failed. An unknown model or a number out of range counts as
// success and leaves the row as it came in.
bool CollectorDataInfo::ReadRow(std::uint16_t port, int number, std::uint16_t model,
                                DataSetRow& row) {
    const RowBuilder builder(options_.japanese, history_, options_.dataFolder);
    std::array<std::uint8_t, 64> header{};
    // The collector cannot be asked for a data set beyond its byte of numbers: such a data set
    // is listed by its number alone.
    const Family family = IsCollectorDataSetNumber(number) ? FamilyOf(model) : Family::Unknown;
    switch (family) {
        case Family::Single:
        case Family::Temperature:
        case Family::Analog163:
        case Family::Analog165: {
            std::array<std::uint8_t, kRawSize> raw{};
            // The span passed on is cut to this size, so for the Single family the remaining 256
            // bytes of raw stay zero.
            const std::size_t size = family == Family::Single ? 64 : kRawSize;
            if (comm_.St_GetDataHeader(port, number, header, std::span(raw).first(size)) != 0)
                return false;
            const std::uint8_t variant = raw[kVariantAt];
            const auto channels = std::span<const std::uint8_t>(raw).subspan(kChannelsAt);
            if (family == Family::Single) builder.BuildRowSingle(row, header, variant);
            if (family == Family::Temperature)
                builder.BuildRowTemperature(row, header, channels, variant);
            if (family == Family::Analog163)
                builder.BuildRowAnalog163(row, header, channels, variant);
            if (family == Family::Analog165)
                builder.BuildRowAnalog165(row, header, channels, variant);
            return true;
        }
        case Family::Quad1111: {
            std::array<std::uint8_t, 196> block{};
            if (comm_.St_GetDataHeader32(port, number, header, block) != 0) return false;
            builder.BuildRowQuad1111(row, header, block);
            return true;
        }
        case Family::Kvx832: {
            std::array<std::uint8_t, 192> table{};
            std::array<std::uint8_t, 128> channels{};
            if (comm_.St_GetDataHeader832(port, number, header, table, channels) != 0) return false;
            // The command fills both blocks, and this header byte tells which of them describes
            // the data set.
            if (header[recv::kHeaderBlockForm] == 2)
                builder.BuildRowKVX832Pair(row, header, channels);
            else
                builder.BuildRowKVX832Table(row, header, table);
            return true;
        }
        case Family::Kvx835: {
            std::array<std::uint8_t, 192> block192{};
            std::array<std::uint8_t, 128> block128{};
            if (comm_.St_GetDataHeader835(port, number, header, block192, block128) != 0)
                return false;
            // Form 3 is decoded from the 192-byte block, every other form from the 128-byte one.
            if (header[recv::kHeaderBlockForm] == 3)
                builder.BuildRowKVX835Triple(row, header, block192);
            else
                builder.BuildRowKVX835Block(row, header, block128);
            return true;
        }
        case Family::Unknown:
            return true;  // a row that carries only its number
    }
    return true;
}

void CollectorDataInfo::GetDataInfo(DataInfoView& view) {
    // Detected before the connection checks, so Graphs() is up to date even when the read ends
    // early.
    graphs_ = options_.graphPrograms();

    const int connected = comm_.St_IsConnect();
    if (connected == 0) return view.ShowMessage(kvx844dc::LoadText(5000), false);
    if (connected >= 2) return view.ShowMessage(kvx844dc::LoadText(5001), false);
    const int port = comm_.St_GetConnectPortNum();
    // Must come before the cast, which would turn -1 into port 65535.
    if (port < 0) return view.ShowMessage(kvx844dc::LoadText(5000), false);
    const auto comPort = static_cast<std::uint16_t>(port);

    const int machine = comm_.St_GetMacCode(comPort);
    if (machine < 0) {
        const CommResultText m = CommResultMessage(machine);
        return view.ShowMessage(m.text, m.information);
    }
    // Another device on the collector's USB ids is not a collector.
    if (machine != kCollectorMachineCode) return view.ShowMessage(kvx844dc::LoadText(5000), false);

    // Raised only after the device has proved to be a collector, so the early returns above have
    // nothing to lower.
    flags_.communicating = 1;
    const auto stamp = static_cast<std::uint64_t>(options_.now());
    // Stored with the lowest byte first: 0x01020304 becomes 04 03 02 01 and four zeros. The ninth
    // byte is a flag kept on this side; only eight are sent.
    for (int i = 0; i < 8; ++i) memoStamp_[i] = static_cast<std::uint8_t>(stamp >> (8 * i));
    memoStamp_[8] = 0;
    comm_.St_SetMemoData(comPort, std::span<const std::uint8_t, 8>(memoStamp_.data(), 8));

    std::array<std::uint16_t, kDataSetListCapacity> models{};
    const int n = comm_.St_GetDataListNo(comPort, models);
    if (n < 0) {
        const CommResultText m = CommResultMessage(n);
        view.ShowMessage(m.text, m.information);
        flags_.communicating = 0;
        return;
    }

    // Cleared only now, so a read that fails before this point leaves the previous records in
    // place.
    records_.clear();
    const std::wstring progress = kvx844dc::LoadText(5015);
    view.ShowProgress(nq::text::format(progress, {0LL, static_cast<long long>(n)}), true);
    view.RebuildColumns();
    bool failed = false;
    for (int i = 1; i <= n; ++i) {
        // Tested before each header, so a close request waits for at most the header being read.
        // The records read so far remain, but no rows are added to the list.
        if (flags_.closeRequested) {
            comm_.St_DllEndFunc();
            view.DestroyProgress();
            flags_.operationStopped = 1;
            return;
        }
        DataSetRow row;
        // A failed header does not end the loop. Its row is stored all the same, which keeps data
        // set i at index i - 1.
        if (!ReadRow(comPort, i, models[static_cast<std::size_t>(i - 1)], row)) failed = true;
        // Set after ReadRow, so that rows of unknown models carry their number too.
        row.number = i;
        records_.push_back(std::move(row));
        view.ShowProgress(
            nq::text::format(progress, {static_cast<long long>(i), static_cast<long long>(n)}),
            false);
    }
    view.DestroyProgress();
    flags_.communicating = 0;

    if (failed) {
        view.ShowMessage(kvx844dc::LoadText(6001), false);
        comm_.St_DllEndFunc();
        return;
    }

    for (std::size_t k = 0; k < records_.size(); ++k) {
        // With three records and sort 0, list position 0 takes index 2, so the highest number
        // comes first.
        const std::size_t at = sort != 0 ? k : records_.size() - 1 - k;
        view.AddListRow(static_cast<int>(k), records_[at]);
    }

    // Runs once the rows are in place, so a clock warning appears over a filled list and before
    // the message for an empty collector.
    CheckClock(view);
    if (n == 0) view.ShowMessage(kvx844dc::LoadText(5029), true);
}

void CollectorDataInfo::CheckClock(DataInfoView& view) {
    previousSerial_ = collectorSerial_;
    // Reset before the reading, so that a failed one leaves 0 and not the offset of an earlier
    // collector.
    timeZoneMinutes_ = 0;
    std::uint32_t serial = 0;
    int minutes = 0;
    const std::int64_t t = comm_.St_Get_DataCollector_BaseInfo(serial, minutes);
    if (t <= 0) return;
    // Another serial makes the warning due again; the same collector keeps its checked state.
    if (serial != previousSerial_) clockChecked_ = 0;
    // The absolute value treats a slow and a fast clock alike: 600 seconds off warns, 599 does
    // not.
    const std::int64_t difference = std::llabs(t - options_.now());
    if (settings::Get(profile_, settings::kTimeCheck, 1) != 0 && difference >= kClockWarnSeconds &&
        clockChecked_ == 0)
        view.ShowMessage(nq::text::format(kvx844dc::LoadText(5007), {kClockWarnSeconds / 60}),
                         true);
    collectorSerial_ = serial;
    // Set even when the clock was right or the warning is switched off, so this collector is not
    // warned about until one with another serial has been read.
    clockChecked_ = 1;
    timeZoneMinutes_ = minutes;
}
