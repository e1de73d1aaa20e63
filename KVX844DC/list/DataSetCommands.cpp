/*
 * Works on the rows selected in the data-set list: one command decides whether a download may
 * start, the other carries out a delete. Both turn the selected numbers into marks indexed by
 * data-set number, which drops duplicates and puts the numbers in ascending order. The download
 * check only filters and asks, and hands its result back. The delete holds the communicating and
 * busy flags while it talks to the collector and, unless the program is closing, reads the list
 * again and carries the old download statuses over to the new rows.
 */
#include "list/DataSetCommands.h"

#include <filesystem>

#include "helpers/ModelTexts.h"
#include "helpers/PathHelpers.h"
#include "nq/textformat.h"
#include "output/OutputFiles.h"
#include "text/LoadText.h"

namespace {

const DataSetRow* RecordOf(const std::vector<DataSetRow>& records, int number) {
    for (const DataSetRow& r : records)
        if (r.number == number) return &r;
    return nullptr;
}

std::wstring Joined(const std::vector<std::wstring>& items) {
    std::wstring s;
    for (const std::wstring& item : items) {
        if (!s.empty()) s += L", ";
        s += item;
    }
    return s;
}

// An empty path counts as no file. The error_code form makes a failed query count as no file too,
// instead of throwing.
bool SaveFileExists(const std::wstring& path) {
    std::error_code ec;
    const std::string p = SystemPath(path);
    return !path.empty() && std::filesystem::is_regular_file(p, ec) && TargetWritable(p);
}

bool SaveFolderExists(const std::wstring& path) {
    std::error_code ec;
    return std::filesystem::is_directory(SystemPath(FolderPart(path) + L"/"), ec);
}

}  // namespace

// With itemCount 3, the selection {3, 1, 3, 7} gives {0, 1, 0, 1}: 7 lies outside the list and the
// second 3 changes nothing. A negative count is taken as 0, so the result has at least one entry.
std::vector<std::uint8_t> MarksOf(std::span<const int> selectedNumbers, int itemCount) {
    std::vector<std::uint8_t> marks(static_cast<std::size_t>(std::max(itemCount, 0)) + 1, 0);
    for (int n : selectedNumbers)
        if (n >= 0 && n <= itemCount) marks[static_cast<std::size_t>(n)] = 1;
    return marks;
}

std::vector<int> MarkedNumbers(const std::vector<std::uint8_t>& marks) {
    std::vector<int> numbers;
    for (std::size_t n = 0; n < marks.size(); ++n)
        if (marks[n]) numbers.push_back(static_cast<int>(n));
    return numbers;
}

std::optional<DownloadChoice> CheckDownload(std::span<const int> selectedNumbers,
                                            const std::vector<DataSetRow>& records, int itemCount,
                                            bool alreadyExist, CommandPrompts& prompts) {
    DownloadChoice c{MarksOf(selectedNumbers, itemCount), {}};
    // This tests the selection as made, before unsupported models are unmarked. A choice can
    // therefore still be returned with no numbers in it, and the caller has to expect that.
    if (MarkedNumbers(c.marks).empty()) {
        prompts.ShowMessage(kvx844dc::LoadText(5008), false);
        return std::nullopt;
    }
    // The loop runs over a separate list of numbers, so marks can be cleared on the way. A number
    // without a record is unmarked too, which means pathOf finds a row for each number left.
    for (int n : MarkedNumbers(c.marks)) {
        const DataSetRow* r = RecordOf(records, n);
        if (!r || !IsSupportedModel(r->model)) c.marks[static_cast<std::size_t>(n)] = 0;
    }
    c.numbers = MarkedNumbers(c.marks);
    const auto pathOf = [&](int n) {
        const DataSetRow* r = RecordOf(records, n);
        return r ? r->savePath : std::wstring{};
    };
    std::vector<std::wstring> pairs;
    // Compares each pair once, by exact text. If 2, 5 and 7 share a path, the message lists "2-5,
    // 2-7, 5-7"; two empty paths also count as equal.
    for (std::size_t i = 0; i < c.numbers.size(); ++i)
        for (std::size_t j = i + 1; j < c.numbers.size(); ++j)
            if (pathOf(c.numbers[i]) == pathOf(c.numbers[j]))
                pairs.push_back(std::to_wstring(c.numbers[i]) + L"-" +
                                std::to_wstring(c.numbers[j]));
    if (!pairs.empty()) {
        prompts.ShowMessage(nq::text::format(kvx844dc::LoadText(5017), {Joined(pairs)}), false);
        return std::nullopt;
    }
    if (alreadyExist) {
        std::vector<std::wstring> existing;
        for (int n : c.numbers)
            if (SaveFileExists(pathOf(n))) existing.push_back(std::to_wstring(n));
        if (!existing.empty() &&
            !prompts.AskYesNo(nq::text::format(kvx844dc::LoadText(5021), {Joined(existing)}), true))
            return std::nullopt;
    }
    std::vector<std::wstring> missing;
    for (int n : c.numbers)
        if (!SaveFolderExists(pathOf(n))) missing.push_back(std::to_wstring(n));
    if (!missing.empty()) {
        prompts.ShowMessage(nq::text::format(kvx844dc::LoadText(5023), {Joined(missing)}), false);
        return std::nullopt;
    }
    return c;
}

void DeleteDataSets(StComm& comm, CollectorDataInfo& info, AppFlags& flags, int& busy,
                    std::span<const int> selectedNumbers, int itemCount, DeleteView& view) {
    if (busy) return view.ShowMessage(kvx844dc::LoadText(5030), true);
    const int port = comm.St_GetConnectPortNum();
    if (port < 0) return view.ShowMessage(kvx844dc::LoadText(5000), false);
    const auto comPort = static_cast<std::uint16_t>(port);
    const std::vector<std::uint8_t> marks = MarksOf(selectedNumbers, itemCount);
    if (MarkedNumbers(marks).empty()) return view.ShowMessage(kvx844dc::LoadText(5008), false);
    if (!view.AskYesNo(kvx844dc::LoadText(5018), false)) return;

    // Set only after the last question, so the returns above have nothing to undo. From here on
    // each way out has to call done(), or the view would stay busy and refuse the next delete.
    flags.communicating = 1;
    busy = 1;
    const auto done = [&] {
        flags.communicating = 0;
        busy = 0;
    };
    std::array<std::uint8_t, 9> memo{};
    const int r = comm.St_GetMemoData(comPort, memo);
    if (r < 0) {
        std::wstring text;
        St_GetErrorText(r, text);
        view.ShowMessage(nq::text::format(kvx844dc::LoadText(5025), {text}), false);
        return done();
    }
    // The delete goes by number, and the listed numbers hold only while the collector's memo
    // equals the one kept with the list.
    if (memo != info.MemoStamp()) {
        view.ShowMessage(kvx844dc::LoadText(5024), false);
        return done();
    }
    // Whole rows are copied because the list is read again below and the statuses have to outlive
    // that. Only 1 (done) and -1 (failed) are carried over.
    std::vector<DataSetRow> kept;
    for (const DataSetRow& row : info.Records())
        if (row.downloadStatus == 1 || row.downloadStatus == -1) kept.push_back(row);

    view.ShowProgress(L"", true);
    // Highest first, so that the numbers of the data sets still to be deleted stay as listed.
    for (int i = itemCount; i >= 1; --i) {
        // Looked at between two deletes, so a delete already sent is finished before the
        // connection is ended.
        if (flags.closeRequested) {
            comm.St_DllEndFunc();
            flags.operationStopped = 1;
            // The frame closes the window shortly: the list is not read again.
            view.DestroyProgress();
            return done();
        }
        if (!marks[static_cast<std::size_t>(i)]) continue;
        view.ShowProgress(nq::text::format(kvx844dc::LoadText(5014), {static_cast<long long>(i)}),
                          false);
        const int d = comm.St_DeleteData(comPort, i);
        // The first failure ends the loop but not the command: sets with higher numbers may
        // already be gone, so the list is still read again.
        if (d < 0) {
            std::wstring text;
            St_GetErrorText(d, text);
            view.ShowMessage(nq::text::format(L"%s(%s))", {kvx844dc::LoadText(6001), text}), false);
            break;
        }
    }
    view.DestroyProgress();
    view.DeleteAllRows();
    info.GetDataInfo(view);
    done();
    // Rows are matched by content, not by number, since numbers shift: after deleting 3 of 5, the
    // former 4 is listed as 3. The first kept row equal in all five fields gives its status.
    for (DataSetRow& row : info.Records()) {
        for (const DataSetRow& k : kept) {
            if (row.model == k.model && row.unitName == k.unitName &&
                row.sampleCount == k.sampleCount && row.collectionText == k.collectionText &&
                row.startText == k.startText) {
                row.downloadStatus = k.downloadStatus;
                view.SetRowDownloadStatus(row.number, row.downloadStatus);
                break;
            }
        }
    }
}
