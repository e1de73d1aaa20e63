#include "about/TextWrap.h"

#include <vector>

namespace {

bool IsLatin(wchar_t c) {
    return c > L' ' && c < 0x7F && c != L'(' && c != L')' && c != L',' && c != L'.';
}

// Neither may begin a line: closing brackets, commas, full stops, small kana and the long mark.
bool ClosesLine(wchar_t c) {
    static const std::wstring closing =
        L")]}、。，．）］｝」』】〕〉》・：；？！ーぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ,.:;"
        L"?!%";
    return closing.find(c) != std::wstring::npos;
}

bool OpensLine(wchar_t c) {
    static const std::wstring opening = L"([{（［｛「『【〔〈《";
    return opening.find(c) != std::wstring::npos;
}

// The pieces between which a line may break, in order; blanks are pieces of their own.
std::vector<std::wstring> Pieces(const std::wstring& line) {
    std::vector<std::wstring> pieces;
    bool glue = false;  // the next character joins the last piece
    for (std::size_t i = 0; i < line.size(); ++i) {
        const wchar_t c = line[i];
        const bool joinsLatin = !pieces.empty() && IsLatin(c) && !pieces.back().empty() &&
                                IsLatin(pieces.back().back());
        if (!pieces.empty() && c != L' ' && pieces.back() != L" " &&
            (glue || joinsLatin || ClosesLine(c)))
            pieces.back() += c;
        else
            pieces.emplace_back(1, c);
        glue = OpensLine(c);
    }
    return pieces;
}

void WrapLine(const std::wstring& line, int width,
              const std::function<int(const std::wstring&)>& extent, std::wstring& out) {
    std::wstring current;
    auto breakLine = [&] {
        while (!current.empty() && current.back() == L' ') current.pop_back();
        out += current;
        out += L'\n';
        current.clear();
    };
    for (const std::wstring& piece : Pieces(line)) {
        if (piece == L" " && current.empty()) continue;  // no line starts with a blank
        if (extent(current + piece) <= width || current.empty()) {
            current += piece;
        } else {
            breakLine();
            if (piece == L" ") continue;
            current = piece;
        }
        // A piece wider than a whole line goes character by character.
        while (extent(current) > width && current.size() > 1) {
            std::size_t fit = 1;
            while (fit + 1 < current.size() && extent(current.substr(0, fit + 1)) <= width) ++fit;
            const std::wstring rest = current.substr(fit);
            current.resize(fit);
            breakLine();
            current = rest;
        }
    }
    out += current;
}

}  // namespace

std::wstring WrapByWidth(const std::wstring& text, int width,
                         const std::function<int(const std::wstring&)>& extent) {
    std::wstring out;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(L'\n', start);
        WrapLine(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start),
                 width, extent, out);
        if (end == std::wstring::npos) break;
        out += L'\n';
        start = end + 1;
    }
    return out;
}
