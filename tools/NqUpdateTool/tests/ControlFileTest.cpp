// The control file: where each key is looked for, what its value is, and when the file is
// refused; the start argument from the command line.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "control/UpdateControlValues.h"
#include "nq/codepage.h"
#include "nq/testing.h"

namespace {

// The values expected after parsing, in the order the cases list them. They are compared on a
// refusal too, because what was found before the failing key stays filled in.
struct Want {
    int result;
    std::wstring host, path, name, key;
    std::vector<std::wstring> items;
    std::wstring language, title, log;
};

struct Case {
    const char* what;
    std::string text;
    Want want;
};

// Also the base of the completeness test below, so it has to keep a value for every key checked
// there.
const std::string kFull =
    "#SRV=www.example.jp/support/upd\r\n"
    "#MAA=KVX-844DC Manager\r\n"
    "#KEY=KVX844DC\r\n"
    "#FIL=KVX844DC_App\r\n"
    "#FIL=KVX844DC_Firm\r\n"
    "#LNG=jpn\r\n"
    "#TIT=Norvaq Update\r\n"
    "#LOG=NqUpdateTool.log\r\n";

TEST(ControlFile, KeysValuesAndRefusals) {
    // The cases together fix the search: the server first, then the product name, the product key
    // only after the name, items only after the product key, then language, title and log name.
    // The first required key not found gives -1 and leaves the later fields empty. With #KEY ahead
    // of #MAA, host and name are filled but key, items, language and title stay empty. The NUL
    // case passes its length, 41 (four lines of 8, the NUL, one more line of 8), since a plain
    // literal would end at the NUL.
    const Case cases[] = {
        {"a whole file",
         kFull,
         {0,
          L"www.example.jp",
          L"/support/upd",
          L"KVX-844DC Manager",
          L"KVX844DC",
          {L"KVX844DC_App", L"KVX844DC_Firm"},
          L"jpn",
          L"Norvaq Update",
          L"NqUpdateTool.log"}},
        {"a host without path, keys in another order, values kept with their blanks",
         "#LNG= eng\r\n#TIT=T\r\n#SRV=upd.example\r\n#MAA=P \r\n#KEY=K\r\n#FIL=A\r\n",
         {0, L"upd.example", L"", L"P ", L"K", {L"A"}, L" eng", L"T", L""}},
        {"a slash only on a later line leaves the path empty",
         "#SRV=host\r\n#MAA=a/b\r\n#KEY=K\r\n#FIL=A\r\n#LNG=j\r\n#TIT=T\r\n",
         {0, L"host", L"", L"a/b", L"K", {L"A"}, L"j", L"T", L""}},
        {"the product key before the product name is not found",
         "#SRV=h\r\n#KEY=K\r\n#MAA=P\r\n#FIL=A\r\n#LNG=j\r\n#TIT=T\r\n",
         {-1, L"h", L"", L"P", L"", {}, L"", L"", L""}},
        {"an empty item adds nothing; a last item without CR LF is ignored",
         "#SRV=h\r\n#MAA=P\r\n#KEY=K\r\n#FIL=\r\n#FIL=A\r\n#LNG=j\r\n#TIT=T\r\n#FIL=B",
         {0, L"h", L"", L"P", L"K", {L"A"}, L"j", L"T", L""}},
        {"items before the product key do not count",
         "#FIL=X\r\n#SRV=h\r\n#MAA=P\r\n#KEY=K\r\n#LNG=j\r\n#TIT=T\r\n",
         {-1, L"h", L"", L"P", L"K", {}, L"", L"", L""}},
        {"only the first language, title and log name count",
         "#SRV=h\r\n#MAA=P\r\n#KEY=K\r\n#FIL=A\r\n#LNG=j\r\n#LNG=e\r\n#TIT=T\r\n#TIT=U\r\n"
         "#LOG=a\r\n#LOG=b\r\n",
         {0, L"h", L"", L"P", L"K", {L"A"}, L"j", L"T", L"a"}},
        {"without a language neither title nor log name is taken",
         "#SRV=h\r\n#MAA=P\r\n#KEY=K\r\n#FIL=A\r\n#TIT=T\r\n#LOG=a\r\n",
         {-1, L"h", L"", L"P", L"K", {L"A"}, L"", L"", L""}},
        {"without a server nothing after it is taken",
         "#MAA=P\r\n#KEY=K\r\n#FIL=A\r\n#LNG=j\r\n#TIT=T\r\n",
         {-1, L"", L"", L"", L"", {}, L"", L"", L""}},
        {"a bare LF is no line end",
         "#SRV=h\n#MAA=P\n#KEY=K\n#FIL=A\n#LNG=j\n#TIT=T\n",
         {-1, L"", L"", L"", L"", {}, L"", L"", L""}},
        {"a product name without CR LF leaves the product key unfound",
         "#SRV=h\r\n#FIL=A\r\n#LNG=j\r\n#TIT=T\r\n#KEY=K\r\n#MAA=P",
         {-1, L"h", L"", L"", L"", {}, L"", L"", L""}},
        {"CP932 text",
         "#SRV=h\r\n#MAA=\x8e\x8e\x8c\xb1\r\n#KEY=K\r\n#FIL=A\r\n#LNG=j\r\n#TIT=T\r\n",
         {0, L"h", L"", L"試験", L"K", {L"A"}, L"j", L"T", L""}},
        {"a NUL byte ends the text",
         std::string("#SRV=h\r\n#MAA=P\r\n#KEY=K\r\n#FIL=A\r\n\0#LNG=j\r\n", 41),
         {-1, L"h", L"", L"P", L"K", {L"A"}, L"", L"", L""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh for each case, so an empty field was left empty by this parse and not by an
        // earlier one.
        UpdateControlValues v;
        EXPECT_EQ(ParseControlText(c.text, v), c.want.result);
        EXPECT_EQ(v.serverHost, c.want.host);
        EXPECT_EQ(v.serverPath, c.want.path);
        EXPECT_EQ(v.productName, c.want.name);
        EXPECT_EQ(v.productKey, c.want.key);
        EXPECT_EQ(v.itemKeys, c.want.items);
        EXPECT_EQ(v.language, c.want.language);
        EXPECT_EQ(v.windowTitle, c.want.title);
        EXPECT_EQ(v.logFileName, c.want.log);
    }
}

TEST(ControlFile, OnlyTheFirst1024BytesOfTheFileCount) {
    nq::testing::ScopedTempDir dir("nqupd");
    const std::string head = "#SRV=h\r\n#MAA=P\r\n#KEY=K\r\n#FIL=A\r\n#LNG=j\r\n";
    // The head is five lines of 8 bytes, 40 in all; 976 blanks and the 8 bytes of the title line
    // fill up to 1024, so the title's LF is the last byte that counts.
    std::string text = head + std::string(1024 - head.size() - 8, ' ') + "#TIT=T\r\n";
    ASSERT_EQ(text.size(), 1024u);
    {
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before it is parsed. Binary mode keeps the byte count exact.
        std::ofstream(dir.file("NqUpdateToolMng.txt"), std::ios::binary)
            << text << "#LOG=beyond\r\n#FIL=B\r\n";
    }
    UpdateControlValues v;
    v.startArgument = L"1";
    v.programDir = dir.path();
    EXPECT_EQ(ParseControlFile(ControlFilePath(dir.path()), v), 0);
    EXPECT_EQ(v.windowTitle, L"T");
    EXPECT_EQ(v.logFileName, L"");
    EXPECT_EQ(v.itemKeys, std::vector<std::wstring>{L"A"});
    EXPECT_EQ(v.startArgument, L"1");  // not the file's to change
    // Complete although the log name is empty: that key lay past the limit and is not required.
    EXPECT_TRUE(ControlValuesComplete(v));

    // The title's CR LF cut off: the title is empty and start-up refuses the file.
    std::ofstream(dir.file("NqUpdateToolMng.txt"), std::ios::binary)
        << text.substr(0, 1023) + " \r\n";
    // Byte 1023 is now the title's CR and byte 1024 a blank, so no CR LF ends the title within the
    // limit. The parse still gives 0, as a missing title is no refusal there; only
    // ControlValuesComplete turns the file down. The "T" of the first parse must be gone.
    EXPECT_EQ(ParseControlFile(ControlFilePath(dir.path()), v), 0);
    EXPECT_EQ(v.windowTitle, L"");
    EXPECT_FALSE(ControlValuesComplete(v));

    // The same values are used again on purpose: a file that cannot be read must also clear the
    // "K" left from the parse before.
    EXPECT_EQ(ParseControlFile(dir.file("missing.txt"), v), -1);
    EXPECT_EQ(v.productKey, L"");
}

TEST(ControlFile, StartupNeedsHostNameKeyLanguageAndTitle) {
    UpdateControlValues v;
    ASSERT_EQ(ParseControlText(kFull, v), 0);
    ASSERT_TRUE(ControlValuesComplete(v));
    // Pointers to members let one loop empty each required field in turn. A field that becomes
    // required has to be added here by hand.
    std::wstring UpdateControlValues::*fields[] = {
        &UpdateControlValues::serverHost, &UpdateControlValues::productName,
        &UpdateControlValues::productKey, &UpdateControlValues::language,
        &UpdateControlValues::windowTitle};
    for (auto field : fields) {
        // A new copy each time, so that exactly one field is empty and the refusal can only come
        // from it.
        UpdateControlValues w = v;
        (w.*field).clear();
        EXPECT_FALSE(ControlValuesComplete(w));
    }
    // Emptied both at once: neither the log name nor the server path is needed for a start.
    UpdateControlValues w = v;
    w.logFileName.clear();
    w.serverPath.clear();
    EXPECT_TRUE(ControlValuesComplete(w));
}

TEST(StartArgument, OneWithOrWithoutQuotesSelectsBackgroundMode) {
    // Quotes decide where the argument ends. In "1" 2 with quotes around the 1, the closing quote
    // ends it and 1 remains; 1 2 without quotes stays whole and so is no background start. Blanks,
    // tabs and line ends around the argument are dropped.
    const struct {
        std::wstring line, want;
        bool background;
    } cases[] = {
        {L"1", L"1", true},       {L"\"1\"", L"1", true},  {L"  \"1\"  ", L"1", true},
        {L"\"\"1\"", L"1", true}, {L"", L"", false},       {L"0", L"0", false},
        {L"2", L"2", false},      {L"1 2", L"1 2", false}, {L"\"1\" 2", L"1", true},
        {L"\t1\r\n", L"1", true},
    };
    for (const auto& c : cases) {
        // The trace message takes narrow text, hence the conversion.
        SCOPED_TRACE(nq::codepage::wideToUtf8(c.line));
        UpdateControlValues v;
        v.startArgument = StartArgumentFromCommandLine(c.line);
        EXPECT_EQ(v.startArgument, c.want);
        EXPECT_EQ(IsBackgroundMode(v), c.background);
    }
    // The quotes are characters of the argument itself. CommandLineOf leaves out the program name,
    // joins the rest with one blank and keeps the quotes for StartArgumentFromCommandLine to
    // remove.
    const char* argv[] = {"NqUpdateTool", "\"1\"", "x"};
    EXPECT_EQ(CommandLineOf(3, argv), L"\"1\" x");
    EXPECT_EQ(CommandLineOf(1, argv), L"");
}

}  // namespace
