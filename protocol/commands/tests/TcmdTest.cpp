// T-frame commands of the newer layer: request frames, the envelope and payload checks with
// their stages and details, STATUS, and the parameter readers.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "ArgException.h"
#include "Tcmd.h"

namespace {

using norvaq::com::ArgException;
using norvaq::com::ByteVector;
using norvaq::com::ComLibException;
using norvaq::com::ErrorFunction;
using norvaq::com::Icmd;
using norvaq::com::Tcmd;
using norvaq::com::TcmdPrms;

// Takes the string's whole length, NUL bytes included. A literal with a NUL inside must be passed
// as a std::string with its count, or it ends at that NUL.
ByteVector B(const std::string& s) {
    return ByteVector(s.begin(), s.end());
}

ByteVector Cat(std::initializer_list<ByteVector> parts) {
    ByteVector out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The envelope as the layout table gives it, written out here independently of the code under
// test: "T", size code, length and sum in the code's width ("E": 4-byte length, no sum).
ByteVector Envelope(char code, const ByteVector& payload, int sumDelta = 0) {
    // Code "E" falls into the last branch and so gets the 4-byte length of code "4".
    const std::size_t width = code == '1' ? 1 : code == '2' ? 2 : 4;
    // The delta goes in before the sum is cut to its width, so a test can choose which sum byte is
    // wrong: 0x100 changes only the second byte of the sum of "AB:", 0x10000 only the third.
    std::uint32_t sum = sumDelta;
    for (auto b : payload) sum += b;
    ByteVector out{'T', static_cast<std::uint8_t>(code)};
    // Low byte first. With code "1" the payload must stay below 256 bytes, or the length written
    // here is cut.
    for (std::size_t i = 0; i < width; ++i) out.push_back((payload.size() >> (8 * i)) & 0xFF);
    out.insert(out.end(), payload.begin(), payload.end());
    if (code != 'E')
        for (std::size_t i = 0; i < width; ++i) out.push_back((sum >> (8 * i)) & 0xFF);
    return out;
}

// key "=" u16-LE length value
ByteVector Prm(const std::string& key, const ByteVector& value) {
    // The length counts the value alone, not the key or the equals sign, and holds at most 65535.
    return Cat({B(key + "="),
                {static_cast<std::uint8_t>(value.size() & 0xFF),
                 static_cast<std::uint8_t>(value.size() >> 8)},
                value});
}

// The static parsers report a fault by calling a function that turns the detail into an exception.
// Stage 9 lies outside the stages 1 to 4 expected from parseFrame below, so DetailOf can tell that
// the exception came through this function.
const ErrorFunction kStage9 = [](int detail) { return ComLibException(9, detail); };

// The detail code the function throws through kStage9, or nullopt when it does not throw.
template <typename F>
std::optional<int> DetailOf(F&& f) {
    try {
        f();
    } catch (const ComLibException& e) {
        EXPECT_EQ(e.code(), 9);
        return e.subcode();
    }
    return std::nullopt;
}

// (stage, detail) that parseFrame throws, or nullopt.
std::optional<std::pair<int, int>> StageOf(Tcmd& cmd, const ByteVector& frame) {
    // parseFrame takes no error function and chooses the stage itself, so both numbers are
    // returned for comparison.
    try {
        cmd.parseFrame(Icmd::StateFirst, frame);
    } catch (const ComLibException& e) {
        return std::make_pair(e.code(), e.subcode());
    }
    return std::nullopt;
}

TEST(TcmdRequest, RuinfWithoutParametersIsTheTwelveByteQuery) {
    Tcmd cmd("RUINF");
    // The payload "RUINF:" is 6 bytes, with the colon present even without parameters. Its byte
    // sum is 0x01BE, stored BE 01, and 4 + 6 + 2 makes the twelve bytes.
    EXPECT_EQ(cmd.buildRequest(Icmd::StateFirst),
              (ByteVector{0x54, 0x32, 0x06, 0x00, 0x52, 0x55, 0x49, 0x4E, 0x46, 0x3A, 0xBE, 0x01}));
}

TEST(TcmdRequest, ActGoesBeforeDataWhateverOrderTheyWereSetIn) {
    Tcmd cmd("EISCL");
    // DATA is set first on purpose, so a request written in the order of the calls would fail. The
    // count 2 is needed because the value starts with a NUL.
    cmd.setPrm("DATA", std::string("\x00\xFF", 2));
    cmd.setPrm("ACT", "1");
    // "EISCL:" ACT=01 00 "1" DATA=02 00 00 FF, payload sum 0x0549
    const ByteVector want = {0x54, 0x32, 0x16, 0x00, 0x45, 0x49, 0x53, 0x43, 0x4C, 0x3A,
                             0x41, 0x43, 0x54, 0x3D, 0x01, 0x00, 0x31, 0x44, 0x41, 0x54,
                             0x41, 0x3D, 0x02, 0x00, 0x00, 0xFF, 0x49, 0x05};
    // Every state sends the same request.
    EXPECT_EQ(cmd.buildRequest(Icmd::StateFirst), want);
    EXPECT_EQ(cmd.buildRequest(Icmd::StatePoll), want);
    cmd.setPrm("ACT", "0");
    EXPECT_EQ(*cmd.request.getString("ACT"), "0");  // replaced, not added
    EXPECT_EQ(cmd.request.size(), 2u);
}

TEST(TcmdRequest, ParametersBeyondTheFrameLengthsAreRefusedNotSentEmpty) {
    Tcmd cmd("EISOH");
    // 65536 is one more than the two-byte value length can hold. setPrm accepts it; the refusal
    // comes when the request is built.
    cmd.setPrm("DATA", std::string(0x10000, 'x'));
    try {
        cmd.buildRequest(Icmd::StateFirst);
        FAIL() << "built";
    } catch (const ArgException& e) {
        EXPECT_EQ(e.type(), ArgException::IllegalValue);
        EXPECT_EQ(e.name(), "EISOH");
    }
}

TEST(TcmdEnvelope, EachFaultHasItsDetail) {
    const ByteVector body = B("AB:");
    const ByteVector good2 = Envelope('2', body);
    struct Case {
        const char* what;
        ByteVector frame;
        std::optional<int> detail;
    };
    // Five bytes is the least size, so even a complete 1-frame without payload is refused with
    // detail 1. The frame near 4 GiB guards against 32-bit wrapping: 0xFFFFFFFF + 6 header bytes +
    // 4 sum bytes wraps to 9, exactly the size of that frame, so a wrapped comparison would accept
    // it.
    const Case cases[] = {
        {"empty", {}, 1},
        {"complete 1-frame of 4 bytes", {0x54, 0x31, 0x00, 0x00}, 1},
        {"not T", Cat({B("X"), ByteVector(good2.begin() + 1, good2.end())}), 2},
        {"size code 3", Cat({B("T3"), {0x03, 0x00}, body, {0xBD, 0x00}}), 3},
        {"2-frame and one more byte", Cat({Envelope('2', body), {0x00}}), 4},
        {"2-frame one byte short", ByteVector(good2.begin(), good2.end() - 1), 4},
        {"4-frame of 5 bytes", {0x54, 0x34, 0x00, 0x00, 0x00}, 4},
        {"4-frame length near 4 GiB", Cat({B("T4"), {0xFF, 0xFF, 0xFF, 0xFF}, body}), 4},
        {"E-frame and one more byte", Cat({Envelope('E', body), {0x00}}), 4},
        {"sum 1", Envelope('1', body, 1), 5},
        {"sum 2", Envelope('2', body, 0x100), 6},
        {"sum 4", Envelope('4', body, 0x10000), 7},
        {"1-frame", Envelope('1', body), std::nullopt},
        {"2-frame", Envelope('2', body), std::nullopt},
        {"4-frame", Envelope('4', body), std::nullopt},
        {"E-frame", Envelope('E', body), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DetailOf([&] { Tcmd::extractTcmdPrmsFrame(c.frame, kStage9); }), c.detail);
    }
}

TEST(TcmdEnvelope, GivesHeaderSizeAndPayloadLength) {
    // "AB:" with a 1-byte sum 0xBD: 54 31 03 41 42 3A BD
    EXPECT_EQ(Tcmd::extractTcmdPrmsFrame({0x54, 0x31, 0x03, 0x41, 0x42, 0x3A, 0xBD}, kStage9),
              std::make_pair(3, 3));
    // The header is "T", the size code and the length, so its size is 2 plus the width of the
    // length: 3, 4 and 6 for codes 1, 2 and 4, while the payload length stays 3.
    EXPECT_EQ(
        Tcmd::extractTcmdPrmsFrame({0x54, 0x32, 0x03, 0x00, 0x41, 0x42, 0x3A, 0xBD, 0x00}, kStage9),
        std::make_pair(4, 3));
    EXPECT_EQ(Tcmd::extractTcmdPrmsFrame(
                  {0x54, 0x34, 0x03, 0x00, 0x00, 0x00, 0x41, 0x42, 0x3A, 0xBD, 0, 0, 0}, kStage9),
              std::make_pair(6, 3));
    // "E" has no sum: any last bytes of the payload are the payload.
    EXPECT_EQ(
        Tcmd::extractTcmdPrmsFrame({0x54, 0x45, 0x03, 0x00, 0x00, 0x00, 0x41, 0x42, 0x3A}, kStage9),
        std::make_pair(6, 3));
    // The 1-byte sum is the low 8 bits of a larger sum: 0xFF + 0xFF + ':' = 0x238.
    EXPECT_EQ(Tcmd::extractTcmdPrmsFrame({0x54, 0x31, 0x03, 0xFF, 0xFF, 0x3A, 0x38}, kStage9),
              std::make_pair(3, 3));
}

TEST(TcmdPayload, EachFaultHasItsDetail) {
    struct Case {
        const char* what;
        ByteVector payload;
        std::optional<int> detail;
    };
    // The name runs to the first colon and a key to the next equals sign; each is then cut at its
    // first NUL, so one that starts with a NUL counts as empty. In the short value, 3 bytes are
    // announced and 2 are there.
    const Case cases[] = {
        {"no colon", B("RUINF"), 2},
        {"empty payload", {}, 2},
        {"empty name", B(":"), 3},
        {"name empty at its NUL", Cat({{0x00}, B("AB:")}), 3},
        {"no equals", Cat({B("AB:"), B("KEY")}), 4},
        {"empty key", Cat({B("AB:"), Prm("", B("1"))}), 5},
        {"key empty at its NUL", Cat({B("AB:"), {0x00}, Prm("K", B("1"))}), 5},
        {"one length byte", Cat({B("AB:K="), {0x01}}), 6},
        {"no length byte", B("AB:K="), 6},
        {"short value", Cat({B("AB:K="), {0x03, 0x00}, B("12")}), 7},
        {"name alone", B("AB:"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The envelope is valid in each case, so the detail can come only from reading the
        // payload.
        const ByteVector frame = Envelope('2', c.payload);
        std::string name = "old";
        TcmdPrms params;
        EXPECT_EQ(DetailOf([&] {
                      Tcmd::parseTcmdPrmsFrame(frame, {4, static_cast<int>(c.payload.size())}, name,
                                               params, kStage9);
                  }),
                  c.detail);
    }
    std::string name;
    TcmdPrms params;
    // The given header size and length are checked against the frame before anything is read: this
    // frame has 4 + 3 + 2 = 9 bytes, and 4 + 6 would reach past its end. A negative header size
    // gets the same detail.
    EXPECT_EQ(DetailOf([&] {
                  Tcmd::parseTcmdPrmsFrame(Envelope('2', B("AB:")), {4, 6}, name, params, kStage9);
              }),
              1);
    EXPECT_EQ(DetailOf([&] {
                  Tcmd::parseTcmdPrmsFrame(Envelope('2', B("AB:")), {-1, 3}, name, params, kStage9);
              }),
              1);
}

TEST(TcmdPayload, ValuesGoByLengthKeysAndNamesEndAtNulAndLaterKeysWin) {
    // The first value contains both separators, which must not be searched for inside a value: its
    // length alone says where it ends. The name is cut to "EI", the key "B" loses its tail, the
    // second A replaces the first, and E is present with an empty value.
    const ByteVector payload = Cat({B("EI"),
                                    {0x00},
                                    B("X:"),
                                    Prm("A", B(":=x")),
                                    Prm(std::string("B\0junk", 6), B("1")),
                                    Prm("A", B("2")),
                                    Prm("E", {})});
    std::string name;
    TcmdPrms params;
    // Left from an earlier answer; it must be gone afterwards, because parsing starts from an
    // empty set and does not merge.
    params.set("OLD", B("gone"));
    Tcmd::parseTcmdPrmsFrame(Envelope('2', payload), {4, static_cast<int>(payload.size())}, name,
                             params, kStage9);
    EXPECT_EQ(name, "EI");
    EXPECT_EQ(params.values(), (TcmdPrms::Map{{"A", B("2")}, {"B", B("1")}, {"E", {}}}));
}

TEST(TcmdPayload, WhatWasReadBeforeAFaultStays) {
    const ByteVector payload = Cat({B("AB:"), Prm("K", B("1")), B("L=")});
    std::string name;
    TcmdPrms params;
    EXPECT_EQ(DetailOf([&] {
                  Tcmd::parseTcmdPrmsFrame(Envelope('2', payload),
                                           {4, static_cast<int>(payload.size())}, name, params,
                                           kStage9);
              }),
              6);
    // K was complete before L turned out to have no length bytes. Nothing is rolled back, so
    // parameters being present does not mean that the answer was good.
    EXPECT_EQ(params.values(), (TcmdPrms::Map{{"K", B("1")}}));
}

TEST(TcmdPrmsStatus, NineCharactersWithDigitsInBothHalves) {
    struct Case {
        std::optional<std::string> status;
        std::optional<int> detail;
        int major = 0;
        int minor = 0;
    };
    // The nine characters are counted after cutting at a NUL, so the 12-byte value passes.
    // Details: 1 for no STATUS, 2 for a wrong length, 3 for the first half, 4 for the second. The
    // space and the minus sign are there because a lenient number reader would accept them.
    const Case cases[] = {
        {"0002/0000", std::nullopt, 2, 0},
        {"0005x0001", std::nullopt, 5, 1},  // the separator is not examined
        {std::string("0004/0001\0zz", 12), std::nullopt, 4, 1},
        {"9999/9999", std::nullopt, 9999, 9999},
        {std::nullopt, 1},
        {"", 2},
        {"0002/000", 2},
        {"0002/00000", 2},
        {"000A/0000", 3},
        {" 002/0000", 3},
        {"0002/00x0", 4},
        {"0002/-001", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status.value_or("(none)"));
        TcmdPrms answer;
        // A missing STATUS and an empty one are different faults, details 1 and 2, so the key is
        // left out entirely here.
        if (c.status) answer.set("STATUS", B(*c.status));
        std::pair<std::uint16_t, std::uint16_t> got{};
        EXPECT_EQ(DetailOf([&] { got = answer.getStatusValues(kStage9); }), c.detail);
        if (!c.detail) {
            EXPECT_EQ(got.first, c.major);
            EXPECT_EQ(got.second, c.minor);
        }
    }
}

TEST(TcmdPrmsReaders, IntIsAnOptionalSignAndDecimalDigitsOnly) {
    struct Case {
        std::string text;
        std::optional<int> want;
    };
    // Saturation matters for 4294967296, which is 2^32: cut to 32 bits it would become 0 and could
    // pass as a valid small number. A value ends at its first NUL, so "65" followed by NUL and
    // junk reads as 65, while a trailing space makes the text unreadable.
    const Case cases[] = {
        {"12", 12},
        {"-3", -3},
        {"+7", 7},
        {"0", 0},
        {"00250", 250},
        {std::string("65\0 junk", 8), 65},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        // Out of int's range: saturated, so that range checks still refuse it.
        {"4294967296", INT_MAX},
        {"99999999999999999999999", INT_MAX},
        {"-4294967296", INT_MIN},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"1.5", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"0x10", std::nullopt},
        {"12a", std::nullopt},
        {"+-1", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TcmdPrms p;
        p.set("NUM", B(c.text));
        const auto got = p.getInt("NUM");
        // Has to stop the test on a mismatch, since the value is dereferenced below whenever there
        // is one.
        ASSERT_EQ(static_cast<bool>(got), c.want.has_value());
        if (got) {
            EXPECT_EQ(*got, *c.want);
        }
    }
    // A missing key gives the same empty result as unreadable text; a caller that must tell them
    // apart has to look at the bytes.
    EXPECT_FALSE(TcmdPrms().getInt("NUM"));
}

TEST(TcmdPrmsReaders, BytesStringsAndLittleEndianWords) {
    TcmdPrms p;
    p.set("PASC", {0x01, 0x02, 0x03, 0x04, 0x05});
    p.set("REGC", {0x01, 0x02, 0x03});
    p.set("NAME", {'A', 'B', 0x00, 'C'});
    ASSERT_TRUE(p.getUInt32("PASC"));
    // The first four bytes are read low byte first and the fifth is ignored; with only three
    // bytes, as in REGC, there is no result.
    EXPECT_EQ(*p.getUInt32("PASC"), 0x04030201u);
    EXPECT_FALSE(p.getUInt32("REGC"));
    EXPECT_FALSE(p.getUInt32("NONE"));
    // The same value reads differently by reader: the string stops at the NUL, while the bytes
    // keep all four.
    EXPECT_EQ(*p.getString("NAME"), "AB");
    EXPECT_EQ(*p.getBytes("NAME"), (ByteVector{'A', 'B', 0x00, 'C'}));
    EXPECT_FALSE(p.getBytes("NONE"));
    EXPECT_FALSE(p.getString("NONE"));
}

TEST(TcmdAnswer, AGoodAnswerSetsTheStatusAndLeavesTheRequest) {
    Tcmd cmd("EISCL");
    cmd.setPrm("ACT", "0");
    // Copied before parsing to show that the answer's parameters go into answer and leave request
    // as it was, ready to be sent again.
    const TcmdPrms request = cmd.request;
    cmd.parseFrame(Icmd::StateFirst, Envelope('1', Cat({B("EISCL:"), Prm("STATUS", B("0005/0000")),
                                                        Prm("DATA", {0x01, 0x06})})));
    EXPECT_EQ(cmd.statusMajor, 5);
    EXPECT_EQ(cmd.statusMinor, 0);
    // The judgement is major * 10000 + minor, here 5 * 10000 + 0, so one number can be compared
    // for both halves.
    EXPECT_EQ(cmd.judgement(), 50000);
    EXPECT_EQ(*cmd.answer.getBytes("DATA"), (ByteVector{0x01, 0x06}));
    EXPECT_EQ(cmd.request, request);

    cmd.clearAnswer();
    EXPECT_TRUE(cmd.answer.empty());
    // Clearing resets both status halves too; otherwise an old success could be taken for the next
    // answer's.
    EXPECT_EQ(cmd.judgement(), 0);
}

TEST(TcmdAnswer, EachStageOfAFaultyAnswerIsThrownAndTheStatusStays) {
    const ByteVector status = Prm("STATUS", B("0002/0001"));
    struct Case {
        const char* what;
        ByteVector frame;
        std::pair<int, int> want;
    };
    // Stages run in order: 1 envelope, 2 payload, 3 name, 4 STATUS. The second number is the
    // detail of the check that failed, and 0 for a wrong name. A longer name that merely begins
    // with the command's own is refused as well.
    const Case cases[] = {
        {"4 bytes", {0x54, 0x31, 0x00, 0x00}, {1, 1}},
        {"wrong sum", Envelope('2', Cat({B("EISCL:"), status}), 1), {1, 6}},
        {"no colon", Envelope('2', B("EISCL")), {2, 2}},
        {"other name", Envelope('2', Cat({B("EISET:"), status})), {3, 0}},
        {"longer name", Envelope('2', Cat({B("EISCLX:"), status})), {3, 0}},
        {"no STATUS", Envelope('2', B("EISCL:")), {4, 1}},
        {"short STATUS", Envelope('2', Cat({B("EISCL:"), Prm("STATUS", B("0002/000"))})), {4, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Tcmd cmd("EISCL");
        // Recognisable values, giving 70008, that must survive the fault: the status is written
        // only once an answer has passed its checks, so after an exception it is still the
        // previous one.
        cmd.statusMajor = 7;
        cmd.statusMinor = 8;
        EXPECT_EQ(StageOf(cmd, c.frame), c.want);
        EXPECT_EQ(cmd.judgement(), 70008);
    }
    // A name that ends at a NUL byte still matches.
    Tcmd cmd("EISCL");
    EXPECT_EQ(StageOf(cmd, Envelope('2', Cat({B("EISCL"), {0x00}, B("Z:"), status}))),
              std::nullopt);
    EXPECT_EQ(cmd.judgement(), 20001);
}

// Adds an override and a field to Tcmd, so the copy test below can see whether the derived part
// survives being thrown.
class RelayCmd : public Tcmd {
  public:
    RelayCmd() : Tcmd("EISCL") {}
    bool isOk() const override { return judgement() == 50000; }
    int extra = 42;
};

TEST(TcmdCopy, AThrownCopyOfADerivedCommandIsCaughtAsTcmdWithEverything) {
    RelayCmd cmd;
    cmd.setPrm("ACT", "0");
    cmd.parseFrame(Icmd::StateFirst,
                   Envelope('2', Cat({B("EISCL:"), Prm("STATUS", B("0002/0001"))})));
    cmd.validateOnBegin = false;
    try {
        // The thrown object is copied by its static type, RelayCmd, and caught by reference, so
        // nothing is sliced off. Throwing through a Tcmd reference, or catching by value, would
        // lose the derived part.
        throw cmd;
    } catch (const Tcmd& failed) {
        EXPECT_EQ(failed.name(), "EISCL");
        EXPECT_EQ(failed.judgement(), 20001);
        EXPECT_EQ(failed.request, cmd.request);
        EXPECT_EQ(failed.answer, cmd.answer);
        EXPECT_FALSE(failed.validateOnBegin);
        // Goes to the override in RelayCmd: 20001 is not the 50000 it asks for.
        EXPECT_FALSE(failed.isOk());
        // Checked as a pointer first, because the reference cast below would throw std::bad_cast
        // on a sliced copy.
        ASSERT_NE(dynamic_cast<const RelayCmd*>(&failed), nullptr);
        EXPECT_EQ(dynamic_cast<const RelayCmd&>(failed).extra, 42);
    }
}

}  // namespace
