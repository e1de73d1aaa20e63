#include "helpers/MessageBox_ui.h"

#include <dlfcn.h>
#include <wx/dcscreen.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>

#include <string_view>

#include "text/LoadText.h"

namespace {

// The window manager's icon and its minimize, maximize and close buttons, with their margins.
constexpr int kTitleBarButtons = 120;

// GTK's message box is made and shown inside wx's ShowModal, where wx offers no say in its
// size: a hook on GTK's "show" signal widens it as it shows. The toolkit's calls are looked up
// in the toolkit wx has loaded.
struct ShowHook {
    using Lookup = unsigned (*)(const char*, unsigned long);
    using WidgetType = unsigned long (*)();
    using AddHook = unsigned long (*)(unsigned, unsigned,
                                      int (*)(void*, unsigned, const void*, void*), void*,
                                      void (*)(void*));
    using RemoveHook = void (*)(unsigned, unsigned long);
    using Peek = void* (*)(const void*);
    using SizeRequest = void (*)(void*, int, int);
    using TypeName = const char* (*)(void*);

    explicit ShowHook(int width) : width_(width) {
        const auto lookup = reinterpret_cast<Lookup>(dlsym(RTLD_DEFAULT, "g_signal_lookup"));
        const auto widgetType =
            reinterpret_cast<WidgetType>(dlsym(RTLD_DEFAULT, "gtk_widget_get_type"));
        const auto add =
            reinterpret_cast<AddHook>(dlsym(RTLD_DEFAULT, "g_signal_add_emission_hook"));
        remove_ =
            reinterpret_cast<RemoveHook>(dlsym(RTLD_DEFAULT, "g_signal_remove_emission_hook"));
        if (!lookup || !widgetType || !add || !remove_ || !Peek_() || !Size_() || !Name_()) return;
        signal_ = lookup("show", widgetType());
        if (signal_ != 0) hook_ = add(signal_, 0, &OnShow, this, nullptr);
    }
    ~ShowHook() {
        if (hook_ != 0) remove_(signal_, hook_);
    }
    ShowHook(const ShowHook&) = delete;
    ShowHook& operator=(const ShowHook&) = delete;

  private:
    static Peek Peek_() {
        static const auto f = reinterpret_cast<Peek>(dlsym(RTLD_DEFAULT, "g_value_peek_pointer"));
        return f;
    }
    static SizeRequest Size_() {
        static const auto f =
            reinterpret_cast<SizeRequest>(dlsym(RTLD_DEFAULT, "gtk_widget_set_size_request"));
        return f;
    }
    static TypeName Name_() {
        static const auto f =
            reinterpret_cast<TypeName>(dlsym(RTLD_DEFAULT, "g_type_name_from_instance"));
        return f;
    }
    static int OnShow(void*, unsigned, const void* params, void* data) {
        void* widget = Peek_()(params);
        const char* type = widget ? Name_()(widget) : nullptr;
        if (type && std::string_view(type) == "GtkMessageDialog")
            Size_()(widget, static_cast<ShowHook*>(data)->width_, -1);
        return 1;  // stays for the next show
    }

    int width_;
    RemoveHook remove_ = nullptr;
    unsigned signal_ = 0;
    unsigned long hook_ = 0;
};

}  // namespace

int TitleBarWidth(const std::wstring& title) {
    wxScreenDC dc;
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold());
    return dc.GetTextExtent(title).x + kTitleBarButtons;
}

int DoMessageBox(const std::wstring& prompt, long style, wxWindow* parent) {
    const std::wstring caption = kvx844dc::LoadText(57344);
    wxMessageDialog box(parent, prompt, caption, style);
    ShowHook widen(TitleBarWidth(caption));
    return box.ShowModal();
}
