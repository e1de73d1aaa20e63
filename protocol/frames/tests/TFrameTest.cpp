/*
 * Checks both directions of the T-frame format against literal bytes: building a request from a
 * name and parameters, and parsing a frame into a name, parameters and status numbers. A frame is
 * "T", a size code, a little-endian payload length, the payload and, except for code "E", a sum of
 * the payload bytes. The parser's result code decides how much of the caller's answer changes: a
 * broken frame changes nothing, a missing status still delivers name and parameters, and success
 * delivers the status too. The round trip at the end joins the two directions.
 */
#include "TFrame.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A literal passed here ends at its first zero byte, because it becomes a std::string on the way
// in. Length fields and other bytes that may be zero are therefore given as braced lists.
Bytes B(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// A braced part is a list of byte values, never a size: {0xBF} is one byte, not 191 zeros.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// "RX:" STATUS=0002/0000: the payload sum is 0x04BF.
const Bytes kStatusPayload = {0x52, 0x58, 0x3A, 0x53, 0x54, 0x41, 0x54, 0x55, 0x53, 0x3D, 0x09,
                              0x00, 0x30, 0x30, 0x30, 0x32, 0x2F, 0x30, 0x30, 0x30, 0x30};

// The payload is "RUINF:", 6 bytes, and its sum is 0x01BE, sent as BE 01. The four header bytes
// are not part of the sum; the colon is there even when no parameter follows.
TEST(BuildTFrame, RuinfWithoutParametersIsTheTwelveByteQuery) {
    EXPECT_EQ(BuildTFrame({}, "RUINF"),
              (Bytes{0x54, 0x32, 0x06, 0x00, 0x52, 0x55, 0x49, 0x4E, 0x46, 0x3A, 0xBE, 0x01}));
}

// The length 0x17 is 3 bytes for "AB:", 7 for ACT, 6 for CH and 7 for ID. Each parameter is key,
// "=", a two-byte length and the raw value, so ID's 0x00 and 0xFF go out unescaped and nothing
// separates one parameter from the next.
TEST(BuildTFrame, ParametersGoOutInKeyOrderWhateverOrderTheyWereSet) {
    TFrameParams params;
    params["ID"] = {0x00, 0xFF};
    params["CH"] = B("7");
    params["ACT"] = B("1");
    EXPECT_EQ(BuildTFrame(params, "AB"),
              (Bytes{0x54, 0x32, 0x17, 0x00, 0x41, 0x42, 0x3A, 0x41, 0x43, 0x54,
                     0x3D, 0x01, 0x00, 0x31, 0x43, 0x48, 0x3D, 0x01, 0x00, 0x37,
                     0x49, 0x44, 0x3D, 0x02, 0x00, 0x00, 0xFF, 0xCF, 0x04}));
}

TEST(BuildTFrame, EmptyValueIsKeyEqualsZeroLengthAndReadsBackEmpty) {
    TFrameParams params{{"EMPTY", {}}};
    const Bytes frame = BuildTFrame(params, "K");
    EXPECT_EQ(frame, (Bytes{0x54, 0x32, 0x0A, 0x00, 0x4B, 0x3A, 0x45, 0x4D, 0x50, 0x54, 0x59, 0x3D,
                            0x00, 0x00, 0x51, 0x02}));
    TFrameAnswer answer;
    // The missing status is a result code of its own, not a refusal: the parameters are filled in
    // all the same, which the next checks rely on.
    EXPECT_EQ(ParseTFrameResponse(frame, answer), TFRAME_NO_STATUS);
    ASSERT_EQ(answer.params.count("EMPTY"), 1u);
    EXPECT_TRUE(answer.params["EMPTY"].empty());
}

TEST(BuildTFrame, RefusesWhatTheSixteenBitLengthsCannotHold) {
    // Two limits apply. This value is too long for its own length field; the next one fits that
    // field but pushes the payload past 0xFFFF.
    EXPECT_TRUE(BuildTFrame({{"DATA", Bytes(0x10000, 0x41)}}, "WSETF").empty());
    EXPECT_TRUE(BuildTFrame({{"A", Bytes(0xFFFF, 0x41)}}, "W").empty());       // payload 65,542
    const Bytes largest = BuildTFrame({{"A", Bytes(0xFFFF - 6, 0x41)}}, "W");  // payload 65,535
    // "W:", "A=" and the value's length field take 6 bytes, so a value of 0xFFFF - 6 fills the
    // payload length exactly. The other 6 are the four header bytes and the two sum bytes.
    ASSERT_EQ(largest.size(), 0xFFFFu + 6);
    EXPECT_EQ(largest[2], 0xFF);
    EXPECT_EQ(largest[3], 0xFF);
}

// INT_MIN is the case to keep when changing the conversion: its magnitude does not fit in an int,
// so negating the value first would overflow.
TEST(IntToDecimalBytes, PrintsSignedDecimalWithoutTerminator) {
    struct Case {
        int value;
        std::string want;
    } cases[] = {{0, "0"},
                 {7, "7"},
                 {-5, "-5"},
                 {2048, "2048"},
                 {INT_MAX, "2147483647"},
                 {INT_MIN, "-2147483648"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(IntToDecimalBytes(c.value), B(c.want));
    }
}

TEST(ParseTFrameResponse, AcceptsEverySizeCodeWithItsOwnChecksumWidth) {
    // The same 21-byte payload (0x15) goes into each frame. Its sum 0x04BF is cut to the width of
    // the size code: BF for "1", BF 04 for "2", BF 04 00 00 for "4". The length field is one byte
    // for "1", two for "2" and four for "4" and "E".
    const Bytes p = kStatusPayload;
    const Bytes frames[] = {
        Cat({{0x54, 0x31, 0x15}, p, {0xBF}}),
        Cat({{0x54, 0x32, 0x15, 0x00}, p, {0xBF, 0x04}}),
        Cat({{0x54, 0x34, 0x15, 0x00, 0x00, 0x00}, p, {0xBF, 0x04, 0x00, 0x00}}),
        Cat({{0x54, 0x45, 0x15, 0x00, 0x00, 0x00}, p}),
        // "E" carries no checksum: whatever follows the payload is not looked at.
        Cat({{0x54, 0x45, 0x15, 0x00, 0x00, 0x00}, p, {0x00, 0x99, 0x54}}),
    };
    for (const auto& frame : frames) {
        SCOPED_TRACE(testing::PrintToString(frame));
        TFrameAnswer answer;
        ASSERT_EQ(ParseTFrameResponse(frame, answer), TFRAME_OK);
        EXPECT_EQ(answer.name, "RX");
        EXPECT_EQ(answer.params.size(), 1u);
        EXPECT_EQ(answer.statusMajor, 2);
        EXPECT_EQ(answer.statusMinor, 0);
        // Major and minor are joined as major * 10000 + minor in the cases tested here, so 2 and 0
        // give 20000.
        EXPECT_EQ(TFrameJudgement(answer.statusMajor, answer.statusMinor), 20000);
    }
}

TEST(ParseTFrameResponse, SizeCodeFourComparesTheWholeThirtyTwoBitSum) {
    // 300 bytes of 0xFF in a value: the sum 0x00012AD4 needs more than 16 bits.
    const Bytes head = B("X:V=");
    // The value's 300 is 0x012C, hence the length bytes 2C 01 below. With the 6 bytes around it
    // the payload is 306 long, 0x0132, which no longer fits one length byte.
    const Bytes value(300, 0xFF);
    Bytes payload = Cat({head, {0x2C, 0x01}, value});
    std::uint32_t sum = 0;
    for (auto b : payload) sum += b;
    // The whole payload adds up to 0x12C26. Code "4" has to carry 26 2C 01 00, while code "2"
    // carries only 26 2C.
    ASSERT_EQ(sum, 0x58u + 0x3A + 0x56 + 0x3D + 0x2C + 0x01 + 300u * 0xFF);
    const std::uint8_t len = static_cast<std::uint8_t>(payload.size() & 0xFF);
    const std::uint8_t lenHi = static_cast<std::uint8_t>(payload.size() >> 8);
    auto le32 = [](std::uint32_t v) {
        return Bytes{std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16),
                     std::uint8_t(v >> 24)};
    };
    TFrameAnswer answer;
    EXPECT_EQ(
        ParseTFrameResponse(Cat({{0x54, 0x34, len, lenHi, 0, 0}, payload, le32(sum)}), answer),
        TFRAME_NO_STATUS);
    // The lookup by key works although the result was TFRAME_NO_STATUS, since that result still
    // hands over the parameters.
    EXPECT_EQ(answer.params["V"].size(), 300u);
    // Only the low 16 bits: the high word is missing, so the check must fail.
    EXPECT_EQ(ParseTFrameResponse(
                  Cat({{0x54, 0x34, len, lenHi, 0, 0}, payload, le32(sum & 0xFFFF)}), answer),
              TFRAME_SUM4_MISMATCH);
    // "2" keeps the low 16 bits of the same sum.
    EXPECT_EQ(
        ParseTFrameResponse(Cat({{0x54, 0x32, len, lenHi},
                                 payload,
                                 {std::uint8_t(sum & 0xFF), std::uint8_t((sum >> 8) & 0xFF)}}),
                            answer),
        TFRAME_NO_STATUS);
}

TEST(ParseTFrameResponse, ResultCodesOfBrokenAnswers) {
    // Apart from the wrong-sum cases, the complete frames with a valid start and size code carry a
    // correct sum, so the parser gets past that check to the fault being tested. "A:KEY", for
    // instance, adds up to 0x0164. A new case needs its sum worked out too, or it ends in a
    // mismatch code instead.
    struct Case {
        const char* what;
        Bytes frame;
        // The order of checks shows in the codes: an empty frame is "not T", whereas a lone "T" is
        // truncated. For the length near 4 GiB, 6 header bytes + 0xFFFFFFFF + 4 sum bytes would
        // wrap to 9 in 32 bits, less than the 12 bytes present, so the size check must not be done
        // in wrapping arithmetic.
        int want;
    } cases[] = {
        {"empty frame", {}, TFRAME_NOT_T},
        {"first byte not T", {0x55, 0x32, 0x02, 0x00, 0x41, 0x3A, 0x7B, 0x00}, TFRAME_NOT_T},
        {"lower-case t", {0x74, 0x32, 0x02, 0x00, 0x41, 0x3A, 0x7B, 0x00}, TFRAME_NOT_T},
        {"size code 3", {0x54, 0x33, 0x02, 0x00, 0x41, 0x3A, 0x7B, 0x00}, TFRAME_BAD_SIZE_CODE},
        {"size code e", {0x54, 0x65, 0x02, 0x00, 0x00, 0x00, 0x41, 0x3A}, TFRAME_BAD_SIZE_CODE},
        {"sum 1 wrong", {0x54, 0x31, 0x02, 0x41, 0x3A, 0x7C}, TFRAME_SUM1_MISMATCH},
        {"sum 2 wrong", {0x54, 0x32, 0x02, 0x00, 0x41, 0x3A, 0x7B, 0x01}, TFRAME_SUM2_MISMATCH},
        {"sum 4 wrong",
         {0x54, 0x34, 0x02, 0x00, 0x00, 0x00, 0x41, 0x3A, 0x7B, 0x00, 0x00, 0x01},
         TFRAME_SUM4_MISMATCH},
        {"no colon", {0x54, 0x32, 0x02, 0x00, 0x41, 0x42, 0x83, 0x00}, TFRAME_NO_COLON},
        {"empty payload", {0x54, 0x32, 0x00, 0x00, 0x00, 0x00}, TFRAME_NO_COLON},
        // "A:KEY"
        {"key without =",
         {0x54, 0x32, 0x05, 0x00, 0x41, 0x3A, 0x4B, 0x45, 0x59, 0x64, 0x01},
         TFRAME_NO_EQUALS},
        // "A:K=" and one length byte
        {"one length byte",
         {0x54, 0x32, 0x05, 0x00, 0x41, 0x3A, 0x4B, 0x3D, 0x05, 0x08, 0x01},
         TFRAME_NO_LENGTH},
        {"no length byte",
         {0x54, 0x32, 0x04, 0x00, 0x41, 0x3A, 0x4B, 0x3D, 0x03, 0x01},
         TFRAME_NO_LENGTH},
        // "A:K=" 05 00 "ab"
        {"value shorter than its length",
         {0x54, 0x32, 0x08, 0x00, 0x41, 0x3A, 0x4B, 0x3D, 0x05, 0x00, 0x61, 0x62, 0xCB, 0x01},
         TFRAME_SHORT_VALUE},
        // A whole parameter, then a key that runs to the end.
        {"second key without =",
         {0x54, 0x32, 0x09, 0x00, 0x41, 0x3A, 0x4B, 0x3D, 0x01, 0x00, 0x61, 0x4C, 0x4D, 0xFE, 0x01},
         TFRAME_NO_EQUALS},
        // Frames shorter than what their header announces.
        {"T alone", {0x54}, TFRAME_TRUNCATED},
        {"half a length field", {0x54, 0x32, 0x02}, TFRAME_TRUNCATED},
        {"four-byte length cut", {0x54, 0x45, 0x02, 0x00, 0x00}, TFRAME_TRUNCATED},
        {"payload cut", {0x54, 0x32, 0x05, 0x00, 0x41, 0x3A}, TFRAME_TRUNCATED},
        {"checksum cut", {0x54, 0x32, 0x02, 0x00, 0x41, 0x3A, 0x7B}, TFRAME_TRUNCATED},
        {"E payload cut", {0x54, 0x45, 0x03, 0x00, 0x00, 0x00, 0x41, 0x3A}, TFRAME_TRUNCATED},
        {"length near 4 GiB",
         {0x54, 0x34, 0xFF, 0xFF, 0xFF, 0xFF, 0x41, 0x3A, 0x7B, 0x00, 0x00, 0x00},
         TFRAME_TRUNCATED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TFrameAnswer answer;
        // These values come from none of the frames, so a parser that writes into the answer as it
        // goes is caught. "second key without =" is the telling case: parameter K has been read
        // whole before the error turns up.
        answer.name = "before";
        answer.params["OLD"] = B("x");
        answer.statusMajor = 9;
        answer.statusMinor = 8;
        // The frame sits in a buffer of its exact size, so the sanitizer sees any read beyond.
        const Bytes frame = c.frame;
        EXPECT_EQ(ParseTFrameResponse(frame, answer), c.want);
        // A refused frame leaves the previous answer as it was.
        EXPECT_EQ(answer.name, "before");
        EXPECT_EQ(answer.params.count("OLD"), 1u);
        EXPECT_EQ(answer.statusMajor, 9);
        EXPECT_EQ(answer.statusMinor, 8);
    }
}

TEST(ParseTFrameResponse, AnswerWithoutStatusReplacesParametersButKeepsStatusNumbers) {
    struct Case {
        const char* what;
        Bytes frame;
        // How many parameters the answer should hold. A STATUS too short to read still counts as
        // one, because it is stored like any other key.
        std::size_t params;
    } cases[] = {
        {"name and colon only", {0x54, 0x32, 0x02, 0x00, 0x41, 0x3A, 0x7B, 0x00}, 0},
        // "A:K=" 01 00 "v"
        {"no STATUS key",
         {0x54, 0x32, 0x07, 0x00, 0x41, 0x3A, 0x4B, 0x3D, 0x01, 0x00, 0x76, 0x7A, 0x01},
         1},
        // "A:STATUS=" 08 00 "0002/000": one character short of a STATUS value
        {"STATUS of eight characters",
         Cat({{0x54, 0x32, 0x13, 0x00}, B("A:STATUS="), {0x08, 0x00}, B("0002/000"), {0x25, 0x04}}),
         1},
        {"empty STATUS",
         Cat({{0x54, 0x32, 0x0B, 0x00}, B("A:STATUS="), {0x00, 0x00}, {0x9C, 0x02}}), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TFrameAnswer answer;
        answer.params["OLD"] = B("x");
        // Old status numbers survive a TFRAME_NO_STATUS result, so a caller must look at the
        // result code before using them; here 2 and 5 would otherwise pass for this answer's
        // status.
        answer.statusMajor = 2;
        answer.statusMinor = 5;
        const Bytes frame = c.frame;
        EXPECT_EQ(ParseTFrameResponse(frame, answer), TFRAME_NO_STATUS);
        EXPECT_EQ(answer.name, "A");
        EXPECT_EQ(answer.params.count("OLD"), 0u);
        EXPECT_EQ(answer.params.size(), c.params);
        EXPECT_EQ(answer.statusMajor, 2);
        EXPECT_EQ(answer.statusMinor, 5);
    }
}

// The values contain ":" and "=", so a parser that searched for delimiters inside a value would
// split them wrongly. Skipping by length, it finds the second K right after the three bytes of the
// first.
TEST(ParseTFrameResponse, ValuesAreTakenByLengthAndTheLastOfARepeatedKeyWins) {
    // "OTHER:" K=":=a" K="b=:" then STATUS: the answer's name need not match any request.
    const Bytes payload = Cat({B("OTHER:K="),
                               {0x03, 0x00},
                               B(":=a"),
                               B("K="),
                               {0x03, 0x00},
                               B("b=:"),
                               B("STATUS="),
                               {0x09, 0x00},
                               B("0004x0001")});
    std::uint32_t sum = 0;
    for (auto b : payload) sum += b;
    // Guards the literal header and sum below: if the payload is edited, these fail first and show
    // which of the two needs changing.
    ASSERT_EQ(payload.size(), 0x26u);
    ASSERT_EQ(sum, 0x8AAu);
    const Bytes frame = Cat({{0x54, 0x32, 0x26, 0x00}, payload, {0xAA, 0x08}});
    TFrameAnswer answer;
    ASSERT_EQ(ParseTFrameResponse(frame, answer), TFRAME_OK);
    EXPECT_EQ(answer.name, "OTHER");
    ASSERT_EQ(answer.params.size(), 2u);
    EXPECT_EQ(answer.params["K"], B("b=:"));
    EXPECT_EQ(answer.statusMajor, 4);
    EXPECT_EQ(answer.statusMinor, 1);
    EXPECT_EQ(TFrameJudgement(answer.statusMajor, answer.statusMinor), 40001);
}

// Characters 0-3 are the major number, 5-8 the minor, and character 4 is skipped whatever it is.
// In " 3 / +7  " the slash belongs to the first half, which still reads as 3, and the second half
// "+7  " reads as 7. "0x01" gives 0 because reading stops at the x.
TEST(ParseTFrameStatus, EachHalfIsReadAsAtoiReadsItsFourCharacters) {
    struct Case {
        std::string value;
        int major, minor;
    } cases[] = {
        {"0002/0000", 2, 0},       {"0004 0001", 4, 1},  {"0004x0001", 4, 1},
        {"9999/9999", 9999, 9999}, {"12ab/0x01", 12, 0}, {" 3 / +7  ", 3, 7},
        {"0002/000100", 2, 1},    // longer values: only characters 1-9 count
        {"-001/0000", 65535, 0},  // wraps in the unsigned 16-bit field
        {"ABCD/EFGH", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Starting from 77 shows that a 0 was really written, as for "ABCD/EFGH", where text
        // without digits is accepted and read as 0.
        std::uint16_t major = 77, minor = 77;
        ASSERT_TRUE(ParseTFrameStatus(B(c.value), major, minor));
        EXPECT_EQ(major, c.major);
        EXPECT_EQ(minor, c.minor);
    }
    std::uint16_t major = 77, minor = 77;
    // Eight characters are one short of two halves and a separator; the refusal must leave both
    // outputs alone.
    EXPECT_FALSE(ParseTFrameStatus(B("0002/000"), major, minor));
    EXPECT_EQ(major, 77);
    EXPECT_EQ(minor, 77);
}

// DATA holds a zero byte, ":" and "=" to prove that raw values survive both directions. STATUS is
// included because without it the parse would end in TFRAME_NO_STATUS; it stays in the parameters
// as well as filling the status numbers, so the two maps compare equal.
TEST(TFrameRoundTrip, BuiltRequestParsesBackToItsParameters) {
    TFrameParams params{{"DATA", {0x00, 0x3A, 0x3D, 0xFF}},
                        {"NUM", IntToDecimalBytes(-12)},
                        {"STATUS", B("0002/0003")}};
    TFrameAnswer answer;
    ASSERT_EQ(ParseTFrameResponse(BuildTFrame(params, "WSETF"), answer), TFRAME_OK);
    EXPECT_EQ(answer.name, "WSETF");
    EXPECT_EQ(answer.params, params);
    EXPECT_EQ(TFrameJudgement(answer.statusMajor, answer.statusMinor), 20003);
}

}  // namespace
