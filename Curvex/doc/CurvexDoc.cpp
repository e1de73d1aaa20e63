/*
 * Turns the path of a recorded-data file into filled channel slots. Both open calls meet in
 * OpenByExtension, which picks a reader; each reader hands its loader to ReadThenPlace, which
 * loads the file into a FileData and passes that to Place. Place settles the load mode, lets
 * PrepareSlots clear or find slots, and moves the channels over with FillSlot. The kRead result
 * travels back the same way, and OpenByExtension updates the path, title and recent-file list only
 * on kReadOk. The slots, the ui and the profile are references, so changes to them are seen at
 * once by their owners.
 */
#include "doc/CurvexDoc.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <exception>

#include "CXmlLogFile/CXmlLogFile.h"
#include "nq/log.h"
#include "nq/profile.h"
#include "text/CurvexText.h"

namespace curvex {
namespace {

constexpr const char* kModule = "Curvex";

// Model codes whose type-208 channels carry the wide humidity range.
bool widensHumidity(std::uint32_t modelCode) {
    return modelCode == 1107 || modelCode == 119;
}

bool canOpenForReading(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

}  // namespace

// The object is built on the first call and then kept, so each caller works on the same records.
CXmlLogFile& SharedLkzFile() {
    static CXmlLogFile file;
    return file;
}

nq::Profile CurvexProfile() {
    return nq::Profile(L"NORVAQ CORPORATION", L"カーヴェクス");
}

CCurvexDoc::CCurvexDoc(ChannelSlots& slots, CurvexDocUi& ui, nq::Profile& profile)
    : slots_(slots), ui_(ui), profile_(profile) {
    m_recent.ReadList(profile_);
}

CCurvexDoc::~CCurvexDoc() {
    m_recent.WriteList(profile_);
}

bool CCurvexDoc::OnOpenDocument(const std::string& path) {
    if (!canOpenForReading(path)) {
        ui_.ReportCannotOpen(path);
        return false;
    }
    // Set before the read, so it stays 1 even when the open then fails.
    m_bShellOpen = 1;
    bool ok = OpenByExtension(path);
    if (ok) ui_.UpdateAllViews();
    return ok;
}

bool CCurvexDoc::OpenRecentFile(std::size_t i) {
    if (i >= m_recent.size()) return false;
    // Copied out of the list, because OpenByExtension adds the path to that same list while still
    // using it.
    std::string path = m_recent[i];
    m_bShellOpen = 0;
    bool ok = OpenByExtension(path);
    if (ok) ui_.UpdateAllViews();
    return ok;
}

bool CCurvexDoc::OpenByExtension(const std::string& path) {
    std::string lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The last four bytes count, dot included: "DATA.LK3" gives ".lk3". A path shorter than four
    // bytes gives an empty string, which matches no reader and ends in a silent false.
    std::string ext = lower.size() >= 4 ? lower.substr(lower.size() - 4) : std::string();
    int kind;
    int (CCurvexDoc::*reader)(const std::string&);
    if (ext == ".kv3") {
        kind = kKindKv3;
        reader = &CCurvexDoc::ReadKv3File;
    } else if (ext == ".lkx" || ext == ".thp") {
        kind = kKindLkx;
        reader = &CCurvexDoc::ReadLkxFile;
    } else if (ext == ".lk3") {
        kind = kKindLk3;
        reader = &CCurvexDoc::ReadLk3File;
    } else if (ext == ".lk8") {
        // Shares the lk3 reader; only the kind kept in m_nFileKind tells the two apart.
        kind = kKindLk8;
        reader = &CCurvexDoc::ReadLk3File;
    } else if (ext == ".lkz") {
        kind = kKindLkz;
        reader = &CCurvexDoc::ReadLkzFile;
    } else {
        return false;
    }

    int result;
    try {
        result = (this->*reader)(path);
    } catch (const std::exception& e) {
        // Out of memory while reading: the file is not shown, the slots are as they were.
        nq::log::write(nq::log::Level::Error, kModule, "%s: %s", path.c_str(), e.what());
        result = kReadFailed;
    }
    // kReadCancelled shows nothing here: either the user declined the question or PrepareSlots has
    // already told them that slots are lacking.
    if (result == kReadFailed) ui_.ShowMessage(Text(DocText::ReadFailed), CurvexDocUi::Icon::None);
    if (result == kReadNoData)
        ui_.ShowMessage(Text(DocText::NoRecordedData), CurvexDocUi::Icon::Information);
    if (result != kReadOk) return false;

    // A failed open keeps the previous path: save all must not write the shown channels over a
    // file that could not be read.
    m_nFileKind = kind;
    m_strPath = path;
    ui_.SetPathName(path);
    m_recent.Add(path);
    m_recent.WriteList(profile_);
    m_strTitle = path;  // the caption shows the whole path
    ui_.SetTitle(path);
    return true;
}

void CCurvexDoc::OnPrintDataList() {
    ui_.ShowMessage(Text(DocText::PrintDataList), CurvexDocUi::Icon::Information);
}

// Every reader reads the whole file before it asks or clears anything.
int CCurvexDoc::ReadThenPlace(const std::string& path, int (*load)(const char*, FileData&)) {
    FileData data;
    if (int r = load(path.c_str(), data); r != kReadOk) return r;
    return Place(path, data);
}

int CCurvexDoc::ReadKv3File(const std::string& path) {
    return ReadThenPlace(path, LoadKv3Data);
}

int CCurvexDoc::ReadLkxFile(const std::string& path) {
    return ReadThenPlace(path, LoadLkxData);
}

int CCurvexDoc::ReadLk3File(const std::string& path) {
    return ReadThenPlace(path, LoadLk3Data);
}

int CCurvexDoc::ReadLkzFile(const std::string& path) {
    // The lambda captures nothing, so it converts to the plain function pointer that ReadThenPlace
    // takes; the shared object is therefore fetched inside it.
    return ReadThenPlace(
        path, [](const char* p, FileData& d) { return LoadLkzData(p, SharedLkzFile(), d); });
}

LoadMode CCurvexDoc::AskLoadMode(const std::string& path) {
    if (!AnySlotInUse(slots_)) return LoadMode::Direct;
    return ui_.AskLoadMode(path);
}

int CCurvexDoc::PrepareSlots(std::size_t n, LoadMode mode, std::vector<int>& target) {
    target.clear();
    // With no slot in use the mode is not looked at: target stays empty, the modified flag keeps
    // its value and Place maps by channel number.
    if (!AnySlotInUse(slots_)) return kReadOk;
    switch (mode) {
        case LoadMode::Direct:
            return kReadOk;
        case LoadMode::Replace:
            for (int i = 0; i < kSlotCount; ++i) {
                slots_[i].Clear();
                // Slots that the new file does not fill keep this default name.
                slots_[i].name = DefaultSlotName(i);
            }
            ui_.OnSlotsReplaced();
            m_bModified = false;
            return kReadOk;
        case LoadMode::Join: {
            std::vector<int> free = CollectFreeSlots(slots_);
            // n counts all channels of the file, also those Place will pass over because take is
            // false.
            if (free.size() < n) {
                ui_.ShowMessage(Text(DocText::NoFreeChannel), CurvexDocUi::Icon::None);
                return kReadCancelled;
            }
            m_bModified = true;
            // Holds all the free slots, so it may be longer than n.
            target = std::move(free);
            return kReadOk;
        }
        case LoadMode::Cancelled:
            break;
    }
    return kReadCancelled;
}

int CCurvexDoc::Place(const std::string& path, FileData& data) {
    LoadMode mode = AskLoadMode(path);
    std::vector<int> target;
    if (int r = PrepareSlots(data.channels.size(), mode, target); r != kReadOk) return r;
    bool join = mode == LoadMode::Join && !target.empty();
    for (std::size_t k = 0; k < data.channels.size(); ++k) {
        FileChannel& ch = data.channels[k];
        // k also advances over channels that are not taken, so their free slot stays empty. With
        // free slots 2, 4 and 5 and the second of three channels not taken, the first goes to 2
        // and the third to 5. Without a join, channel 3 goes to index 2, and a repeated number
        // overwrites the earlier channel.
        int index = join ? target[k] : ch.number - 1;
        if (!ch.take) continue;
        // lkx numbers channels up to 64 and an lkz record may carry any number: only 1 to 8
        // have a slot of their own.
        if (index < 0 || index >= kSlotCount) {
            nq::log::write(nq::log::Level::Info, kModule, "%s: channel %d has no slot, skipped",
                           path.c_str(), ch.number);
            continue;
        }
        FillSlot(slots_[index], ch);
    }
    return kReadOk;
}

void CCurvexDoc::FillSlot(ChannelSlot& slot, FileChannel& ch) {
    slot.Clear();
    slot.name = ch.name.substr(0, kSlotNameBytes);
    slot.startTime = ch.startTime;
    slot.interval = ch.interval;
    slot.chType = ch.chType;
    slot.modelCode = ch.modelCode;
    slot.status = ch.status;
    slot.calibKind = ch.calibKind;
    slot.calibValue = ch.calibValue;
    slot.calibPoints = ch.calibPoints;
    // Only the range check uses the wide type; the slot keeps the file's own chType.
    int checkType =
        ch.chType == kTypeHumidity && widensHumidity(ch.modelCode) ? kTypeHumidityWide : ch.chType;
    // Cut before the check, so no time goes into samples that are dropped. The vector is then
    // moved into the slot, so ch no longer holds its samples after this call.
    if (ch.samples.size() > kMaxSlotSamples) ch.samples.resize(kMaxSlotSamples);
    for (auto& v : ch.samples)
        if (!IsRawValueValid(v, checkType)) v = kNoData;
    slot.samples = std::move(ch.samples);
    slot.shown = 1;
    slot.inUse = 1;
}

}  // namespace curvex
