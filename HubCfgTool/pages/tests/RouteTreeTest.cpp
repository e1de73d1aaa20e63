// The route tree and the signal table of the wireless route page, from a small parameter set:
// which drops the tree takes, the order of the nodes, their pictures and battery warnings, the
// route written back, and the cells of the level table with their colours.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "SerialNumber/SerialNumber.h"
#include "pages/SignalStrengthRows.h"
#include "pages/TCRoute.h"
#include "pages/tests/RouteTestRecords.h"
#include "params/PrmBase.h"

namespace {

using norvaq::serial::MakeSerial;
namespace rn = route_node;
using Node = TCRoute::Node;

// The same serial as the SER text "00521234" in the fixture: the code ')' is 0x29, which appears
// doubled as 0x52 in front of 1234. The grid test relies on the two agreeing.
const std::uint32_t kCollector = MakeSerial(')', false, 0x1234);
const std::wstring kGroup = L"1F";
// Appended straight to a node's name, so the two leading spaces are part of the expected text.
const std::wstring kLow = L"  電池が少なくなっています。";

// Parameter values are plain bytes, so the terminating null is left out.
TFrameBytes Text(const char* s) {
    return TFrameBytes(s, s + std::strlen(s));
}

// The collector; repeater 1 and 2 direct, repeater 3 through 1; units ZETA (1) and ALPHA (2)
// direct, unit 5 (a KVX-832) through repeater 2, unit 6 through repeater 3.
class RouteTreeTest : public ::testing::Test {
  protected:
    // The order of adding matters: the tests reach records by index, such as repeaters[2] for
    // repeater 3 and remoteUnits[1] for ALPHA. ZETA has the lower number and ALPHA the earlier
    // name, which lets a test tell sorting by name from sorting by number.
    RouteTreeTest() {
        base_->uinf->params["SER"] = Text("00521234");
        base_->AddRepeater(RouteRepeater(0xA0000001, 1, 0));
        base_->AddRepeater(RouteRepeater(0xA0000002, 2, 0));
        base_->AddRepeater(RouteRepeater(0xA0000003, 3, 1));
        base_->AddRemoteUnit(RouteUnit(MakeSerial('\\', false, 1), 1, 0, L"ZETA"));
        base_->AddRemoteUnit(RouteUnit(MakeSerial('\\', false, 2), 2, 0, L"ALPHA"));
        // Two numbers in one record; the tree knows the unit by the low byte, so the tests look it
        // up as 5.
        base_->AddRemoteUnit(RouteUnit(MakeSerial(0x60, false, 5), 0x0605, 2, L"LUX"));
        base_->AddRemoteUnit(RouteUnit(MakeSerial('b', false, 7), 7, 3, L"CO2"));
        // Index 0 is what the base unit hears and index n what repeater n hears. The pointers lead
        // into the tables of base_, so levels set through them reach the tree and the grid.
        tables_ = GroupSignalTables(*base_, kGroup);
    }
    // Not called by the constructor, because a test must set its levels and batteries first: the
    // nodes take their pictures and texts while the tree is filled.
    void Fill() { tree_.Fill(base_, kGroup); }
    // The flag is needed besides the number, since a repeater and a remote unit may share one:
    // repeater 1 and ZETA are both number 1. The result is null when no node fits, which callers
    // must check before they read it.
    const Node* Find(std::uint32_t flag, unsigned number) const {
        for (const Node* n : tree_.TreeOrder())
            if ((n->data & flag) && rn::Number(n->data) == number) return n;
        return nullptr;
    }
    std::vector<std::wstring> Texts(const Node* n) const {
        std::vector<std::wstring> out;
        for (const auto& c : n->children) out.push_back(c->text);
        return out;
    }

    std::shared_ptr<PrmBase> base_ = std::make_shared<PrmBase>();
    // Not owned; the tables belong to base_. Fetched again when a test adds a unit.
    std::vector<SignalTable*> tables_;
    TCRoute tree_;
};

TEST_F(RouteTreeTest, RepeatersComeFirstByNumberThenUnitsByName) {
    Fill();
    const Node* root = tree_.Root();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->text, L"親機");
    EXPECT_TRUE(root->data & rn::kBaseUnit);
    // Both repeaters stand before the units although "ALPHA" would sort ahead of them as text, and
    // ALPHA (2) stands before ZETA (1), so units go by name.
    EXPECT_EQ(Texts(root),
              (std::vector<std::wstring>{L"中継機 1", L"中継機 2", L"ALPHA", L"ZETA"}));
    EXPECT_EQ(Texts(Find(rn::kRepeater, 1)), std::vector<std::wstring>{L"中継機 3"});
    EXPECT_EQ(Texts(Find(rn::kRepeater, 2)), std::vector<std::wstring>{L"LUX"});
    EXPECT_EQ(Texts(Find(rn::kRepeater, 3)), std::vector<std::wstring>{L"CO2"});
    // Only a drop counts as a change; filling the tree must not make the route look edited.
    EXPECT_FALSE(tree_.modified);
}

TEST_F(RouteTreeTest, TheDropRule) {
    Fill();
    const Node* root = tree_.Root();
    const Node* r1 = Find(rn::kRepeater, 1);
    const Node* r3 = Find(rn::kRepeater, 3);
    const Node* zeta = Find(rn::kRemoteUnit, 1);
    const Node* alpha = Find(rn::kRemoteUnit, 2);
    // The rule is a static check on two nodes and moves nothing, so all cases can share one filled
    // tree. Repeater 3 starts below repeater 1, which makes it the descendant: taking that drop
    // would cut both off from the root in a loop. The last two allowed cases show that a node may
    // be dropped on its present parent and that a repeater may move up to the root.
    const struct {
        const char* what;
        const Node *dragged, *target;
        bool allowed;
    } cases[] = {
        {"onto nothing", zeta, nullptr, false},
        {"onto itself", r1, r1, false},
        {"onto a remote unit", alpha, zeta, false},
        {"a repeater onto its descendant", r1, r3, false},
        {"the root anywhere", root, r1, false},
        {"a unit onto a repeater", zeta, r3, true},
        {"a repeater onto another", Find(rn::kRepeater, 2), r3, true},
        {"a unit onto its own parent", zeta, root, true},
        {"a repeater onto the root", r3, root, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TCRoute::DropAllowed(c.dragged, c.target), c.allowed);
    }
    // A refused drop changes nothing.
    EXPECT_FALSE(tree_.Drop(alpha, zeta));
    EXPECT_FALSE(tree_.modified);
    // A drop onto the current parent is taken and marks the tree.
    EXPECT_TRUE(tree_.Drop(zeta, root));
    EXPECT_TRUE(tree_.modified);
    // ZETA is last again because the children are kept in name order, not because it was dropped
    // last.
    EXPECT_EQ(Texts(tree_.Root()).back(), L"ZETA");
}

TEST_F(RouteTreeTest, PicturesByKindLevelAndBattery) {
    // The first argument is the level that picks the picture. The second does not affect it here:
    // repeater 2 with (0, 3) and ALPHA with (0, 0) both end at offset 1.
    tables_[0]->byRemoteUnit[1] = SignalEntry(4, 5);
    tables_[0]->byRemoteUnit[2] = SignalEntry(0, 0);
    tables_[0]->byRepeater[1] = SignalEntry(3, 2);
    tables_[0]->byRepeater[2] = SignalEntry(0, 3);
    tables_[2]->byRemoteUnit[5] = SignalEntry(2, 0);
    tables_[3]->byRemoteUnit[7] = SignalEntry(1, 0);
    base_->repeaters[0].battery = 2;                 // level 3: warned
    base_->repeaters[1].battery = 3;                 // level 0: no warning on a repeater
    SetRemoteUnitBattery(base_->remoteUnits[1], 3);  // ALPHA, level 0: warned all the same
    Fill();
    // A picture index is the kind's group times the group size plus an offset for the level.
    // Levels 0, 1, 2, 3 and 4 are expected at offsets 1, 3, 3, 4 and 5, so the offset is not
    // simply the level plus one. The base unit has no level and uses offset 0 of its group.
    const int remote = kPicturesRemoteUnit * kPicturesPerGroup;
    const struct {
        const Node* node;
        std::wstring text;
        int image;
    } cases[] = {
        {tree_.Root(), L"親機", kPicturesBaseUnit * kPicturesPerGroup},
        {Find(rn::kRepeater, 1), L"中継機 1" + kLow, kPicturesDefault * kPicturesPerGroup + 4},
        {Find(rn::kRepeater, 2), L"中継機 2", kPicturesDefault * kPicturesPerGroup + 1},
        {Find(rn::kRemoteUnit, 1), L"ZETA", remote + 5},
        {Find(rn::kRemoteUnit, 2), L"ALPHA" + kLow, remote + 1},
        {Find(rn::kRemoteUnit, 5), L"LUX", kPicturesKVX832 * kPicturesPerGroup + 3},
        {Find(rn::kRemoteUnit, 7), L"CO2", kPicturesKVX835 * kPicturesPerGroup + 3},
    };
    for (const auto& c : cases) {
        // A node that was not found would be dereferenced below, so the test has to stop here.
        ASSERT_TRUE(c.node);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.node->text, c.text);
        EXPECT_EQ(c.node->image, c.image);
    }
    // The battery value travels in the node's data next to its kind, number and level, and is kept
    // there besides the warning in the text.
    EXPECT_EQ(rn::Battery(Find(rn::kRepeater, 1)->data), 2u);

    // Both functions take any serial. One that is no base unit's gets base kind 4, and one without
    // a remote picture of its own gets 0x0A, so '+' yields both fallbacks. The flag in the serial
    // counts as well: 'Q' gives base kind 6 without it and 4 with it.
    const struct {
        std::uint32_t serial;
        unsigned base, remote;
    } kinds[] = {
        {MakeSerial(')', false), 5, 0x0A}, {MakeSerial('N', false), 2, 0x0A},
        {MakeSerial('P', false), 3, 0x0A}, {MakeSerial('Q', false), 6, 0x0A},
        {MakeSerial('Q', true), 4, 0x0A},  {MakeSerial('A', false), 4, 0x0B},
        {MakeSerial('^', false), 4, 0x0C}, {MakeSerial(0x60, false), 4, 0x0D},
        {MakeSerial('a', true), 4, 0x0E},  {MakeSerial('b', false), 4, 0x0F},
        {MakeSerial('c', true), 4, 0x10},  {MakeSerial('\\', false), 4, 0x0A},
        {MakeSerial('+', false), 4, 0x0A},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.serial);
        EXPECT_EQ(BaseUnitPictureKind(k.serial), k.base);
        EXPECT_EQ(RemoteUnitPictureKind(k.serial), k.remote);
    }
}

TEST_F(RouteTreeTest, AMovedRepeaterTakesItsNewParentsLevelAndItsUnitsKeepTheirs) {
    // A second unit below repeater 3, so that the move has a subtree with an order to keep: BETA
    // before CO2 by name, though its number 8 is the higher one.
    base_->AddRemoteUnit(RouteUnit(MakeSerial('\\', false, 8), 8, 3, L"BETA"));
    // The tables are fetched again after the set has changed, before levels are written through
    // them.
    tables_ = GroupSignalTables(*base_, kGroup);
    // A decoy: the base unit also hears repeater 3, at level 1. After the move the node must show
    // 4, the level in the table of its new parent.
    tables_[0]->byRepeater[3] = SignalEntry(1, 0);
    tables_[2]->byRepeater[3] = SignalEntry(4, 0);  // repeater 2 hears repeater 3 at 4
    tables_[3]->byRemoteUnit[7] = SignalEntry(2, 0);
    Fill();
    // Copied as a number, since the node is looked up anew after the drop.
    const int before = Find(rn::kRemoteUnit, 7)->image;
    ASSERT_TRUE(tree_.Drop(Find(rn::kRepeater, 3), Find(rn::kRepeater, 2)));
    const Node* r3 = Find(rn::kRepeater, 3);
    EXPECT_EQ(r3->parent, Find(rn::kRepeater, 2));
    EXPECT_EQ(rn::Level(r3->data), 4u);
    EXPECT_EQ(Texts(Find(rn::kRepeater, 2)), (std::vector<std::wstring>{L"中継機 3", L"LUX"}));
    EXPECT_EQ(Texts(r3), (std::vector<std::wstring>{L"BETA", L"CO2"}));
    // Unit 7 still hangs on repeater 3, so its level still comes from that repeater's table and
    // its picture must not change.
    EXPECT_EQ(Find(rn::kRemoteUnit, 7)->image, before);
}

TEST_F(RouteTreeTest, StoreRouteWritesEachNodesParent) {
    Fill();
    ASSERT_TRUE(tree_.Drop(Find(rn::kRemoteUnit, 5), tree_.Root()));
    ASSERT_TRUE(tree_.Drop(Find(rn::kRemoteUnit, 1), Find(rn::kRepeater, 2)));
    ASSERT_TRUE(tree_.Drop(Find(rn::kRepeater, 3), tree_.Root()));
    // The route is written into a copy, so the test can compare the stored result with the
    // untouched set the tree was filled from.
    PrmBase copy(*base_);
    tree_.StoreRoute(kGroup, copy);
    // Masking to the low byte finds the unit with two numbers: 0x0605 & 0xFF is 5. A missing unit
    // gives -1, because 0 already means a direct link to the base unit.
    auto unit = [&](int n) {
        for (const auto& u : copy.remoteUnits)
            if ((u.unitNumber & 0xFF) == n) return u.repeaterNumber;
        return -1;
    };
    EXPECT_EQ(unit(1), 2);
    EXPECT_EQ(unit(5), 0);
    // Unit 7 was not dragged itself. Its repeater moved to the root, but the unit's own parent is
    // still repeater 3, so only the repeater's route changes.
    EXPECT_EQ(unit(7), 3);
    EXPECT_EQ(copy.repeaters[2].route, 0);
    EXPECT_EQ(copy.repeaters[0].route, 0);
    // The tree's own set is not touched.
    EXPECT_EQ(base_->remoteUnits[0].repeaterNumber, 0);
    EXPECT_EQ(base_->repeaters[2].route, 1);
}

TEST_F(RouteTreeTest, ARepeaterRoutedThroughItselfIsShownOnce) {
    // Registration data from elsewhere: repeater 0 relaying through "0", the base unit's number.
    base_->AddRepeater(RouteRepeater(0xA0000009, 0, 0));
    Fill();
    // Counted over the whole tree, because Find stops at the first hit and would not notice a
    // second copy.
    int shown = 0;
    for (const Node* n : tree_.TreeOrder())
        if ((n->data & rn::kRepeater) && rn::Number(n->data) == 0) ++shown;
    EXPECT_EQ(shown, 1);
}

TEST(SignalStrengthGrid, AGroupWithoutRepeatersHasTwoColumns) {
    PrmBase base;
    base.uinf->params["SER"] = Text("00521234");
    base.AddRemoteUnit(RouteUnit(MakeSerial('\\', false, 1), 1, 0, L"ZETA"));
    base.AddRemoteUnit(RouteUnit(MakeSerial('\\', false, 2), 2, 0, L"ALPHA"));
    // Only the first value of the entry reaches the grid: (2, 5) is shown as "2" in ALPHA's row.
    base.FindSignalTable(kGroup)->byRemoteUnit[2] = SignalEntry(2, 5);
    const SignalStrengthGrid grid = BuildSignalStrengthGrid(base, kGroup);
    EXPECT_EQ(grid.columns, (std::vector<std::wstring>{L"", L"親機"}));
    // One width for each column, the name column included, joined by commas.
    EXPECT_EQ(grid.widths, L"80,80");
    ASSERT_EQ(grid.rows.size(), 3u);
    EXPECT_EQ(grid.rows[0].name, L"親機");
    // The base unit's serial is not stored as a number in the set; it has to come from the SER
    // text.
    EXPECT_EQ(grid.rows[0].serial, kCollector);
    // Here ZETA (1) stands before ALPHA (2), unlike in the tree, where units are sorted by name.
    EXPECT_EQ(grid.rows[1].name, L"ZETA");
    EXPECT_EQ(grid.rows[1].cells, std::vector<std::wstring>{L""});
    EXPECT_EQ(grid.rows[2].cells, std::vector<std::wstring>{L"2"});
}

TEST_F(RouteTreeTest, TheTableShowsWhatEachNodeHeard) {
    tables_[0]->byRepeater[1] = SignalEntry(3, 0);
    tables_[0]->byRemoteUnit[1] = SignalEntry(1, 0);
    // Key 0 among a table's repeaters stands for the base unit.
    tables_[1]->byRepeater[0] = SignalEntry(2, 0);  // repeater 1 hears the base unit
    tables_[1]->byRepeater[1] = SignalEntry(9, 0);  // its own entry is never shown
    tables_[1]->byRepeater[3] = SignalEntry(4, 0);
    tables_[2]->byRemoteUnit[5] = SignalEntry(5, 0);
    const SignalStrengthGrid grid = BuildSignalStrengthGrid(*base_, kGroup);
    // The name column, the base unit and three repeaters. A row's cells leave out the name, so
    // each row has four.
    EXPECT_EQ(grid.columns.size(), 5u);
    EXPECT_EQ(grid.widths, L"80,80,80,80,80");
    ASSERT_EQ(grid.rows.size(), 8u);  // base, three repeaters, four units
    // A row is the node that was heard and a column the node that heard it. The 4 that repeater 1
    // noted for repeater 3 therefore stands in the row of repeater 3 under the second cell. A pair
    // without an entry stays empty rather than showing 0.
    const std::vector<std::vector<std::wstring>> want = {
        {L"", L"2", L"", L""},  // the base unit
        {L"3", L"", L"", L""},  // repeater 1
        {L"", L"", L"", L""},   // repeater 2
        {L"", L"4", L"", L""},  // repeater 3
        {L"1", L"", L"", L""},  // ZETA (1)
        {L"", L"", L"", L""},   // ALPHA (2)
        {L"", L"", L"5", L""},  // LUX (5)
        {L"", L"", L"", L""},   // CO2 (7)
    };
    for (std::size_t r = 0; r < want.size(); ++r) {
        SCOPED_TRACE(grid.rows[r].name);
        EXPECT_EQ(grid.rows[r].cells, want[r]);
    }
    // The shade is chosen from the cell's text: 1 and 2 are weak, 3 and 5 strong, and an empty
    // cell has none. Column 0 holds the names, so even a "5" there gets no shade.
    const struct {
        int column;
        const wchar_t* text;
        SignalShade shade;
    } shades[] = {{1, L"", SignalShade::kNone},    {1, L"1", SignalShade::kWeak},
                  {2, L"2", SignalShade::kWeak},   {1, L"3", SignalShade::kStrong},
                  {3, L"5", SignalShade::kStrong}, {0, L"5", SignalShade::kNone}};
    for (const auto& s : shades) {
        SCOPED_TRACE(s.text);
        EXPECT_EQ(SignalCellShade(s.column, s.text), s.shade);
    }
}

}  // namespace
