/*
 * Holds a copy of one data set's record and turns the dialog's actions into a save path, a naming
 * rule and output settings. The constructor spreads the record over separate fields, the click,
 * select and choose methods change only those fields, and Commit writes them back into the copy.
 * Folder and file name are kept apart and joined by ShownPath, so picking another name order
 * rebuilds the name and leaves the folder alone.
 */
#include "property/RemotePropertyLogic.h"

#include <utility>

#include "helpers/PathHelpers.h"
#include "list/FileNameHistory.h"
#include "list/FileNaming.h"
#include "nq/textformat.h"
#include "text/LoadText.h"

namespace {

// The date radio of a data set that writes no text file yet, by the region the texts are
// made for.
int DateFormatOfRegion(const std::wstring& region) {
    if (region == L"US" || region == L"SP-US") return 1;
    for (const wchar_t* europe : {L"EU", L"FR", L"GM", L"IT", L"SP"})
        if (region == europe) return 2;
    return 0;
}

}  // namespace

RemotePropertyLogic::RemotePropertyLogic(DataSetRow row, bool japanese, std::wstring regionText)
    : row_(std::move(row)), japanese_(japanese) {
    if (row_.namingRule == kFreeNaming)
        freeName_ = true;
    else
        ApplyRuleToControls(row_.namingRule);
    // A stored delimiter of 0 means no text output. The stored date format is then ignored and the
    // region picks one.
    if (row_.textDelimiter != 0) {
        textOutput_ = true;
        delimiter_ = row_.textDelimiter <= 4 ? row_.textDelimiter : 0;
        if (row_.dateFormat <= 2) dateFormat_ = row_.dateFormat;
    } else {
        delimiter_ = 1;
        dateFormat_ = DateFormatOfRegion(regionText);
    }
    lkz_ = row_.lkzOutput == 1;
    folder_ = FolderPart(row_.savePath);
    fileName_ = FileNamePart(row_.savePath);
}

// Rules count from 1 and combo indexes from 0, so rule 3 selects index 2. Rule 0 is taken as rule
// 1, and a rule out of range leaves order_ as it was.
void RemotePropertyLogic::ApplyRuleToControls(int rule) {
    freeName_ = false;
    if (rule == 0) rule = 1;
    if (rule >= kFirstNamingOrder && rule <= kLastNamingOrder) order_ = rule - 1;
}

std::wstring RemotePropertyLogic::ShownPath() const {
    return folder_ + L"/" + fileName_;
}

void RemotePropertyLogic::MakeDefaultFileName() {
    if (order_) fileName_ = DefaultFormatFileName(*order_ + 1, row_, japanese_);
    // The suffix goes on last, because rebuilding the name from the order replaces it whole and
    // would drop the suffix.
    if (const wchar_t* suffix = SplitSuffix(row_)) fileName_ = WithSplitSuffix(fileName_, suffix);
}

void RemotePropertyLogic::ClickDefaultFormat() {
    // The order stored in the row, not the one picked before the free-name radio.
    ApplyRuleToControls(row_.namingRule == kFreeNaming ? 1 : row_.namingRule);
    MakeDefaultFileName();
}

void RemotePropertyLogic::ClickFreeName() {
    freeName_ = true;
}

void RemotePropertyLogic::SelectOrder(int index) {
    if (index < 0 || index >= kOrderCount) return;
    order_ = index;
    MakeDefaultFileName();
}

bool RemotePropertyLogic::ChooseFolder(const std::wstring& folder) {
    if (folder.empty()) return false;
    folder_ = folder;
    return true;
}

int RemotePropertyLogic::ChooseFile(const std::wstring& path) {
    if (path.empty()) return 0;
    // The save path is split at "/" and "\\" alike, so a backslash typed into the name would
    // move the file into a folder of that name.
    const std::size_t slash = path.rfind(L'/');
    const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    // For "D:/logs/a\b" the name is "a\b", which is refused here, before folder_ or fileName_ has
    // changed.
    if (name.find(L'\\') != std::wstring::npos) return 5035;
    folder_ = FolderPart(path);
    fileName_ = FileNamePart(path);
    return 0;
}

std::wstring RemotePropertyLogic::RefusalText(int id) {
    if (id == 5034)
        return nq::text::format(kvx844dc::LoadText(5034),
                                {static_cast<long long>(kSavePathMaxLength)});
    return kvx844dc::LoadText(static_cast<unsigned>(id));
}

int RemotePropertyLogic::Commit() {
    const std::wstring path = ShownPath();
    if (!SavePathFitsHistory(path)) return 5034;
    // Has to run before savePath is overwritten, since it compares the old path with the new one.
    // Only status 1 becomes -2; other statuses stay as they are.
    if (path != row_.savePath && row_.downloadStatus == 1) row_.downloadStatus = -2;
    row_.savePath = path;
    row_.namingRule = static_cast<std::uint8_t>(freeName_ ? kFreeNaming : order_ ? *order_ + 1 : 0);
    if (textOutput_) {
        row_.textDelimiter = static_cast<std::uint8_t>(delimiter_);
        row_.dateFormat = static_cast<std::uint8_t>(dateFormat_.value_or(0));
    } else {
        row_.textDelimiter = 0;
    }
    row_.lkzOutput = lkz_ ? 1 : 0;
    return 0;
}
