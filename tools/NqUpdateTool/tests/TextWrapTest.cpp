// Line breaking by width: Japanese text breaks between characters, Latin words at blanks, and
// punctuation keeps to the character it belongs to.
#include <gtest/gtest.h>

#include "about/TextWrap.h"

namespace {

// Latin characters one unit wide, the rest two, as a proportional font roughly has them.
int Units(const std::wstring& s) {
    int n = 0;
    for (wchar_t c : s) n += c < 0x80 ? 1 : 2;
    return n;
}

TEST(WrapByWidth, BreaksWhereJapaneseAndLatinTextMay) {
    struct Case {
        const wchar_t* text;
        int width;
        const wchar_t* wrapped;
    } cases[] = {
        {L"あいうえおかきくけこ", 8, L"あいうえ\nおかきく\nけこ"},
        {L"あいうえお", 10, L"あいうえお"},
        // No line starts with a full stop or a closing bracket, none ends with an opening one.
        {L"あいう。えお", 6, L"あい\nう。え\nお"},
        {L"あい「うえ」", 6, L"あい\n「う\nえ」"},
        // Latin words break at blanks, which go at the break.
        {L"Norvaq tool ok", 8, L"Norvaq\ntool ok"},
        {L"あいNorvaqです", 8, L"あい\nNorvaqで\nす"},
        // A word wider than the line breaks where it must.
        {L"abcdefghij", 4, L"abcd\nefgh\nij"},
        // The text's own breaks and empty lines stay.
        {L"ab\n\ncd", 10, L"ab\n\ncd"},
        {L"1. KVX-844DC 起動時", 12, L"1. KVX-844DC\n起動時"},
        {L"", 5, L""},
    };
    for (const Case& c : cases) EXPECT_EQ(WrapByWidth(c.text, c.width, Units), c.wrapped) << c.text;
}

TEST(WrapByWidth, NoLineIsWiderThanTheWidthUnlessOneCharacterIs) {
    const std::wstring text =
        L"Norvaqアップデート確認ツールに表示されるアップデート情報は、Norvaqホームページの"
        L"アップデート情報と同じですので、Norvaqアップデート確認ツールを使わなくても、"
        L"Norvaqホームページでアップデートの確認はできます。";
    for (int width : {1, 7, 20, 41, 100}) {
        const std::wstring wrapped = WrapByWidth(text, width, Units);
        std::wstring joined;
        std::size_t start = 0;
        while (start <= wrapped.size()) {
            const std::size_t end = std::min(wrapped.find(L'\n', start), wrapped.size());
            const std::wstring line = wrapped.substr(start, end - start);
            if (line.size() > 1) EXPECT_LE(Units(line), width) << width << ": " << line.size();
            joined += line;
            start = end + 1;
        }
        EXPECT_EQ(joined, text) << width;
    }
}

}  // namespace
