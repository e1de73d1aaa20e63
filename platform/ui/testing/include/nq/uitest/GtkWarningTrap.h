#pragma once
// GTK's own warnings and criticals (log domain "Gtk") caught while a window test runs: a control
// sized before its window has a size, or a widget used before it exists, shows there long before
// it shows on the screen. Other domains pass untouched (dconf's and GIO's warnings without a
// D-Bus session say nothing about our windows). Every message still reaches glib's usual output.
//
// Install() before wx starts GTK (before wxEntryStart), then look at Taken() once the window is
// up. The program links glib through wx, but its headers are not part of the build: the two
// calls are looked up in the running process and the few types below mirror glib's stable ABI
// (since 2.50).
#include <dlfcn.h>
#include <sys/types.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace xtest {

class GtkWarningTrap {
  public:
    // The one trap of the process: glib takes a single log writer, and setting a second one ends
    // the process, so only the first call installs it.
    static GtkWarningTrap& Install() {
        static GtkWarningTrap trap;
        return trap;
    }

    // Whether the writer is in place (false: glib is not in the process, nothing is caught).
    bool Installed() const { return installed_; }

    // "Gtk-CRITICAL: text" lines, oldest first.
    std::vector<std::string> Taken() const {
        std::lock_guard lock(mutex_);
        return taken_;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        taken_.clear();
    }
    // The lines in one text, for a test's failure message.
    std::string Report() const {
        std::string out;
        for (const std::string& line : Taken()) out += line + "\n";
        return out;
    }

  private:
    // glib's GLogField, GLogLevelFlags bits and GLogWriterOutput values.
    struct LogField {
        const char* key;
        const void* value;
        ssize_t length;
    };
    enum : int { kError = 1 << 2, kCritical = 1 << 3, kWarning = 1 << 4 };
    enum : int { kUnhandled = 0 };
    using Writer = int (*)(int level, const LogField* fields, size_t n, void* data);
    using SetWriter = void (*)(Writer writer, void* data, void (*destroy)(void*));

    GtkWarningTrap() {
        auto set = reinterpret_cast<SetWriter>(dlsym(RTLD_DEFAULT, "g_log_set_writer_func"));
        defaultWriter_ = reinterpret_cast<Writer>(dlsym(RTLD_DEFAULT, "g_log_writer_default"));
        if (!set || !defaultWriter_) return;
        set(&GtkWarningTrap::Write, this, nullptr);
        installed_ = true;
    }

    static std::string FieldText(const LogField& f) {
        if (!f.value) return {};
        const char* text = static_cast<const char*>(f.value);
        return f.length < 0 ? std::string(text) : std::string(text, static_cast<size_t>(f.length));
    }

    static int Write(int level, const LogField* fields, size_t n, void* data) {
        auto* self = static_cast<GtkWarningTrap*>(data);
        const int kind = level & (kError | kCritical | kWarning);
        if (kind) {
            std::string domain, message;
            for (size_t i = 0; i < n; ++i) {
                if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0)
                    domain = FieldText(fields[i]);
                else if (std::strcmp(fields[i].key, "MESSAGE") == 0)
                    message = FieldText(fields[i]);
            }
            if (domain == "Gtk") {
                const char* name = kind & kError      ? "ERROR"
                                   : kind & kCritical ? "CRITICAL"
                                                      : "WARNING";
                std::lock_guard lock(self->mutex_);
                self->taken_.push_back(domain + "-" + name + ": " + message);
            }
        }
        return self->defaultWriter_ ? self->defaultWriter_(level, fields, n, nullptr) : kUnhandled;
    }

    Writer defaultWriter_ = nullptr;
    bool installed_ = false;
    mutable std::mutex mutex_;
    std::vector<std::string> taken_;
};

}  // namespace xtest
