// The test host: the list control registered by nqregsvr in a store of its own, created by
// ProgID through the component layer and driven by DISPID as an outside host drives it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "norvaq/com/NQListView.h"
#include "nq/com.h"
#include "nq/registry.h"
#include "nq/testing.h"

namespace {

using namespace nq::com;
namespace lv = norvaq::nqlistview;
using nq::reg::Hive;
using nq::reg::Key;

// Registers the control library in a private store, creates the control by ProgID and talks to it
// only through the component interfaces. The fixture's order matters: the store exists before the
// registration program runs, registration comes before creation, and the site is attached last.
// Site supplies no ambient values and records the id of each event fired, so a test can also show
// that none was. One test checks the registry entries and their removal, the other the calls a
// host makes.
class Site : public ControlSite {
  public:
    Variant ambient(DispId) override { return Variant(); }
    void fireEvent(DispId id, std::span<const Variant>) override { events.push_back(id); }
    std::vector<DispId> events;
};

class NQListViewHost : public ::testing::Test {
  protected:
    void SetUp() override {
        auto r = nq::testing::runProgram({NQREGSVR_PROGRAM, NQLISTVIEW_LIBRARY});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // Creation by ProgID depends on the entries just written, so a failed registration stops
        // the set-up one line earlier with the program's error output.
        ASSERT_EQ(createInstance(std::string_view(lv::kProgId), &obj), S_OK);
        // d is a plain pointer into the object that obj owns, and is valid only as long as obj
        // holds it.
        d = query<Dispatch>(obj, IID_IDispatch);
        ASSERT_TRUE(d);
        query<Control>(obj, IID_IControl)->setSite(&site);
    }
    void TearDown() override {
        // The control keeps a plain pointer to the site, so it is detached before the fixture's
        // members are destroyed.
        if (auto* c = query<Control>(obj, IID_IControl)) c->setSite(nullptr);
    }
    nq::testing::ScopedStore store_;
    Site site;
    std::shared_ptr<Object> obj;
    Dispatch* d = nullptr;
};

TEST_F(NQListViewHost, RegistersItsClassesAndTypeLibraryAndUnregistersThem) {
    const std::string clsid = std::string("CLSID\\") + lv::kClsid;
    auto k = Key::open(Hive::ClassesRoot, clsid);
    ASSERT_TRUE(k);
    EXPECT_EQ(k->getString(""), "NQListView Control");
    EXPECT_EQ(Key::open(Hive::ClassesRoot, clsid + "\\InprocServer32")->getString("ThreadingModel"),
              "Apartment");
    // The value is kept as text, so the number is compared as a decimal string.
    EXPECT_EQ(Key::open(Hive::ClassesRoot, clsid + "\\MiscStatus\\1")->getString(""), "131473");
    EXPECT_EQ(Key::open(Hive::ClassesRoot, clsid + "\\Version")->getString(""), "1.0");
    EXPECT_EQ(Key::open(Hive::ClassesRoot, clsid + "\\TypeLib")->getString(""), lv::kLibId);
    // The property page is a class of its own with its own CLSID entry, beside that of the
    // control.
    EXPECT_EQ(Key::open(Hive::ClassesRoot, std::string("CLSID\\") + lv::kPageClsid)->getString(""),
              "NQListView Property Page");
    EXPECT_EQ(Key::open(Hive::ClassesRoot, std::string("TypeLib\\") + lv::kLibId + "\\1.0")
                  ->getString(""),
              "NQListView ActiveX ｺﾝﾄﾛｰﾙ ﾓｼﾞｭｰﾙ");

    auto r = nq::testing::runProgram({NQREGSVR_PROGRAM, "/u", NQLISTVIEW_LIBRARY});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(Key::exists(Hive::ClassesRoot, clsid));
    EXPECT_FALSE(Key::exists(Hive::ClassesRoot, lv::kProgId));
    EXPECT_FALSE(Key::exists(Hive::ClassesRoot, std::string("TypeLib\\") + lv::kLibId));
    std::shared_ptr<Object> again;
    // The set-up's instance is still held in obj; only new creation fails once the class entry is
    // gone.
    EXPECT_EQ(createInstance(std::string_view(lv::kClsid), &again), REGDB_E_CLASSNOTREG);
}

TEST_F(NQListViewHost, DrivenByDispidAsTheViewerDrivesIt) {
    lv::Client c(d);
    EXPECT_EQ(c.SetSortFlag(0), S_OK);
    for (short r = 0; r < 8; ++r) EXPECT_EQ(c.InsertItemInit(r), S_OK);
    for (short col = 0; col < 3; ++col) EXPECT_EQ(c.InsertColumnInit(col, 50, L"h"), S_OK);
    // Cell texts are held as code page 932 bytes, so this round trip also covers the conversion
    // from wide characters and back.
    EXPECT_EQ(c.SetItemText(1, 2, L"温度"), S_OK);
    EXPECT_EQ(c.GetItemText(1, 2), L"温度");
    EXPECT_EQ(c.SetItemText(1, 3, std::wstring(300, L'a')), S_OK);
    // The limit counts bytes in that code page; each "a" takes one, so 255 characters remain of
    // 300.
    EXPECT_EQ(c.GetItemText(1, 3), std::wstring(255, L'a'));

    EXPECT_EQ(c.SetItemBackColor(0, 2, 0x00FF8040), S_OK);
    EXPECT_EQ(c.GetItemBackColor(0, 2), 0u);  // never read back
    // A cell without its own text colour reads as this marker, not as the ambient colour in use.
    EXPECT_EQ(c.GetItemForeColor(1, 2), 0xFFFFFFFFu);
    EXPECT_EQ(c.SetItemForeColor(1, 2, 0x000000FF), S_OK);
    EXPECT_EQ(c.GetItemForeColor(1, 2), 0x000000FFu);

    // The raw calls: a column outside the row reads as no string, ItemFont as no object.
    Variant v;
    // Arguments go in declared order, column 7 and then row 2, not last first as in a Windows
    // DISPPARAMS array. For a put, the new value follows them.
    std::vector<Variant> outside{Variant(std::int16_t(7)), Variant(std::int16_t(2))};
    EXPECT_EQ(d->invoke(lv::kItemText, Invoke::PropertyGet, outside, &v), S_OK);
    // A missing cell gives a Null variant, which a host can tell from the empty string of a cell
    // without text.
    EXPECT_EQ(v.type(), VarType::Null);
    EXPECT_EQ(d->invoke(lv::kItemFont, Invoke::PropertyGet, outside, &v), S_OK);
    EXPECT_EQ(v, Variant::noObject());
    std::vector<Variant> font{Variant(std::int16_t(1)), Variant(std::int16_t(2)),
                              Variant::noObject()};
    // Setting a cell font to no object succeeds, and the control's own font, read next, is still a
    // real font object.
    EXPECT_EQ(d->invoke(lv::kItemFont, Invoke::PropertyPutRef, font, nullptr), S_OK);
    EXPECT_EQ(d->invoke(DISPID_FONT, Invoke::PropertyGet, {}, &v), S_OK);
    EXPECT_EQ(v.type(), VarType::Dispatch);
    ASSERT_TRUE(v.font());
    EXPECT_EQ(c.InsertColumn(4), S_OK);
    EXPECT_EQ(c.UpdateControl(), S_OK);
    EXPECT_EQ(c.Clear(9), S_OK);  // a row outside 0 to 7 changes nothing and fails nothing
    DispId id = 0;
    EXPECT_EQ(d->idOfName("ItemForeColor", &id), S_OK);
    EXPECT_EQ(id, lv::kItemForeColor);
    // Setting texts, colours and columns fires nothing at the host; a swap event needs a row drag,
    // and none was made here.
    EXPECT_TRUE(site.events.empty());
}

}  // namespace
