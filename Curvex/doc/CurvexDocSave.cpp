// The document's saves: the slots as lkx (thp with a pressure channel), lk3 or lk8, whole or
// cut to the shown time range, and the text export through the data list.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <system_error>

#include "CFileLk3/CFileLk3.h"
#include "CFileLkx/CFileLkx.h"
#include "doc/CurvexDoc.h"
#include "graph/GraphScale.h"
#include "nq/log.h"
#include "nq/paths.h"
#include "settings/ViewSettings.h"
#include "text/CurvexText.h"
#include "text/TextHelpers.h"

namespace curvex {
namespace {

constexpr const char* kModule = "Curvex";

std::string Lower(const std::string& s) {
    std::string out = s;
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool EndsWith(const std::string& s, const char* suffix) {
    const std::string_view x(suffix);
    return s.size() >= x.size() && s.compare(s.size() - x.size(), x.size(), x) == 0;
}

// One channel as it goes into a file: its slot number, the samples taken and their start.
struct SavePart {
    int number = 0;  // 1 .. 8
    const ChannelSlot* slot = nullptr;
    std::size_t first = 0;
    std::size_t count = 0;
    std::int64_t start = 0;
};

std::vector<SavePart> WholeSlots(const ChannelSlots& slots) {
    std::vector<SavePart> parts;
    for (int i = 0; i < kSlotCount; ++i)
        if (slots[i].inUse)
            parts.push_back({i + 1, &slots[i], 0, slots[i].samples.size(), slots[i].startTime});
    return parts;
}

// The slots whose time span overlaps from..to, each cut to its samples inside it.
std::vector<SavePart> RangeSlots(const ChannelSlots& slots, std::uint32_t from, std::uint32_t to) {
    std::vector<SavePart> parts;
    if (to < from) return parts;
    for (int i = 0; i < kSlotCount; ++i) {
        const ChannelSlot& s = slots[i];
        if (!s.inUse) continue;
        const std::int64_t start = s.startTime, end = s.endTime();
        const bool overlaps = (start >= from && start <= to) || (end >= from && end <= to) ||
                              (from >= start && from <= end) || (to >= start && to <= end);
        if (!overlaps) continue;
        SavePart p{i + 1, &s, 0, 0, start};
        std::size_t k = 0;
        while (k < s.samples.size() && start + std::int64_t(k) * s.interval < from) ++k;
        p.first = k;
        p.start = start + std::int64_t(k) * s.interval;
        while (k < s.samples.size() && start + std::int64_t(k) * s.interval <= to &&
               start + std::int64_t(k) * s.interval <= end) {
            ++k;
            if (s.interval == 0) break;
        }
        p.count = k - p.first;
        parts.push_back(p);
    }
    return parts;
}

std::vector<unsigned short> Encoded(const SavePart& p, bool lkx) {
    std::vector<unsigned short> out(p.count);
    for (std::size_t k = 0; k < p.count; ++k)
        out[k] = EncodeSampleForSave(p.slot->samples[p.first + k], *p.slot, lkx);
    return out;
}

// CFileLkx writes its target in place: it writes a temporary file beside the target here, which
// replaces the target only once it is complete, so a failed save keeps the earlier file.
bool WriteLkxParts(const std::string& path, const std::vector<SavePart>& parts) {
    for (const auto& p : parts)
        if (p.count > CFileLkx::kMaxSamples) {
            // The format holds no more; a channel cut or left empty would pass for a saved one.
            nq::log::write(nq::log::Level::Warning, kModule,
                           "%s: channel %d has %zu samples, more than an lkx file holds",
                           path.c_str(), p.number, p.count);
            return false;
        }
    const std::size_t slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
    std::string temp;
    try {
        temp = nq::paths::makeTempFile(dir, ".curvex-save-");
    } catch (const std::system_error& e) {
        nq::log::write(nq::log::Level::Error, kModule, "%s: %s", path.c_str(), e.what());
        return false;
    }
    struct Remove {
        std::string& path;
        ~Remove() {
            if (!path.empty()) ::unlink(path.c_str());
        }
    } remove{temp};

    CFileLkx lkx;
    if (!lkx.WriteOpen(temp.c_str())) return false;
    lkx.StartSetHeader();
    for (const auto& p : parts) lkx.RegistChannelNo(static_cast<short>(p.number));
    if (!lkx.SaveHeader()) {
        lkx.Close();
        return false;
    }
    int result = 1;
    for (const auto& p : parts) {
        const ChannelSlot& s = *p.slot;
        lkx.StartSetParameter();
        lkx.SetChannel(static_cast<short>(p.number), s.name.c_str());
        long start = static_cast<long>(p.start);
        lkx.SetDate(&start);
        lkx.SetRecordInterval(s.interval);
        lkx.SetUnit(s.chType);
        lkx.SetMachineCode(s.modelCode);
        lkx.SetStatusVal(s.status[0], s.status[1], s.status[2], s.status[3]);
        short points[8];
        std::copy(s.calibPoints.begin(), s.calibPoints.end(), points);
        lkx.SetCalibrateInfo(s.calibKind, s.calibValue, points);
        std::vector<unsigned short> samples = Encoded(p, true);
        lkx.SetSampleNum(samples.size());
        lkx.SetRawData(samples.size(), samples.data());
        result = lkx.SaveChannel();
        if (!result) break;
    }
    if (!lkx.Close() || !result) return false;
    // mkstemp made the file private; a saved data file gets the usual permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(temp.c_str(), 0666 & ~mask);
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        nq::log::write(nq::log::Level::Error, kModule, "%s: rename failed", path.c_str());
        return false;
    }
    temp.clear();
    return true;
}

bool WriteLk3Parts(const std::string& path, const std::vector<SavePart>& parts, int kind) {
    CFileLk3 file;
    for (const auto& p : parts) {
        const ChannelSlot& s = *p.slot;
        file.SetChName(p.number, CutToBytes(s.name, 8).c_str());
        file.SetStartTime(p.number, static_cast<long>(p.start));
        file.SetInterval(p.number, static_cast<unsigned short>(s.interval & 0xFFFF), s.chType);
        std::vector<unsigned short> samples = Encoded(p, false);
        // The library cuts a record to what the kind holds (4096 or 16000).
        const auto n = static_cast<unsigned short>(std::min<std::size_t>(samples.size(), 0xFFFF));
        file.SetRawdata(p.number, kind, n, samples.data());
    }
    return file.Save(path.c_str()) == 1;
}

}  // namespace

std::uint16_t EncodeSampleForSave(std::uint16_t raw, const ChannelSlot& slot, bool lkx) {
    // The range of the type the slot is drawn as: the wide-range models' humidity is 209.
    const int type = GraphType(slot);
    std::uint16_t v = IsRawValueValid(raw, type) ? raw : kNoData;
    // lkx keeps the raw values -1730 .. -1 as 31037 .. 32766.
    if (lkx && v > 63805) v = static_cast<std::uint16_t>(v + 0x7FFF);
    return v;
}

bool CCurvexDoc::PressureInUse() const {
    return std::any_of(slots_.begin(), slots_.end(),
                       [](const ChannelSlot& s) { return s.inUse && s.chType == kTypePressure; });
}

bool CCurvexDoc::WriteLkx(const std::string& path) {
    return WriteLkxParts(path, WholeSlots(slots_));
}

bool CCurvexDoc::WriteLk3(const std::string& path, int kind) {
    return WriteLk3Parts(path, WholeSlots(slots_), kind);
}

bool CCurvexDoc::WriteLkxRange(const std::string& path, std::uint32_t from, std::uint32_t to) {
    return WriteLkxParts(path, RangeSlots(slots_, from, to));
}

bool CCurvexDoc::WriteLk3Range(const std::string& path, std::uint32_t from, std::uint32_t to,
                               int kind) {
    return WriteLk3Parts(path, RangeSlots(slots_, from, to), kind);
}

bool CCurvexDoc::ReportSave(bool ok) {
    if (!ok) ui_.ShowMessage(Text(DocText::SaveFailed), CurvexDocUi::Icon::None);
    return ok;
}

bool CCurvexDoc::OnSaveAll() {
    const std::string lower = Lower(m_strPath);
    bool ok;
    if (PressureInUse()) {
        if (!EndsWith(lower, ".thp")) return SaveAsImpl(false);
        ok = WriteLkx(m_strPath);
    } else if (EndsWith(lower, ".lkx")) {
        ok = WriteLkx(m_strPath);
    } else if (EndsWith(lower, ".lk3")) {
        ok = WriteLk3(m_strPath, 0);
    } else if (EndsWith(lower, ".lk8")) {
        ok = WriteLk3(m_strPath, 1);
    } else {
        return SaveAsImpl(false);
    }
    // Title and recent files stay as they are: the file saved is the one already shown.
    if (ReportSave(ok)) m_bModified = false;
    return ok;
}

bool CCurvexDoc::OnSaveAs() {
    return SaveAsImpl(false);
}

bool CCurvexDoc::OnSaveShownRange() {
    return SaveAsImpl(true);
}

bool CCurvexDoc::SaveAsImpl(bool shownRange) {
    std::uint32_t from = 0, to = 0;
    if (shownRange) ui_.GraphTimeRange(true, from, to);
    const bool pressure = PressureInUse();
    const auto chosen =
        ui_.AskSavePath({Text(DocText::SaveTitle),
                         Text(pressure ? DocText::SaveFilterThp : DocText::SaveFilterLkx), ""});
    if (!chosen || chosen->empty()) return false;
    std::string path = *chosen;
    const std::string lower = Lower(path);
    bool ok;
    if (EndsWith(lower, ".lk3") || EndsWith(lower, ".lk8")) {
        // A name typed with one of these writes that kind, whatever the filter offered.
        const int kind = EndsWith(lower, ".lk8") ? 1 : 0;
        ok = shownRange ? WriteLk3Range(path, from, to, kind) : WriteLk3(path, kind);
    } else {
        const char* ext = pressure ? ".thp" : ".lkx";
        if (!EndsWith(lower, ext)) path += ext;
        ok = shownRange ? WriteLkxRange(path, from, to) : WriteLkx(path);
    }
    if (!ReportSave(ok)) return false;
    m_strPath = path;
    m_recent.Add(path);
    m_recent.WriteList(profile_);
    m_strTitle = path;
    ui_.SetTitle(path);
    m_bModified = false;
    return true;
}

bool CCurvexDoc::OnSaveDocument(const std::string& path) {
    const std::string previous = m_strPath;
    m_strPath = path;
    const bool ok = OnSaveAll();
    // A save that did not happen leaves the document's path where it was.
    if (!ok && m_strPath == path) m_strPath = previous;
    return ok;
}

bool CCurvexDoc::OnTextExport() {
    TextFormat format = ReadTextFormat(profile_);
    if (!ui_.AskTextFormat(format.separator, format.range)) return false;
    WriteTextFormat(profile_, format);
    const auto path = ui_.AskSavePath({Text(DocText::TextTitle), Text(DocText::TextFilter), "txt"});
    if (!path || path->empty()) return false;
    std::uint32_t from = 0, to = 0;
    ui_.GraphTimeRange(format.range == 1, from, to);
    if (!ui_.SaveListToText(*path, from, to, format.separator)) {
        ui_.ShowMessage(Text(DocText::TextSaveFailed), CurvexDocUi::Icon::None);
        return false;
    }
    return true;
}

}  // namespace curvex
