// Results and faults of the newer command layer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ArgException.h"
#include "ComLibException.h"
#include "ExecResult.h"

namespace {

using norvaq::com::ArgException;
using norvaq::com::ComLibException;
using norvaq::com::ExecResult;
using norvaq::com::ThrowUnless;

// The constructor with a single number gives kind 5, even for 0. Codes of 0 are dropped and not
// stored as 0, so {103} may be the second argument: the position in codes() does not tell which
// one a code was.
TEST(ExecResult, ConstructorsStoreKindMessageAndOnlyNonZeroCodes) {
    struct Case {
        const char* what;
        ExecResult result;
        int kind;
        std::vector<int> codes;
        std::string message;
    };
    const Case cases[] = {
        {"success", ExecResult(), 0, {}, ""},
        {"code 9999", ExecResult(9999), 5, {9999}, ""},
        {"code 0", ExecResult(0), 5, {}, ""},
        {"first 0, second 103", ExecResult(5, "m", 0, 103), 5, {103}, "m"},
        {"both", ExecResult(5, "m", 1022, 101), 5, {1022, 101}, "m"},
        {"time-out", ExecResult(3, "timeout", 0, 0), 3, {}, "timeout"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.result.kind(), c.kind);
        // Seen through the base class the kind is the code. The numbers in codes() do not show up
        // in subcode().
        EXPECT_EQ(c.result.code(), c.kind);
        EXPECT_EQ(c.result.subcode(), 0);
        EXPECT_EQ(c.result.codes(), c.codes);
        EXPECT_EQ(c.result.message(), c.message);
        EXPECT_EQ(std::string(c.result.what()), c.message);
    }
}

// The handler catches the base by reference, which keeps the thrown object whole; caught by value
// it would be cut down to the base and the cast would fail.
TEST(ExecResult, CopiesAndThrownCopiesCarryEverything) {
    const ExecResult original(5, "NqKVX844_RecvComm : TIMEOUT_ERR(-28)", 1028, 103);
    ExecResult assigned;
    assigned = original;
    try {
        throw ExecResult(assigned);
    } catch (const ComLibException& e) {
        const auto* r = dynamic_cast<const ExecResult*>(&e);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->kind(), 5);
        EXPECT_EQ(r->codes(), (std::vector<int>{1028, 103}));
        EXPECT_STREQ(r->what(), "NqKVX844_RecvComm : TIMEOUT_ERR(-28)");
    }
}

// A subcode of 0 is left out of the text, other values, negative ones too, follow a comma. A given
// text replaces the built one entirely, and the subcode is then 0.
TEST(ComLibException, CodeAndSubcodeFormTheMessage) {
    EXPECT_STREQ(ComLibException(4, 0).what(), "ComLibException (4)");
    EXPECT_STREQ(ComLibException(1, 5).what(), "ComLibException (1,5)");
    EXPECT_STREQ(ComLibException(-2, -3).what(), "ComLibException (-2,-3)");
    const ComLibException given(7, "given");
    EXPECT_STREQ(given.what(), "given");
    EXPECT_EQ(given.subcode(), 0);
    EXPECT_EQ(ComLibException(1, 5).describe(), "ComLibException m_code=1 m_subcode=5");
}

TEST(ArgException, WhatNamesTypeAndParameterAndACodeOnlyWhenGiven) {
    const ArgException plain(ArgException::IllegalValue, "EISOH.TIME");
    EXPECT_STREQ(plain.what(), "IllegalValue \"EISOH.TIME\"");
    EXPECT_EQ(plain.code(), 0);
    const ArgException coded(ArgException::IllegalType, "EISOH", 7);
    EXPECT_STREQ(coded.what(), "IllegalType \"EISOH\" (7)");
    EXPECT_EQ(coded.code(), 7);
    EXPECT_EQ(coded.describe(), "ArgException m_type=IllegalType m_name=EISOH m_code=7");
    // Through a base reference the override is the one that speaks.
    const ComLibException& base = coded;
    EXPECT_EQ(base.describe(), coded.describe());
}

// The names stand in the order of the type numbers, 0 for NotFound up to 5 for Logic. A number on
// either side of that range gives a text with the number in it, whose spelling is compared
// exactly.
TEST(ArgException, TypeNames) {
    const char* const names[] = {"NotFound",     "NotNeed",         "IllegalType",
                                 "IllegalValue", "IllegalSettings", "Logic"};
    for (int t = 0; t < 6; ++t) EXPECT_EQ(ArgException::typeName(t), names[t]);
    EXPECT_EQ(ArgException::typeName(6), "Unkown(6)");
    EXPECT_EQ(ArgException::typeName(-1), "Unkown(-1)");
}

// ThrowUnless takes something callable that makes the exception, so a check that passes costs no
// text building. The counter shows this: 0 after the passing check, 1 after the failing one.
TEST(ArgException, ThrowUnlessBuildsTheExceptionOnlyWhenTheCheckFails) {
    int built = 0;
    auto counting = [&] {
        ++built;
        return ArgException(ArgException::IllegalValue, "EISCL.DATA");
    };
    EXPECT_NO_THROW(ThrowUnless(true, counting));
    EXPECT_EQ(built, 0);
    try {
        ThrowUnless(false, counting);
        // FAIL returns from the test, so it is reached only if nothing was thrown.
        FAIL() << "no exception";
    } catch (const ArgException& e) {
        EXPECT_EQ(built, 1);
        EXPECT_EQ(e.name(), "EISCL.DATA");
        EXPECT_EQ(e.type(), ArgException::IllegalValue);
    }

    try {
        // The functors keep the name and the optional code until they are called; without a code
        // the exception has 0.
        ThrowUnless(false, ArgException::IllegalTypeFunctor("WRUST.NUM"));
        FAIL() << "no exception";
    } catch (const ArgException& e) {
        EXPECT_EQ(e.type(), ArgException::IllegalType);
        EXPECT_EQ(e.name(), "WRUST.NUM");
        EXPECT_EQ(e.code(), 0);
    }
    try {
        ThrowUnless(false, ArgException::IllegalValueFunctor("WRUST.CH", 3));
        FAIL() << "no exception";
    } catch (const ArgException& e) {
        EXPECT_EQ(e.type(), ArgException::IllegalValue);
        EXPECT_EQ(e.code(), 3);
    }
}

}  // namespace
