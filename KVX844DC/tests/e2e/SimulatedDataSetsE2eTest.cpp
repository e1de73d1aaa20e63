// Every data set of the simulated collector read back as a user sees it: through the collector
// manager's own row builders (channel types, graph type, the properties' limit texts) and its
// writers (the text export's units and first record), against the physical values each set
// was made to hold, written here as a user would read them off the logger.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "download/DownloadRun.h"
#include "graph/GraphLaunch.h"
#include "helpers/ModelTexts.h"
#include "nq/codepage.h"
#include "nqsim/CollectorDataSets.h"
#include "output/OutputFiles.h"
#include "property/PropertyItems.h"
#include "tests/e2e/CollectorFixture.h"

namespace {

// Stands in for the download dialog so that the run needs no person: what the run reports is
// dropped, and each question it asks is answered yes.
struct QuietRun : DownloadRunView {
    void SetResultText(int, const std::wstring&) override {}
    void SetProgressPosition(int) override {}
    void ShowMessage(const std::wstring&, bool) override {}
    bool AskYesNo(const std::wstring&) override { return true; }
    void CloseSoon() override {}
    void UpdateMainRow(const DataSetRow&) override {}
};

// The fields of one line of a comma-separated text export, quotes and padding removed.
std::vector<std::wstring> Fields(const std::string& ansi) {
    // Converted before it is split, so that fields such as ℃ can be compared with the wide
    // literals of the table below.
    std::wstring line = nq::codepage::ansiToWide(ansi);
    // The file is read in binary, so a CR before the line feed is still here. Left in place it
    // would stick to the last field and hide that field's closing quote.
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    std::vector<std::wstring> out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = line.find(L',', from);
        std::wstring f =
            line.substr(from, comma == std::wstring::npos ? std::wstring::npos : comma - from);
        // The quotes go first because the padding may sit inside them: a field of quote, two
        // spaces, 23.5, quote ends as 23.5. Only leading spaces are removed, and a field of
        // nothing but spaces becomes an empty one.
        if (f.size() >= 2 && f.front() == L'"' && f.back() == L'"') f = f.substr(1, f.size() - 2);
        const std::size_t first = f.find_first_not_of(L' ');
        out.push_back(first == std::wstring::npos ? std::wstring() : f.substr(first));
        // The test comes after the push, so a line that ends in a comma still gives its last,
        // empty field: "23.5," makes two fields, and an empty line makes one. The expected lists
        // below count on this with their closing empty texts.
        if (comma == std::wstring::npos) return out;
        from = comma + 1;
    }
}

// The channel columns of a text export (from "Ch.1" on): their units and the first record.
struct TextColumns {
    std::vector<std::wstring> units, first;
};
// Takes the headings from the third line, the units from the fourth and the first record from the
// fifth. A file that is missing and one with fewer than five lines both give nullopt, so a caller
// cannot tell the two apart.
std::optional<TextColumns> ReadTextExport(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string l; lines.size() < 5 && std::getline(in, l);) lines.push_back(l);
    if (lines.size() < 5) return std::nullopt;
    const std::vector<std::wstring> heading = Fields(lines[2]);
    std::size_t ch1 = 0;
    while (ch1 < heading.size() && heading[ch1] != L"Ch.1") ++ch1;
    // Cuts the columns before "Ch.1" off a line. The clamp to the line's own size keeps the start
    // within it when the line is shorter than the heading or the heading has no "Ch.1"; the result
    // can then be empty.
    const auto from = [&](const std::string& line) {
        const std::vector<std::wstring> f = Fields(line);
        return std::vector<std::wstring>(
            f.begin() + static_cast<std::ptrdiff_t>(std::min(ch1, f.size())), f.end());
    };
    return TextColumns{from(lines[3]), from(lines[4])};
}

using Limits = std::vector<std::pair<std::wstring, std::wstring>>;  // per channel: upper, lower
// What the limit formatters are expected to give for a channel without limits: empty texts, not a
// dash or a zero.
const std::pair<std::wstring, std::wstring> kNone{L"", L""};

// One row of the table of expected values, checked against both the list row and the text export
// of the same data set.
struct Expected {
    // Counts from 1 and doubles as the position in the collector's records: number 1 is looked up
    // at index 0.
    int number;
    std::uint16_t model;
    // Compared as a whole, unused channels included, so it matters whether a set fills those with
    // 0xFF or with 0.
    std::array<std::uint8_t, 4> types;
    int graphType;
    Limits limits;           // channels 1 on; channels not listed have none
    std::wstring scaleUnit;  // the channel-1 unit the properties show
    // The text export's channel columns: units, first record; none when the set has no text.
    std::vector<std::wstring> units, first;
};

class SimulatedDataSetsE2e : public CollectorFixture {
  protected:
    SimulatedDataSetsE2e() : CollectorFixture(nqsim::CollectorAllFamilyDataSets()) {}
};

TEST_F(SimulatedDataSetsE2e, EveryDataSetReadsBackAsThePhysicalValuesItHolds) {
    constexpr std::uint8_t X = 0xFF;
    // clang-format off
    const std::vector<Expected> expected = {
        {1, 161, {13, X, X, X}, 0, {{L"30.0 °C", L"15.0 °C"}}, L"", {L"℃", L""}, {L"23.5", L""}},
        {2, 175, {13, 208, X, X}, 0, {kNone, {L"80 %", L"20 %"}}, L"", {}, {}},
        {3, 165, {77, X, X, X}, 8, {}, L"m3", {L"m3", L""}, {L"20.0000", L""}},
        {4,
         1127,
         {73, 85, 13, 208},
         7,
         {},
         L"",
         {L"lx", L"mW/cm2", L"℃", L"%RH"},
         {L"3.00", L"0.005", L"22.0", L"50"}},
        {5,
         1152,
         {66, 13, 208, 0},
         9,
         {{L"1500 ppm", L"400 ppm"}},
         L"",
         {L"ppm", L"℃", L"%RH"},
         {L"700", L"21.0", L"45"}},
        {6, 1111, {73, 85, 13, 208}, 7, {}, L"", {}, {}},
        {7,
         85,
         {13, 208, 0, 0},
         0,
         {{L"28.0 °C", L"10.0 °C"}, {L"70 %", L"30 %"}},
         L"",
         {L"℃", L"%RH"},
         {L"20.0", L"50.0"}},
        {8, 92, {13, X, 0, 0}, 0, {{L"28.0 °C", L"10.0 °C"}}, L"", {L"℃", L""}, {L"20.0", L""}},
        {9, 93, {13, X, 0, 0}, 0, {{L"28.0 °C", L"10.0 °C"}}, L"", {L"℃", L""}, {L"20.0", L""}},
        {10,
         94,
         {13, 208, 0, 0},
         0,
         {{L"28.0 °C", L"10.0 °C"}, {L"70 %", L"30 %"}},
         L"",
         {L"℃", L"%RH"},
         {L"20.0", L"50"}},
        {11, 162, {13, X, X, X}, 0, {{L"30.0 °C", L"15.0 °C"}}, L"", {L"℃", L""}, {L"23.5", L""}},
        {12, 163, {72, X, X, X}, 1, {}, L"A", {L"A", L""}, {}},
        {13, 164, {86, X, X, X}, 1, {}, L"", {L"V", L""}, {}},
        {14, 165, {78, X, X, X}, 8, {}, L"count", {L"count", L""}, {}},
        {15, 165, {77, X, X, X}, 8, {}, L"", {L"pulse", L""}, {}},
        {16, 166, {219, X, X, X}, 8, {}, L"", {L"dB", L""}, {}},
        {17, 1127, {73, 85, 0, 0}, 7, {}, L"", {L"lx", L"mW/cm2"}, {L"2.00", L"0.100"}},
        {18, 1152, {66, 0, 0, 0}, 9, {}, L"", {L"ppm", L""}, {L"800", L""}},
        {19, 1152, {0, 13, 208, 0}, 9, {}, L"", {L"℃", L"%RH"}, {L"22.0", L"45"}},
    };
    // clang-format on
    ASSERT_EQ(info_.Records().size(), expected.size());

    SaveInto(dir_.path(), 1, 0);
    DownloadRun run(*comm_, info_.CollectorSerial(), info_.TimeZoneMinutes());
    std::vector<int> numbers;
    for (const DataSetRow& r : info_.Records()) {
        // A set whose model is not supported stays out of the run and out of the count of files
        // expected from it. Its row is still checked in the loop further down.
        if (!IsSupportedModel(r.model)) continue;
        run.AddDataSet(r);
        numbers.push_back(r.number);
    }
    run.SetMemoStamp(info_.MemoStamp());
    run.SetSelection(numbers);
    run.FillList();
    QuietRun view;
    run.Start(view);
    // The count is checked before any file is opened, so a run that stopped early fails here and
    // not as a puzzling difference in some text export.
    ASSERT_EQ(run.WrittenCount(), static_cast<int>(numbers.size()));

    for (const Expected& e : expected) {
        // The index is within the records because their count was asserted equal to the table's,
        // whose numbers run from 1 without a gap.
        const DataSetRow& row = info_.Records()[static_cast<std::size_t>(e.number - 1)];
        SCOPED_TRACE(testing::Message() << "data set " << e.number << " model " << e.model);
        EXPECT_EQ(row.model, e.model);
        EXPECT_EQ(row.channelTypes, e.types);
        EXPECT_EQ(GraphTypeOf(row), std::optional<int>(e.graphType));
        for (int c = 1; c <= 4; ++c) {
            // Channels past the end of the list are expected to have no limits. Set 1 lists one
            // pair, so channel 1 must show 30.0 °C and 15.0 °C, and channels 2 to 4 must show
            // empty texts.
            const auto& limit = static_cast<std::size_t>(c) <= e.limits.size()
                                    ? e.limits[static_cast<std::size_t>(c - 1)]
                                    : kNone;
            EXPECT_EQ(FormatUpperLimit(row, c), limit.first) << "channel " << c;
            EXPECT_EQ(FormatLowerLimit(row, c), limit.second) << "channel " << c;
        }
        EXPECT_EQ(row.channelUnits[0], e.scaleUnit);

        // The export is looked for beside the set's own save path, under the same name with the
        // extension txt.
        const std::optional<TextColumns> text =
            ReadTextExport(SystemPath(DerivedPath(row.savePath, L"txt")));
        // Sets 2 and 6 list no units, which stands for no text export; for them the check is that
        // none can be read.
        if (e.units.empty()) {
            EXPECT_FALSE(text);
            continue;
        }
        // Has to be an assertion that ends the test, since the next lines read through the
        // optional.
        ASSERT_TRUE(text);
        EXPECT_EQ(text->units, e.units);
        // Sets 12 to 16 give units but no first record; for these the values are left unchecked.
        if (!e.first.empty()) {
            EXPECT_EQ(text->first, e.first);
        }
    }
}

}  // namespace
