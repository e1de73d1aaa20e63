#pragma once
// A text with trimming, forbidden characters, a byte limit in a code page and an empty-text
// rule. The rules act while typing (the text is corrected and a tip shown) or on commit (the
// value is kept); the item never reports an error otherwise.
#include "grid/PUPGPBase.h"

class PUPGPString : public PUPGPBase {
  public:
    PUPGPString(std::wstring name, std::wstring description, std::uintptr_t data);

    bool allowEmpty = true;
    bool fullWidthAllowed = true;
    // Switch of the full-width step: while it is off full-width characters are kept whatever
    // fullWidthAllowed says (no item turns it on).
    bool fullWidthCheck = false;
    int byteLimit = 0;       // bytes in codePage; 0 or less: no limit
    std::wstring trimChars;  // removed from both ends on commit
    std::wstring forbiddenChars;
    unsigned codePage = 0;  // the ANSI code page
    BalloonTip emptyTip{true, L"文字列が空のBalloonのタイトル", L"文字列が空のBalloonのメッセージ",
                        3};
    BalloonTip lengthTip{true, L"文字数制限のBalloonのタイトル", L"文字数制限のBalloonのメッセージ",
                         3};
    BalloonTip forbiddenTip{true, L"使用文字制限のBalloonのタイトル",
                            L"使用文字制限のBalloonメッセージ", 3};
    BalloonTip fullWidthTip{true, L"全角文字制限のBalloonのタイトル",
                            L"全角文字制限のBalloonメッセージ", 3};

    bool FilterInput(std::wstring& text, BalloonTip* tip) override;
    bool TextToVar(const std::wstring& text) override;
    std::unique_ptr<PUPGPBaseEdit> CreateInPlaceEdit(InPlaceEditSpec& spec) override;
};

// True for the characters of the wide and full-width East Asian forms.
bool IsFullWidthChar(wchar_t c);
