/*
 * Turns a negative return value of the link library into a thrown ExecResult. The value picks its
 * name and code from a fixed table, and the caller's step travels along as the second code.
 */
#include "CheckDllResult.h"

#include "ComTextConvert.h"
#include "ExecResult.h"
#include "TextHelpers.h"

namespace norvaq::com {
namespace {

struct DllError {
    int result;
    const wchar_t* name;
    int code;
};

constexpr DllError kDllErrors[] = {
    {-10, L"MEMORY_ERR", 1010},    {-11, L"MEMORY_CREATE_ERR", 1011},
    {-12, L"SERIALNUM_ERR", 1012}, {-13, L"SEARCH_ERR", 1013},
    {-14, L"DIALOG_ERR", 1014},    {-15, L"CREATE_THD_ERR", 1015},
    {-16, L"ARGUMENT_ERR", 1016},  {-20, L"CONNECT_ERR", 1020},
    {-22, L"COMOPEN_ERR", 1022},   {-24, L"COM_IN_PROGRESS", 1024},
    {-25, L"SEND_ERR", 1025},      {-26, L"RECVDATA_ERR", 1026},
    {-27, L"RECVSIZE_ERR", 1027},  {-28, L"TIMEOUT_ERR", 1028},
    {-29, L"LOGIN_ERR", 1029},     {-30, L"LOGIN_TR_ERR", 1030},
};
constexpr DllError kOtherError = {0, L"ERROR", 1099};

const DllError& ErrorOf(int result) {
    for (const auto& e : kDllErrors)
        if (e.result == result) return e;
    // Values in the table's gaps, such as -21, end here too; both returns refer to static
    // constants, so the reference stays valid.
    return kOtherError;
}

}  // namespace

void CheckDllResult(int result, int where, const std::wstring& functionName) {
    if (result >= 0) return;
    const DllError& error = ErrorOf(result);
    // A result of -28 from NqKVX844_RecvComm gives "NqKVX844_RecvComm : TIMEOUT_ERR(-28)", thrown
    // with codes 1028 and 103.
    const std::wstring text = functionName + L" : " + error.name + FormatWString(L"(%d)", result);
    throw ExecResult(ExecResult::Error, WStringToAnsi(text), error.code, where);
}

}  // namespace norvaq::com
