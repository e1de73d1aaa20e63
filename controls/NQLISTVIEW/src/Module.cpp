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
    // Each cast picks the base that was asked for. The bases lie at different addresses within the
    // object, so a plain this returned as void* could be wrong for the caller. Any other interface
    // gives null.
    void* queryInterface(const Guid& iid) noexcept override {
        if (iid == nq::ui::IID_IWindowedControl) return static_cast<nq::ui::WindowedControl*>(this);
        if (iid == IID_IControl) return static_cast<Control*>(this);
        return nullptr;
    }
    void setSite(ControlSite*) noexcept override {}
    // The panel belongs to its parent window, the text to the panel, and the sizer to the panel
    // once SetSizer() has run, so nothing is deleted here.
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

// OLEMISC_ACTIVATEWHENVISIBLE, SETCLIENTSITEFIRST, INSIDEOUT, CANTLINKINSIDE, RECOMPOSEONRESIZE
constexpr std::uint32_t kMiscStatus = 0x00020191;

// Registration and unregistration both call this, so they name the same library and interfaces.
TypeLibInfo typeLib() {
    return {guid(ids::kLibId),
            "NQListView ActiveX ｺﾝﾄﾛｰﾙ ﾓｼﾞｭｰﾙ",
            "NQListView.hlp",
            1,
            0,
            2,
            {{guid("{577181A6-27CA-11D5-A6D2-00010321FCD0}"), "_DNQListView"},
             {guid("{577181A7-27CA-11D5-A6D2-00010321FCD0}"), "_DNQListViewEvents"}}};
}

// The control comes first and alone carries the status bits; the page leaves the remaining fields
// at their defaults.
std::array<ClassInfo, 2> classes() {
    return {ClassInfo{guid(ids::kClsid), ids::kProgId, "NQListView Control", true, kMiscStatus},
            ClassInfo{guid(ids::kPageClsid), "NQLISTVIEW.NQListViewPropPage.1",
                      "NQListView Property Page"}};
}

}  // namespace

NQ_EXTERN_C NQ_EXPORT HRESULT DllGetClassObject(const Guid* clsid, const Guid* iid, void** out) {
    // The factories are static because the served table points to them: they are built on the
    // first call and must outlive it.
    static FactoryOf<nqlistview::CNQListViewCtrl> control;
    static FactoryOf<CNQListViewPropPage> page;
    // Pairs each class id with its factory. A new class needs an entry here and one in classes(),
    // or it would be registered without being served.
    static const ServedClass served[] = {{guid(ids::kClsid), &control},
                                         {guid(ids::kPageClsid), &page}};
    return getClassObject(clsid, iid, out, served);
}

// Objects live in this library, which is never unloaded while they may exist.
NQ_EXTERN_C NQ_EXPORT HRESULT DllCanUnloadNow() {
    return S_FALSE;
}

NQ_EXTERN_C NQ_EXPORT HRESULT DllRegisterServer() {
    auto c = classes();
    // The function's own address lies in this library, not in the program that loaded it.
    return registerServer(reinterpret_cast<const void*>(&DllRegisterServer), typeLib(), c);
}

// Uses the same descriptions as DllRegisterServer(), so a changed id would leave an earlier
// registration's entries unmatched.
NQ_EXTERN_C NQ_EXPORT HRESULT DllUnregisterServer() {
    auto c = classes();
    return unregisterServer(typeLib(), c);
}
