// The collector manager's download without its window, for the demo: reads the connected
// collector's data sets, writes a file-name history that puts every data set's files into one
// folder with every output on (text export and lkz file), and then, unless --seed-only, downloads
// every data set the download handles through the download dialog's own run and prints each file
// written with its size and its first values read back.
//
//   KVX844DC_demo [--seed-only] <folder>
//
// Exit status 0 only when every data set the download handles was written and read back.
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CFileLkx/CFileLkx.h"
#include "CFileXM8/CFileXM8.h"
#include "CXmlLogFile/CXmlLogFile.h"
#include "collector/Kvx83cCollector.h"
#include "download/DownloadRun.h"
#include "helpers/ModelTexts.h"
#include "helpers/TimeText.h"
#include "list/DataInfo.h"
#include "nq/bytes.h"
#include "nq/codepage.h"
#include "output/OutputFiles.h"

namespace fs = std::filesystem;

namespace {

std::string Utf8(const std::wstring& s) {
    return nq::codepage::wideToUtf8(s);
}

// Prints messages and ignores the list and progress calls, because main takes the rows from
// info.Records() afterwards.
struct ConsoleInfoView : DataInfoView {
    void ShowMessage(const std::wstring& text, bool) override {
        std::printf("  message: %s\n", Utf8(text).c_str());
    }
    void ShowProgress(const std::wstring&, bool) override {}
    void DestroyProgress() override {}
    void RebuildColumns() override {}
    void AddListRow(int, const DataSetRow&) override {}
};

// Keeps the last result text of each row for the report in main. results must be sized before the
// run starts, because texts for rows outside it are dropped.
struct ConsoleRunView : DownloadRunView {
    std::vector<std::wstring> results;
    void SetResultText(int row, const std::wstring& text) override {
        if (row >= 0 && static_cast<std::size_t>(row) < results.size())
            results[static_cast<std::size_t>(row)] = text;
    }
    void SetProgressPosition(int) override {}
    void ShowMessage(const std::wstring& text, bool) override {
        std::printf("  message: %s\n", Utf8(text).c_str());
    }
    // Answers yes to every question, so the run never waits for input.
    bool AskYesNo(const std::wstring&) override { return true; }
    void CloseSoon() override {}
    void UpdateMainRow(const DataSetRow&) override {}
};

std::string Values(const std::vector<long>& v) {
    std::string s;
    for (long x : v) s += (s.empty() ? "" : " ") + std::to_string(x);
    return s;
}

// The first values of each channel of a written file; empty when it cannot be read back.
std::vector<std::string> ReadBack(const std::string& path) {
    std::vector<std::string> out;
    // The path must have at least three characters; with fewer the subtraction wraps round and
    // substr throws. The comparisons below are case-sensitive.
    const std::string ext = path.substr(path.size() - 3);
    constexpr std::size_t kShown = 3;
    if (ext == "lkx" || ext == "iur") {
        CFileLkx f;
        if (f.ReadOpen(path.c_str()) != 1 || f.LoadHeader() != 1) return out;
        while (f.LoadChannel() != 0) {
            std::vector<unsigned short> v(f.GetSampleNum() + 16);
            // A channel without readable data is left out, so a file in which no channel can be
            // read gives an empty list, which main counts as a failure.
            if (f.GetRawData(v.data(), v.size()) <= 0) continue;
            out.push_back(
                Values({v.begin(), v.begin() + static_cast<long>(std::min(kShown, v.size()))}));
        }
        f.Close();
    } else if (ext == "xmx" || ext == "thc") {
        CFileXM8 f;
        if (f.ReadOpen(path.c_str()) != 1 || f.LoadHeader() != 1) return out;
        while (f.LoadChannel() != 0) {
            std::vector<short> v(f.GetDataNumber());
            if (v.empty() || f.GetRawData(v.data(), v.size()) == 0) continue;
            out.push_back(
                Values({v.begin(), v.begin() + static_cast<long>(std::min(kShown, v.size()))}));
        }
        f.Close();
    } else if (ext == "lkz") {
        CXmlLogFile x;
        if (!x.Load(path.c_str(), 0)) return out;
        for (unsigned char i = 0; i < x.GetRecordCount(); ++i) {
            long count = 0, id = 0;
            short type = 0;
            if (!x.GetDataCount(i, count, type) || count <= 0) continue;
            // Two bytes a value: a count of 100 needs a buffer of 200 bytes, and value k is read
            // at byte 2 * k.
            std::vector<std::uint8_t> b(static_cast<std::size_t>(count) * 2);
            if (!x.GetRawData(i, b.data(), static_cast<unsigned long>(b.size()), id)) continue;
            std::vector<long> v;
            for (std::size_t k = 0;
                 k < std::min<std::size_t>(kShown, static_cast<std::size_t>(count)); ++k)
                v.push_back(nq::le::get16(b, 2 * k));
            out.push_back(Values(v));
        }
    } else if (ext == "txt") {
        std::ifstream in(path, std::ios::binary);
        std::string line;
        // Each pass overwrites line, so in a file of five or more lines the fifth is what remains.
        // Binary mode keeps the CR of a CR LF ending, which is removed next.
        for (int i = 0; i < 5 && std::getline(in, line); ++i) {
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) out.push_back(line);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    bool seedOnly = false;
    std::string folder;
    // An argument other than --seed-only is taken as the folder, and the last one given wins.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--seed-only")
            seedOnly = true;
        else
            folder = a;
    }
    if (folder.empty()) {
        std::fprintf(stderr, "usage: KVX844DC_demo [--seed-only] <folder>\n");
        return 2;
    }
    fs::create_directories(folder);
    const std::wstring dir = nq::codepage::utf8ToWide(fs::absolute(folder).string());

    // comm keeps references to library, link and log, so they are declared before it. Locals are
    // destroyed in reverse order, which lets its destructor join the workers while all three still
    // exist.
    Kvx83cCollector library;
    NqKVX844Link link;
    CommLog log;
    StComm comm(library, link, log);
    AppFlags flags;
    nq::Profile profile(L"NORVAQ CORPORATION", L"KVX-844DC Manager");
    FileNameHistory history;
    const auto now = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
    CollectorDataInfo info(comm, flags, profile, history,
                           {now, [] { return GraphPrograms{}; }, SystemLanguageIsJapanese(), dir});
    ConsoleInfoView infoView;
    info.GetDataInfo(infoView);
    if (info.Records().empty()) {
        std::fprintf(stderr, "demo: no data sets read from the collector\n");
        return 1;
    }

    // Every data set into the folder, named by model, remote unit and date, with every output on.
    for (const DataSetRow& r : info.Records()) {
        // The same test decides below what is downloaded, so each data set handed to the run has
        // its history entry.
        if (!IsSupportedModel(r.model)) continue;
        PutFileNameHistory(history,
                           HistoryRecord::Make({now(), r.model, r.unitName, 1, 1, 0, 1,
                                                dir + L"/seed." + DataFileExtension(r.model)}));
    }
    const std::string historyPath = FileNameHistoryPath();
    std::error_code ec;
    // An error here is not looked at, because the save that follows fails if the folder is missing
    // and ends the demo with status 1.
    fs::create_directories(fs::path(historyPath).parent_path(), ec);
    if (SaveFileNameHistory(historyPath, history, info.Records(), now()) != 0) {
        std::fprintf(stderr, "demo: cannot write %s\n", historyPath.c_str());
        return 1;
    }
    std::printf("%zu data sets in the collector; file-name history with every output on: %s\n",
                info.Records().size(), historyPath.c_str());
    if (seedOnly) return 0;

    // The collector is read a second time now that the history is filled; the run takes its rows,
    // serial number and time zone from this pass.
    info.GetDataInfo(infoView);
    DownloadRun run(comm, info.CollectorSerial(), info.TimeZoneMinutes());
    std::vector<int> numbers;
    for (const DataSetRow& r : info.Records()) {
        if (!IsSupportedModel(r.model)) {
            std::printf("No.%d %s: not handled by the download\n", r.number,
                        Utf8(ModelName(r.model)).c_str());
            continue;
        }
        run.AddDataSet(r);
        // Collected once for two uses: the selection given to the run and the number of data sets
        // that must have been written.
        numbers.push_back(r.number);
    }
    run.SetMemoStamp(info.MemoStamp());
    run.SetSelection(numbers);
    ConsoleRunView view;
    // Has to come before Start; with results still empty, SetResultText would drop every text and
    // each row would count as failed.
    view.results.resize(run.FillList().size());
    run.Start(view);

    bool ok = run.WrittenCount() == static_cast<int>(numbers.size());
    // List(), Rows() and view.results are read with one index, so the three must keep the same row
    // order.
    for (std::size_t i = 0; i < run.List().size(); ++i) {
        const DownloadRun::ListRow& l = run.List()[i];
        const DataSetRow& r = run.Rows()[i];
        std::printf("No.%d %s %s: %s\n", l.number, Utf8(l.model).c_str(), Utf8(l.unitName).c_str(),
                    Utf8(view.results[i]).c_str());
        ok = ok && view.results[i] == L"OK";
        // The null pointer means the data file itself; the other two are its derived text and lkz
        // files. The cast gives the braced list a single element type, without which the loop
        // would not compile.
        for (const wchar_t* ext : {static_cast<const wchar_t*>(nullptr), L"txt", L"lkz"}) {
            const std::string path = SystemPath(ext ? DerivedPath(r.savePath, ext) : r.savePath);
            std::error_code ec;
            // The overload with ec does not throw, so a missing file is printed with 0 bytes,
            // skips ReadBack and fails the check below.
            const auto size = fs::file_size(path, ec);
            const std::vector<std::string> back = ec ? std::vector<std::string>{} : ReadBack(path);
            std::printf("  %s  %llu bytes\n", fs::path(path).filename().string().c_str(),
                        static_cast<unsigned long long>(ec ? 0 : size));
            for (std::size_t c = 0; c < back.size(); ++c)
                std::printf("    %s %zu: %s\n",
                            ext && std::wstring(ext) == L"txt" ? "line" : "channel", c + 1,
                            back[c].c_str());
            // One bad file makes the exit status 1, but the loop goes on so that the remaining
            // files are still reported.
            ok = ok && !ec && !back.empty();
        }
    }
    std::printf(ok ? "every data set written and read back\n" : "demo: some data sets failed\n");
    comm.St_DllEndFunc();
    return ok ? 0 : 1;
}
