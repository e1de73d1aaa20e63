#pragma once
// String resources by id, in place of a program's string table and LoadString.
//
// Each program keeps its texts in a UTF-8 table file, one string per line:
//
//     # comment
//     2363<TAB>エラーが発生しました。 ( code = %d )
//     2423<TAB>設定ファイルの更新に失敗しました。\n( code = %d )
//
// The id is decimal (0 to 65535, as Windows string ids); the text follows the first tab to the
// end of the line; "\n", "\t" and "\\" in it stand for a line feed, a tab and a backslash (any
// other backslash is kept as it stands). Blank lines and lines beginning with "#" are skipped;
// a line feed or CR LF ends a line.
//
// The table is compiled into the program (nq_add_string_table in cmake/NqResources.cmake). A
// resource library is a shared library beside the program, named as the Windows one with ".so"
// for ".dll" (HubCfgTool.dll becomes HubCfgTool.so), built from a table file of the same form
// (nq_add_resource_library) and loaded with dlopen. While one is loaded it is the source of
// every text, as LoadString on a resource instance would make it: an id it lacks gives an empty
// text, not the program's own.
//
// All functions may be called from several threads at once.
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace nq::resources {

// A parsed table file.
class StringTable {
  public:
    StringTable() = default;

    // Parses the table format. A line that does not follow it (no tab, an id that is not a
    // decimal number up to 65535, an id given twice) is skipped; errors, when given, receives
    // one "line N: reason" line per skipped line. Text that is not UTF-8 becomes U+FFFD.
    static StringTable parse(std::string_view utf8, std::string* errors = nullptr);

    // The text of id, or null when the table has none.
    const std::wstring* find(unsigned id) const;
    std::size_t size() const { return strings_.size(); }

  private:
    std::unordered_map<unsigned, std::wstring> strings_;
};

// A resource library opened with dlopen. Closing it (the destructor) invalidates nothing that
// was handed out: texts are copies.
class Library {
  public:
    // Null when the file is missing, cannot be loaded or is no resource library (it lacks the
    // table entry point); the reason goes to the diagnostic log only, as a missing library is
    // an ordinary case.
    static std::unique_ptr<Library> open(const std::string& path);
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    const StringTable& strings() const { return strings_; }
    const std::string& path() const { return path_; }

  private:
    Library(void* handle, std::string path, StringTable strings);
    void* handle_;
    std::string path_;
    StringTable strings_;
};

// Where a program's resource library lies: the program's folder and the given file name
// ("HubCfgTool.so"), or the program's own file name with ".so" appended when name is empty.
std::string libraryPathBesideProgram(const std::string& name = {});

// The process's resource library, as the application object's resource instance: while one
// is loaded, loadString takes every text from it. loadResourceLibrary replaces a library loaded
// before and returns false (leaving none loaded) when the library did not load.
bool loadResourceLibrary(const std::string& path);
void unloadResourceLibrary();
bool resourceLibraryLoaded();

// LoadString: the text of id from the loaded resource library, else from the program's own
// table; an empty text when the chosen source lacks the id.
std::wstring loadString(const StringTable& own, unsigned id);

// Entry point of a resource library (what nq_add_resource_library builds): the table file's
// bytes and their count.
inline constexpr const char* kLibraryEntryPoint = "NqResourceStringTable";
using LibraryEntryPoint = const char* (*)(std::size_t* size);

// A table text with its "%s" conversions filled in order from texts, and "%%" as "%". Any other
// conversion, and a "%s" beyond the texts given, stays as it is written: a text from a resource
// library is data and cannot make this read what it was not given.
std::wstring fillTexts(const std::wstring& text, std::initializer_list<std::wstring> texts);

}  // namespace nq::resources
