/*
 * Answers which commands exist, where they appear, when they may run and which key starts them.
 * The tables are static locals, built at the first call and kept until the program ends, so
 * references and pointers into them stay valid. CommandStateOf finds a command's rule through
 * FindCommand and applies it to the caller's ViewState. CommandOfNavigationKey reads the arrow-key
 * bindings out of the menu texts themselves, so editing a text after its tab also changes the key.
 */
#include "view/ViewCommands.h"

#include <string_view>

#include <algorithm>

namespace curvex {

using namespace cmd;

const std::vector<ViewCommand>& ViewCommands() {
    // Arrow characters after the tab must match the strings in CommandOfNavigationKey byte for
    // byte, or the key stops working. The last two rows have no text but are needed: without them
    // CommandStateOf would report Home and End as disabled.
    static const std::vector<ViewCommand> commands = {
        {kOpen, "開く(&O)...\tCtrl+O", Enable::Always},
        {kSaveAll, "全データ上書き保存(&S)\tCtrl+S", Enable::SlotInUse},
        {kSaveAs, "全データ名前を付けて保存(&A)...\tCtrl+W", Enable::SlotInUse},
        {kSaveShownRange, "表示範囲を保存(&D)...", Enable::SlotInUse},
        {kTextExport, "データをテキスト形式で保存(&T)...", Enable::SlotInUse},
        {kPrint, "印刷(&P)...\tCtrl+P", Enable::SlotInUse},
        {kPrintPreview, "印刷プレビュー(&V)", Enable::SlotInUse},
        {kPrintSetup, "プリンタの設定(&R)...", Enable::Always},
        {kPrintDataList, "データ一覧印刷(&L)", Enable::Always},
        {kExit, "アプリケーションの終了(&X)", Enable::Always},
        {kCopy, "画面をクリップボードにコピー\tCtrl+C", Enable::Always},
        {kRecordConditions, "記録条件の編集(&I)...\tCtrl+M", Enable::SlotInUse},
        {kDeleteChannels, "指定Ch.データ削除(&E)...\tCtrl+K", Enable::SlotInUse},
        {kSort, "Ch.データ並び替え(&O)...", Enable::SlotInUse},
        {kToolBar, "ツール バー(&T)", Enable::Bar},
        {kStatusBar, "ステータス バー(&S)", Enable::Bar},
        {kDataList, "データ一覧表示(&L)...\tCtrl+L", Enable::DataList},
        {kColourView, "データ表示部の色を切り替え\tCtrl+V", Enable::Always},
        {kZoomIn, "倍率アップ\tCtrl+↑", Enable::SlotInUse},
        {kZoomOut, "倍率ダウン\tCtrl+↓", Enable::Zoomed},
        {kUndoZoom, "拡大を元に戻す(&F)", Enable::Zoomed},
        {kCursorLeft, "ABカーソル左移動\tCtrl+←", Enable::SlotInUse},
        {kCursorRight, "ABカーソル右移動\tCtrl+→", Enable::SlotInUse},
        {kGraphLeft, "グラフ左移動\tShift+←", Enable::Zoomed},
        {kGraphRight, "グラフ右移動\tShift+→", Enable::Zoomed},
        {kGraphUp, "グラフ上移動\tShift+↑", Enable::Zoomed},
        {kGraphDown, "グラフ下移動\tShift+↓", Enable::Zoomed},
        {kChannel1 + 0, "ﾁｬﾝﾈﾙ01\tCtrl+1", Enable::Channel},
        {kChannel1 + 1, "ﾁｬﾝﾈﾙ02\tCtrl+2", Enable::Channel},
        {kChannel1 + 2, "ﾁｬﾝﾈﾙ03\tCtrl+3", Enable::Channel},
        {kChannel1 + 3, "ﾁｬﾝﾈﾙ04\tCtrl+4", Enable::Channel},
        {kChannel1 + 4, "ﾁｬﾝﾈﾙ05\tCtrl+5", Enable::Channel},
        {kChannel1 + 5, "ﾁｬﾝﾈﾙ06\tCtrl+6", Enable::Channel},
        {kChannel1 + 6, "ﾁｬﾝﾈﾙ07\tCtrl+7", Enable::Channel},
        {kChannel1 + 7, "ﾁｬﾝﾈﾙ08\tCtrl+8", Enable::Channel},
        {kColours, "グラフカラー変更(&C)...", Enable::Always},
        {kCalcRange, "Max.Min.Avg.計算時間設定(&R)...\tCtrl+R", Enable::SlotInUse},
        {kUnitSwitch, "単位切り替え ﾟC<-->ﾟF(&U)", Enable::Always},
        {kFullScale, "縦軸フルスケール設定(&S)...", Enable::Always},
        {kOversea, "国外で使用する場合(&O)...", Enable::Always},
        {kHelpFinder, "トピックの検索(&H)", Enable::Always},
        {kContextHelp, "ヘルプの対象を指定(&W)\tShift+F1", Enable::Always},
        {kAbout, "カーヴェクスについて(&A)...", Enable::Always},
        {kHome, "", Enable::Always},
        {kEnd, "", Enable::Always},
    };
    return commands;
}

// A linear search by id that gives null for an id without a row, so callers must test the result.
const ViewCommand* FindCommand(int id) {
    const auto& all = ViewCommands();
    auto it =
        std::find_if(all.begin(), all.end(), [id](const ViewCommand& c) { return c.id == id; });
    return it == all.end() ? nullptr : &*it;
}

const std::vector<MenuDef>& MainMenus() {
    static const std::vector<MenuDef> menus = {
        {"ファイル(&F)",
         {kOpen, kSaveAll, kSaveAs, kSaveShownRange, 0, kTextExport, 0, kPrint, kPrintPreview,
          kPrintSetup, kPrintDataList, 0, kRecentFile1, 0, kExit}},
        {"編集(&E)", {kCopy, 0, kRecordConditions, kDeleteChannels, kSort}},
        {"表示(&V)",
         {kToolBar, kStatusBar, 0, kDataList, kColourView, 0, kChannel1, kChannel1 + 1,
          kChannel1 + 2, kChannel1 + 3, kChannel1 + 4, kChannel1 + 5, kChannel1 + 6,
          kChannel1 + 7}},
        {"グラフ(&G)",
         {kZoomIn, kZoomOut, kUndoZoom, 0, kCursorLeft, kCursorRight, 0, kGraphLeft, kGraphRight,
          kGraphUp, kGraphDown}},
        {"設定(&S)", {kColours, kCalcRange, kUnitSwitch, kFullScale, 0, kOversea}},
        {"ヘルプ(&H)", {kHelpFinder, kContextHelp, 0, kAbout}},
    };
    return menus;
}

const std::vector<int>& ContextMenuItems() {
    // These ids come from the same command table, so an entry here shares its text and enable rule
    // with the main menu.
    static const std::vector<int> items = {
        kDataList,    0, kZoomIn,     kZoomOut, kUndoZoom,   0, kCursorLeft,
        kCursorRight, 0, kUnitSwitch, kColours, kColourView, 0, kCopy};
    return items;
}

const std::vector<int>& ToolBarItems() {
    static const std::vector<int> items = {kOpen,    kSaveAll,  0, kDataList, 0, kZoomIn,
                                           kZoomOut, kUndoZoom, 0, kPrint,    0, kHelpFinder};
    return items;
}

CommandUi CommandStateOf(int id, const ViewState& s) {
    // The eight recent-file ids have no rows in the command table, so they are answered before the
    // lookup that would disable them.
    if (id >= kRecentFile1 && id < kRecentFile1 + 8) return {true, false};
    const ViewCommand* c = FindCommand(id);
    // An id without a row is disabled and unchecked. kPrintDirect is one of these, so its state
    // has to be asked through kPrint.
    if (!c) return {};
    switch (c->rule) {
        case Enable::Always:
            return {true, false};
        case Enable::SlotInUse:
            return {s.anyInUse, false};
        case Enable::Zoomed:
            return {s.zoomed, false};
        case Enable::DataList:
            // Without its window the entry stays as it is enabled, only never checked.
            if (!s.dataListWindow) return {true, false};
            return {s.anyInUse, s.dataListVisible};
        case Enable::Channel: {
            // The table gives this rule only to kChannel1 + 0 to + 7, which keeps n within the
            // arrays of eight: 32790 gives n = 2, the third channel. A new row with this rule must
            // stay in that range.
            const int n = id - kChannel1;
            // The shown flag of an unused slot may still be set, so the check mark needs both
            // flags.
            return {s.inUse[n], s.shown[n] && s.inUse[n]};
        }
        case Enable::Bar:
            // Only the tool bar and status bar rows carry this rule, so an id other than kToolBar
            // means the status bar.
            return {true, id == kToolBar ? s.toolBarShown : s.statusBarShown};
        case Enable::NotHere:
            return {};
    }
    return {};
}

const std::vector<KeyBinding>& ExtraKeys() {
    static const std::vector<KeyBinding> keys = {
        {kHome, kKeyHome, false, false},
        {kEnd, kKeyEnd, false, false},
    };
    return keys;
}

// Looks through ExtraKeys first, then through the accelerators in the menu texts. For the left
// arrow with Ctrl, the text after the tab loses its five-character "Ctrl+", the rest equals the
// left arrow's string, and kCursorLeft is returned.
int CommandOfNavigationKey(int key, bool ctrl, bool shift) {
    for (const KeyBinding& k : ExtraKeys())
        if (k.key == key && k.ctrl == ctrl && k.shift == shift) return k.id;
    static const struct {
        Key key;
        const char* utf8;
    } arrows[] = {{kKeyUp, "↑"}, {kKeyDown, "↓"}, {kKeyLeft, "←"}, {kKeyRight, "→"}};
    for (const ViewCommand& c : ViewCommands()) {
        const std::string_view text = c.text;
        const std::size_t tab = text.find('\t');
        // A text without a tab has no accelerator.
        if (tab == std::string_view::npos) continue;
        std::string_view accel = text.substr(tab + 1);
        bool wantCtrl = false, wantShift = false;
        // Strips modifier names in whatever order they stand and stops after a round that finds
        // none. "Shift+F1" leaves "F1", which equals no arrow and so is passed over.
        for (bool more = true; more;) {
            more = false;
            if (accel.starts_with("Ctrl+")) {
                wantCtrl = more = true;
                accel.remove_prefix(5);
            } else if (accel.starts_with("Shift+")) {
                wantShift = more = true;
                accel.remove_prefix(6);
            }
        }
        // Modifiers must match exactly: an arrow with both Ctrl and Shift held finds nothing, as
        // no row asks for both.
        if (wantCtrl != ctrl || wantShift != shift) continue;
        for (const auto& a : arrows)
            if (a.key == key && accel == a.utf8) return c.id;
    }
    return 0;
}

}  // namespace curvex
