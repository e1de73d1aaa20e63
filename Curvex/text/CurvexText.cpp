#include "text/CurvexText.h"

#include <array>

#include "nq/codepage.h"

namespace curvex {

std::string Sjis(std::string_view utf8) {
    return nq::codepage::convert(utf8, nq::codepage::kUtf8, nq::codepage::kCp932);
}

const std::string& Text(DocText id) {
    // Half-width katakana where the viewer always had them: other programs' texts and the
    // users' habits expect exactly these bytes.
    static const std::array<std::string, 14> texts = {
        Sjis("ﾃﾞｰﾀﾌｧｲﾙの読み込みに失敗しました"),
        Sjis("記録データがありません"),
        Sjis("空きﾁｬﾝﾈﾙがないため、ﾃﾞｰﾀを読み込めませんでした"),
        Sjis("データ一覧は、データ一覧表から印刷できます。"),
        Sjis("ﾃﾞｰﾀﾌｧｲﾙの保存に失敗しました"),
        Sjis("ﾃｷｽﾄﾌｧｲﾙの保存に失敗しました"),
        Sjis("ﾃﾞｰﾀﾌｧｲﾙ名の指定"),
        Sjis("LK-36U形式ﾃﾞｰﾀﾌｧｲﾙ (*.thp)|*.thp|すべてのﾌｧｲﾙ (*.*)|*.*||"),
        Sjis("ｸﾗｲﾏｳﾞｫ共通形式ﾃﾞｰﾀﾌｧｲﾙ (*.lkx)|*.lkx|すべてのﾌｧｲﾙ (*.*)|*.*||"),
        Sjis("ﾃｷｽﾄﾌｧｲﾙ名の指定"),
        Sjis("ﾃｷｽﾄ形式ﾌｧｲﾙ (*.txt)|*.txt|すべてのﾌｧｲﾙ (*.*)|*.*||"),
        Sjis("一覧表を開けません。\n\n各チャンネルの記録開始日時が著しく離れている、\nもしくは"
             "記録間隔が違いすぎる場合、一覧表が開けない場合があります。"),
        Sjis("%s への変更を保存しますか?"),
        Sjis("%s を開けません。"),
    };
    return texts.at(static_cast<std::size_t>(id));
}

}  // namespace curvex
