// The texts a message box shows for an outcome of the newer command layer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ExecResult.h"
#include "Scmd.h"
#include "TFrame.h"
#include "Tcmd.h"
#include "app/ExecResultText.h"
#include "nq/codepage.h"

namespace {

using norvaq::com::ExecResult;
using norvaq::com::ExecResultText;
using norvaq::com::Icmd;
using norvaq::com::Scmd;
using norvaq::com::Tcmd;
using norvaq::com::TcmdFailureText;

TEST(ExecResultText, EachFirstCodeChoosesItsTextAndOnlyItIsShown) {
    struct Case {
        int first;
        int second;
        const wchar_t* want;
    };
    const Case cases[] = {
        {1020, 101, L"LANコネクションエラー(1020)"},
        {1022, 101, L"USBオープンエラー(1022)"},
        {1024, 102, L"通信中(1024)"},
        {1025, 102, L"送信エラー(1025)"},
        {1026, 103, L"受信データ異常(1026)"},
        {1027, 103, L"受信データサイズ異常(1027)"},
        {1028, 103, L"受信タイムアウト(1028)"},
        {1010, 101, L"失敗(1010)"},
        {1099, 103, L"失敗(1099)"},
        {201, 0, L"失敗(201)"},
        {0, 103, L"失敗(103)"},
        {9999, 0, L"失敗(9999)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(ExecResultText(ExecResult(5, "not shown", c.first, c.second)), c.want);
    }
    EXPECT_EQ(ExecResultText(ExecResult(1)), L"失敗(1)");  // a T-frame fault of stage 1
}

TEST(ExecResultText, WithoutCodesTheMessageIsShown) {
    EXPECT_EQ(ExecResultText(ExecResult()), L"");
    EXPECT_EQ(ExecResultText(ExecResult(0)), L"");
    EXPECT_EQ(ExecResultText(ExecResult(1, "", 0, 0)), L"");
    EXPECT_EQ(ExecResultText(ExecResult(3, "timeout", 0, 0)), L"timeout");
    EXPECT_EQ(ExecResultText(ExecResult(4, "cancel", 0, 0)), L"cancel");
    EXPECT_EQ(ExecResultText(ExecResult(5, "EISCL.DATA", 0, 0)), L"EISCL.DATA");
    // A message is ANSI (CP932) text.
    EXPECT_EQ(ExecResultText(ExecResult(5, nq::codepage::wideToAnsi(L"通信エラー"), 0, 0)),
              L"通信エラー");
    // Success shows nothing whatever it carries.
    EXPECT_EQ(ExecResultText(ExecResult(0, "ignored", 5, 0)), L"");
}

TEST(ExecResultText, TheFaultOfABinaryAnswerShowsItsCode) {
    Scmd refused(0x62, Scmd::CheckCrc);
    try {
        refused.parseFrame(Icmd::StateFirst, {0x01, 0x62});  // no status byte
        FAIL() << "no fault";
    } catch (const ExecResult& r) {
        EXPECT_EQ(ExecResultText(r), L"失敗(201)");
    }
}

TEST(TcmdFailureText, NamesTheCommandAndItsJudgement) {
    struct Case {
        const char* name;
        const char* status;
        const wchar_t* want;
    };
    const Case cases[] = {
        {"EISCL", "0002/0001", L"通信エラー\n( EISCL = 20001 )"},
        {"EISOH", "0005/0001", L"通信エラー\n( EISOH = 50001 )"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tcmd cmd(c.name);
        const std::string status = c.status;
        cmd.parseFrame(
            Icmd::StateFirst,
            BuildTFrame({{"STATUS", TFrameBytes(status.begin(), status.end())}}, c.name));
        EXPECT_EQ(TcmdFailureText(cmd), c.want);
    }
}

}  // namespace
