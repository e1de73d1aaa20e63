#pragma once
// Line breaking by width for texts that are mostly Japanese: a line may break between any two
// characters, except inside a run of Latin letters and digits (which breaks at its blanks, or
// between characters only when the run alone is wider than the line), before closing
// punctuation and after opening punctuation.
#include <functional>
#include <string>

// extent: the width of a piece of text in the caller's units (pixels of the dialog's font).
// The text's own line breaks stay; the blanks at a new break are dropped.
std::wstring WrapByWidth(const std::wstring& text, int width,
                         const std::function<int(const std::wstring&)>& extent);
