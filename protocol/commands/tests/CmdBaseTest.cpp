/*
 * Pins down the behaviour of the plain command object and of the free functions that read its
 * parameters. The helpers build answer frames byte by byte, so parsing is checked against bytes
 * that the production frame builder did not make. The tests follow a command's path: setters fill
 * params, BuildRequest turns them into a frame or ignores them, ParseResponse fills answers and
 * the status, and CheckResponse or Complete copies answers over params. CheckResponse judges what
 * the last ParseResponse stored, so the parse has to come first.
 */
#include "CmdBase.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "nq/bytes.h"
#include "nq/testing.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes B(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// An answer frame with size code "2" around payload.
Bytes Answer(const std::string& payload) {
    Bytes frame = {'T', '2'};
    // Size and sum are both 16-bit little-endian, and the sum covers the payload alone. For
    // "RUINF:" the size is 06 00 and the bytes add up to 0x1BE, sent as BE 01.
    nq::le::append16(frame, static_cast<std::uint16_t>(payload.size()));
    unsigned sum = 0;
    // The loop variable has to be unsigned: with a signed char, a byte such as 0x89 would lower
    // the sum instead of raising it.
    for (unsigned char c : payload) {
        frame.push_back(c);
        sum += c;
    }
    nq::le::append16(frame, static_cast<std::uint16_t>(sum));
    return frame;
}

// A parameter is the key, '=', a 16-bit little-endian length and the raw value without a
// terminator. "0004/0001" has nine characters, so "STATUS=" is followed by 09 00 and then the
// text.
std::string Param(const std::string& key, const std::string& value) {
    return key + "=" +
           std::string{static_cast<char>(value.size() & 0xFF),
                       static_cast<char>(value.size() >> 8)} +
           value;
}

// A command that sends its parameters and keeps a field of its own, like most subclasses.
class CmdSendsParams : public CmdBase {
  public:
    CmdSendsParams() : CmdBase("WXXXX", 0x2A0012AB, 1) {}
    // Without this override the base class sends the name alone; the clone test below relies on
    // that difference.
    int BuildRequest(int, TFrameBytes& out) override { return BuildParamsRequest(out); }
    int own = 7;
};

TEST(CmdBase, ConstructionSetsHandleTwiceAndLeavesTheRestEmpty) {
    CmdBase cmd("RUINF", 0x2A0012AB, 2);
    EXPECT_EQ(cmd.GetName(), "RUINF");
    EXPECT_EQ(cmd.handle, 0x2A0012AB);
    // Both handles start from the constructor argument but are separate fields; the clone test
    // changes one and expects the other to stay.
    EXPECT_EQ(cmd.givenHandle, 0x2A0012AB);
    EXPECT_EQ(cmd.retries, 2);
    EXPECT_TRUE(cmd.lanHost.empty());
    EXPECT_EQ(cmd.lanPort, 0);
    EXPECT_FALSE(cmd.stopOnFailure);
    EXPECT_EQ(cmd.phase, 0);
    EXPECT_EQ(cmd.statusMajor, 0);
    EXPECT_EQ(cmd.statusMinor, 0);
    EXPECT_TRUE(cmd.params.empty());
    EXPECT_TRUE(cmd.answers.empty());
}

TEST(CmdBase, DefaultsOfTheOperations) {
    CmdBase cmd("RUINF", 1, 0);
    // Filled beforehand, so the test shows that the default empties the buffer rather than leaving
    // it as it was.
    TFrameBytes cancel = {1, 2};
    EXPECT_EQ(cmd.Validate(), 0);
    EXPECT_EQ(cmd.BuildCancelRequest(15, cancel), 0);
    EXPECT_TRUE(cancel.empty());
    EXPECT_EQ(cmd.ExtraReceive(), 3);
    for (int phase : {3, 7, 15, 19}) EXPECT_EQ(cmd.TimeoutSec(phase), 5);
    EXPECT_EQ(cmd.PollIntervalMs(), 0);
    EXPECT_FALSE(cmd.PollAgain());
}

TEST(CmdBase, DefaultRequestCarriesTheNameAloneWhateverParamsHold) {
    CmdBase cmd("RUINF", 1, 0);
    cmd.SetAct(3);
    cmd.SetCh(5);
    TFrameBytes request;
    ASSERT_EQ(cmd.BuildRequest(3, request), 0);
    EXPECT_EQ(request,
              (Bytes{0x54, 0x32, 0x06, 0x00, 0x52, 0x55, 0x49, 0x4E, 0x46, 0x3A, 0xBE, 0x01}));
}

TEST(CmdBase, ParamsRequestSendsEveryParameterInKeyOrder) {
    CmdSendsParams cmd;
    // Set in the opposite order to the one expected on the wire: params is sorted by key, so ACT
    // goes out before NUM.
    cmd.SetNum(2);
    cmd.SetAct(1);
    TFrameBytes request;
    ASSERT_EQ(cmd.BuildRequest(7, request), 0);
    EXPECT_EQ(request, BuildTFrame({{"ACT", B("1")}, {"NUM", B("2")}}, "WXXXX"));
}

TEST(CmdBase, ParamsRequestRefusesAValueItsLengthFieldCannotHold) {
    CmdSendsParams cmd;
    // 0x10000 is 65536 bytes, one more than a 16-bit length can express; a silent wrap would
    // announce a length of 0.
    cmd.SetData(Bytes(0x10000, 0));
    TFrameBytes request;
    EXPECT_NE(cmd.BuildRequest(3, request), 0);
}

TEST(CmdBase, ParseStoresAnswersAndStatus) {
    CmdBase cmd("RUINF", 1, 0);
    const int r = cmd.ParseResponse(
        4, Answer("RUINF:" + Param("STATUS", "0004/0001") + Param("SER", "2A0012AB")));
    ASSERT_EQ(r, 0);
    EXPECT_EQ(cmd.statusMajor, 4);
    EXPECT_EQ(cmd.statusMinor, 1);
    // The judgement is major * 10000 + minor, so 4 and 1 give 40001.
    EXPECT_EQ(CmdJudgement(cmd), 40001);
    EXPECT_EQ(cmd.answers.at("SER"), B("2A0012AB"));
    EXPECT_TRUE(cmd.params.empty()) << "parsing alone never touches params";
}

TEST(CmdBase, ParseWithoutStatusReplacesAnswersAndKeepsTheLastStatus) {
    CmdBase cmd("RUINF", 1, 0);
    ASSERT_EQ(cmd.ParseResponse(4, Answer("X:" + Param("STATUS", "0002/0003"))), 0);
    // 4 reports a missing STATUS, but the frame itself was sound, so answers is replaced as a
    // whole. The status fields still hold 2 and 3 from the first parse, so a caller must look at
    // the return value before using them.
    EXPECT_EQ(cmd.ParseResponse(8, Answer("X:" + Param("A", "1"))), 4);
    EXPECT_EQ(cmd.answers, (TFrameParams{{"A", B("1")}}));
    EXPECT_EQ(cmd.statusMajor, 2);
    EXPECT_EQ(cmd.statusMinor, 3);
}

TEST(CmdBase, ParseOfABrokenFrameLeavesTheCommandAlone) {
    CmdBase cmd("RUINF", 1, 0);
    cmd.answers = {{"OLD", B("1")}};
    Bytes frame = Answer("X:" + Param("STATUS", "0002/0000"));
    // Flips one bit in the high byte of the checksum. The frame is checked before anything is
    // stored, which is why the old answers survive.
    frame.back() ^= 0x01;
    EXPECT_EQ(cmd.ParseResponse(4, frame), 42);
    EXPECT_EQ(cmd.answers, (TFrameParams{{"OLD", B("1")}}));
}

TEST(CmdBase, CheckAcceptsMinorZeroOnlyAndThenTakesTheAnswer) {
    struct Case {
        const char* status;
        int want;
    } cases[] = {{"0002/0000", 0}, {"0004/0000", 0}, {"0002/0001", 4}, {"0000/9999", 4}};
    // The major number decides nothing in these cases: 0004/0000 passes and 0002/0001 does not. On
    // refusal params keeps what the caller had set, here ACT; on success the answer replaces it
    // entirely.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        CmdBase cmd("RDTIM", 1, 0);
        cmd.SetAct(9);
        ASSERT_EQ(cmd.ParseResponse(
                      4, Answer("RDTIM:" + Param("STATUS", c.status) + Param("DTIME", "x"))),
                  0);
        EXPECT_EQ(cmd.CheckResponse(6), c.want);
        if (c.want == 0)
            EXPECT_EQ(cmd.params, cmd.answers);
        else
            EXPECT_EQ(cmd.params, (TFrameParams{{"ACT", B("9")}}));
    }
}

TEST(CmdBase, CompleteTakesTheAnswer) {
    CmdBase cmd("X", 1, 0);
    cmd.SetAct(1);
    cmd.answers = {{"B", B("2")}};
    EXPECT_EQ(cmd.Complete(), 0);
    EXPECT_EQ(cmd.params, cmd.answers);
}

TEST(CmdBase, CloneOfAClassWithoutItsOwnCloneIsAPlainCmdBase) {
    CmdSendsParams cmd;
    cmd.SetAct(1);
    cmd.lanHost = "10.0.0.5";
    cmd.lanPort = 8000;
    cmd.lanPassword = "pw";
    cmd.stopOnFailure = true;
    cmd.phase = 18;
    cmd.statusMajor = 2;
    cmd.statusMinor = 0;
    cmd.answers = {{"Z", B("9")}};
    // Makes handle differ from givenHandle, so a copy that restored one from the other would fail.
    cmd.handle = 77;

    // CmdSendsParams has no Clone of its own, so the base one builds a CmdBase from the base
    // fields. A subclass with extra state or overrides needs its own Clone, or both are lost.
    const std::unique_ptr<CmdBase> copy = cmd.Clone();
    EXPECT_EQ(dynamic_cast<CmdSendsParams*>(copy.get()), nullptr);
    EXPECT_EQ(copy->name, "WXXXX");
    EXPECT_EQ(copy->handle, 77);
    EXPECT_EQ(copy->givenHandle, 0x2A0012AB);
    EXPECT_EQ(copy->lanHost, "10.0.0.5");
    EXPECT_EQ(copy->lanPort, 8000);
    EXPECT_EQ(copy->lanPassword, "pw");
    EXPECT_EQ(copy->retries, 1);
    EXPECT_TRUE(copy->stopOnFailure);
    EXPECT_EQ(copy->phase, 18);
    EXPECT_EQ(copy->statusMajor, 2);
    EXPECT_EQ(copy->params, cmd.params);
    EXPECT_EQ(copy->answers, cmd.answers);

    // It lost the override: the name alone goes out, and only minor 0 is accepted.
    TFrameBytes request;
    ASSERT_EQ(copy->BuildRequest(3, request), 0);
    EXPECT_EQ(request, BuildTFrame({}, "WXXXX"));
    copy->statusMinor = 1;
    EXPECT_EQ(copy->CheckResponse(6), 4);
}

TEST(CmdBase, SetNameIsAnEightByteAnsiField) {
    nq::testing::ScopedEnv cp("NQ_ANSI_CODEPAGE", std::nullopt);  // CP932
    struct Case {
        std::wstring text;
        int want;
        Bytes field;
    } cases[] = {
        {L"abc", 0, {'a', 'b', 'c', 0, 0, 0, 0, 0}},
        {L"abcdefgh", 0, B("abcdefgh")},
        {L"abcdefghi", 1, {}},
        // Four double-byte characters fill the field exactly; a fifth would not fit.
        {L"温度計Ａ", 0, {0x89, 0xB7, 0x93, 0x78, 0x8C, 0x76, 0x82, 0x60}},
        {L"温度計Ａｂ", 1, {}},
    };
    // The limit counts encoded bytes, not characters. Shorter text is filled up with zeros, a full
    // field has no terminator, and text that is too long is refused without storing a cut version.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.field));
        CmdBase cmd("WUINF", 1, 0);
        EXPECT_EQ(cmd.SetName(c.text), c.want);
        if (c.want == 0)
            EXPECT_EQ(cmd.params.at("NAME"), c.field);
        else
            EXPECT_EQ(cmd.params.count("NAME"), 0u);
    }
}

TEST(CmdBase, SettersWriteDecimalTextAndRawBytes) {
    CmdBase cmd("X", 1, 0);
    cmd.SetAct(-1);
    // Stored as given: the setter applies no upper limit of 255.
    cmd.SetCh(300);
    cmd.SetNum(0);
    const std::uint8_t id[8] = {0, 1, 2, 3, 0xFC, 0xFD, 0xFE, 0xFF};
    cmd.SetID(id);
    cmd.SetData({9, 8});
    EXPECT_EQ(cmd.params.at("ACT"), B("-1"));
    EXPECT_EQ(cmd.params.at("CH"), B("300"));
    EXPECT_EQ(cmd.params.at("NUM"), B("0"));
    EXPECT_EQ(cmd.params.at("ID"), Bytes(id, id + 8));
    EXPECT_EQ(cmd.GetData(), (Bytes{9, 8}));
    cmd.SetAct(2);
    EXPECT_EQ(cmd.params.at("ACT"), B("2"));
    cmd.RemoveParam("DATA");
    cmd.RemoveParam("NOPE");
    // A missing DATA reads as empty, so GetData alone cannot tell it from a stored empty value.
    EXPECT_TRUE(cmd.GetData().empty());
}

TEST(CmdBase, GetParamCopiesOrReportsAbsence) {
    CmdBase cmd("X", 1, 0);
    cmd.params["K"] = {};
    // Prefilled to tell the outcomes apart: a present but empty value clears out and returns 0,
    // while a missing key returns 1 and leaves out untouched.
    Bytes out = {5};
    EXPECT_EQ(cmd.GetParam("K", out), 0);
    EXPECT_TRUE(out.empty());
    out = {5};
    EXPECT_EQ(cmd.GetParam("k", out), 1) << "keys are case-sensitive";
    EXPECT_EQ(out, (Bytes{5}));
}

TEST(CmdParamReaders, IntReadsLikeAtoi) {
    struct Case {
        Bytes value;
        int want;
    } cases[] = {
        {B("42"), 42},
        {B("-7"), -7},
        {B(" 12x"), 12},
        {B("abc"), 0},
        {{}, 0},
        {{'5', 0, '9'}, 5},
        {B("99999999999"), INT_MAX},
        {B("-99999999999"), INT_MIN},
    };
    // Reading skips leading blanks, stops at the first byte that is no digit, a zero byte
    // included, and clamps to the int range. Text without digits yields 0 with return value 0, so
    // success does not prove that a number was there.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.value));
        CmdBase cmd("X", 1, 0);
        cmd.params["NUM"] = c.value;
        int out = -123;
        EXPECT_EQ(GetParamInt(cmd, "NUM", out), 0);
        EXPECT_EQ(out, c.want);
    }
    CmdBase empty("X", 1, 0);
    int out = -123;
    EXPECT_EQ(GetParamInt(empty, "NUM", out), 1);
    EXPECT_EQ(out, -123);
}

TEST(CmdParamReaders, SerialIsHexadecimalInThirtyTwoBits) {
    struct Case {
        std::string value;
        unsigned want;
    } cases[] = {
        {"2A0012AB", 0x2A0012ABu},  {"FFFFFFFF", 0xFFFFFFFFu},
        {"8000abcd", 0x8000ABCDu},  {"12", 0x12u},
        {"123456789", 0xFFFFFFFFu}, {"", 0u},
    };
    // Eight digits can use the top bit, so the result is unsigned: 8000abcd would be negative as
    // an int. Nine digits exceed 32 bits and clamp to FFFFFFFF instead of losing a digit.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        CmdBase cmd("RUINF", 1, 0);
        cmd.params["SER"] = B(c.value);
        unsigned out = 1;
        EXPECT_EQ(GetParamSerial(cmd, out), 0);
        EXPECT_EQ(out, c.want);
    }
    CmdBase none("RUINF", 1, 0);
    unsigned out = 5;
    EXPECT_EQ(GetParamSerial(none, out), 1);
    EXPECT_EQ(out, 5u);
}

TEST(CmdParamReaders, CStringConvertsFromAnsiUpToTheFirstZero) {
    nq::testing::ScopedEnv cp("NQ_ANSI_CODEPAGE", std::nullopt);  // CP932
    CmdBase cmd("RUINF", 1, 0);
    // Two double-byte characters and 'A' take five bytes and give three characters; the zero
    // padding is dropped.
    cmd.params["NAME"] = {0x89, 0xB7, 0x93, 0x78, 'A', 0, 0, 0};
    std::wstring out;
    EXPECT_EQ(GetParamCString(cmd, "NAME", out), 0);
    EXPECT_EQ(out, L"温度A");
    EXPECT_EQ(GetParamCString(cmd, "DESC", out), 1);
    EXPECT_EQ(out, L"温度A");
}

}  // namespace
