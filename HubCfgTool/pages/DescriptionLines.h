#pragma once
// The lines of the description pane: a text broken into lines of whole characters that fit the
// pane's width ("\n" breaking as well), as many as its height holds; where the text goes on
// past the last line or past the width of a single line, that line ends in "…" instead, so
// that the pane never cuts a text without saying so.
#include <functional>
#include <string>
#include <vector>

// How wide a text is drawn.
using TextWidthFn = std::function<int(const std::wstring&)>;

// The lines for a pane of width and at most maxLines lines.
std::vector<std::wstring> DescriptionLines(const std::wstring& text, int width, int maxLines,
                                           const TextWidthFn& measure);

// One line that fits width, ending in "…" when the text had to be cut.
std::wstring EllipsizedLine(const std::wstring& text, int width, const TextWidthFn& measure);
