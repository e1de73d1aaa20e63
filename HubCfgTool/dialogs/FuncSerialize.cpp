/*
 * Saves a parameter set as an XML settings file, reads one back, and sends a file's content to a
 * collector in place of its registration. FuncSerializeKVX844DC obtains the path from the
 * installed dialog presenter and leaves the file work to its FuncSerializePrmBase member. For a
 * send it first waits for the collector, then loads the file, and Send builds the registration
 * block from the loaded set, writes it and reads it back. The presenter is shared by the whole
 * program and guarded by a mutex.
 */
#include "dialogs/FuncSerialize.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <system_error>

#include <sys/stat.h>

#include "CmdRunner.h"
#include "NqCryptFunc/NqCryptFunc.h"
#include "SerialNumber/SerialNumber.h"
#include "TextHelpers.h"
#include "app/AppStartup.h"
#include "app/MessageHelpers.h"
#include "app/SettingsBackup.h"
#include "dialogs/WaitForDataCollector.h"
#include "nq/codepage.h"
#include "nq/paths.h"
#include "nq/textformat.h"
#include "params/PrmBaseRegInfo.h"

namespace {

// Only this much of a file is read to tell plain from scrambled. A file that starts with 128 or
// more blanks therefore counts as plain, as LooksPlain then sees nothing but blanks.
constexpr std::size_t kSniffBytes = 128;

// The second line of a failure's message: what the user can do about it.
enum : unsigned {
    // String-table numbers, passed to ReportErrorCode as its reasonText.
    kTextNotWritten = 57605,
    kTextNotOpened = 57606,
    kTextNotDeciphered = 57607,
    kTextNotRegistration = 57608,
};
constexpr int kJudgementDone = 20000;

// A static inside a function is made on first use, so a presenter can be installed even while
// other files' static objects are still being set up.
std::mutex& PresenterMutex() {
    static std::mutex mutex;
    return mutex;
}
std::shared_ptr<FileDialogPresenter>& Presenter() {
    static std::shared_ptr<FileDialogPresenter> presenter;
    return presenter;
}
// Hands out a shared copy, so the lock is not held while a dialog is open. A presenter replaced
// meanwhile stays alive until the dialog using it has returned.
std::shared_ptr<FileDialogPresenter> CurrentPresenter() {
    std::lock_guard lock(PresenterMutex());
    return Presenter();
}

std::string Utf8(const std::wstring& text) {
    return nq::codepage::wideToUtf8(text);
}

// A plain settings file begins, after blanks, with an XML declaration; so does a file of
// blanks alone. Anything else went through the scrambler.
bool LooksPlain(const std::string& head) {
    // An empty head also ends as plain, which leaves the verdict to the XML reader. With a head of
    // CR, LF and then the declaration, i stops at 2 and the five characters from there are
    // compared.
    std::size_t i = 0;
    while (i < head.size() &&
           (head[i] == '\t' || head[i] == '\n' || head[i] == '\r' || head[i] == ' '))
        ++i;
    if (i == head.size()) return true;
    return head.compare(i, 5, "<?xml") == 0;
}

// The file's bytes into a new file beside the target, renamed over it once complete: a
// failure never leaves half a file under the target's name.
bool ReplaceWithCopy(const std::string& source, const std::string& target) {
    std::string folder = GetDirectoryPart(target);
    // The staging file has to lie in the target's own folder, since rename cannot move a file
    // across file systems. A bare name such as unit.dat gives the current folder.
    if (folder.empty()) folder = target.rfind('/', 0) == 0 ? "/" : ".";
    std::string staging;
    try {
        staging = nq::paths::makeTempFile(folder, ".regfile");
    } catch (const std::system_error&) {
        return false;
    }
    bool ok = false;
    {
        std::ifstream in(source, std::ios::binary);
        std::ofstream out(staging, std::ios::binary | std::ios::trunc);
        if (in && out) {
            // Inserting a buffer that yields no bytes sets the fail bit, so an empty source counts
            // as a failure and the target is kept. The flush comes before the check so that a late
            // write error, such as a full disk, is still noticed.
            out << in.rdbuf();
            out.flush();
            ok = static_cast<bool>(out) && !in.bad();
        }
    }
    // The file keeps the mode of the one it replaces; a new one gets the usual mode.
    struct stat st {};
    // The mask drops the file-type bits: a regular file's 0100640 becomes 0640.
    const mode_t mode = ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    // The mode is set before the rename, so the target never appears with the staging file's
    // permissions. The chain stops at the first failure, and the staging file is then removed.
    ok = ok && ::chmod(staging.c_str(), mode) == 0 &&
         std::rename(staging.c_str(), target.c_str()) == 0;
    if (!ok) std::remove(staging.c_str());
    return ok;
}

}  // namespace

// Every remote unit whose settings block the collector can hold.
bool CanSendUnit(std::uint32_t serial) {
    return norvaq::serial::IsSupportedRemoteUnit(serial);
}

namespace {

// "*.dat" -> "dat"; "*.*" and "*" -> none.
std::wstring ExtensionOf(const std::wstring& pattern) {
    // The last dot counts, so "*.tar.gz" gives "gz". A text without a dot is taken whole: "dat"
    // stays "dat".
    const std::size_t dot = pattern.rfind(L'.');
    std::wstring ext = dot == std::wstring::npos ? pattern : pattern.substr(dot + 1);
    if (ext.find_first_of(L"*?") != std::wstring::npos) return {};
    return ext;
}

// True for a folder as well, and false whenever stat fails, for instance because a directory on
// the way cannot be searched.
bool FileExists(const std::wstring& path) {
    struct stat st {};
    return ::stat(Utf8(path).c_str(), &st) == 0;
}

}  // namespace

std::shared_ptr<FileDialogPresenter> SetFileDialogPresenter(
    std::shared_ptr<FileDialogPresenter> presenter) {
    std::lock_guard lock(PresenterMutex());
    // The swap leaves the former presenter in the parameter, which is then returned; it is not
    // destroyed while the lock is held.
    std::swap(Presenter(), presenter);
    return presenter;
}

// FuncSerializePrmBase

bool FuncSerializePrmBase::Execute() {
    return save ? Save() : Load();
}

// The XML is written to a temporary file first, so a set that cannot be written leaves an existing
// target untouched.
bool FuncSerializePrmBase::Save() {
    TempFileName temp;
    if (temp.Path().empty()) {
        ReportErrorCode(kSerializeNoTempFile);
        return false;
    }
    std::int32_t lastResult = 0;
    if (prmBase.SaveXml(nq::codepage::utf8ToWide(temp.Path()), encoding, lastResult) != 0) {
        ReportErrorCode(kSerializeXmlNotWritten);
        return false;
    }
    const std::string to = Utf8(target);
    if (scramble) {
        // The scrambler is given the target's path itself; only the plain road goes through
        // ReplaceWithCopy. Load passes the same two keys, so they must match when the file is read
        // again.
        if (NqCryptFunc_EnCode(temp.Path().c_str(), to.c_str(), firstKey.c_str(),
                               secondKey.c_str()) != NqCryptFunc_Ok) {
            ReportErrorCode(kSerializeScrambleFailed);
            return false;
        }
    } else if (!ReplaceWithCopy(temp.Path(), to)) {
        ReportErrorCode(kSerializeCopyFailed, kTextNotWritten);
        return false;
    }
    return true;
}

// The file's content decides how it is read, not the scramble switch: a plain file loads with
// scramble on, and a scrambled one with it off.
bool FuncSerializePrmBase::Load() {
    const std::string from = Utf8(target);
    std::string head;
    {
        std::ifstream in(from, std::ios::binary);
        if (!in) {
            ReportErrorCode(kSerializeNotOpened, kTextNotOpened);
            return false;
        }
        head.resize(kSniffBytes);
        in.read(head.data(), static_cast<std::streamsize>(kSniffBytes));
        // Cuts the head to what was really read. A file of three blanks would otherwise be
        // followed by 125 zero bytes and no longer pass as blanks alone.
        head.resize(static_cast<std::size_t>(in.gcount()));
    }
    // A file that does not read as a whole leaves the set as it was: it must never be sent.
    PrmBase loaded;
    std::int32_t lastResult = 0;
    if (LooksPlain(head)) {
        if (loaded.LoadXml(target, lastResult) != 0) {
            ReportErrorCode(kSerializePlainNotRead, kTextNotRegistration);
            return false;
        }
    } else {
        // Lives until the end of this block, so the LoadXml below must stay inside it.
        TempFileName temp;
        if (temp.Path().empty()) {
            ReportErrorCode(kSerializeNoDecodeFile);
            return false;
        }
        const int decoded = NqCryptFunc_DeCode(from.c_str(), temp.Path().c_str(), firstKey.c_str(),
                                               secondKey.c_str());
        // NqCryptFunc_TimeStampOff is accepted beside Ok; the decoded text still has to load as a
        // parameter set.
        if (decoded != NqCryptFunc_Ok && decoded != NqCryptFunc_TimeStampOff) {
            ReportErrorCode(kSerializeDecodeFailed, kTextNotDeciphered);
            return false;
        }
        if (loaded.LoadXml(nq::codepage::utf8ToWide(temp.Path()), lastResult) != 0) {
            ReportErrorCode(kSerializeDecodedNotRead, kTextNotRegistration);
            return false;
        }
    }
    prmBase = std::move(loaded);
    return true;
}

// FuncSerializeKVX844DC

FileDialogRequest FuncSerializeKVX844DC::Request() const {
    return {.title = caption,
            .filter = filter,
            .defaultExtension = defaultExtension,
            .initialFolder = initialFolder,
            .owner = owner};
}

// Asks until a name is usable: refusing to overwrite opens the dialog again, and cancelling it
// gives an empty text.
std::wstring FuncSerializeKVX844DC::AskSaveName() const {
    const std::shared_ptr<FileDialogPresenter> presenter = CurrentPresenter();
    if (!presenter) return {};
    const std::wstring ext = ExtensionOf(defaultExtension);
    for (;;) {
        std::wstring name = presenter->ChooseSaveFile(Request());
        if (name.empty()) return {};
        const std::size_t slash = name.rfind(L'/');
        // Only the last path part is searched for a dot, so a dot in a folder name does not count.
        // With "*.dat", /data.d/unit becomes /data.d/unit.dat while /data.d/unit.v2 is kept. The
        // extension is added before the existence check, so the question concerns the name that
        // will really be written.
        const std::wstring leaf = slash == std::wstring::npos ? name : name.substr(slash + 1);
        if (!ext.empty() && leaf.find(L'.') == std::wstring::npos) name += L"." + ext;
        if (!FileExists(name)) return name;
        if (AskYesNo(caption, nq::text::format(overwriteQuestion, {name}))) return name;
    }
}

bool FuncSerializeKVX844DC::Execute() {
    // The member does its own reporting, so it needs this operation's switch, caption and thread
    // hook, copied anew on each call. A cancelled dialog gives false as well, but without a
    // message.
    file.messages = messages;
    file.caption = caption;
    file.onWindowThread = onWindowThread;
    if (saveMode) {
        file.save = true;
        const std::wstring name = AskSaveName();
        if (name.empty()) return false;
        file.target = name;
        return file.Execute();
    }
    file.save = false;
    if (WaitForDataCollector(caption.c_str(), collectorSerial, nullptr) == 0) return false;
    const std::shared_ptr<FileDialogPresenter> presenter = CurrentPresenter();
    const std::wstring name = presenter ? presenter->ChooseOpenFile(Request()) : std::wstring();
    if (name.empty()) return false;
    file.target = name;
    if (!file.Execute()) return false;
    return Send();
}

bool FuncSerializeKVX844DC::Send() {
    const auto& units = file.prmBase.remoteUnits;
    // One unit that cannot be sent refuses the whole file before any command is made. A file
    // without remote units passes, since all_of is true for an empty list.
    if (!std::all_of(units.begin(), units.end(),
                     [](const PrmRemote& u) { return CanSendUnit(u.serial); })) {
        ReportErrorCode(kSerializeUnitRefused);
        return false;
    }
    // The registration data carries the collector's serial in its header: a file of another
    // collector goes with this one's.
    PrmBase copy(file.prmBase);
    if (!copy.uinf) copy.uinf = std::make_shared<CmdUINF>("UINF", 0, 0);
    // Eight upper-case hex digits with leading zeros and no terminator: 0x5A2B01 becomes the bytes
    // of 005A2B01.
    const std::string ser = nq::codepage::wideToUtf8(FormatWString(L"%08X", collectorSerial));
    copy.uinf->params["SER"] = TFrameBytes(ser.begin(), ser.end());
    const int handle = static_cast<int>(collectorSerial);
    auto write = std::make_shared<CmdWSETF>(handle);
    write->chunkSize = 512;
    write->stopOnFailure = true;
    PrmBaseRegInfo codec;
    // Fills the write command's block, so it has to succeed before the commands are run.
    if (codec.Build(copy, &write->block) != 0) {
        ReportErrorCode(kSerializeNotBuilt);
        return false;
    }
    // Assigned before the outcome is known. It holds the collector's new registration only after a
    // send that returned true.
    readBack = std::make_shared<CmdRSETF>(handle, 0);
    readBack->chunkSize = 2048;
    readBack->useStreamCheck = true;
    RunCmds2(write, readBack);
    // The write is judged first, so its failure is reported rather than that of the read-back
    // behind it.
    if (CmdJudgement(*write) != kJudgementDone) {
        ReportCommError(write);
        return false;
    }
    if (CmdJudgement(*readBack) != kJudgementDone) {
        ReportCommError(readBack);
        return false;
    }
    return true;
}
