#include <gtest/gtest.h>

#include <vector>

#include "CmdBase.h"
#include "app/MessageHelpers.h"
#include "app/UiHelpers.h"
#include "nq/paths.h"
#include "nq/resources.h"
#include "text/LoadText.h"

using hubcfgtool::LoadText;

namespace {

struct Shown {
    std::wstring caption, text;
    int code1, code2, style;
};

// Records every message and answers with a scripted result.
class Recorder : public MessagePresenter {
  public:
    int DoModal(const std::wstring& caption, const std::wstring& text, int code1, int code2,
                int style) override {
        shown.push_back({caption, text, code1, code2, style});
        return answer;
    }
    std::vector<Shown> shown;
    int answer = kIdOk;
};

class MessageHelpersTest : public ::testing::Test {
  protected:
    void SetUp() override { SetMessagePresenter(recorder_); }
    void TearDown() override {
        SetMessagePresenter(nullptr);
        nq::resources::unloadResourceLibrary();
    }

    const Shown& Only() {
        EXPECT_EQ(recorder_->shown.size(), 1u);
        static const Shown none{};
        return recorder_->shown.empty() ? none : recorder_->shown.back();
    }

    std::shared_ptr<Recorder> recorder_ = std::make_shared<Recorder>();
};

std::shared_ptr<CmdBase> Finished(const char* name, std::uint16_t major, std::uint16_t minor) {
    auto cmd = std::make_shared<CmdBase>(name, 0x00520001, 0);
    cmd->statusMajor = major;
    cmd->statusMinor = minor;
    return cmd;
}

TEST_F(MessageHelpersTest, PlainMessagesAndTheirStyles) {
    recorder_->answer = 7;
    EXPECT_EQ(ShowMessage(L"題", L"本文"), 7);
    EXPECT_EQ(ShowSuccessMessage(L"題"), 7);
    EXPECT_EQ(ShowInfoMessage(L"題", L"一行目\n二行目"), 7);
    EXPECT_EQ(ShowErrorCode(L"題", -30), 7);
    const std::vector<std::pair<std::wstring, int>> want = {
        {L"本文", kDlgMessagePlain},
        {L"成功", kDlgMessagePlain},
        {L"一行目\n二行目", kDlgMessageWarning},
        {L"エラーが発生しました。 ( code = -30 )", kDlgMessageWarning},
    };
    ASSERT_EQ(recorder_->shown.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        const Shown& s = recorder_->shown[i];
        EXPECT_EQ(s.caption, L"題") << i;
        EXPECT_EQ(s.text, want[i].first) << i;
        EXPECT_EQ(s.style, want[i].second) << i;
        EXPECT_EQ(s.code1, 0) << i;
        EXPECT_EQ(s.code2, 0) << i;
    }
}

TEST_F(MessageHelpersTest, AskYesNoIsTrueOnlyForTheFirstButton) {
    const std::pair<int, bool> cases[] = {
        {kIdOk, true}, {kIdCancel, false}, {0, false}, {-1, false}};
    for (const auto& [answer, want] : cases) {
        recorder_->answer = answer;
        EXPECT_EQ(AskYesNo(L"確認", L"削除しますか?"), want) << answer;
        EXPECT_EQ(recorder_->shown.back().style, kDlgMessageQuestion);
        EXPECT_EQ(recorder_->shown.back().text, L"削除しますか?");
    }
}

TEST_F(MessageHelpersTest, CommErrorByJudgementValue) {
    struct Case {
        std::uint16_t major, minor;
        const wchar_t* want;
    };
    const Case cases[] = {
        {0, 1020, L"LANコネクションエラー\n( RUINF = 1020 )"},
        {0, 1022, L"USBオープンエラー\n( RUINF = 1022 )"},
        {0, 1024, L"通信中\n( RUINF = 1024 )"},
        {0, 1025, L"送信エラー\n( RUINF = 1025 )"},
        {0, 1026, L"受信データ異常\n( RUINF = 1026 )"},
        {0, 1027, L"受信データサイズ異常\n( RUINF = 1027 )"},
        {0, 1028, L"受信タイムアウト\n( RUINF = 1028 )"},
        {0, 1021, L"通信エラー\n( RUINF = 1021 )"},
        {0, 1023, L"通信エラー\n( RUINF = 1023 )"},
        {2, 1, L"通信エラー\n( RUINF = 20001 )"},
        {5, 9999, L"通信エラー\n( RUINF = 59999 )"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minor);
        recorder_->shown.clear();
        recorder_->answer = kIdOk;
        EXPECT_EQ(ShowCommError(L"子機の登録", Finished("RUINF", c.major, c.minor)), kIdOk);
        const Shown& s = Only();
        EXPECT_EQ(s.caption, L"子機の登録");
        EXPECT_EQ(s.text, c.want);
        EXPECT_EQ(s.style, kDlgMessageExplained);
    }
}

TEST_F(MessageHelpersTest, CommErrorOfACommandThatNeverRanShowsNothing) {
    recorder_->answer = kIdCancel;
    EXPECT_EQ(ShowCommError(L"題", Finished("RDTIM", 0, 0)), 1);
    EXPECT_EQ(ShowCommError(L"題", nullptr), 1);
    EXPECT_TRUE(recorder_->shown.empty());
}

TEST_F(MessageHelpersTest, CommErrorNamesTheCommandFromTheAnsiCodePage) {
    ShowCommError(L"題", Finished("\x83\x65\x83\x58\x83\x67", 0, 1028));  // "テスト" in CP932
    EXPECT_EQ(Only().text, L"受信タイムアウト\n( テスト = 1028 )");
}

TEST_F(MessageHelpersTest, UsbLoggerErrorsOfBothLibraries) {
    struct Case {
        int code;
        const wchar_t* first832;
        const wchar_t* first835;
    };
    const Case cases[] = {
        {-2, L"通信ポートオープンエラー", L"通信ポートオープンエラー"},
        {-3, L"通信中", L"通信中"},
        {-4, L"通信(出力)エラー", L"通信(出力)エラー"},
        {-5, L"受信データサイズエラー", L"受信データサイズエラー"},
        {-6, L"受信データSOHエラー", L"受信データSOHエラー"},
        {-7, L"送信コマンドと受信コマンド不一致", L"送信コマンドと受信コマンド不一致"},
        {-8, L"受信データNAK応答", L"受信データNAK応答"},
        {-9, L"現在記録中", L"現在記録中"},
        {-10, L"受信データ応答コード不明", L"受信データ応答コード不明"},
        {-11, L"受信データのデータ長エラー", L"受信データのデータ長エラー"},
        {-12, L"受信データチェックサムエラー", L"受信データチェックサムエラー"},
        {-13, L"受信データブロック番号異常", L"受信データブロック番号異常"},
        {-14, L"外部センサ応答無し", L"通信エラー"},  // the CO2 logger has no external sensor
        {-15, L"記録データ吸い上げのキャンセル", L"記録データ吸い上げのキャンセル"},
        {-20, L"KVX-832の電源がOFF", L"KVX-832の電源がOFF"},
        {-21, L"KVX-832の内部情報読み出しエラー", L"KVX-832の内部情報読み出しエラー"},
        {-30, L"引数エラー", L"引数エラー"},
        {-31, L"記録データなし", L"記録データなし"},
        {-32, L"内部バッファエラー", L"内部バッファエラー"},
        {-33, L"通信していない", L"通信していない"},
        {-1, L"通信エラー", L"通信エラー"},
        {-22, L"通信エラー", L"通信エラー"},
        {5, L"通信エラー", L"通信エラー"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        recorder_->shown.clear();
        ShowKVX832ComError(L"KVX-832", c.code);
        EXPECT_EQ(Only().text, std::wstring(c.first832) + L"\n( NqKVX832Com = " +
                                   std::to_wstring(c.code) + L" )");
        EXPECT_EQ(Only().style, kDlgMessageExplained);
        recorder_->shown.clear();
        ShowKVX835ComError(L"KVX-835", c.code);
        EXPECT_EQ(Only().text, std::wstring(c.first835) + L"\n( NqKVX835Com = " +
                                   std::to_wstring(c.code) + L" )");
        EXPECT_EQ(Only().caption, L"KVX-835");
    }
    recorder_->shown.clear();
    EXPECT_EQ(ShowKVX832ComError(L"題", 0), 1);
    EXPECT_EQ(ShowKVX835ComError(L"題", 0), 1);
    EXPECT_TRUE(recorder_->shown.empty());
}

TEST_F(MessageHelpersTest, WithoutAPresenterNothingIsShownAndTheAnswerIsNo) {
    SetMessagePresenter(nullptr);
    EXPECT_EQ(ShowErrorCode(L"題", 10), kIdCancel);
    EXPECT_FALSE(AskYesNo(L"題", L"続けますか?"));
    EXPECT_TRUE(recorder_->shown.empty());
    // The presenter installed before is handed back.
    EXPECT_EQ(SetMessagePresenter(recorder_), nullptr);
    EXPECT_EQ(SetMessagePresenter(recorder_), recorder_);
}

TEST_F(MessageHelpersTest, TextsComeFromTheResourceLibraryWhenOneIsLoaded) {
    ASSERT_TRUE(
        nq::resources::loadResourceLibrary(nq::paths::programDir() + "/HubCfgToolTestRes.so"));
    ShowErrorCode(L"題", 42);
    ShowCommError(L"題", Finished("RSETF", 0, 1028));
    // The library lacks the USB open text: as with a resource instance, the text is empty.
    ShowCommError(L"題", Finished("RSETF", 0, 1022));
    ASSERT_EQ(recorder_->shown.size(), 3u);
    EXPECT_EQ(recorder_->shown[0].text, L"An error occurred. (code 42)");
    EXPECT_EQ(recorder_->shown[1].text, L"Receive time-out\n[RSETF: 1028]");
    EXPECT_EQ(recorder_->shown[2].text, L"\n[RSETF: 1022]");

    nq::resources::unloadResourceLibrary();
    EXPECT_EQ(LoadText(2363), L"エラーが発生しました。 ( code = %d )");
}

TEST_F(MessageHelpersTest, ALibraryTextAskingForMoreThanIsGivenShowsWhatItAsks) {
    // Every text of the table that holds a "%" reads "%s%s%s%s%s%s%s%s %n" here.
    ASSERT_TRUE(
        nq::resources::loadResourceLibrary(nq::paths::programDir() + "/HubCfgToolPercentRes.so"));
    ShowErrorCode(L"題", 42);
    ShowCommError(L"題", Finished("RSETF", 0, 1028));
    ASSERT_EQ(recorder_->shown.size(), 2u);
    EXPECT_EQ(recorder_->shown[0].text, L"42%s%s%s%s%s%s%s %n");
    EXPECT_EQ(recorder_->shown[1].text.substr(recorder_->shown[1].text.find(L'\n')),
              L"\nRSETF1028%s%s%s%s%s%s %n");
    EXPECT_EQ(FormatInterval(120), L"2%s%s%s%s%s%s%s %n");
    EXPECT_EQ(FormatInterval(90), L"90%s%s%s%s%s%s%s %n");
    nq::resources::unloadResourceLibrary();
}

}  // namespace
