// The control module: its class factory and self-registration (the exports of an in-process
// component library, nq/com.h).
#include <array>

#include "Graph1Ctrl.h"
#include "norvaq/com/Graph1.h"
#include "nq/export.h"

namespace {

using namespace nq::com;
namespace ids = norvaq::graph1;

TypeLibInfo typeLib() {
    TypeLibInfo t;
    t.libid = guid(ids::kLibId);
    t.helpString = "Graph1 ActiveX ｺﾝﾄﾛｰﾙ ﾓｼﾞｭｰﾙ";
    t.helpFile = "Graph1.hlp";
    t.interfaces = {{guid("{138273D4-C7EB-11D3-9684-00104B115950}"), "_DGraph1"},
                    {guid("{138273D5-C7EB-11D3-9684-00104B115950}"), "_DGraph1Events"}};
    return t;
}

std::array<ClassInfo, 2> classes() {
    ClassInfo ctrl;
    ctrl.clsid = guid(ids::kClsid);
    ctrl.progId = ids::kProgId;
    ctrl.typeName = "PlotCtl3 Control";
    ctrl.control = true;
    ctrl.miscStatus = 0x00020191;
    ctrl.toolboxBitmap = 1;
    // The property page has no controls and exchanges nothing: it is registered for hosts that
    // look it up, and its factory makes no object.
    ClassInfo page;
    page.clsid = guid(ids::kPageClsid);
    page.progId = "GRAPH1.Graph1PropPage.1";
    page.typeName = "Graph1 Property Page";
    return {ctrl, page};
}

class Factory : public ClassFactory {
public:
    HRESULT createInstance(std::shared_ptr<Object>* out) noexcept override {
        try {
            *out = std::make_shared<plotctl::CGraph1Ctrl>();
            return S_OK;
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }
};

}  // namespace

NQ_EXTERN_C NQ_EXPORT HRESULT DllGetClassObject(const Guid* clsid, const Guid* iid, void** out) {
    static Factory factory;
    if (!clsid || !iid || !out) return E_POINTER;
    *out = nullptr;
    if (!(*iid == IID_IClassFactory)) return E_NOINTERFACE;
    if (!(*clsid == guid(ids::kClsid))) return CLASS_E_CLASSNOTAVAILABLE;
    *out = static_cast<ClassFactory*>(&factory);
    return S_OK;
}

// Objects live in this library, which is never unloaded while they may exist.
NQ_EXTERN_C NQ_EXPORT HRESULT DllCanUnloadNow() { return S_FALSE; }

NQ_EXTERN_C NQ_EXPORT HRESULT DllRegisterServer() {
    auto c = classes();
    return registerServer(reinterpret_cast<const void*>(&DllRegisterServer), typeLib(), c);
}

NQ_EXTERN_C NQ_EXPORT HRESULT DllUnregisterServer() {
    auto c = classes();
    return unregisterServer(typeLib(), c);
}
