// The component layer end to end: a library registered by nqregsvr, created by ProgID and class
// id, driven by DISPID, its events seen by the host, and unregistered to the store it found.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "nq/com.h"
#include "nq/registry.h"
#include "nq/testing.h"

namespace {

using namespace nq::com;
using nq::reg::Hive;
using nq::reg::Key;

// Both ids have to match what the test server library registers. The tests build registry paths
// from them, and kClsid is also passed to createInstance where a ProgID could stand.
const char* const kClsid = "{5D1C7A10-0C55-4E0B-8F31-2B8E40A1C101}";
const char* const kLibId = "{5D1C7A10-0C55-4E0B-8F31-2B8E40A1C100}";

// Every key and value under HKCR, as "path" and "path|name=bytes".
std::vector<std::string> snapshot() {
    std::vector<std::string> out;
    // The empty path is the root of the hive. Pending paths sit on an explicit stack instead of in
    // recursive calls, and a key that cannot be opened is left out along with everything below it.
    std::vector<std::string> todo{""};
    while (!todo.empty()) {
        std::string path = todo.back();
        todo.pop_back();
        auto k = Key::open(Hive::ClassesRoot, path);
        if (!k) continue;
        out.push_back(path);
        for (const auto& v : k->values())
            out.push_back(path + "|" + v.name + "=" + std::string(v.data.begin(), v.data.end()));
        // Children of the root get no leading backslash, so the walk yields "CLSID" and then
        // "CLSID\{...}", the same form the tests pass to Key::open.
        for (const auto& s : k->subkeys()) todo.push_back(path.empty() ? s : path + "\\" + s);
    }
    // Sorting makes two snapshots comparable whatever order the store lists keys and values in.
    std::sort(out.begin(), out.end());
    return out;
}

std::string realPath(const char* p) {
    char buf[PATH_MAX];
    // If the path cannot be resolved it comes back unchanged. Either way the result is copied into
    // the returned string before buf goes out of scope.
    return ::realpath(p, buf) ? buf : p;
}

// Plays the host: it answers the one ambient property the test uses, gives an empty Variant for
// other ids, and keeps fired events in order for later checks.
class RecordingSite : public ControlSite {
  public:
    Variant ambient(DispId id) override {
        return id == DISPID_AMBIENT_BACKCOLOR ? Variant::color(0x00C0FFEE) : Variant();
    }
    void fireEvent(DispId id, std::span<const Variant> args) override {
        // The span only refers to the caller's arguments, so they are copied to stay readable
        // after the call returns.
        events.push_back({id, std::vector<Variant>(args.begin(), args.end())});
    }
    std::vector<std::pair<DispId, std::vector<Variant>>> events;
};

class ComLayer : public ::testing::Test {
  protected:
    // Runs the tool as a program of its own, with its path put in front as the first argument. Its
    // effects are then checked through the exit code, the output and the registry.
    nq::testing::ProgramResult regsvr(std::vector<std::string> args) {
        args.insert(args.begin(), NQREGSVR_PROGRAM);
        return nq::testing::runProgram(args);
    }
    // GoogleTest builds a new fixture object for each test, so each test holds its own store
    // object.
    nq::testing::ScopedStore store_;
};

TEST_F(ComLayer, RegistersCreatesDrivesAndUnregistersToTheStoreItFound) {
    // These keys exist before registration: an unrelated class and two empty parents.
    // Unregistering must keep them, even the parents that are empty again afterwards.
    Key::create(Hive::ClassesRoot, "CLSID\\{00000000-0000-0000-0000-00000000AAAA}")
        .setString("", "another class");
    Key::create(Hive::ClassesRoot, "TypeLib");
    Key::create(Hive::ClassesRoot, "Interface");
    const auto before = snapshot();

    auto r = regsvr({NQ_TEST_SERVER});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.out, ::testing::HasSubstr("DllRegisterServer"));
    auto server =
        Key::open(Hive::ClassesRoot, std::string("CLSID\\") + kClsid + "\\InprocServer32");
    ASSERT_TRUE(server);
    // The registered path is compared in resolved form, so a symbolic link in NQ_TEST_SERVER does
    // not matter.
    EXPECT_EQ(server->getString(""), realPath(NQ_TEST_SERVER));
    EXPECT_EQ(server->getString("ThreadingModel"), "Apartment");
    EXPECT_EQ(Key::open(Hive::ClassesRoot, "NqTest.Echo.1\\CLSID")->getString(""), kClsid);
    EXPECT_TRUE(
        Key::exists(Hive::ClassesRoot, std::string("TypeLib\\") + kLibId + "\\1.0\\0\\win32"));

    // The same steps run once by ProgID and once by class id, each time on a newly created object.
    for (const char* name : {"NqTest.Echo.1", kClsid}) {
        SCOPED_TRACE(name);
        std::shared_ptr<Object> obj;
        ASSERT_EQ(createInstance(std::string_view(name), &obj), S_OK);
        // The interface is a plain pointer, used only while obj is in scope to hold the object.
        auto* d = query<Dispatch>(obj, IID_IDispatch);
        ASSERT_TRUE(d);
        Variant sum;
        std::vector<Variant> args{Variant(std::int32_t(2)), Variant(std::int32_t(40))};
        EXPECT_EQ(d->invoke(1, Invoke::Method, args, &sum), S_OK);
        EXPECT_EQ(sum, Variant(std::int32_t(42)));
        std::vector<Variant> name{Variant(L"アナログ")};
        EXPECT_EQ(d->invoke(2, Invoke::PropertyPut, name, nullptr), S_OK);
        Variant got;
        EXPECT_EQ(d->invoke(2, Invoke::PropertyGet, {}, &got), S_OK);
        EXPECT_EQ(got, Variant(L"アナログ"));
        DispId id = 0;
        EXPECT_EQ(d->idOfName("add", &id), S_OK);
        EXPECT_EQ(id, 1);
    }

    r = regsvr({"/u", NQ_TEST_SERVER});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Equality works both ways: a key left behind fails the test, and so does an earlier key that
    // was removed or changed.
    EXPECT_EQ(snapshot(), before);
    std::shared_ptr<Object> obj;
    EXPECT_EQ(createInstance(std::string_view("NqTest.Echo.1"), &obj), REGDB_E_CLASSNOTREG);
}

TEST_F(ComLayer, DispatchCoercesArgumentsAndReportsBadCalls) {
    ASSERT_EQ(regsvr({"/s", NQ_TEST_SERVER}).exitCode, 0);
    std::shared_ptr<Object> obj;
    ASSERT_EQ(createInstance(std::string_view(kClsid), &obj), S_OK);
    auto* d = query<Dispatch>(obj, IID_IDispatch);
    struct Case {
        const char* what;
        DispId id;
        Invoke kind;
        std::vector<Variant> args;
        HRESULT want;
    };
    // Member 1 takes I2 arguments, so 70000 overflows the limit of 32767, and the string "1" is
    // refused rather than parsed. Using a known id with the wrong kind of call gives the same code
    // as an unknown id.
    const Case cases[] = {
        {"double rounds to I2", 1, Invoke::Method, {Variant(2.5), Variant(1.0)}, S_OK},
        {"I2 overflow",
         1,
         Invoke::Method,
         {Variant(std::int32_t(70000)), Variant(1)},
         DISP_E_OVERFLOW},
        {"string for a number",
         1,
         Invoke::Method,
         {Variant(L"1"), Variant(1)},
         DISP_E_TYPEMISMATCH},
        {"too few", 1, Invoke::Method, {Variant(1)}, DISP_E_BADPARAMCOUNT},
        {"unknown id", 99, Invoke::Method, {}, DISP_E_MEMBERNOTFOUND},
        {"put on a method",
         1,
         Invoke::PropertyPut,
         {Variant(1), Variant(1)},
         DISP_E_MEMBERNOTFOUND},
        {"putref on a value property",
         2,
         Invoke::PropertyPutRef,
         {Variant(L"x")},
         DISP_E_MEMBERNOTFOUND},
        {"member's own code", 4, Invoke::Method, {}, CTL_E_OUTOFMEMORY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Variant r;
        EXPECT_EQ(d->invoke(c.id, c.kind, c.args, &r), c.want);
    }
    Variant r;
    // The first table row checks only the status, so this checks the value: 2.5 becomes 2 before 0
    // is added, where rounding up would give 3.
    std::vector<Variant> half{Variant(2.5), Variant(0)};
    d->invoke(1, Invoke::Method, half, &r);
    EXPECT_EQ(r, Variant(std::int32_t(2)));  // half to even, as VariantChangeType rounds
}

TEST_F(ComLayer, EventsAndAmbientsGoThroughTheHostsSite) {
    ASSERT_EQ(regsvr({"-s", NQ_TEST_SERVER}).exitCode, 0);
    std::shared_ptr<Object> obj;
    ASSERT_EQ(createInstance(std::string_view("NqTest.Echo.1"), &obj), S_OK);
    RecordingSite site;
    // The site has to be set before member 3 is invoked, because both the event and the colour
    // request go through it.
    query<Control>(obj, IID_IControl)->setSite(&site);
    std::vector<Variant> args{Variant(std::int16_t(7))};
    ASSERT_EQ(query<Dispatch>(obj, IID_IDispatch)->invoke(3, Invoke::Method, args, nullptr), S_OK);
    ASSERT_EQ(site.events.size(), 1u);
    EXPECT_EQ(site.events[0].first, 1);
    // The event carries the 7 passed in, followed by the colour that RecordingSite::ambient
    // returned, which shows that the object asked its host for it.
    EXPECT_EQ(site.events[0].second,
              (std::vector<Variant>{Variant(std::int16_t(7)), Variant::color(0x00C0FFEE)}));
}

TEST_F(ComLayer, RegistrationFailuresGiveTheirOwnCodes) {
    struct Case {
        const char* refusedKey;
        const char* code;
    };
    // Refusing the type library's key and refusing the class's key must be told apart by the code
    // printed, since the exit code is 5 for both.
    for (const Case& c : {Case{kLibId, "0x80040200"}, Case{kClsid, "0x80040201"}}) {
        SCOPED_TRACE(c.refusedKey);
        // A trigger that refuses every new key of that name, so that one step of the
        // registration fails while the others can be written.
        nq::testing::ScopedStore store;
        // The trigger below needs the keys table to exist, so a key is created first. The store is
        // then closed before SQLite opens the same file directly.
        Key::create(Hive::CurrentUser, "Software");
        nq::reg::closeStore();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(store.path().c_str(), &db), SQLITE_OK);
        std::string sql =
            std::string("CREATE TRIGGER refuse BEFORE INSERT ON keys WHEN NEW.name = '") +
            c.refusedKey + "' BEGIN SELECT RAISE(ABORT, 'refused'); END;";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        auto r = regsvr({NQ_TEST_SERVER});
        EXPECT_EQ(r.exitCode, 5);
        EXPECT_THAT(r.err, ::testing::HasSubstr(c.code));
        // A refused class leaves no half-written class behind.
        EXPECT_FALSE(Key::exists(Hive::ClassesRoot, std::string("CLSID\\") + kClsid));
    }
}

TEST_F(ComLayer, ALibraryThatIsMissingOrNoComponentFailsWithoutACrash) {
    // The exit code tells the stages apart: 3 when the library cannot be loaded, 4 when it loads
    // but lacks the needed export, and 1 for a command line with no library or an unknown switch.
    EXPECT_EQ(regsvr({"/no/such/library.so"}).exitCode, 3);
    EXPECT_EQ(regsvr({NQ_NO_EXPORTS}).exitCode, 4);
    EXPECT_EQ(regsvr({}).exitCode, 1);
    EXPECT_EQ(regsvr({"/x", NQ_TEST_SERVER}).exitCode, 1);

    // This class id differs from kClsid only in its last two digits, and the test server does not
    // serve it.
    const std::string other = "{5D1C7A10-0C55-4E0B-8F31-2B8E40A1C1FF}";
    struct Case {
        const char* what;
        std::string path;
        HRESULT want;
    };
    const Case cases[] = {
        {"missing library", "/no/such/library.so", HRESULT_MOD_NOT_FOUND},
        {"no factory export", realPath(NQ_NO_EXPORTS), CO_E_ERRORINDLL},
        {"relative path", "libnqregsvr_testserver.so", REGDB_E_CLASSNOTREG},
        {"class the library does not serve", realPath(NQ_TEST_SERVER), CLASS_E_CLASSNOTAVAILABLE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round reuses the same key and overwrites its default value, so only the current
        // case's path is in effect.
        Key::create(Hive::ClassesRoot, "CLSID\\" + other + "\\InprocServer32")
            .setString("", c.path);
        std::shared_ptr<Object> obj;
        EXPECT_EQ(createInstance(std::string_view(other), &obj), c.want);
        // A failed creation must also leave the caller's pointer empty.
        EXPECT_FALSE(obj);
    }
    std::shared_ptr<Object> obj;
    EXPECT_EQ(createInstance(std::string_view("No.Such.Class"), &obj), REGDB_E_CLASSNOTREG);
}

}  // namespace
