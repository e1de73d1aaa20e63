#include "app/ExecResultText.h"

#include "Tcmd.h"
#include "TextHelpers.h"
#include "nq/codepage.h"
#include "nq/textformat.h"
#include "text/LoadText.h"

using hubcfgtool::LoadText;

namespace norvaq::com {
namespace {

// String ids of the failures a first code names.
enum : unsigned {
    kTextCodeLine = 2108,       // "( %s = %d )"
    kTextFailed = 2109,         // "失敗"
    kTextComInProgress = 2366,  // "通信中"
    kTextUsbOpen = 2367,        // "USBオープンエラー"
    kTextRecvData = 2368,       // "受信データ異常"
    kTextRecvSize = 2369,       // "受信データサイズ異常"
    kTextSend = 2370,           // "送信エラー"
    kTextRecvTimeout = 2371,    // "受信タイムアウト"
    kTextCommError = 2437,      // "通信エラー"
    kTextLanConnection = 2438,  // "LANコネクションエラー"
};

// The texts were always loaded into a buffer of 512 wide characters; an override text that is
// longer is cut as it always was.
constexpr std::size_t kTextBuffer = 512;

std::wstring LoadComText(unsigned id) {
    std::wstring text = LoadText(id);
    if (text.size() > kTextBuffer - 1) text.resize(kTextBuffer - 1);
    return text;
}

unsigned TextOfCode(int code) {
    switch (code) {
        case 1020:
            return kTextLanConnection;
        case 1022:
            return kTextUsbOpen;
        case 1024:
            return kTextComInProgress;
        case 1025:
            return kTextSend;
        case 1026:
            return kTextRecvData;
        case 1027:
            return kTextRecvSize;
        case 1028:
            return kTextRecvTimeout;
        default:
            return kTextFailed;
    }
}

}  // namespace

std::wstring ExecResultText(ExecResult result) {
    if (result.isSuccess()) return {};
    if (result.codes().empty()) return nq::codepage::ansiToWide(result.message());
    const int first = result.codes().front();
    if (first == 0) return {};
    return LoadComText(TextOfCode(first)) + FormatWString(L"(%d)", first);
}

std::wstring TcmdFailureText(const Tcmd& command) {
    const std::wstring name = nq::codepage::ansiToWide(command.name());
    return LoadComText(kTextCommError) + L"\n" +
           nq::text::format(LoadComText(kTextCodeLine), {name, command.judgement()});
}

}  // namespace norvaq::com
