/*
 * Copies the listed data sets out of the collector row by row and turns each outcome into a row
 * text, a row status and an end message. Start checks the port and the memo stamp, then calls
 * DownloadRow until it returns false. TimerTick and Cancel come in while a fetch is running and
 * share progress_, currentRow_ and the busy_ and cancel_ flags with it. FillList has to be called
 * before Start, which walks list_ and not the selection.
 */
#include "download/DownloadRun.h"

#include <algorithm>
#include <cstring>

#include "collector/RecvRecord.h"
#include "helpers/ModelTexts.h"
#include "nq/textformat.h"
#include "text/LoadText.h"

DownloadRun::DownloadRun(StComm& comm, std::uint32_t collectorSerial, int timeZoneMinutes)
    : comm_(comm), collectorSerial_(collectorSerial), timeZoneMinutes_(timeZoneMinutes) {}

// The position in this list is the row index later given to SetResultText, so the window has to
// show the rows in the same order. A selected number without a row adds nothing.
const std::vector<DownloadRun::ListRow>& DownloadRun::FillList() {
    list_.clear();
    for (int number : selection_)
        for (const DataSetRow& r : rows_)
            if (r.number == number)
                list_.push_back({number, ModelNameWithVariant(r.model, r.variant), r.unitName});
    return list_;
}

DataSetRow* DownloadRun::RowOf(int number) {
    for (DataSetRow& r : rows_)
        if (r.number == number) return &r;
    return nullptr;
}

void DownloadRun::SetStatus(DownloadRunView& view, int number, int status) {
    if (DataSetRow* row = RowOf(number)) {
        row->downloadStatus = status;
        view.UpdateMainRow(*row);
    }
}

// With both extra files failed the text reads "OK (txt=NG lkz=NG)"; a step in another state than
// Failed adds nothing.
std::wstring DownloadResultText(const DataSetOutcome& outcome) {
    std::wstring contributions;
    const auto add = [&](FileStep step, unsigned id) {
        if (step != FileStep::Failed) return;
        if (!contributions.empty()) contributions += L" ";
        contributions += kvx844dc::LoadText(id);
    };
    add(outcome.text, 2110);
    add(outcome.lkz, 2111);
    const std::wstring base = kvx844dc::LoadText(2107);
    return contributions.empty() ? base : base + L" (" + contributions + L")";
}

void DownloadRun::Start(DownloadRunView& view) {
    // writtenCount_ is kept from run to run, so the question comes up once an earlier run has
    // written a data set.
    if (writtenCount_ != 0 && !view.AskYesNo(kvx844dc::LoadText(5011))) return;
    view.SetProgressPosition(0);
    for (std::size_t i = 0; i < list_.size(); ++i) view.SetResultText(static_cast<int>(i), L"");
    rowCount_ = static_cast<int>(list_.size());
    // Every status goes back to 0 first, so rows that a cancelled or failed run does not reach
    // don't keep the result of an earlier one.
    for (const ListRow& l : list_) SetStatus(view, l.number, 0);
    doneCount_ = 0, cancel_ = 0, busy_ = 1;
    bool success = false, fileError = false;

    const int port = comm_.St_GetConnectPortNum();
    if (port < 0) {
        busy_ = 0;
        view.ShowMessage(kvx844dc::LoadText(5000), false);
        return;
    }
    const auto comPort = static_cast<std::uint16_t>(port);
    std::array<std::uint8_t, 9> memo{};
    int r = comm_.St_GetMemoData(comPort, memo);
    if (r < 0) {
        busy_ = 0;
        std::wstring text;
        St_GetErrorText(r, text);
        view.ShowMessage(nq::text::format(kvx844dc::LoadText(5025), {text}), false);
        return;
    }
    if (memo != memoStamp_) {
        busy_ = 0;
        view.ShowMessage(kvx844dc::LoadText(5024), false);
        view.CloseSoon();
        return;
    }
    r = 0;
    for (int i = 0; i < rowCount_; ++i)
        if (!DownloadRow(view, comPort, i, r, success, fileError)) break;

    // Cleared before the end message, so that a late tick cannot write a percentage over the final
    // row text.
    busy_ = 0;
    view.SetProgressPosition(100);
    view.RunEnded();
    if (cancel_) return;
    // A negative r from the last fetch outranks fileError: 5028 when an earlier row was written,
    // 5027 when none was. File errors alone still end in the information box.
    if (r >= 0)
        view.ShowMessage(kvx844dc::LoadText(fileError ? 5031 : 5019), true);
    else
        view.ShowMessage(kvx844dc::LoadText(success ? 5028 : 5027), false);
}

bool DownloadRun::DownloadRow(DownloadRunView& view, std::uint16_t port, int i, int& r,
                              bool& success, bool& fileError) {
    const int number = list_[static_cast<std::size_t>(i)].number;
    const DataSetRow* row = RowOf(number);
    const std::uint16_t model = row ? row->model : 0;
    record_.assign(recv::kSize, 0);
    currentRow_ = i;
    r = comm_.St_DownloadData(progress_, port, number, record_);
    // Tested before r, because Cancel can be served during the fetch and the result then no longer
    // counts; the row's status stays 0.
    if (cancel_) {
        view.SetResultText(i, kvx844dc::LoadText(5026));
        comm_.St_DllEndFunc();
        return false;
    }
    if (r < 0) {
        view.SetResultText(i, kvx844dc::LoadText(6001));
        comm_.St_DllEndFunc();
        SetStatus(view, number, -1);
        comm_.St_DllEndFunc();
        return false;
    }
    if (r == 0) {
        // A data set without data: nothing to write, and no earlier file is replaced by an
        // empty one.
        view.SetResultText(i, kvx844dc::LoadText(6006));
        comm_.St_DllEndFunc();
        // The run goes on, but doneCount_ stays: with one empty data set among four the bar gets
        // to 75 until Start puts it at 100.
        return true;
    }
    // The samples stay in the collector library's buffer until DllEndFunc: the files are
    // written first.
    const std::uint8_t* samples = recv::Address(record_.data(), recv::kSamplesAddress);
    const std::span<const std::uint8_t> sampleBytes =
        samples ? std::span<const std::uint8_t>(samples, static_cast<std::size_t>(r))
                : std::span<const std::uint8_t>{};
    const OutputContext context{rows_, collectorSerial_, timeZoneMinutes_};
    const DataSetOutcome outcome =
        WriteDownloadedDataSet(number, model, record_, sampleBytes, context);
    comm_.St_DllEndFunc();
    switch (outcome.kind) {
        case DataSetOutcome::UnknownModel:
            return true;
        case DataSetOutcome::DataFileFailed:
            view.SetResultText(i, kvx844dc::LoadText(5012));
            fileError = true;
            return true;
        case DataSetOutcome::Written:
            break;
    }
    ++writtenCount_;
    success = true;
    view.SetResultText(i, DownloadResultText(outcome));
    SetStatus(view, number, 1);
    ++doneCount_;
    return true;
}

void DownloadRun::Cancel() {
    // The first flag reaches the fetch through progress_, the second ends the row loop by way of
    // DownloadRow.
    progress_.cancel = 1;
    cancel_ = 1;
}

std::optional<std::wstring> BlockProgressText(int blocksDone, int blockCount) {
    if (blockCount <= 0) return std::nullopt;
    // Widened before the multiplication, so a large block count cannot overflow; 3 of 8 blocks
    // give 37%.
    return nq::text::format(L"%d%%", {static_cast<long long>(blocksDone) * 100 / blockCount});
}

int RunProgressPosition(int doneCount, int rowCount) {
    return rowCount > 0 ? doneCount * 100 / rowCount : 0;
}

void DownloadRun::TimerTick(DownloadRunView& view) const {
    if (!busy_) return;
    if (const auto text = BlockProgressText(progress_.blocksDone, progress_.blockCount))
        view.SetResultText(currentRow_, *text);
    view.SetProgressPosition(RunProgressPosition(doneCount_, rowCount_));
}
