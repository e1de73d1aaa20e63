/*
 * Fills lines one character at a time for as long as the caller's measure says they fit, then cuts
 * the surplus and marks it. Both public functions leave the shortening to one helper, and widths
 * come solely from the measure passed in.
 */
#include "pages/DescriptionLines.h"

namespace {

constexpr wchar_t kEllipsis[] = L"\u2026";

// The line shortened until it and "…" fit.
std::wstring WithEllipsis(std::wstring line, int width, const TextWidthFn& measure) {
    while (!line.empty() && measure(line + kEllipsis) > width) line.pop_back();
    // When not even one character fits beside it, the ellipsis comes back alone.
    return line + kEllipsis;
}

}  // namespace

std::wstring EllipsizedLine(const std::wstring& text, int width, const TextWidthFn& measure) {
    return measure(text) <= width ? text : WithEllipsis(text, width, measure);
}

std::vector<std::wstring> DescriptionLines(const std::wstring& text, int width, int maxLines,
                                           const TextWidthFn& measure) {
    std::vector<std::wstring> lines;
    if (maxLines <= 0) return lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(L'\n', start);
        const std::wstring paragraph =
            text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        std::wstring line;
        for (const wchar_t ch : paragraph) {
            // An empty line takes its character unmeasured, so a very narrow pane still moves
            // forward.
            if (!line.empty() && measure(line + ch) > width) {
                lines.push_back(line);
                line.clear();
            }
            line += ch;
        }
        // Pushed even when empty: "a\n\nb" gives three lines, an empty text one.
        lines.push_back(line);
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    const bool more = static_cast<int>(lines.size()) > maxLines;
    if (more) lines.resize(static_cast<std::size_t>(maxLines));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool last = i + 1 == lines.size();
        // A single character wider than the pane is cut too.
        if ((last && more) || measure(lines[i]) > width)
            lines[i] = WithEllipsis(lines[i], width, measure);
    }
    return lines;
}
