// The communication log's file (ANSI code page, CR LF after every line) and the hidden key
// combination that switches the log.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "collector/CommLogFile.h"
#include "nq/testing.h"
#include "tests/TestFiles.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The want bytes are written out by hand: 20 characters and CR LF, a bare CR LF for the empty
// line, then two double-byte characters and CR LF, 30 bytes in all.
TEST(CommLogFile, LinesInTheAnsiCodePageEachEndedByCrLf) {
    nq::testing::ScopedTempDir dir("kvxlog");
    const std::string path = dir.file("KVX844DC_CommLog.txt");
    ASSERT_TRUE(WriteCommLogFile(path, {L"St_IsConnect() rtn=1", L"", L"通信"}));
    const Bytes want = {'S',  't',  '_',  'I',  's',  'C',  'o',  'n', 'n', 'e',  'c',
                        't',  '(',  ')',  ' ',  'r',  't',  'n',  '=', '1', '\r', '\n',
                        '\r', '\n', 0x92, 0xCA, 0x90, 0x4D, '\r', '\n'};  // 通信 in CP932
    EXPECT_EQ(kvxtest::ReadBytes(path), want);
    // The file holds this run's lines only.
    ASSERT_TRUE(WriteCommLogFile(path, {L"x"}));
    // Three bytes remain of the 30 written before, so the second call replaced the file's contents
    // instead of appending to them.
    EXPECT_EQ(kvxtest::ReadBytes(path), (Bytes{'x', '\r', '\n'}));
    // Nothing creates the folder "missing", so the write has to report false; it must not create
    // the folder itself.
    EXPECT_FALSE(WriteCommLogFile(dir.file("missing/KVX844DC_CommLog.txt"), {L"x"}));
}

// Each case feeds key events to a fresh DebugModeKeys, so no held key carries over from the case
// before. A step's asks value is what KeyDown must return at that point, and it is not looked at
// for Up steps.
TEST(DebugModeKeys, CtrlWithBAndDHeldTogetherAsks) {
    enum Kind { Down, Up };
    struct Step {
        Kind kind;
        int key;
        bool ctrl;
        bool asks;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"B then D", {{Down, 'B', true, false}, {Down, 'D', true, true}}},
        {"D then B", {{Down, 'D', true, false}, {Down, 'B', true, true}}},
        {"without Ctrl", {{Down, 'B', false, false}, {Down, 'D', false, false}}},
        {"B released first",
         {{Down, 'B', true, false}, {Up, 'B', true, false}, {Down, 'D', true, false}}},
        {"the keyboard's repeat asks no more",
         {{Down, 'B', true, false}, {Down, 'D', true, true}, {Down, 'D', true, false}}},
        {"other keys", {{Down, 'B', true, false}, {Down, 'A', true, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DebugModeKeys keys;
        for (const Step& s : c.steps) {
            if (s.kind == Up) {
                keys.KeyUp(s.key);
                continue;
            }
            EXPECT_EQ(keys.KeyDown(s.key, s.ctrl), s.asks) << char(s.key);
            // A question has to be answered before the next event. In the repeat case the Yes
            // leaves both marks set, so the second D event finds nothing new and returns false.
            if (s.asks) keys.Answer(true);
        }
    }
}

// B and D are marked and the question is raised; No removes D's mark but keeps B's. That is why
// one new press of D is enough to ask again.
TEST(DebugModeKeys, NoClearsTheMarkOfTheKeyJustPressed) {
    DebugModeKeys keys;
    EXPECT_FALSE(keys.KeyDown('B', true));
    EXPECT_TRUE(keys.KeyDown('D', true));
    EXPECT_FALSE(keys.Answer(false));
    // D pressed again (after its release) asks again: B is still held.
    keys.KeyUp('D');
    EXPECT_TRUE(keys.KeyDown('D', true));
    EXPECT_TRUE(keys.Answer(true));
    // Released B: D alone asks nothing.
    keys.KeyUp('B');
    keys.KeyUp('D');
    EXPECT_FALSE(keys.KeyDown('D', true));
}

}  // namespace
