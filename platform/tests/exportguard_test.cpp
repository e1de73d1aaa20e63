// The boundary of the exported C functions: each kind of failure gives the code handed in for it
// and one log line naming the module and the export.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "nq/exportguard.h"
#include "nq/log.h"

namespace {

// One call to the sink. The module arrives as a plain pointer and is copied into a string, so the
// record does not depend on how long that pointer stays valid.
struct Line {
    nq::log::Level level;
    std::string module;
    std::string message;
};

// Puts a recording sink in place of the normal one. The sink is global and its lambda holds this,
// so TearDown has to remove it before the fixture and its lines are destroyed.
class ExportGuard : public ::testing::Test {
  protected:
    void SetUp() override {
        nq::log::setSink([this](nq::log::Level level, const char* module, const std::string& m) {
            lines.push_back({level, module, m});
        });
    }
    void TearDown() override { nq::log::setSink(nullptr); }
    std::vector<Line> lines;
};

// A library's own failure, carrying the code its header gives.
struct DeviceError : std::runtime_error {
    // In code(code) the outer name is the member and the inner one the parameter.
    DeviceError(int code, const char* what) : std::runtime_error(what), code(code) {}
    int code;
};
// A library failure that is not a std::exception.
struct PlainError {
    int code;
};

// The first code answers std::bad_alloc, the second any other failure that the library's own error
// type does not cover.
constexpr nq::ExportFailures<int> kFailures{-32, -99};

TEST_F(ExportGuard, EachKindOfFailureGivesItsCodeAndOneLogLine) {
    // The four kinds must be told apart although they overlap: DeviceError and std::bad_alloc are
    // both std::exceptions, yet each has its own result. The thrown 42 has no text to log, so a
    // fixed one stands in. Only the library's own error is a warning, and its code is added to the
    // message.
    const struct {
        const char* name;
        // std::function lets lambdas of different types share one column. They spell out the int
        // result because a body that only throws would be deduced as void.
        std::function<int()> body;
        int result;
        nq::log::Level level;
        const char* message;
    } cases[] = {
        {"library error", []() -> int { throw DeviceError(-7, "no answer"); }, -7,
         nq::log::Level::Warning, "Dev_Read: no answer (-7)"},
        {"out of memory", []() -> int { throw std::bad_alloc(); }, -32, nq::log::Level::Error,
         "Dev_Read: out of memory"},
        {"other exception", []() -> int { throw std::logic_error("bad state"); }, -99,
         nq::log::Level::Error, "Dev_Read: bad state"},
        {"not an exception", []() -> int { throw 42; }, -99, nq::log::Level::Error,
         "Dev_Read: unknown failure"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All the cases run within one fixture, so without this the count of one line would fail
        // from the second case on.
        lines.clear();
        const int got = nq::guardExport<DeviceError>(
            "DevLib", "Dev_Read", kFailures, [](const DeviceError& e) { return e.code; }, c.body);
        EXPECT_EQ(got, c.result);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, c.level);
        EXPECT_EQ(lines[0].module, "DevLib");
        EXPECT_EQ(lines[0].message, c.message);
    }
}

TEST_F(ExportGuard, ASuccessReturnsTheBodysResultAndLogsNothing) {
    EXPECT_EQ(nq::guardExport<DeviceError>(
                  "DevLib", "Dev_Count", kFailures, [](const DeviceError& e) { return e.code; },
                  [] { return 5; }),
              5);
    // This form names no error type and so takes no function to turn an error into a code.
    EXPECT_EQ(nq::guardExport("DevLib", "Dev_Count", kFailures, [] { return 0; }), 0);
    EXPECT_TRUE(lines.empty());
}

TEST_F(ExportGuard, ALibraryWithoutAnErrorTypeGivesTheUnexpectedCode) {
    // With no error type named, a runtime_error counts as unexpected and gives -99, while running
    // out of memory keeps its own code.
    EXPECT_EQ(nq::guardExport("DevLib", "Dev_Open", kFailures,
                              []() -> int { throw std::runtime_error("port gone"); }),
              -99);
    EXPECT_EQ(
        nq::guardExport("DevLib", "Dev_Open", kFailures, []() -> int { throw std::bad_alloc(); }),
        -32);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].message, "Dev_Open: port gone");
    EXPECT_EQ(lines[1].message, "Dev_Open: out of memory");
}

// PlainError has no what(), so the message can only carry a number. It is the one the caller gets,
// 30 + 1000 = 1030, not the 30 stored in the error.
TEST_F(ExportGuard, ALibraryErrorWithoutATextLogsItsCode) {
    EXPECT_EQ(
        nq::guardExport<PlainError>(
            "DevLib", "Dev_Write", kFailures, [](const PlainError& e) { return e.code + 1000; },
            []() -> int { throw PlainError{30}; }),
        1030);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].message, "Dev_Write: failed with 1030");
}

TEST_F(ExportGuard, ALibrarysOwnErrorsGoToTheLevelItAsksFor) {
    // The last argument sets the level for DeviceError only; running out of memory is still logged
    // as an error.
    const auto run = [](std::function<int()> body) {
        return nq::guardExport<DeviceError>(
            "DevLib", "Dev_Scan", kFailures, [](const DeviceError& e) { return e.code; }, body,
            nq::log::Level::Debug);
    };
    // The code comes back even though the sink's level drops the line: the result does not depend
    // on logging.
    EXPECT_EQ(run([]() -> int { throw DeviceError(-3, "no logger"); }), -3);
    EXPECT_EQ(run([]() -> int { throw std::bad_alloc(); }), -32);  // still an error
    ASSERT_EQ(lines.size(), 1u) << "the sink takes Info and above";
    EXPECT_EQ(lines[0].message, "Dev_Scan: out of memory");

    // Installed again with Debug as its lowest level, so the line that was dropped above now
    // reaches the sink.
    nq::log::setSink(
        [this](nq::log::Level level, const char* module, const std::string& m) {
            lines.push_back({level, module, m});
        },
        nq::log::Level::Debug);
    lines.clear();
    run([]() -> int { throw DeviceError(-3, "no logger"); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, nq::log::Level::Debug);
    EXPECT_EQ(lines[0].message, "Dev_Scan: no logger (-3)");
}

TEST_F(ExportGuard, AnExportWithoutAResultSwallowsAndLogsItsFailure) {
    bool ran = false;
    // With no result there is no code to give back, so the log line is the only trace of the
    // failure. The flag proves that the body ran up to its throw.
    nq::guardExport("DevLib", "Dev_Close", [&] {
        ran = true;
        throw std::runtime_error("close failed");
    });
    EXPECT_TRUE(ran);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].message, "Dev_Close: close failed");
}

}  // namespace
