// The repeater settings of a Bluetooth base unit in the newer layer: every argument rule with
// the name it reports, the abbreviation's padding, the request frame and the judgement.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ArgException.h"
#include "CmdKVX844BC.h"
#include "Executor844.h"
#include "FakeLink.h"

namespace {

using norvaq::com::ArgException;
using norvaq::com::ByteVector;
using norvaq::com::ExecResult;
using norvaq::com::Icmd;
using norvaq::com::Tcmd;
using norvaq::com::KVX844::Executor844;
using norvaq::com::KVX844BC::CmdWBLEP;
using norvaq::com::KVX844BC::CmdWRUST;
using norvaq::com::KVX844BC::CmdWUINF;

// Marks a validate() that returned without throwing; the helper below pairs it with an empty name.
constexpr int kPasses = -1;

struct Arg {
    const char* key;
    // A std::string with its own length, since some values contain zero bytes at which a C string
    // would end.
    std::string value;
};

// The type of the ArgException validate throws (kPasses for none) and its name.
std::pair<int, std::string> Validate(Tcmd& cmd, const std::vector<Arg>& args) {
    // Done outside the try block: setPrm is expected to store even faulty values without
    // complaint, and validate alone to object.
    for (const auto& a : args) cmd.setPrm(a.key, a.value);
    try {
        cmd.validate();
    } catch (const ArgException& e) {
        return {e.type(), e.name()};
    }
    return {kPasses, ""};
}

struct Case {
    const char* what;
    std::vector<Arg> args;
    int type;
    std::string name;
};

void Walk(const std::function<std::unique_ptr<Tcmd>()>& make, const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh command for each case, so a faulty parameter cannot carry over into the next
        // one.
        auto cmd = make();
        const auto [type, name] = Validate(*cmd, c.args);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(name, c.name);
    }
}

// Expected where a number cannot be read, as with "12a", " 1" or empty text, and for PASC or REGC
// values that are too short. A readable number outside its limits is kValue instead, even
// 99999999999, which does not fit an int.
constexpr int kType = ArgException::IllegalType;
constexpr int kValue = ArgException::IllegalValue;

TEST(CmdWRUSTArgs, EachRuleNamesItsKey) {
    // The limits are tested from both sides, e.g. NUM passes at 0 and 250 and fails at -1 and 251.
    // ID counts raw bytes, so eight zero bytes pass, while ABBR counts up to the first zero:
    // "R0\0X" has four bytes but a length of 2. With several faults the report follows the
    // command's own rule order, not the order of setting, so ID is named although ABBR and NUM
    // were set before it.
    Walk([] { return std::make_unique<CmdWRUST>(); },
         {
             {"nothing set", {}, kPasses, ""},
             {"ID of 8 bytes", {{"ID", std::string(8, '\0')}}, kPasses, ""},
             {"ID of 7 bytes", {{"ID", "GROUP01"}}, kValue, "WRUST.ID"},
             {"ID of 9 bytes", {{"ID", "GROUP0001"}}, kValue, "WRUST.ID"},
             {"NUM 250", {{"NUM", "250"}}, kPasses, ""},
             {"NUM 0", {{"NUM", "0"}}, kPasses, ""},
             {"NUM 251", {{"NUM", "251"}}, kValue, "WRUST.NUM"},
             {"NUM -1", {{"NUM", "-1"}}, kValue, "WRUST.NUM"},
             {"NUM 12a", {{"NUM", "12a"}}, kType, "WRUST.NUM"},
             {"NUM beyond int", {{"NUM", "99999999999"}}, kValue, "WRUST.NUM"},
             {"CH 255", {{"CH", "255"}}, kPasses, ""},
             {"CH 256", {{"CH", "256"}}, kValue, "WRUST.CH"},
             {"CH empty", {{"CH", ""}}, kType, "WRUST.CH"},
             {"BAND 7", {{"BAND", "7"}}, kPasses, ""},
             {"BAND 8", {{"BAND", "8"}}, kValue, "WRUST.BAND"},
             {"MODE 1", {{"MODE", "1"}}, kPasses, ""},
             {"MODE 2", {{"MODE", "2"}}, kValue, "WRUST.MODE"},
             {"MODE blank", {{"MODE", " 1"}}, kType, "WRUST.MODE"},
             {"ABBR of 3", {{"ABBR", "R01"}}, kPasses, ""},
             {"ABBR of 2", {{"ABBR", "R0"}}, kValue, "WRUST.ABBR"},
             {"ABBR cut by NUL", {{"ABBR", std::string("R0\0X", 4)}}, kValue, "WRUST.ABBR"},
             {"the first fault in table order",
              {{"ABBR", "long"}, {"NUM", "x"}, {"ID", "short"}},
              kValue,
              "WRUST.ID"},
             {"NUM before CH", {{"CH", "-5"}, {"NUM", "300"}}, kValue, "WRUST.NUM"},
         });
}

TEST(CmdWRUSTArgs, SetAbbrPadsWithBlanks) {
    struct AbbrCase {
        std::string text;
        std::string stored;
        bool valid;
    };
    const AbbrCase cases[] = {
        {"", "   ", true},    {"A", "A  ", true},      {"AB", "AB ", true},
        {"ABC", "ABC", true}, {"ABCD", "ABCD", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CmdWRUST cmd;
        // Pads to three characters but does not cut: "A" becomes "A" and two blanks, "ABCD" is
        // stored whole. The setter reports nothing, so text that is too long shows up at validate.
        cmd.setAbbr(c.text);
        EXPECT_EQ(*cmd.request.getString("ABBR"), c.stored);
        // No further arguments are set, so validate judges what setAbbr stored.
        const auto [type, name] = Validate(cmd, {});
        EXPECT_EQ(type, c.valid ? kPasses : kValue);
        EXPECT_EQ(name, c.valid ? "" : "WRUST.ABBR");
    }
}

TEST(CmdWUINFArgs, EachRuleNamesItsKey) {
    // NAME is measured up to the first zero byte: the 41-byte value passes because only 10 bytes
    // come before it. PASC is measured in raw bytes, so four zeros are long enough. REQ has to
    // equal "RESET" exactly, in case and length.
    Walk([] { return std::make_unique<CmdWUINF>(); },
         {
             {"nothing set", {}, kPasses, ""},
             {"NAME of 26", {{"NAME", std::string(26, 'n')}}, kPasses, ""},
             {"NAME of 27", {{"NAME", std::string(27, 'n')}}, kValue, "WUINF.NAME"},
             {"NAME with a NUL after 10",
              {{"NAME", std::string(10, 'n') + std::string(1, '\0') + std::string(30, 'x')}},
              kPasses,
              ""},
             {"DESC of 64", {{"DESC", std::string(64, 'd')}}, kPasses, ""},
             {"DESC of 65", {{"DESC", std::string(65, 'd')}}, kValue, "WUINF.DESC"},
             {"PASC of 3", {{"PASC", "abc"}}, kType, "WUINF.PASC"},
             {"PASC of 4", {{"PASC", std::string(4, '\0')}}, kPasses, ""},
             {"PASC of 6", {{"PASC", "abcdef"}}, kPasses, ""},
             {"REGC of 0", {{"REGC", ""}}, kType, "WUINF.REGC"},
             {"REQ RESET", {{"REQ", "RESET"}}, kPasses, ""},
             {"REQ reset", {{"REQ", "reset"}}, kValue, "WUINF.REQ"},
             {"REQ RESET and a blank", {{"REQ", "RESET "}}, kValue, "WUINF.REQ"},
             {"NAME before PASC",
              {{"PASC", "a"}, {"NAME", std::string(30, 'n')}},
              kValue,
              "WUINF.NAME"},
         });
}

TEST(CmdWBLEPArgs, EachRuleNamesItsKey) {
    // A sign is part of a readable number: "+1" passes as 1, and "-1" is read but lies outside the
    // range, hence kValue and not kType.
    Walk([] { return std::make_unique<CmdWBLEP>(); },
         {
             {"nothing set", {}, kPasses, ""},
             {"ENABLE 0, SECURITY 1", {{"ENABLE", "0"}, {"SECURITY", "1"}}, kPasses, ""},
             {"ENABLE 2", {{"ENABLE", "2"}}, kValue, "WBLEP.ENABLE"},
             {"ENABLE on", {{"ENABLE", "on"}}, kType, "WBLEP.ENABLE"},
             {"SECURITY -1", {{"SECURITY", "-1"}}, kValue, "WBLEP.SECURITY"},
             {"SECURITY +1", {{"SECURITY", "+1"}}, kPasses, ""},
         });
}

TEST(CmdKVX844BC, RequestsCarryTheirParametersAndSucceedWith20000) {
    CmdWRUST wrust;
    wrust.setAbbr("A");
    wrust.setPrm("NUM", "250");
    // The payload is "WRUST:" with 6 bytes, ABBR with 5 + 2 + 3 and NUM with 4 + 2 + 3, together
    // 25 or 0x19. Its bytes add up to 0x57E, sent low byte first. The padding blanks 20 20 are
    // sent and counted in ABBR's length.
    EXPECT_EQ(wrust.buildRequest(Icmd::StateFirst),
              (ByteVector{0x54, 0x32, 0x19, 0x00, 0x57, 0x52, 0x55, 0x53, 0x54, 0x3A, 0x41,
                          0x42, 0x42, 0x52, 0x3D, 0x03, 0x00, 0x41, 0x20, 0x20, 0x4E, 0x55,
                          0x4D, 0x3D, 0x03, 0x00, 0x32, 0x35, 0x30, 0x7E, 0x05}));

    cmdtest::FakeLink link;
    // The clock stands still at 1000, so elapsed time cannot influence the run.
    Executor844 executor(link, [] { return std::uint64_t{1000}; });
    ASSERT_TRUE(executor.openUsb(0x2A000009).isSuccess());
    for (const char* status : {"0002/0000", "0002/0001", "0005/0000"}) {
        SCOPED_TRACE(status);
        CmdWRUST w;
        CmdWUINF u;
        CmdWBLEP b;
        // Receipts are used up in the order they were queued, which has to match the order in
        // which the loop below executes the commands.
        link.QueueReceipts({cmdtest::Status("WRUST", status), cmdtest::Status("WUINF", status),
                            cmdtest::Status("WBLEP", status)});
        const bool done = std::string(status) == "0002/0000";
        // The casts give the three pointers one common type, without which the list's element type
        // could not be deduced.
        for (Tcmd* cmd : {static_cast<Tcmd*>(&w), static_cast<Tcmd*>(&u), static_cast<Tcmd*>(&b)}) {
            // Success here means that the exchange worked, even when the unit's status is a
            // refusal. isOk then compares the judgement: 20001 and 50000 both count as not done.
            EXPECT_TRUE(executor.execute(*cmd).isSuccess());
            EXPECT_EQ(cmd->isOk(), done) << cmd->name();
        }
    }
}

TEST(CmdKVX844BC, AFaultyArgumentIsReportedByNameAndNothingIsSent) {
    cmdtest::FakeLink link;
    Executor844 executor(link, [] { return std::uint64_t{1000}; });
    ASSERT_TRUE(executor.openUsb(0x2A000009).isSuccess());
    CmdWRUST wrust;
    wrust.setPrm("NUM", "251");
    // validate runs inside execute ahead of any traffic, and its exception comes back as a result:
    // the message is the argument's name, and codes stays empty because no link or unit error took
    // place.
    const ExecResult r = executor.execute(wrust);
    EXPECT_EQ(r.kind(), ExecResult::Error);
    EXPECT_EQ(r.message(), "WRUST.NUM");
    EXPECT_TRUE(r.codes().empty());
    EXPECT_TRUE(link.sent().empty());
}

}  // namespace
