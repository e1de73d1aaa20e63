#pragma once
// The viewer's own texts. They are narrow strings in code page 932, as everything the viewer
// shows and writes; no resource library replaces them. The sources keep them in UTF-8 so that
// they stay readable, and each is converted once, on first use.
#include <string>
#include <string_view>

namespace curvex {

// The application title (string 57344), in UTF-8: the document type's name and the profile key.
inline constexpr const char* kAppTitleUtf8 = "カーヴェクス";

// Bytes of a UTF-8 literal in code page 932 (a character CP932 lacks becomes '?').
std::string Sjis(std::string_view utf8);

// Messages of the document.
enum class DocText {
    ReadFailed,      // "ﾃﾞｰﾀﾌｧｲﾙの読み込みに失敗しました"
    NoRecordedData,  // "記録データがありません"
    NoFreeChannel,  // "空きﾁｬﾝﾈﾙがないため、ﾃﾞｰﾀを読み込めませんでした"
    PrintDataList,   // "データ一覧は、データ一覧表から印刷できます。"
    SaveFailed,      // "ﾃﾞｰﾀﾌｧｲﾙの保存に失敗しました"
    TextSaveFailed,  // "ﾃｷｽﾄﾌｧｲﾙの保存に失敗しました"
    SaveTitle,       // "ﾃﾞｰﾀﾌｧｲﾙ名の指定"
    SaveFilterThp,   // the save dialog's filter with a pressure channel
    SaveFilterLkx,   // ... without
    TextTitle,       // "ﾃｷｽﾄﾌｧｲﾙ名の指定"
    TextFilter,
    DataListFailed,  // "一覧表を開けません。..."
    AskToSave,       // "%s への変更を保存しますか?"
    CannotOpen,      // "%s を開けません。"
};

// The CP932 text of a message; the reference stays valid for the whole run.
const std::string& Text(DocText id);

}  // namespace curvex
