#pragma once
// In-process components: our stand-in for COM in-process servers and their self-registration.
//
// A component library (a control) is a shared library that exports, with C linkage:
//
//     HRESULT DllGetClassObject(const Guid* clsid, const Guid* iid, void** out);
//     HRESULT DllCanUnloadNow();
//     HRESULT DllRegisterServer();
//     HRESULT DllUnregisterServer();
//
// DllGetClassObject stores in *out a ClassFactory* for iid IID_IClassFactory (the factory lives
// as long as the library) and returns S_OK, or CLASS_E_CLASSNOTAVAILABLE for a class id the
// library does not serve. DllRegisterServer writes the library's classes into the settings store
// with registerServer() below; DllUnregisterServer removes them with unregisterServer(). None of
// them throws.
//
// Where a class lives is found as on Windows, in the settings store:
//   HKCR\CLSID\{clsid}                  default: the type name
//   HKCR\CLSID\{clsid}\InprocServer32   default: the library's absolute path; ThreadingModel
//   HKCR\CLSID\{clsid}\ProgID           default: the ProgID
//   HKCR\<ProgID>\CLSID                 default: {clsid}
// A library, once loaded, stays loaded for the life of the process: the objects it made, the
// window classes it registered and their vtables all live in it.
//
// Objects are apartment-threaded: create and call them on the thread that owns their windows
// (the window thread). Nothing here locks.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace nq::com {

// ---- result codes (the values COM gives them) ----
using HRESULT = std::int32_t;
constexpr HRESULT hr(std::uint32_t v) {
    return static_cast<HRESULT>(v);
}
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = hr(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = hr(0x80004002);
inline constexpr HRESULT E_POINTER = hr(0x80004003);
inline constexpr HRESULT E_FAIL = hr(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = hr(0x8000FFFF);
inline constexpr HRESULT E_OUTOFMEMORY = hr(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = hr(0x80070057);
inline constexpr HRESULT HRESULT_MOD_NOT_FOUND = hr(0x8007007E);  // the library cannot be loaded
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = hr(0x80020003);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = hr(0x80020005);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = hr(0x80020006);
inline constexpr HRESULT DISP_E_EXCEPTION = hr(0x80020009);
inline constexpr HRESULT DISP_E_OVERFLOW = hr(0x8002000A);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = hr(0x8002000E);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = hr(0x80040111);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = hr(0x80040154);
inline constexpr HRESULT SELFREG_E_TYPELIB = hr(0x80040200);
inline constexpr HRESULT SELFREG_E_CLASS = hr(0x80040201);
inline constexpr HRESULT CO_E_CLASSSTRING = hr(0x800401F3);  // neither a class id nor a ProgID
inline constexpr HRESULT CO_E_ERRORINDLL = hr(0x800401F9);   // the library lacks an export
inline constexpr HRESULT CTL_E_OUTOFMEMORY = hr(0x800A0007);

constexpr bool succeeded(HRESULT h) {
    return h >= 0;
}
constexpr bool failed(HRESULT h) {
    return h < 0;
}
// "0x80040200", for messages.
std::string hresultText(HRESULT h);

// A failure inside an object's member, carried to the dispatch boundary as its code.
class Error : public std::runtime_error {
  public:
    explicit Error(HRESULT code, const std::string& what = "com error")
        : std::runtime_error(what), code_(code) {}
    HRESULT code() const { return code_; }

  private:
    HRESULT code_;
};

// ---- class ids ----
struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};
    bool operator==(const Guid&) const = default;
};
// "{577181A8-27CA-11D5-A6D2-00010321FCD0}", braces optional, any case.
std::optional<Guid> parseGuid(std::string_view text);
// Upper case with braces, as the store keeps it.
std::string toString(const Guid& g);
// For constants in code: the text must be a valid class id.
Guid guid(std::string_view text);

// ---- variants ----
enum class VarType : std::uint16_t {
    Empty = 0,
    Null = 1,
    I2 = 2,
    I4 = 3,
    R8 = 5,
    Bstr = 8,
    Dispatch = 9,  // here: a font object (FontDisp) or none
    Bool = 11,
};

// What a font object carries across an interface (the stock Font property, the ambient Font).
struct FontDesc {
    std::wstring name = L"MS UI Gothic";
    double points = 9;
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    int charset = 128;
    bool operator==(const FontDesc&) const = default;
};
using FontRef = std::shared_ptr<const FontDesc>;

class Variant {
  public:
    Variant() = default;  // Empty
    Variant(std::int16_t v) : v_(v) {}
    Variant(std::int32_t v) : v_(v) {}
    Variant(double v) : v_(v) {}
    Variant(bool v) : v_(v) {}
    Variant(std::wstring v) : v_(std::move(v)) {}
    Variant(const wchar_t* v) : v_(std::wstring(v)) {}
    Variant(const char*) = delete;  // narrow text would become a Bool
    Variant(FontRef f) : v_(std::move(f)) {}
    static Variant null() {
        Variant v;
        v.v_ = NullTag{};
        return v;
    }
    // OLE_COLOR values travel as I4 with the same 32 bits.
    static Variant color(std::uint32_t c) { return Variant(static_cast<std::int32_t>(c)); }
    // A font object argument of none (a null FontDisp).
    static Variant noObject() { return Variant(FontRef()); }

    VarType type() const;
    bool isEmpty() const { return type() == VarType::Empty; }

    // The value of a variant of exactly that type; Error(DISP_E_TYPEMISMATCH) otherwise.
    std::int16_t i2() const;
    std::int32_t i4() const;
    double r8() const;
    bool boolean() const;
    const std::wstring& str() const;
    const FontRef& font() const;

    // VariantChangeType: numbers between I2, I4, R8 and Bool (R8 rounds half to even as COM
    // does), an out-of-range number gives DISP_E_OVERFLOW; a string only to a string; a font
    // object or Empty/Null to Dispatch. Anything else DISP_E_TYPEMISMATCH.
    HRESULT changeType(VarType to, Variant* out) const;

    bool operator==(const Variant&) const = default;

  private:
    struct NullTag {
        bool operator==(const NullTag&) const = default;
    };
    std::variant<std::monostate, NullTag, std::int16_t, std::int32_t, double, bool, std::wstring,
                 FontRef>
        v_;
};

// ---- interfaces ----
using DispId = std::int32_t;
inline constexpr DispId DISPID_FONT = -512;
inline constexpr DispId DISPID_ABOUTBOX = -552;
inline constexpr DispId DISPID_MOUSEDOWN = -605;
inline constexpr DispId DISPID_MOUSEMOVE = -606;
inline constexpr DispId DISPID_MOUSEUP = -607;
inline constexpr DispId DISPID_AMBIENT_BACKCOLOR = -701;
inline constexpr DispId DISPID_AMBIENT_FONT = -703;
inline constexpr DispId DISPID_AMBIENT_FORECOLOR = -704;

// The DISPATCH_ flags of IDispatch::Invoke.
enum class Invoke : unsigned { Method = 1, PropertyGet = 2, PropertyPut = 4, PropertyPutRef = 8 };

// Late-bound calls by DISPID. Arguments come in the order of declaration (the first parameter
// first, unlike IDispatch's reversed array); a property put passes the index arguments, then the
// new value last. result may be null when the caller wants none.
class Dispatch {
  public:
    virtual HRESULT invoke(DispId id, Invoke kind, std::span<const Variant> args,
                           Variant* result) noexcept = 0;
    virtual HRESULT idOfName(std::string_view name, DispId* id) noexcept = 0;

  protected:
    ~Dispatch() = default;
};

// What the host gives a control: its ambient properties and the sink of the control's events
// (the container's IOleClientSite, IDispatch of ambients and event sink in one).
class ControlSite {
  public:
    // The ambient property by DISPID (DISPID_AMBIENT_*); Empty when the host has none.
    virtual Variant ambient(DispId id) = 0;
    // An event of the control's event interface, arguments in declaration order.
    virtual void fireEvent(DispId id, std::span<const Variant> args) = 0;

  protected:
    ~ControlSite() = default;
};

// An object made by a class factory. queryInterface gives a pointer to the interface named by
// iid (IID_IDispatch gives a Dispatch*, IID_IControl a Control*), or null; the pointer is valid
// as long as the object.
class Object {
  public:
    virtual ~Object() = default;
    virtual void* queryInterface(const Guid& iid) noexcept = 0;
};

// A control object's side of its host: the site comes before anything else (as with
// OLEMISC_SETCLIENTSITEFIRST), and is cleared with null before the host goes.
class Control {
  public:
    virtual void setSite(ControlSite* site) noexcept = 0;

  protected:
    ~Control() = default;
};

class ClassFactory {
  public:
    virtual HRESULT createInstance(std::shared_ptr<Object>* out) noexcept = 0;

  protected:
    ~ClassFactory() = default;
};

// The factory of a class whose objects are made with their default constructor.
template <class T>
class FactoryOf : public ClassFactory {
  public:
    HRESULT createInstance(std::shared_ptr<Object>* out) noexcept override {
        if (!out) return E_POINTER;
        try {
            *out = std::make_shared<T>();
            return S_OK;
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }
};

// A class a library serves, for the body of its DllGetClassObject.
struct ServedClass {
    Guid clsid;
    ClassFactory* factory;
};
// DllGetClassObject of a library serving `classes`: E_POINTER for a null argument,
// E_NOINTERFACE for an iid other than IID_IClassFactory, CLASS_E_CLASSNOTAVAILABLE for a class
// it does not serve.
HRESULT getClassObject(const Guid* clsid, const Guid* iid, void** out,
                       std::span<const ServedClass> classes);

inline const Guid IID_IDispatch = guid("{00020400-0000-0000-C000-000000000046}");
inline const Guid IID_IClassFactory = guid("{00000001-0000-0000-C000-000000000046}");
inline const Guid IID_IControl = guid("{6A0C4B51-5E3D-4F2B-9C1E-4E51A2C0B001}");

using DllGetClassObjectFn = HRESULT (*)(const Guid* clsid, const Guid* iid, void** out);
using DllCallFn = HRESULT (*)();

// ---- finding and creating classes ----
// A class id from "{...}" or from a ProgID registered under HKCR\<ProgID>\CLSID.
// CO_E_CLASSSTRING when it is neither.
HRESULT classIdFrom(std::string_view clsidOrProgId, Guid* out);

// CoCreateInstance for in-process servers: the library registered for the class, loaded (once
// per process) by its absolute path, asked for its factory, the factory for an object.
//   REGDB_E_CLASSNOTREG        the class (or its InprocServer32 path) is not in the store, or
//                              the stored path is not absolute
//   HRESULT_MOD_NOT_FOUND      the library cannot be loaded
//   CO_E_ERRORINDLL            it lacks DllGetClassObject
//   CLASS_E_CLASSNOTAVAILABLE  or what else its factory answers
HRESULT createInstance(const Guid& clsid, std::shared_ptr<Object>* out);
HRESULT createInstance(std::string_view clsidOrProgId, std::shared_ptr<Object>* out);

// The interface of an object, or null.
template <class I>
I* query(const std::shared_ptr<Object>& obj, const Guid& iid) {
    return obj ? static_cast<I*>(obj->queryInterface(iid)) : nullptr;
}

// ---- self-registration, for component libraries ----
struct TypeLibInfo {
    Guid libid;
    std::string helpString;  // UTF-8
    std::string helpFile;    // file name only; registered in the library's folder
    std::uint16_t major = 1;
    std::uint16_t minor = 0;
    unsigned flags = 2;  // LIBFLAG_FCONTROL
    struct Interface {
        Guid iid;
        std::string name;
    };
    std::vector<Interface> interfaces;  // the dispatch and event interfaces
};

struct ClassInfo {
    Guid clsid;
    std::string progId;
    std::string typeName;  // UTF-8
    bool control = false;  // a control: Control, ToolboxBitmap32, MiscStatus, TypeLib, Version
    std::uint32_t miscStatus = 0;
    int toolboxBitmap = 1;
    std::string threadingModel = "Apartment";
};

// The absolute path of the shared library (or program) that holds `address`.
std::string modulePath(const void* address);

// What DllRegisterServer does: the type library (version, help string, FLAGS, win32 path,
// HELPDIR and its interfaces), then each class. SELFREG_E_TYPELIB when the type library could not
// be written, SELFREG_E_CLASS when a class could not, else S_OK. `address` is any address inside
// the library (its own DllRegisterServer will do).
HRESULT registerServer(const void* address, const TypeLibInfo& lib,
                       std::span<const ClassInfo> classes);
// What DllUnregisterServer does: removes the keys registerServer wrote, type library version
// first, then the classes, with the same codes. Keys of other versions or classes stay; a class
// that was not registered is no failure.
HRESULT unregisterServer(const TypeLibInfo& lib, std::span<const ClassInfo> classes);

// What an installer (nqregsvr) does with a library: load it, call DllRegisterServer or
// DllUnregisterServer.
struct ServerCallResult {
    enum class Stage { Done, LoadFailed, NoEntryPoint, CallFailed };
    Stage stage = Stage::Done;
    HRESULT result = S_OK;  // what the entry point returned
    std::string detail;     // the loader's message when the library did not load
};
ServerCallResult callServerRegistration(const std::string& libraryPath, bool unregister);

}  // namespace nq::com
