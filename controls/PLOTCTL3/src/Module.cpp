// The control module: its class factory and self-registration (the exports of an in-process
// component library, nq/com.h).
#include <array>

#include "Graph1Ctrl.h"
#include "norvaq/com/Graph1.h"
#include "nq/export.h"

namespace {

using namespace nq::com;
namespace ids = norvaq::graph1;

// OLEMISC_ACTIVATEWHENVISIBLE, SETCLIENTSITEFIRST, INSIDEOUT, CANTLINKINSIDE, RECOMPOSEONRESIZE
constexpr std::uint32_t kMiscStatus = 0x00020191;

TypeLibInfo typeLib() {
    return {guid(ids::kLibId),
            "Graph1 ActiveX ｺﾝﾄﾛｰﾙ ﾓｼﾞｭｰﾙ",
            "Graph1.hlp",
            1,
            0,
            2,
            {{guid("{138273D4-C7EB-11D3-9684-00104B115950}"), "_DGraph1"},
             {guid("{138273D5-C7EB-11D3-9684-00104B115950}"), "_DGraph1Events"}}};
}

// The property page has no controls and exchanges nothing: it is registered for hosts that look
// it up, and the factory makes no object of it.
std::array<ClassInfo, 2> classes() {
    return {ClassInfo{guid(ids::kClsid), ids::kProgId, "PlotCtl3 Control", true, kMiscStatus},
            ClassInfo{guid(ids::kPageClsid), "GRAPH1.Graph1PropPage.1", "Graph1 Property Page"}};
}

}  // namespace

NQ_EXTERN_C NQ_EXPORT HRESULT DllGetClassObject(const Guid* clsid, const Guid* iid, void** out) {
    static FactoryOf<plotctl::CGraph1Ctrl> control;
    static const ServedClass served[] = {{guid(ids::kClsid), &control}};
    return getClassObject(clsid, iid, out, served);
}

// Objects live in this library, which is never unloaded while they may exist.
NQ_EXTERN_C NQ_EXPORT HRESULT DllCanUnloadNow() {
    return S_FALSE;
}

NQ_EXTERN_C NQ_EXPORT HRESULT DllRegisterServer() {
    auto c = classes();
    return registerServer(reinterpret_cast<const void*>(&DllRegisterServer), typeLib(), c);
}

NQ_EXTERN_C NQ_EXPORT HRESULT DllUnregisterServer() {
    auto c = classes();
    return unregisterServer(typeLib(), c);
}
