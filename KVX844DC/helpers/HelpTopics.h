#pragma once
// The collector manager's help: the string ids of its two books' file names, and every topic
// its windows open in them.
enum HelpBookName : unsigned {
    kHelpBookManager = 2303,  // "KVX844DCManager.chm": ヘルプ(H)... and the dialogs' ヘルプ
    kHelpBookGuide = 2304,    // "KVX844DC_intro.chm": 操作ガイド(O)...
};

enum HelpTopic : int {
    kHelpTopicStart = 0,             // a book's start page (the main window's help menu)
    kHelpTopicSettings = 30740,      // the 詳細設定 dialog
    kHelpTopicProperty = 170414090,  // the data set's プロパティ dialog
};

// "ヘルプファイル <%s> が起動できません。", with the book's file name: a book that did not open.
inline constexpr unsigned kTextHelpUnopened = 5036;
