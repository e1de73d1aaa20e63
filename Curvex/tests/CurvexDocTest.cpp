/*
 * Opens data files of each supported kind through the document and checks the slots, the messages,
 * the path and the recent-file list afterwards. The fixture owns the slots, a fake user interface
 * and a profile, and builds the document on them; most tests write a file into a temporary folder,
 * set the answer to the load question and open it. Question and answer matter only when some slot
 * is already in use. Refused files are checked against a copy of the slots taken beforehand. The
 * last two tests exercise the recent-file list and the encoding check without a document.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "doc/CurvexDoc.h"
#include "nq/codepage.h"
#include "nq/profile.h"
#include "nq/testing.h"
#include "tests/DataFileWriters.h"
#include "tests/Kv3Fixture.h"
#include "text/CurvexText.h"

namespace curvex {
namespace {

using namespace curvex::testing;

// Answers the load question with a preset value and records what the document asked of the
// interface. The counters run on through a test and are not reset between opens, so tests that
// open several files expect the running total.
struct FakeUi : CurvexDocUi {
    LoadMode answer = LoadMode::Replace;
    int asked = 0;
    std::string askedPath;
    std::vector<std::pair<std::string, Icon>> messages;
    int replaced = 0;
    int updates = 0;
    int cannotOpen = 0;
    std::string pathName, title;

    LoadMode AskLoadMode(const std::string& path) override {
        ++asked;
        askedPath = path;
        return answer;
    }
    void ShowMessage(const std::string& text, Icon icon) override {
        messages.emplace_back(text, icon);
    }
    void OnSlotsReplaced() override { ++replaced; }
    void UpdateAllViews() override { ++updates; }
    void SetPathName(const std::string& path) override { pathName = path; }
    void SetTitle(const std::string& t) override { title = t; }
    void ReportCannotOpen(const std::string&) override { ++cannotOpen; }
};

// Gives each slot its default name, such as "ch 5" at index 4, so the starting state resembles a
// cleared list.
ChannelSlots namedSlots() {
    ChannelSlots slots;
    for (int i = 0; i < kSlotCount; ++i) slots[i].name = DefaultSlotName(i);
    return slots;
}

// Consecutive values, for example 1000..1019 for ramp(20, 1000).
std::vector<std::uint16_t> ramp(std::size_t n, std::uint16_t from) {
    std::vector<std::uint16_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint16_t>(from + i);
    return v;
}

class CurvexDocTest : public ::testing::Test {
  protected:
    std::string file(const std::string& name) const { return dir_.file(name); }

    // Puts channels into the given slots (0-based) as if a file had filled them.
    void occupy(std::initializer_list<int> indexes) {
        // The name "kept" marks these slots, so a test can tell a slot left alone from one that
        // was filled or cleared.
        for (int i : indexes) {
            slots_[i].inUse = 1;
            slots_[i].shown = 1;
            slots_[i].name = "kept";
            slots_[i].samples = {1100, 1200};
        }
    }

    // The second channel is one sample shorter than the first, which makes the reader fill it up.
    // The file stores the time of its last record, not of its first.
    std::string kv3File(const std::string& name) {
        Kv3Spec s;
        s.model = 8305;
        s.last = 1700000000;
        s.interval = 60;
        s.type1 = 13;
        s.type2 = 208;
        s.name1 = "Temp";
        s.name2 = "Humid";
        s.ch1 = {1000, 1100, 1200};
        s.ch2 = {1500, 1600};
        std::string path = file(name);
        writeFile(path, kv3Bytes(s));
        return path;
    }

    // Members are built in this order and destroyed in reverse. The store therefore exists before
    // the profile is opened, and slots, interface and profile exist before the document and
    // outlive it.
    nq::testing::ScopedStore store_;
    nq::testing::ScopedTempDir dir_{"curvexdoc"};
    nq::Profile profile_ = CurvexProfile();
    ChannelSlots slots_ = namedSlots();
    FakeUi ui_;
    std::unique_ptr<CCurvexDoc> doc_ = std::make_unique<CCurvexDoc>(slots_, ui_, profile_);
};

TEST_F(CurvexDocTest, Kv3FillsTwoSlotsEndingAtTheLastRecord) {
    std::string path = kv3File("a.kv3");
    ASSERT_TRUE(doc_->OnOpenDocument(path));
    EXPECT_EQ(ui_.asked, 0);  // nothing was shown, nothing asked
    EXPECT_TRUE(ui_.messages.empty());

    const ChannelSlot& t = slots_[0];
    EXPECT_EQ(t.inUse, 1);
    EXPECT_EQ(t.shown, 1);
    EXPECT_EQ(t.name, "Temp");
    EXPECT_EQ(t.chType, 13);
    EXPECT_EQ(t.modelCode, 8305u);
    EXPECT_EQ(t.interval, 60u);
    // The start is counted back from the last record: three samples span two intervals, so it is
    // 120 s earlier.
    EXPECT_EQ(t.startTime, 1700000000 - 60 * 2);
    EXPECT_EQ(t.endTime(), 1700000000);
    EXPECT_EQ(t.samples, (SampleList{1000, 1100, 1200}));
    EXPECT_EQ(t.status, (std::array<std::uint8_t, 4>{255, 255, 255, 255}));

    const ChannelSlot& h = slots_[1];
    EXPECT_EQ(h.name, "Humid");
    EXPECT_EQ(h.chType, 208);
    EXPECT_EQ(h.startTime, t.startTime);  // both start with the longer channel
    // The missing third value is filled in at the end, which keeps both channels equally long and
    // on the same times.
    EXPECT_EQ(h.samples, (SampleList{1500, 1600, kNoData}));

    for (int i = 2; i < kSlotCount; ++i) EXPECT_EQ(slots_[i].inUse, 0);
    EXPECT_EQ(doc_->m_nFileKind, kKindKv3);
    // OnOpenDocument sets this flag; opening from the recent-file list leaves it at 0.
    EXPECT_EQ(doc_->m_bShellOpen, 1);
    EXPECT_EQ(doc_->m_strPath, path);
    EXPECT_EQ(doc_->GetTitle(), path);
    EXPECT_EQ(ui_.title, path);
    EXPECT_EQ(ui_.pathName, path);
    EXPECT_EQ(ui_.updates, 1);
    // The recent-file list is written at once; value names ignore case.
    EXPECT_EQ(profile_.getString(L"Recent File List", L"file1"), nq::codepage::utf8ToWide(path));
    EXPECT_EQ(profile_.getString(L"Recent File List", L"File1"), nq::codepage::utf8ToWide(path));
}

// The type alone does not decide the valid humidity range. Models 1107 and 119 get the wide range
// for type 208, and 1144 does not.
TEST_F(CurvexDocTest, HumidityOfTheWideRangeModels) {
    for (std::uint16_t model : {1107, 119, 1144}) {
        SCOPED_TRACE(model);
        Kv3Spec s;
        s.model = model;
        s.type1 = 208;
        s.type2 = 209;
        s.ch1 = {2500, 1500, 1009, 3001};
        s.ch2 = {2500, 5};
        std::string path = file("h" + std::to_string(model) + ".kv3");
        writeFile(path, kv3Bytes(s));
        // From the second model on, the slots still hold the previous file, so the question is
        // asked and has to be answered with Replace.
        ui_.answer = LoadMode::Replace;
        ASSERT_TRUE(doc_->OnOpenDocument(path));
        bool wide = model != 1144;
        EXPECT_EQ(slots_[0].chType, 208);  // the slot keeps its type
        // Raw humidity is tenths of a percent plus 1000. Model 1144 loses both 2500 (150.0) and
        // 1009 (0.9), the wide models keep them, and 3001 is too high for either.
        EXPECT_EQ(slots_[0].samples, (SampleList{wide ? std::uint16_t{2500} : kNoData, 1500,
                                                 wide ? std::uint16_t{1009} : kNoData, kNoData}));
        // Type 209 has the wide range for every model here, so 2500 stays and only 5 is dropped.
        // The last two entries fill the channel up to the length of the first.
        EXPECT_EQ(slots_[1].samples, (SampleList{2500, kNoData, kNoData, kNoData}));
    }
}

// Channel a tests the header fields and the sample encoding at its limits; channel b tests a
// Japanese name, its own start and interval, and a number that leaves slot 2 empty.
TEST_F(CurvexDocTest, LkxChannelsWithTheirHeaders) {
    LkxChannel a;
    a.number = 1;
    a.name = std::string(32, 'N');  // the whole 32 bytes, no terminator in the file
    a.unit = 14;                    // stored as 13
    a.model = 1107;
    a.calibKind = 2;
    a.calibValue = -123456;
    a.calibPoints[0] = -5;
    a.calibPoints[3] = 700;
    // 31037 .. 32766 encode -1730 .. -1; 0xFFFF is a gap; 31001 is out of range.
    a.samples = {31037, 32766, 0xFFFF, 1000, 31000, 31001, 31036};
    LkxChannel b;
    b.number = 3;
    b.name = Sjis("湿度");
    b.unit = 208;
    b.model = 1107;
    b.start = 1700001234;
    b.interval = 600;
    b.samples = {2500, 1500};
    std::string path = file("b.LKX");  // the extension matches in any case
    ASSERT_TRUE(writeLkx(path, {a, b}));

    ASSERT_TRUE(doc_->OnOpenDocument(path));
    EXPECT_EQ(doc_->m_nFileKind, kKindLkx);
    const ChannelSlot& s = slots_[0];
    EXPECT_EQ(s.name, std::string(32, 'N'));
    EXPECT_EQ(s.chType, 13);
    EXPECT_EQ(s.modelCode, 1107u);
    EXPECT_EQ(s.status, (std::array<std::uint8_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(s.calibKind, 2);
    EXPECT_EQ(s.calibValue, -123456);
    EXPECT_EQ(s.calibPoints, (std::array<std::int16_t, 8>{-5, 0, 0, 700, 0, 0, 0, 0}));
    EXPECT_EQ(s.startTime, 1700000000);
    // Codes from 31037 up have 32767 taken off: 31037 becomes -1730 and 32766 becomes -1. In
    // memory -1 is 0xFFFF, the very value the file uses for a gap, so gaps have to be turned into
    // kNoData and cannot be kept as read.
    EXPECT_EQ(s.samples, (SampleList{static_cast<std::uint16_t>(-1730), 0xFFFF, kNoData, 1000,
                                     31000, kNoData, kNoData}));
    // (-1730 - 1000) / 10 = -273.0, the lowest temperature the encoding can hold.
    EXPECT_DOUBLE_EQ(RawToCelsius(s.samples[0]), -273.0);

    EXPECT_EQ(slots_[1].inUse, 0);
    const ChannelSlot& h = slots_[2];  // channel 3 in slot 3
    EXPECT_EQ(h.name, Sjis("湿度"));
    EXPECT_EQ(h.interval, 600u);
    EXPECT_EQ(h.startTime, 1700001234);
    EXPECT_EQ(h.samples, (SampleList{2500, 1500}));  // model 1107: wide humidity range
}

// The .thp extension is read as the lkx kind. A file without channels still counts as opened, so
// Replace clears the two occupied slots and puts nothing in their place.
TEST_F(CurvexDocTest, ThpAndAnLkxWithoutChannels) {
    occupy({0, 4});
    std::string empty = file("empty.thp");
    ASSERT_TRUE(writeLkx(empty, {}));
    ui_.answer = LoadMode::Replace;
    ASSERT_TRUE(doc_->OnOpenDocument(empty));
    EXPECT_EQ(ui_.asked, 1);
    EXPECT_EQ(ui_.replaced, 1);
    EXPECT_FALSE(AnySlotInUse(slots_));  // the graph is empty
    EXPECT_EQ(slots_[4].name, "ch 5");
    EXPECT_EQ(doc_->m_nFileKind, kKindLkx);
}

// Both kinds get the same three channels and must give the same slots; only the extension and the
// reported kind differ. Channel numbers 1, 4 and 6 go to indexes 0, 3 and 5.
TEST_F(CurvexDocTest, Lk3AndLk8Records) {
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        std::string path = file(kind ? "c.lk8" : "c.lk3");
        Lk3Channel a{1, "LongName1", 1600000000, 30, 13, {1000, 1001, 40000}};
        Lk3Channel b{4, Sjis("気圧"), 1600000100, 60, 65, {10132, 10133}};
        Lk3Channel c{6, "F", 1600000000, 5, 14, {1250}};
        ASSERT_TRUE(writeLk3(path, {a, b, c}, kind));
        ui_.answer = LoadMode::Replace;
        ASSERT_TRUE(doc_->OnOpenDocument(path));
        EXPECT_EQ(doc_->m_nFileKind, kind ? kKindLk8 : kKindLk3);
        EXPECT_EQ(slots_[0].name, "LongName");  // eight characters
        EXPECT_EQ(slots_[0].interval, 30u);
        EXPECT_EQ(slots_[0].startTime, 1600000000);
        // These slots end up with model 0 and status bytes of 255.
        EXPECT_EQ(slots_[0].modelCode, 0u);
        EXPECT_EQ(slots_[0].status, (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
        // 40000 lies outside the temperature range and becomes a gap.
        EXPECT_EQ(slots_[0].samples, (SampleList{1000, 1001, kNoData}));
        EXPECT_EQ(slots_[3].chType, 65);
        EXPECT_EQ(slots_[3].name, Sjis("気圧"));
        EXPECT_EQ(slots_[3].samples, (SampleList{10132, 10133}));
        // Type 14 in the file is kept as 13 in the slot.
        EXPECT_EQ(slots_[5].chType, 13);
        for (int i : {1, 2, 4, 6, 7}) EXPECT_EQ(slots_[i].inUse, 0);
    }
}

// The same records are written once in each encoding, and the slot names must come out as the same
// CP932 bytes both times.
TEST_F(CurvexDocTest, LkzInBothEncodings) {
    for (bool sjis : {false, true}) {
        SCOPED_TRACE(sjis);
        std::string path = file(sjis ? "s.lkz" : "u.lkz");
        LkzRecord t{Sjis("温度センサー"), 1650000000, 300, 14, {1000, 65535, 31001}};
        // A record without samples fills no slot but still counts in the order, so the pressure
        // record after it goes to index 2.
        LkzRecord empty{"none", 0, 0, 13, {}};
        LkzRecord p{"press", 1650000000, 300, 65, {10132}};
        LkzRecord h{std::string(40, 'h'), 1650000600, 60, 209, {2500, 9}};
        ASSERT_TRUE(writeLkz(path, {t, empty, p, h}, sjis));
        EXPECT_EQ(IsShiftJisXml(path.c_str()), sjis ? 1 : 0);

        ui_.answer = LoadMode::Replace;
        ASSERT_TRUE(doc_->OnOpenDocument(path));
        EXPECT_EQ(doc_->m_nFileKind, kKindLkz);
        // Direct mapping by the record's ordinal in the file.
        EXPECT_EQ(slots_[0].name, Sjis("温度センサー"));
        EXPECT_EQ(slots_[0].chType, 13);
        EXPECT_EQ(slots_[0].interval, 300u);
        EXPECT_EQ(slots_[0].startTime, 1650000000);
        EXPECT_EQ(slots_[0].modelCode, 0u);
        // Here 65535 is kept: it is the signed value -1, a temperature of -100.1, and not a gap
        // mark as in an lkx file. 31001 is above the limit and becomes kNoData.
        EXPECT_EQ(slots_[0].samples, (SampleList{1000, 65535, kNoData}));
        EXPECT_EQ(slots_[1].inUse, 0);    // the empty record
        EXPECT_EQ(slots_[2].chType, 65);  // the viewer chooser sends pressure files here
        EXPECT_EQ(slots_[2].samples, (SampleList{10132}));
        EXPECT_EQ(slots_[3].name, std::string(32, 'h'));  // cut to the slot's 32 bytes
        EXPECT_EQ(slots_[3].samples, (SampleList{2500, kNoData}));
    }
}

// Two cases that look alike but end differently. With no samples at all the open fails with a
// message and changes nothing. With samples of a type the viewer does not show, it succeeds and
// leaves the slots empty.
TEST_F(CurvexDocTest, LkzWithoutDataAndWithOnlyOtherTypes) {
    std::string none = file("none.lkz");
    ASSERT_TRUE(writeLkz(none, {LkzRecord{"a", 0, 60, 13, {}}}, false));
    occupy({0});
    ChannelSlots before = slots_;
    EXPECT_FALSE(doc_->OnOpenDocument(none));
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].first, Sjis("記録データがありません"));
    EXPECT_EQ(ui_.messages[0].second, CurvexDocUi::Icon::Information);
    EXPECT_EQ(ui_.asked, 0);  // the file is read before the question
    EXPECT_EQ(slots_, before);

    std::string other = file("lux.lkz");
    ASSERT_TRUE(writeLkz(other, {LkzRecord{"l", 0, 60, 1, {10132}}}, false));
    ui_.answer = LoadMode::Replace;
    EXPECT_TRUE(doc_->OnOpenDocument(other));
    EXPECT_FALSE(AnySlotInUse(slots_));
    // The count is still the one message from the first file, so the second open showed none.
    EXPECT_EQ(ui_.messages.size(), 1u);
}

// Joined channels ignore their own numbers: 1, 2 and 3 go to the free indexes 1, 4 and 5, and the
// last free slot stays empty.
TEST_F(CurvexDocTest, JoinFillsTheFreeSlotsInOrder) {
    occupy({0, 2, 3, 6});  // slots 2, 5, 6 and 8 are free
    LkxChannel c;
    std::vector<LkxChannel> three;
    for (short n : {1, 2, 3}) {
        c.number = n;
        c.name = "j" + std::to_string(n);
        c.samples = {static_cast<unsigned short>(1000 + n)};
        three.push_back(c);
    }
    std::string path = file("three.lkx");
    ASSERT_TRUE(writeLkx(path, three));
    ui_.answer = LoadMode::Join;
    ASSERT_TRUE(doc_->OnOpenDocument(path));
    EXPECT_EQ(ui_.askedPath, path);
    EXPECT_EQ(slots_[1].name, "j1");
    EXPECT_EQ(slots_[4].name, "j2");
    EXPECT_EQ(slots_[5].name, "j3");
    EXPECT_EQ(slots_[7].inUse, 0);
    for (int i : {0, 2, 3, 6}) EXPECT_EQ(slots_[i].name, "kept");
    // Joining marks the document as modified, because the slots no longer match a single file. The
    // replace notice belongs to the other answer and must not be sent.
    EXPECT_TRUE(doc_->IsModified());
    EXPECT_EQ(ui_.replaced, 0);
}

// Free slots are handed out per record, before it is known whether the type is shown. The first
// record uses up index 1, so the temperature goes to index 2.
TEST_F(CurvexDocTest, JoinOfLkzSpendsASlotOnASkippedRecord) {
    occupy({0});
    std::string path = file("mixed.lkz");
    ASSERT_TRUE(writeLkz(
        path, {LkzRecord{"l", 0, 60, 1, {10132}}, LkzRecord{"t", 0, 60, 13, {1000}}}, false));
    ui_.answer = LoadMode::Join;
    ASSERT_TRUE(doc_->OnOpenDocument(path));
    EXPECT_EQ(slots_[1].inUse, 0);  // spent on the illuminance record, left empty
    EXPECT_EQ(slots_[2].name, "t");
}

// One slot is free and the file needs two. Nothing may be loaded in part, so the first channel is
// not placed either.
TEST_F(CurvexDocTest, JoinWithTooFewFreeSlotsChangesNothing) {
    occupy({0, 1, 2, 3, 4, 5, 6});
    ChannelSlots before = slots_;
    ui_.answer = LoadMode::Join;
    EXPECT_FALSE(doc_->OnOpenDocument(kv3File("two.kv3")));
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].first, Sjis("空きﾁｬﾝﾈﾙがないため、ﾃﾞｰﾀを読み込めませんでした"));
    EXPECT_EQ(ui_.messages[0].second, CurvexDocUi::Icon::None);
    EXPECT_EQ(slots_, before);
    EXPECT_FALSE(doc_->IsModified());
    // The path is still empty because this document has not opened anything yet.
    EXPECT_TRUE(doc_->m_strPath.empty());
}

TEST_F(CurvexDocTest, ReplaceClearsEverySlotButItsColour) {
    occupy({0, 5});
    slots_[5].colour = 0x0000FF;
    slots_[5].calibKind = 3;
    // Set beforehand so that the reset by Replace can be seen.
    doc_->SetModifiedFlag(true);
    ui_.answer = LoadMode::Replace;
    ASSERT_TRUE(doc_->OnOpenDocument(kv3File("r.kv3")));
    EXPECT_EQ(ui_.replaced, 1);
    EXPECT_FALSE(doc_->IsModified());
    // The expected slot is a default one with only colour and name filled in. Comparing whole
    // slots also catches the samples and the calibration kind if either survives.
    ChannelSlot cleared;
    cleared.colour = 0x0000FF;
    cleared.name = "ch 6";
    EXPECT_EQ(slots_[5], cleared);
    EXPECT_EQ(slots_[0].name, "Temp");
}

// Cancelling is not an error: no message appears, and the file does not enter the recent list.
TEST_F(CurvexDocTest, CancelledQuestionReadsNothing) {
    occupy({3});
    ChannelSlots before = slots_;
    ui_.answer = LoadMode::Cancelled;
    EXPECT_FALSE(doc_->OnOpenDocument(kv3File("x.kv3")));
    EXPECT_TRUE(ui_.messages.empty());
    EXPECT_EQ(slots_, before);
    EXPECT_EQ(ui_.updates, 0);
    EXPECT_EQ(doc_->RecentFiles().size(), 0u);
}

// A bad or cut file is refused with the read-failure message before anything is asked, and
// the shown channels, the path and the recent-file list stay as they were.
TEST_F(CurvexDocTest, BadFilesLeaveTheShownChannels) {
    // A good file is opened first, so that every refusal below has channels, a path and a recent
    // entry to preserve.
    std::string good = kv3File("good.kv3");
    ASSERT_TRUE(doc_->OnOpenDocument(good));
    ChannelSlots before = slots_;

    // Works on a copy and shortens that, so the source stays whole for further cuts.
    auto cut = [&](const std::string& from, const std::string& to, std::uintmax_t size) {
        std::filesystem::copy_file(from, to);
        std::filesystem::resize_file(to, size);
        return to;
    };
    // A kv3 record holds one two-byte sample for each of two channels, and the records begin at
    // byte 416. The first cut, 416 + 4 * 3 - 1 = 427, is one byte short of the third record; the
    // second, at 300, ends before the first.
    std::vector<std::string> bad;
    // kv3 cut inside its records and inside its header.
    bad.push_back(cut(good, file("cut1.kv3"), 416 + 4 * 3 - 1));
    bad.push_back(cut(good, file("cut2.kv3"), 300));
    // lkx cut inside the second channel's samples and at the end of the first channel.
    LkxChannel a, b;
    a.number = 1;
    a.samples = ramp(20, 1000);
    b.number = 2;
    b.samples = ramp(40, 1000);
    std::string lkx = file("two.lkx");
    ASSERT_TRUE(writeLkx(lkx, {a, b}));
    std::uintmax_t firstEnd = 256 + 256 + 48;  // 20 samples padded to 48 bytes
    // The second channel's 40 samples take 80 bytes, already a multiple of 16 and so without
    // padding. Taking 16 bytes off therefore removes real samples.
    bad.push_back(cut(lkx, file("cut1.lkx"), std::filesystem::file_size(lkx) - 16));
    // This file ends exactly where the first channel does. It must still be refused, because the
    // second channel it was written with is absent.
    bad.push_back(cut(lkx, file("cut2.lkx"), firstEnd));
    bad.push_back(cut(lkx, file("cut3.lkx"), 100));
    // lk3 and lk8 cut short.
    std::string lk3 = file("c.lk3");
    ASSERT_TRUE(writeLk3(lk3, {Lk3Channel{1, "a", 0, 10, 13, {1000}}}, 0));
    bad.push_back(cut(lk3, file("cut.lk3"), std::filesystem::file_size(lk3) - 1));
    // The bytes are those of a complete lk3 file; only the extension makes the reader expect an
    // lk8.
    bad.push_back(cut(lk3, file("cut.lk8"), std::filesystem::file_size(lk3)));  // lk3 size
    // lk3 without any channel.
    std::string noLk3 = file("none.lk3");
    ASSERT_TRUE(writeLk3(noLk3, {}, 0));
    bad.push_back(noLk3);
    // lkz that is not XML, or not recorded data.
    std::ofstream(file("junk.lkz")) << "not xml at all";
    bad.push_back(file("junk.lkz"));
    std::ofstream(file("other.lkz"))
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<file format=\"settings\"></file>\n";
    bad.push_back(file("other.lkz"));

    ui_.answer = LoadMode::Replace;
    for (const auto& path : bad) {
        SCOPED_TRACE(path);
        // Emptied on each pass, so the count of one below applies to this file alone.
        ui_.messages.clear();
        EXPECT_FALSE(doc_->OnOpenDocument(path));
        ASSERT_EQ(ui_.messages.size(), 1u);
        EXPECT_EQ(ui_.messages[0].first, Sjis("ﾃﾞｰﾀﾌｧｲﾙの読み込みに失敗しました"));
        EXPECT_EQ(ui_.messages[0].second, CurvexDocUi::Icon::None);
        // Channels are on screen, so a readable file would have led to the question. Zero shows
        // that reading comes first.
        EXPECT_EQ(ui_.asked, 0);
        EXPECT_EQ(slots_, before);
        EXPECT_EQ(doc_->m_strPath, good);
        EXPECT_EQ(doc_->m_nFileKind, kKindKv3);
    }
    EXPECT_EQ(doc_->RecentFiles().paths(), std::vector<std::string>{good});
}

TEST_F(CurvexDocTest, UnknownOrMissingFiles) {
    // Data files of the other format libraries are not the viewer's to open.
    for (const char* name : {"data.txt", "data.xm8", "data.zd3", "data.hzf", "data.lkzx"}) {
        // The file really is created, so the refusal comes from the extension and not from a
        // missing file. In "data.lkzx" the extension only begins like a known one.
        std::ofstream(file(name)) << "x";
        EXPECT_FALSE(doc_->OnOpenDocument(file(name))) << name;
    }
    EXPECT_FALSE(doc_->OnOpenDocument(file("kv3")));
    EXPECT_TRUE(ui_.messages.empty());  // an unknown extension says nothing
    EXPECT_EQ(ui_.cannotOpen, 1);       // "kv3" does not exist

    // OnOpenDocument checks for the file before choosing a reader, so this is reported as cannot
    // open and not as a read failure.
    EXPECT_FALSE(doc_->OnOpenDocument(file("missing.kv3")));
    EXPECT_EQ(ui_.cannotOpen, 2);
    EXPECT_TRUE(ui_.messages.empty());
    // Through the recent-file path the reader itself finds the file missing.
    EXPECT_FALSE(doc_->OpenByExtension(file("missing.kv3")));
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].first, Sjis("ﾃﾞｰﾀﾌｧｲﾙの読み込みに失敗しました"));
}

TEST_F(CurvexDocTest, ChannelsWithoutASlotOfTheirOwn) {
    LkxChannel low, high;
    low.number = 2;
    low.name = "low";
    low.samples = {1000};
    high.number = 12;
    high.name = "high";
    high.samples = {1001};
    std::string path = file("high.lkx");
    ASSERT_TRUE(writeLkx(path, {low, high}));
    ASSERT_TRUE(doc_->OnOpenDocument(path));  // direct: channel 12 has no slot
    EXPECT_EQ(slots_[1].name, "low");
    int used = 0;
    // The flag is 0 or 1, so the sum is the number of slots in use, and it shows that channel 12
    // landed nowhere.
    for (const auto& s : slots_) used += s.inUse;
    EXPECT_EQ(used, 1);

    ui_.answer = LoadMode::Join;  // joined, it takes the next free slot
    ASSERT_TRUE(doc_->OnOpenDocument(path));
    // Index 1 is taken by the first load, so the two joined channels go to 0 and 2. The number 12
    // has no meaning when joining.
    EXPECT_EQ(slots_[0].name, "low");
    EXPECT_EQ(slots_[2].name, "high");
}

TEST_F(CurvexDocTest, RecentFilesOpenAndPersist) {
    std::string a = kv3File("a.kv3"), b = kv3File("b.kv3");
    ASSERT_TRUE(doc_->OnOpenDocument(a));
    ui_.answer = LoadMode::Replace;
    ASSERT_TRUE(doc_->OnOpenDocument(b));
    EXPECT_EQ(doc_->RecentFiles().paths(), (std::vector<std::string>{b, a}));

    // The index counts from zero, newest first, so 1 is file a. Opening it moves it to the front
    // without a second entry.
    ASSERT_TRUE(doc_->OpenRecentFile(1));
    EXPECT_EQ(doc_->m_bShellOpen, 0);
    EXPECT_EQ(doc_->m_strPath, a);
    EXPECT_EQ(doc_->RecentFiles().paths(), (std::vector<std::string>{a, b}));
    // The list holds two entries, so index 5 is refused.
    EXPECT_FALSE(doc_->OpenRecentFile(5));

    // A new document reads the list back.
    doc_.reset();
    // The first document is gone by now, so the list can only come from the profile.
    CCurvexDoc again(slots_, ui_, profile_);
    EXPECT_EQ(again.RecentFiles().paths(), (std::vector<std::string>{a, b}));
}

// The command prints nothing itself; it shows one information message.
TEST_F(CurvexDocTest, PrintDataListOnlyPointsToTheList) {
    doc_->OnPrintDataList();
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].first, Sjis("データ一覧は、データ一覧表から印刷できます。"));
    EXPECT_EQ(ui_.messages[0].second, CurvexDocUi::Icon::Information);
}

// Of ten paths the last eight stay, newest first, so f0 and f1 are gone.
TEST(CurvexRecentFileList, OrderDuplicatesAndLimit) {
    RecentFileList list;
    for (int i = 0; i < 10; ++i) list.Add("/d/f" + std::to_string(i));
    ASSERT_EQ(list.size(), 8u);
    EXPECT_EQ(list[0], "/d/f9");
    EXPECT_EQ(list[7], "/d/f2");
    // A path already in the list moves to the front: f5, f9, f8, f7, f6, f4, f3, f2. Nothing drops
    // off the end, as the count does not grow.
    list.Add("/d/f5");
    EXPECT_EQ(list[0], "/d/f5");
    EXPECT_EQ(list[1], "/d/f9");
    EXPECT_EQ(list.size(), 8u);
    // An empty path is ignored.
    list.Add("");
    EXPECT_EQ(list.size(), 8u);

    nq::testing::ScopedStore store;
    nq::Profile profile = CurvexProfile();
    ASSERT_TRUE(list.WriteList(profile));
    list.Remove(0);
    list.Remove(0);
    ASSERT_TRUE(list.WriteList(profile));  // the two last values go
    // Six entries are left after the two removals. Had the old seventh value stayed in the
    // profile, the next ReadList would bring back a removed file.
    EXPECT_TRUE(profile.getString(L"Recent File List", L"file7").empty());
    RecentFileList back;
    back.ReadList(profile);
    EXPECT_EQ(back.paths(), list.paths());
    // f5 and f9 stood at the front and were removed, so f8 is now first.
    EXPECT_EQ(profile.getString(L"Recent File List", L"file1"), L"/d/f8");
}

// The check returns 0 for UTF-8 and 1 for Shift_JIS, and 1 is also the answer when nothing
// decides. Lines are tried in turn: in the third case the EUC-JP line names neither encoding, so
// the search goes on to the next line and finds UTF-8.
TEST(CurvexShiftJisSniff, FirstEncodingLineDecides) {
    nq::testing::ScopedTempDir dir("curvexsniff");
    struct Case {
        std::string text;
        int want;
    };
    const std::vector<Case> cases = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<file/>", 0},
        {"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<file/>", 1},
        {"<file>\n<?x encoding=\"EUC-JP\"?>\n<a encoding=\"UTF-8\"/>", 0},  // neither: skipped
        {"encoding=\"UTF-8\"\n", 1},  // "encoding" at the start of a line does not count
        {" encoding=UTF-8\n", 0},
        {"UTF-8 encoding\n", 1},   // UTF-8 must not stand at the start either
        {"<file>\n</file>\n", 1},  // no declaration
        {"", 1},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].text);
        std::string path = dir.file("f" + std::to_string(i) + ".lkz");
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before it is read back.
        std::ofstream(path) << cases[i].text;
        EXPECT_EQ(IsShiftJisXml(path.c_str()), cases[i].want);
    }
    // A file that cannot be opened gives the same answer as one without a declaration.
    EXPECT_EQ(IsShiftJisXml(dir.file("missing.lkz").c_str()), 1);
}

}  // namespace
}  // namespace curvex
