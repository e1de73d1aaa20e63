#include "nq/ui/help.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/frame.h>
#include <wx/fs_arc.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpdata.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/menu.h>

#include <dlfcn.h>

#include <map>
#include <memory>

#include "helpzip.h"
#include "nq/ui/app.h"

namespace nq::ui {

void ensureArchiveHandler() {
    static const bool added = [] {
        wxFileSystem::AddHandler(new wxArchiveFSHandler);
        // The books' pictures are PNGs; without the handler the page shows empty boxes.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
        return true;
    }();
    (void)added;
}

std::wstring helpBookFor(const std::wstring& helpFile) {
    std::wstring p = helpFile;
    for (wchar_t& c : p)
        if (c == L'\\') c = L'/';
    size_t dot = p.find_last_of(L'.');
    size_t slash = p.find_last_of(L'/');
    if (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash)) {
        std::wstring ext = p.substr(dot + 1);
        for (wchar_t& c : ext) c = towlower(c);
        if (ext == L"chm") p = p.substr(0, dot) + L".htb";
    }
    return p;
}

namespace {

// The help window as wx makes it, with two changes. It gets a window group of its own: under
// GTK a running modal dialog keeps every window of its group from input, and wx would add a grab
// of its own and run a nested loop until the help window closes, blocking the dialog that asked.
// And it is shown without that grab.
class BookController : public wxHtmlHelpController {
  public:
    BookController() : wxHtmlHelpController(wxHF_DEFAULT_STYLE | wxHF_FRAME) {}

    bool showTopic(int topic) {
        CreateHelpWindow();
        const bool shown = m_helpWindow && m_helpWindow->Display(topic);
        bringForward();
        return shown;
    }
    bool showContents() {
        CreateHelpWindow();
        const bool shown = m_helpWindow && m_helpWindow->DisplayContents();
        bringForward();
        return shown;
    }
    // The frame around the help window; wx forgets the window when the user closes it. (wx's
    // FindTopLevelWindow can name another window of the program.)
    wxTopLevelWindow* window() {
        auto* w = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(GetHelpWindow()));
        return w && !w->IsBeingDeleted() ? w : nullptr;
    }

  protected:
    wxHtmlHelpFrame* CreateHelpFrame(wxHtmlHelpData* data) override {
        wxHtmlHelpFrame* frame = wxHtmlHelpController::CreateHelpFrame(data);
        ownWindowGroup(frame);
        return frame;
    }

  private:
    void bringForward() {
        wxTopLevelWindow* w = window();
        if (w) raiseWindow(w);
    }
};

std::map<std::wstring, std::unique_ptr<BookController>>& controllers() {
    // Never destroyed: wx may already be gone when statics are.
    static auto& all = *new std::map<std::wstring, std::unique_ptr<BookController>>;
    return all;
}

// The controller of a book that exists and loads, or null. One per book for the program's life.
BookController* controllerFor(const std::wstring& helpFile) {
    const std::wstring book = helpBookFor(helpFile);
    if (!wxFileName::FileExists(book) || !wxFileName::IsFileReadable(book)) return nullptr;
    ensureArchiveHandler();
    auto& ctl = controllers()[book];
    if (!ctl) {
        wxLogNull quiet;  // a broken book is the caller's to report
        auto c = std::make_unique<BookController>();
        if (!c->AddBook(wxFileName(book), false)) return nullptr;
        ctl = std::move(c);
    }
    return ctl.get();
}

BookController* openController(const std::wstring& helpFile) {
    auto it = controllers().find(helpBookFor(helpFile));
    return it == controllers().end() || !it->second ? nullptr : it->second.get();
}

}  // namespace

bool showHelpContext(const std::wstring& helpFile, int topic) {
    BookController* ctl = controllerFor(helpFile);
    if (!ctl || ctl->GetHelpData()->FindPageById(topic).empty()) return false;
    wxLogNull quiet;
    return ctl->showTopic(topic);
}

bool showHelpContents(const std::wstring& helpFile) {
    BookController* ctl = controllerFor(helpFile);
    if (!ctl) return false;
    wxLogNull quiet;
    return ctl->showContents();
}

wxTopLevelWindow* helpWindowOf(const std::wstring& helpFile) {
    BookController* ctl = openController(helpFile);
    return ctl ? ctl->window() : nullptr;
}

std::wstring shownHelpTitle(const std::wstring& helpFile) {
    BookController* ctl = openController(helpFile);
    if (!ctl || !ctl->window() || !ctl->GetHelpWindow()) return {};
    return ctl->GetHelpWindow()->GetHtmlWindow()->GetOpenedPageTitle().ToStdWstring();
}

bool anyHelpWindowOpen() {
    for (auto& [book, ctl] : controllers())
        if (ctl && ctl->window()) return true;
    return false;
}

void closeHelpWindows() {
    for (auto& [book, ctl] : controllers())
        if (ctl)
            if (wxTopLevelWindow* w = ctl->window()) w->Close(true);
}

namespace {

constexpr unsigned kKeyF1 = 0xffbe;                  // the toolkit's key value of F1
constexpr unsigned kShiftControlAlt = 1u | 4u | 8u;  // its modifier bits

struct MenuHelpKey {
    std::function<void(int)> onMenuEntry;
    int highlighted = 0;
    std::map<void*, unsigned long> hooks;  // open menu's widget -> its key handler
};

// F1 in an open menu: the menu has the keyboard, so the key never reaches wx. The menu closes
// as with Escape, and the entry's help follows once it has.
int onMenuKey(void* widget, void* event, void* data) {
    using KeyVal = int (*)(const void*, unsigned*);
    using State = int (*)(const void*, unsigned*);
    using Cancel = void (*)(void*);
    static const auto keyval =
        reinterpret_cast<KeyVal>(dlsym(RTLD_DEFAULT, "gdk_event_get_keyval"));
    static const auto state = reinterpret_cast<State>(dlsym(RTLD_DEFAULT, "gdk_event_get_state"));
    static const auto cancel =
        reinterpret_cast<Cancel>(dlsym(RTLD_DEFAULT, "gtk_menu_shell_cancel"));
    unsigned key = 0, mods = 0;
    if (!keyval || !state || !keyval(event, &key) || key != kKeyF1) return 0;
    state(event, &mods);
    if (mods & kShiftControlAlt) return 0;
    auto* help = static_cast<MenuHelpKey*>(data);
    const int id = help->highlighted;
    std::function<void(int)> show = help->onMenuEntry;
    if (cancel) cancel(widget);
    wxTheApp->CallAfter([show, id] { show(id); });
    return 1;
}

void connectMenuKey(MenuHelpKey& help, wxMenu* menu) {
    using Connect = unsigned long (*)(void*, const char*, void*, void*, void*, int);
    static const auto connect =
        reinterpret_cast<Connect>(dlsym(RTLD_DEFAULT, "g_signal_connect_data"));
    if (!connect || !menu || !menu->m_menu || help.hooks.count(menu->m_menu)) return;
    help.hooks[menu->m_menu] = connect(menu->m_menu, "key-press-event",
                                       reinterpret_cast<void*>(&onMenuKey), &help, nullptr, 0);
}

void disconnectMenuKey(MenuHelpKey& help, wxMenu* menu) {
    using Disconnect = void (*)(void*, unsigned long);
    static const auto disconnect =
        reinterpret_cast<Disconnect>(dlsym(RTLD_DEFAULT, "g_signal_handler_disconnect"));
    if (!menu) return;
    auto it = help.hooks.find(menu->m_menu);
    if (it == help.hooks.end()) return;
    if (disconnect && it->second) disconnect(it->first, it->second);
    help.hooks.erase(it);
}

}  // namespace

void bindHelpKey(wxFrame* frame, std::function<void()> onWindow,
                 std::function<void(int menuId)> onMenuEntry) {
    frame->Bind(wxEVT_CHAR_HOOK, [onWindow](wxKeyEvent& e) {
        if (e.GetKeyCode() == WXK_F1 && e.GetModifiers() == wxMOD_NONE) return onWindow();
        e.Skip();
    });
    auto help = std::make_shared<MenuHelpKey>();
    help->onMenuEntry = std::move(onMenuEntry);
    frame->Bind(wxEVT_MENU_OPEN, [help](wxMenuEvent& e) {
        if (help->hooks.empty()) help->highlighted = 0;
        connectMenuKey(*help, e.GetMenu());
        e.Skip();
    });
    frame->Bind(wxEVT_MENU_CLOSE, [help](wxMenuEvent& e) {
        disconnectMenuKey(*help, e.GetMenu());
        e.Skip();
    });
    frame->Bind(wxEVT_MENU_HIGHLIGHT, [help](wxMenuEvent& e) {
        help->highlighted = e.GetMenuId() > 0 ? e.GetMenuId() : 0;
        e.Skip();
    });
}

}  // namespace nq::ui
