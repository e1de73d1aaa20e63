// A small component library for the tests of the component layer: one class, "NqTest.Echo.1",
// with a dispatch table and an event, and the four exports a component library has.
#include <array>
#include <string>

#include "nq/com.h"
#include "nq/comdispatch.h"
#include "nq/export.h"

namespace {

using namespace nq::com;

const Guid kLibId = guid("{5D1C7A10-0C55-4E0B-8F31-2B8E40A1C100}");
const Guid kClsid = guid("{5D1C7A10-0C55-4E0B-8F31-2B8E40A1C101}");
const Guid kIid = guid("{5D1C7A10-0C55-4E0B-8F31-2B8E40A1C102}");

class Echo : public Object, public Dispatch, public Control {
  public:
    void* queryInterface(const Guid& iid) noexcept override {
        if (iid == IID_IDispatch) return static_cast<Dispatch*>(this);
        if (iid == IID_IControl) return static_cast<Control*>(this);
        return nullptr;
    }
    HRESULT invoke(DispId id, Invoke kind, std::span<const Variant> args,
                   Variant* result) noexcept override {
        return table().invoke(*this, id, kind, args, result);
    }
    HRESULT idOfName(std::string_view name, DispId* id) noexcept override {
        return table().idOfName(name, id);
    }
    void setSite(ControlSite* site) noexcept override { site_ = site; }

  private:
    static const DispatchTable<Echo>& table() {
        static const DispatchTable<Echo> t = [] {
            DispatchTable<Echo> d;
            d.method(1, "Add", {VarType::I2, VarType::I4},
                     [](Echo&, const Args& a) { return Variant(a.i2(0) + a.i4(1)); });
            d.property(
                2, "Name", {}, VarType::Bstr, [](Echo& e, const Args&) { return Variant(e.name_); },
                [](Echo& e, const Args& a) {
                    e.name_ = a.str(0);
                    return Variant();
                });
            d.method(3, "Fire", {VarType::I2}, [](Echo& e, const Args& a) {
                if (e.site_) {
                    std::array<Variant, 2> args{Variant(a.i2(0)),
                                                e.site_->ambient(DISPID_AMBIENT_BACKCOLOR)};
                    e.site_->fireEvent(1, args);
                }
                return Variant();
            });
            d.method(4, "Fail", {}, [](Echo&, const Args&) -> Variant {
                throw Error(CTL_E_OUTOFMEMORY, "refused");
            });
            return d;
        }();
        return t;
    }
    std::wstring name_;
    ControlSite* site_ = nullptr;
};

TypeLibInfo typeLib() {
    TypeLibInfo t;
    t.libid = kLibId;
    t.helpString = "NqTest Echo library";
    t.interfaces = {{kIid, "_DEcho"}};
    return t;
}
ClassInfo echoClass() {
    ClassInfo c;
    c.clsid = kClsid;
    c.progId = "NqTest.Echo.1";
    c.typeName = "Echo Object";
    return c;
}

}  // namespace

NQ_EXTERN_C NQ_EXPORT HRESULT DllGetClassObject(const Guid* clsid, const Guid* iid, void** out) {
    static FactoryOf<Echo> factory;
    static const ServedClass served[] = {{kClsid, &factory}};
    return getClassObject(clsid, iid, out, served);
}
NQ_EXTERN_C NQ_EXPORT HRESULT DllCanUnloadNow() {
    return S_FALSE;
}
NQ_EXTERN_C NQ_EXPORT HRESULT DllRegisterServer() {
    auto c = echoClass();
    return registerServer(reinterpret_cast<const void*>(&DllRegisterServer), typeLib(), {&c, 1});
}
NQ_EXTERN_C NQ_EXPORT HRESULT DllUnregisterServer() {
    auto c = echoClass();
    return unregisterServer(typeLib(), {&c, 1});
}
