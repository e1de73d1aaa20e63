// The control module: its class factory and self-registration (the exports of an in-process
// component library, nq/com.h).
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <array>

#include "NQListViewCtrl.h"
#include "norvaq/com/NQListView.h"
#include "nq/export.h"

namespace {

using namespace nq::com;
namespace ids = norvaq::nqlistview;

// The property page: "General" with a single static text; it exchanges no property.
class CNQListViewPropPage : public Object, public nq::ui::WindowedControl, public Control {
public:
    void* queryInterface(const Guid& iid) noexcept override {
        if (iid == nq::ui::IID_IWindowedControl) return static_cast<nq::ui::WindowedControl*>(this);
        if (iid == IID_IControl) return static_cast<Control*>(this);
        return nullptr;
    }
    void setSite(ControlSite*) noexcept override {}
    wxWindow* createWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                           const wxSize& size) override {
        auto* p = new wxPanel(parent, id, pos, size, wxTAB_TRAVERSAL, "General");
        auto* box = new wxBoxSizer(wxVERTICAL);
        box->Add(new wxStaticText(p, wxID_ANY,
                                  wxString::FromUTF8(
                                      "TODO: NQListView Control のﾌﾟﾛﾊﾟﾃｨを処理するｺﾝﾄﾛｰﾙを配置")),
                 0, wxALL, 10);
        p->SetSizer(box);
        return p;
    }
    wxSize defaultSize() const override { return wxSize(250, 62); }
    void ambientChanged(DispId) override {}
    void drawTo(wxDC&) override {}
};

template <class T>
class Factory : public ClassFactory {
public:
    HRESULT createInstance(std::shared_ptr<Object>* out) noexcept override {
        try {
            *out = std::make_shared<T>();
            return S_OK;
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }
};

TypeLibInfo typeLib() {
    TypeLibInfo t;
    t.libid = guid(ids::kLibId);
    t.helpString = "NQListView ActiveX ｺﾝﾄﾛｰﾙ ﾓｼﾞｭｰﾙ";
    t.helpFile = "NQListView.hlp";
    t.interfaces = {{guid("{577181A6-27CA-11D5-A6D2-00010321FCD0}"), "_DNQListView"},
                    {guid("{577181A7-27CA-11D5-A6D2-00010321FCD0}"), "_DNQListViewEvents"}};
    return t;
}

std::array<ClassInfo, 2> classes() {
    ClassInfo ctrl;
    ctrl.clsid = guid(ids::kClsid);
    ctrl.progId = ids::kProgId;
    ctrl.typeName = "NQListView Control";
    ctrl.control = true;
    ctrl.miscStatus = 0x00020191;
    ctrl.toolboxBitmap = 1;
    ClassInfo page;
    page.clsid = guid(ids::kPageClsid);
    page.progId = "NQLISTVIEW.NQListViewPropPage.1";
    page.typeName = "NQListView Property Page";
    return {ctrl, page};
}

}  // namespace

NQ_EXTERN_C NQ_EXPORT HRESULT DllGetClassObject(const Guid* clsid, const Guid* iid, void** out) {
    static Factory<nqlistview::CNQListViewCtrl> control;
    static Factory<CNQListViewPropPage> page;
    if (!clsid || !iid || !out) return E_POINTER;
    *out = nullptr;
    if (!(*iid == IID_IClassFactory)) return E_NOINTERFACE;
    if (*clsid == guid(ids::kClsid))
        *out = static_cast<ClassFactory*>(&control);
    else if (*clsid == guid(ids::kPageClsid))
        *out = static_cast<ClassFactory*>(&page);
    else
        return CLASS_E_CLASSNOTAVAILABLE;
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
