// The test host: the graph control registered by nqregsvr in a store of its own, created by
// ProgID through the component layer and driven by DISPID as an outside host drives it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "norvaq/com/Graph1.h"
#include "nq/com.h"
#include "nq/registry.h"
#include "nq/testing.h"

namespace {

using namespace nq::com;
namespace g1 = norvaq::graph1;
using nq::reg::Hive;
using nq::reg::Key;

class Graph1Host : public ::testing::Test {
  protected:
    void SetUp() override {
        auto r = nq::testing::runProgram({NQREGSVR_PROGRAM, PLOTCTL3_LIBRARY});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    nq::testing::ScopedStore store_;
};

TEST_F(Graph1Host, RegistersCreatesByProgIdDrivesAndUnregisters) {
    const std::string clsid = std::string("CLSID\\") + g1::kClsid;
    EXPECT_EQ(Key::open(Hive::ClassesRoot, clsid)->getString(""), "PlotCtl3 Control");
    EXPECT_EQ(Key::open(Hive::ClassesRoot, std::string(g1::kProgId) + "\\CLSID")->getString(""),
              g1::kClsid);
    EXPECT_EQ(Key::open(Hive::ClassesRoot, clsid + "\\MiscStatus\\1")->getString(""), "131473");
    EXPECT_EQ(Key::open(Hive::ClassesRoot, std::string("TypeLib\\") + g1::kLibId + "\\1.0")
                  ->getString(""),
              "Graph1 ActiveX ｺﾝﾄﾛｰﾙ ﾓｼﾞｭｰﾙ");
    EXPECT_TRUE(Key::exists(Hive::ClassesRoot, std::string("CLSID\\") + g1::kPageClsid));

    std::shared_ptr<Object> obj;
    ASSERT_EQ(createInstance(std::string_view(g1::kProgId), &obj), S_OK);
    auto* d = query<Dispatch>(obj, IID_IDispatch);
    ASSERT_TRUE(d);
    auto call = [&](DispId id, std::vector<Variant> args) {
        Variant r;
        EXPECT_EQ(d->invoke(id, Invoke::Method, args, &r), S_OK) << id;
        return r;
    };
    // Arguments coerce as Automation's do: an I4 for an I2 channel, an I4 for an R8.
    call(g1::kSetChexist, {Variant(std::int32_t(2)), Variant(std::int32_t(1))});
    call(g1::kSetGraRangeU, {Variant(std::int32_t(2)), Variant(std::int32_t(80))});
    EXPECT_EQ(call(g1::kGetGraRangeU, {Variant(std::int16_t(2))}), Variant(80.0));
    call(g1::kSetSaveAllTimebk, {Variant(1000.0), Variant(1600.0), Variant(600.0)});
    call(g1::kSetGraMinSpanChnum, {Variant(std::int16_t(2))});
    call(g1::kSetGraSaveStTime, {Variant(std::int16_t(2)), Variant(900.0)});
    EXPECT_EQ(call(g1::kGetSaveStTimeAll, {Variant(std::int16_t(2))}), Variant(1000.0));
    EXPECT_EQ(call(g1::kGetSaveStTime, {Variant(std::int16_t(2))}), Variant(std::int32_t(900)));
    Variant r;
    std::vector<Variant> few{Variant(std::int16_t(2))};
    EXPECT_EQ(d->invoke(g1::kSetGraRangeU, Invoke::Method, few, &r), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(d->invoke(93, Invoke::Method, {}, &r), DISP_E_MEMBERNOTFOUND);
    DispId id = 0;
    EXPECT_EQ(d->idOfName("SetNumericSize", &id), S_OK);
    EXPECT_EQ(id, 92);
    // The property page is registered, but no object is made of it.
    std::shared_ptr<Object> page;
    EXPECT_EQ(createInstance(std::string_view(g1::kPageClsid), &page), CLASS_E_CLASSNOTAVAILABLE);

    auto u = nq::testing::runProgram({NQREGSVR_PROGRAM, "/u", PLOTCTL3_LIBRARY});
    ASSERT_EQ(u.exitCode, 0) << u.err;
    EXPECT_FALSE(Key::exists(Hive::ClassesRoot, clsid));
    EXPECT_FALSE(Key::exists(Hive::ClassesRoot, g1::kProgId));
    EXPECT_FALSE(Key::exists(Hive::ClassesRoot, std::string("TypeLib\\") + g1::kLibId));
}

}  // namespace
