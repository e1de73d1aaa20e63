// The description pane's lines: wrapped at the width, cut with "…" where the text goes on past
// the pane's last line or past its width.
#include <gtest/gtest.h>

#include "pages/DescriptionLines.h"

namespace {

// Every character one unit wide, "…" too.
int Width(const std::wstring& text) {
    return static_cast<int>(text.size());
}

TEST(DescriptionLines, WrapAndCutWithAnEllipsis) {
    const struct {
        const wchar_t* text;
        int width, maxLines;
        std::vector<std::wstring> want;
    } cases[] = {
        {L"abcdef", 6, 2, {L"abcdef"}},
        {L"abcdefgh", 4, 2, {L"abcd", L"efgh"}},
        {L"abcdefghi", 4, 2, {L"abcd", L"efg…"}},  // one character left over
        {L"ab\ncd\nef", 4, 2, {L"ab", L"cd…"}},    // a paragraph left over
        {L"ab\ncd", 4, 2, {L"ab", L"cd"}},
        {L"ab\n\ncd", 4, 3, {L"ab", L"", L"cd"}},  // an empty line stays
        {L"abcd", 4, 1, {L"abcd"}},
        {L"abcde", 4, 1, {L"abc…"}},
        {L"abc", 0, 2, {L"…", L"…"}},  // nothing fits: each line says so
        {L"abc", 4, 0, {}},
        {L"", 4, 2, {L""}},
        {L"漢字の説明です", 3, 2, {L"漢字の", L"説明…"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << " lines " << c.maxLines);
        EXPECT_EQ(DescriptionLines(c.text, c.width, c.maxLines, Width), c.want);
    }
}

TEST(DescriptionLines, AHeadingIsCutToOneLine) {
    EXPECT_EQ(EllipsizedLine(L"KVX-848-TC", 10, Width), L"KVX-848-TC");
    EXPECT_EQ(EllipsizedLine(L"KVX-848-TC", 6, Width), L"KVX-8…");
    EXPECT_EQ(EllipsizedLine(L"KVX", 0, Width), L"…");
}

}  // namespace
