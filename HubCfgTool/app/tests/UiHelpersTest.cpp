/*
 * Checks how a serial number and an input module become a model name, how Bluetooth models are
 * recognised, and that the program's string table holds the texts it is asked for. The names come
 * from string ids, so a loaded resource library can change them, and one test loads and unloads
 * such a library. That library stays in force for the whole process until it is unloaded, so the
 * load and the unload belong together.
 */
#include <gtest/gtest.h>

#include "app/UiHelpers.h"
#include "nq/paths.h"
#include "nq/resources.h"
#include "text/LoadText.h"

using hubcfgtool::LoadText;

namespace {

using norvaq::serial::MakeSerial;

// An empty name means that the combination is not a known model. For most letters the module is 0
// and plays no part; the 'a' family needs it to pick the suffix.
TEST(GetModelName, ByLetterFlagAndModule) {
    struct Case {
        std::uint32_t serial;
        int module;
        const wchar_t* want;
    };
    // In the numeric serials 0x61, the letter 'a', is shifted left by 17, which gives 0x00C20000.
    // The flag is bit 16, so 0x00C30001 is the same letter with the flag set.
    const Case cases[] = {
        {MakeSerial(')', false, 0x0001), 0, L"KVX-844DC"},
        {MakeSerial('*', false), 0, L""},
        {MakeSerial('+', true), 0, L"KVX844BC"},
        {MakeSerial(',', false), 0, L""},
        {MakeSerial(0x40, false), 0, L"KVX847B"},
        {MakeSerial('A', false), 0, L"KVX849B"},
        {MakeSerial('B', true), 0, L"KVX846B"},
        {MakeSerial('M', false), 0, L"KVX-844C"},
        {MakeSerial('N', false), 0, L"KVX-844NW"},
        {MakeSerial('O', false), 0, L""},
        {MakeSerial('P', false), 0, L"KVX-844AW"},
        {MakeSerial('Q', false), 0, L""},
        {MakeSerial('Q', true), 0, L""},
        {MakeSerial('\\', false), 0, L"KVX-847"},
        {MakeSerial(']', false), 0, L"KVX-849"},
        {MakeSerial('^', false), 0, L"KVX-846"},
        {MakeSerial('`', false), 0, L"KVX-832"},
        {MakeSerial('b', false), 0, L"KVX-835"},
        {MakeSerial('c', false), 0, L"KVX-843"},
        {MakeSerial('c', true), 0, L"KVX843B"},
        {MakeSerial('d', false), 0, L""},
        // The KVX-848 family by its input module.
        {0x00C20001, 161, L"KVX-848-TC"},
        {0x00C20001, 162, L"KVX-848-Pt"},
        {0x00C20001, 163, L"KVX-848-mA"},
        {0x00C20001, 164, L"KVX-848-V"},
        {0x00C20001, 165, L"KVX-848-P"},
        {0x00C20001, 166, L""},  // Lx exists only as the Bluetooth variant
        {0x00C20001, 170, L""},
        {0x00C30001, 161, L"KVX848B-TC"},
        {0x00C30001, 162, L"KVX848B-Pt"},
        {0x00C30001, 163, L"KVX848B-mA"},
        {0x00C30001, 164, L"KVX848B-V"},
        {0x00C30001, 165, L"KVX848B-P"},
        {0x00C30001, 166, L"KVX848B-Lx"},
        {0x00C30001, 170, L"KVX848B"},
        {0x00C30001, 0, L"KVX848B"},
    };
    for (const Case& c : cases) {
        // The serial is traced in hex, and the stream is set back to decimal for the module.
        SCOPED_TRACE(testing::Message() << std::hex << c.serial << std::dec << " " << c.module);
        EXPECT_EQ(GetModelName(c.serial, c.module), c.want);
    }
}

// While the library is loaded it replaces the built-in texts entirely: a text it lacks comes back
// empty and does not fall back to the built-in one. Unloading brings the built-in names back.
TEST(GetModelName, FromTheResourceLibraryWhenLoaded) {
    ASSERT_TRUE(
        nq::resources::loadResourceLibrary(nq::paths::programDir() + "/HubCfgToolTestRes.so"));
    EXPECT_EQ(GetModelName(MakeSerial('`', false), 0), L"KVX-832 (library)");
    EXPECT_EQ(GetModelName(MakeSerial('b', false), 0), L"");  // the library has no such text
    nq::resources::unloadResourceLibrary();
    EXPECT_EQ(GetModelName(MakeSerial('b', false), 0), L"KVX-835");
}

// Letter 0x40 is Bluetooth with or without the flag, 'a' only with it, and ')' not even with it.
TEST(IsBluetoothModel, ByLetterAndFlag) {
    EXPECT_FALSE(IsBluetoothModel(0x00C20001));  // 'a' without the flag
    EXPECT_TRUE(IsBluetoothModel(0x00C30001));
    EXPECT_TRUE(IsBluetoothModel(MakeSerial(0x40, false)));
    EXPECT_TRUE(IsBluetoothModel(MakeSerial(0x40, true)));
    EXPECT_FALSE(IsBluetoothModel(MakeSerial(')', true)));
}

// Every text the program asks for by id is in its own table.
TEST(HubCfgToolStrings, HoldsEveryIdInUse) {
    // Ids listed by hand, because no function here yields them. A new text used by id has to be
    // added to this list to be covered.
    std::vector<unsigned> ids = {2053, 2108, 2363, 2365, 2423, 2433, 2366,
                                 2367, 2368, 2369, 2370, 2371, 2437, 2438};
    for (unsigned id = 2451; id <= 2471; ++id) ids.push_back(id);  // the USB logger errors
    // Goes through 128 letters, both flags and eight modules, 2048 combinations, so a new model
    // name is covered without touching the test. An id of 0 means no name and is skipped; repeated
    // ids do no harm.
    for (unsigned letter = 0; letter < 0x80; ++letter) {
        for (bool flag : {false, true}) {
            for (int module : {0, 160, 161, 162, 163, 164, 165, 166}) {
                const int id = norvaq::serial::ModelNameStringId(MakeSerial(letter, flag), module);
                if (id) ids.push_back(static_cast<unsigned>(id));
            }
        }
    }
    for (unsigned id : ids) {
        SCOPED_TRACE(id);
        // Looks in the table itself first, because LoadText answers a missing id with an empty
        // text and could not tell it from an empty entry.
        ASSERT_NE(HubCfgToolStrings().find(id), nullptr);
        EXPECT_FALSE(LoadText(id).empty());
    }
    // The placeholder is still there: LoadText returns the text unformatted and the caller fills
    // it in.
    EXPECT_EQ(LoadText(2423), L"設定ファイルの更新に失敗しました。\n( code = %d )");
    EXPECT_EQ(LoadText(2433),
              L"この子機はKVX-844DCに対応していません。\n子機のシリアル番号 = %08X");
    EXPECT_EQ(LoadText(1), L"");  // an id the table lacks
}

}  // namespace
