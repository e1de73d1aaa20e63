#pragma once
// Every message box of the settings utility: plain messages, success, warnings, error codes,
// yes/no questions and the reports of failed base-unit commands and USB logger calls. The
// helpers build the text and hand it, with a caption and a style, to the message presenter: the
// program's message dialog, or a recorder in tests. Each helper returns when the message has
// been closed; call them on the window thread only.
#include <memory>
#include <string>

class CmdBase;

// How a message is shown (the message dialog's styles).
enum DlgMessageStyle : int {
    kDlgMessagePlain = 0,      // no icon, text centred, "OK"
    kDlgMessageWarning = 1,    // warning icon, "OK"
    kDlgMessageExplained = 2,  // warning icon, "OK" and "説明" (opens the messages' help)
    kDlgMessageNoIcon = 3,     // no icon, "OK"
    kDlgMessageCodes = 4,      // warning icon, the text with "( code : %d - %d )", "OK", "説明"
    kDlgMessageQuestion = 5,   // question icon, "はい" and "いいえ"
    kDlgMessageWarningQuestion = 6,  // warning icon, "はい" and "いいえ"
};

// Dialog results: the first button, and the second button, Esc or the close box.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

// What shows the messages.
class MessagePresenter {
  public:
    virtual ~MessagePresenter() = default;
    // Shows the message modally and returns the dialog result. code1 and code2 are shown only
    // by style 4.
    virtual int DoModal(const std::wstring& caption, const std::wstring& text, int code1, int code2,
                        int style) = 0;
};

// Installs the presenter and returns the one installed before. Without a presenter a message
// goes to the diagnostic log and is answered with kIdCancel.
std::shared_ptr<MessagePresenter> SetMessagePresenter(std::shared_ptr<MessagePresenter> presenter);

int ShowMessage(const std::wstring& caption, const std::wstring& text);      // style 0
int ShowSuccessMessage(const std::wstring& caption);                         // "成功", style 0
int ShowInfoMessage(const std::wstring& caption, const std::wstring& text);  // style 1
// "エラーが発生しました。 ( code = %d )" with the code, style 1.
int ShowErrorCode(const std::wstring& caption, int code);
// The same with the reason, for the user to act on, on a second line.
int ShowErrorCode(const std::wstring& caption, int code, const std::wstring& reason);
// Style 5; true when the user chose "はい".
bool AskYesNo(const std::wstring& caption, const std::wstring& question);
// Style 6, for a question whose "はい" loses something; true when the user chose "はい".
bool AskYesNoWarning(const std::wstring& caption, const std::wstring& question);

// The report of a finished base-unit command, by its judgement value (STATUS major * 10000 +
// minor): the link failure the runner recorded (1020, 1022, 1024 to 1028) or a general
// communication error, then "( name = value )"; style 2. A command whose value is 0 (it never
// ran or succeeded), and no command at all, show nothing and give 1.
int ShowCommError(const std::wstring& caption, const std::shared_ptr<CmdBase>& command);

// The report of a failed call of the KVX-832 or KVX-835 USB logger library, by its result
// code, then "( NqKVX832Com = code )"; style 2. Code 0 shows nothing and gives 1.
int ShowKVX832ComError(const std::wstring& caption, int code);
int ShowKVX835ComError(const std::wstring& caption, int code);
