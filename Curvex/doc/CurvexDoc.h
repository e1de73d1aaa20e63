#pragma once
// The viewer's document: it opens recorded-data files into the eight channel slots of the
// graph. It chooses the reader by the file's extension, reads the whole file, asks whether the
// file replaces or joins the shown channels, maps the file's channels onto slots and checks
// every sample against the valid range of its channel type. It keeps the path, the kind of the
// last file, the modified flag and the recent-file list.
//
// Window-free: questions and messages go to a CurvexDocUi that the windows implement.
#include <optional>
#include <string>

#include "doc/DataFiles.h"
#include "doc/RecentFileList.h"
#include "graph/ChannelSlot.h"

class CXmlLogFile;

namespace nq {
class Profile;
}

namespace curvex {

// Kinds of file, as m_nFileKind holds them.
enum FileKind : int { kKindKv3 = 0, kKindLkx = 1, kKindLk3 = 2, kKindLk8 = 3, kKindLkz = 4 };

// How a file's channels enter the slots.
enum class LoadMode : int {
    Cancelled = 0,
    Replace = 1,  // 新規: clear all slots first
    Join = 2,     // 追加: into the free slots
    Direct = 3,   // nothing shown: channel c into slot c - 1, nothing asked
};

class CurvexDocUi {
  public:
    enum class Icon { None, Information };  // OK button alone, or with the information icon

    virtual ~CurvexDocUi() = default;
    // The load question "ファイル読み込みの確認" with the path: Replace, Join or Cancelled
    // (also when closed any other way). Asked only while a slot is in use.
    virtual LoadMode AskLoadMode(const std::string& path) = 0;
    // A message box with a CP932 text.
    virtual void ShowMessage(const std::string& text, Icon icon) = 0;
    // A replace cleared every slot: the view empties its channel rows and forgets its shown
    // time range.
    virtual void OnSlotsReplaced() {}
    virtual void UpdateAllViews() {}
    // The framework's document path (which also enters its own recent-file list) and title.
    virtual void SetPathName(const std::string& /*path*/) {}
    virtual void SetTitle(const std::string& /*title*/) {}
    // The file given to OnOpenDocument cannot be opened at all.
    virtual void ReportCannotOpen(const std::string& /*path*/) {}

    // The save dialog: CP932 title and filter ("text (*.x)|*.x|...||"), the extension added to
    // a name typed without one (empty: none). The chosen path, or nothing when cancelled.
    struct SaveDialog {
        std::string title;
        std::string filter;
        std::string defaultExtension;
    };
    virtual std::optional<std::string> AskSavePath(const SaveDialog& /*dialog*/) { return {}; }
    // The text-format dialog with the last format; false when cancelled.
    virtual bool AskTextFormat(int& /*separator*/, int& /*range*/) { return false; }
    // The graph's shown or whole time range.
    virtual void GraphTimeRange(bool /*shown*/, std::uint32_t& from, std::uint32_t& to) {
        from = to = 0;
    }
    // The data list (refilled first when stale) as text from..to; false on failure.
    virtual bool SaveListToText(const std::string& /*path*/, double /*from*/, double /*to*/,
                                int /*separator*/) {
        return false;
    }
};

// The lkz reader's object: one for the whole run, shared with the open dialog's preview; it
// holds the records of the last lkz file loaded.
CXmlLogFile& SharedLkzFile();

// A slot's sample as the saves write it: kNoData when it fails its channel's range check; for
// lkx (and thp) the raw values -1730 .. -1 as 31037 .. 32766.
std::uint16_t EncodeSampleForSave(std::uint16_t raw, const ChannelSlot& slot, bool lkx);

// The viewer's profile: HKCU\Software\NORVAQ CORPORATION\カーヴェクス.
nq::Profile CurvexProfile();

class CCurvexDoc {
  public:
    // The slots belong to the graph window and outlive the document; so do ui and profile. The
    // recent-file list is read from profile here and written back by the destructor.
    CCurvexDoc(ChannelSlots& slots, CurvexDocUi& ui, nq::Profile& profile);
    ~CCurvexDoc();
    CCurvexDoc(const CCurvexDoc&) = delete;
    CCurvexDoc& operator=(const CCurvexDoc&) = delete;

    // A file from the command line, the shell, a second start or a drop: opens it and updates
    // the views. The path becomes the document's only when the file opened.
    bool OnOpenDocument(const std::string& path);
    // Entry i of the recent-file list (command 57616 + i).
    bool OpenRecentFile(std::size_t i);
    // The reader of the path's extension (".kv3", ".lkx", ".thp", ".lk3", ".lk8", ".lkz", any
    // case), its message on failure; on success the path, title and recent-file list.
    bool OpenByExtension(const std::string& path);

    // Print data list (32841): only says where the data list is printed.
    void OnPrintDataList();

    // The save commands. Each writes the slots, not the file that was opened, and is true only
    // when the file was written; a failure shows "ﾃﾞｰﾀﾌｧｲﾙの保存に失敗しました" and leaves the
    // document's path, title and modified flag as they were.
    // Save all (57603): to m_strPath when its extension is one the slots can be saved as (".thp"
    // with a pressure channel, else ".lkx", ".lk3" or ".lk8"), else save as.
    bool OnSaveAll();
    // Save as (57604) and save shown range (32824): the save dialog, then the writer of the
    // chosen extension (".lkx" or ".thp" added to a name without it); the path becomes the
    // document's.
    bool OnSaveAs();
    bool OnSaveShownRange();
    // The framework's save of a modified document as it closes: save all to path.
    bool OnSaveDocument(const std::string& path);
    // Text export (32804): format and save dialogs, then the data list's text.
    bool OnTextExport();

    // The writers (true on success). lkx and thp refuse a channel of more samples than the
    // format holds, before anything is written, and replace the target only once complete.
    bool WriteLkx(const std::string& path);
    bool WriteLk3(const std::string& path, int kind);  // kind 0 lk3, 1 lk8
    bool WriteLkxRange(const std::string& path, std::uint32_t from, std::uint32_t to);
    bool WriteLk3Range(const std::string& path, std::uint32_t from, std::uint32_t to, int kind);
    // At least one slot in use has the pressure type.
    bool PressureInUse() const;

    // The readers: kReadOk, kReadFailed, kReadCancelled or (lkz) kReadNoData. A file that cannot
    // be read changes no slot.
    int ReadKv3File(const std::string& path);
    int ReadLkxFile(const std::string& path);
    int ReadLk3File(const std::string& path);  // lk3 and lk8
    int ReadLkzFile(const std::string& path);

    // Direct while no slot is in use, else the question's answer.
    LoadMode AskLoadMode(const std::string& path);
    // Makes room for n channels: Replace clears every slot; Join needs n free slots (else the
    // no-free-channel message). Fills target with the slot of the k-th channel for a join, or
    // leaves it empty for direct mapping. kReadOk or kReadCancelled.
    int PrepareSlots(std::size_t n, LoadMode mode, std::vector<int>& target);

    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified) { m_bModified = modified; }
    const std::string& GetTitle() const { return m_strTitle; }
    RecentFileList& RecentFiles() { return m_recent; }
    ChannelSlots& GetGraph() { return slots_; }

    int m_bShellOpen = 0;        // 1: the last file came through OnOpenDocument
    int m_nFileKind = kKindKv3;  // kind of the last file opened
    std::string m_strPath;       // the last file opened or saved; save all writes to it

  private:
    int ReadThenPlace(const std::string& path, int (*load)(const char*, FileData&));
    // Ask, prepare and map: the common tail of every reader.
    int Place(const std::string& path, FileData& data);
    void FillSlot(ChannelSlot& slot, FileChannel& ch);
    bool SaveAsImpl(bool shownRange);
    bool ReportSave(bool ok);

    ChannelSlots& slots_;
    CurvexDocUi& ui_;
    nq::Profile& profile_;
    RecentFileList m_recent;
    bool m_bModified = false;
    std::string m_strTitle;
};

}  // namespace curvex
