/*
 * Keeps the relay route of one group as a tree of owned nodes and turns the user's moves back into
 * parameter records. Fill builds the tree from the registered parents and sorts it, Drop moves a
 * subtree, looks up its new level and sorts again, and StoreRoute walks the result to write the
 * parent numbers. Pictures, order and storing all work from the packed data of a node, so its
 * fields have to stay right through every move.
 */
#include "pages/TCRoute.h"

#include <algorithm>

#include "SerialNumber/SerialNumber.h"
#include "app/UiHelpers.h"
#include "text/LoadText.h"

using hubcfgtool::LoadText;

namespace {

using norvaq::serial::FamilyOf;
using norvaq::serial::ModelFamily;
namespace rn = route_node;

enum : unsigned {
    kTextBaseUnit = 2015,    // "親機"
    kTextLowBattery = 2214,  // "電池が少なくなっています。"
};
constexpr unsigned kRepeaterKind = 4;

// Both ends count: 0 and 4 are low, 5 is not, and a negative value gives no warning.
bool LowBattery(int battery) {
    return battery >= 0 && battery <= 4;
}

std::wstring WithBatteryWarning(std::wstring text, bool warn) {
    if (warn) text += L"  " + LoadText(kTextLowBattery);
    return text;
}

// A number beyond the end of the table reads as level 0, the same as no signal.
unsigned FirstLevel(const std::vector<std::uint16_t>& entries, unsigned number) {
    return number < entries.size() ? SignalFirst(entries[number]) : 0;
}

// The picture is derived from the data, so both are set together; writing data alone would leave
// an old picture on the node.
void SetNodeData(TCRoute::Node& node, std::uint32_t data) {
    node.data = data;
    node.image = RouteImageOf(data);
}

void SortByText(TCRoute::Node& node) {
    std::stable_sort(node.children.begin(), node.children.end(),
                     [](const auto& a, const auto& b) { return a->text < b->text; });
    for (auto& child : node.children) SortByText(*child);
}

}  // namespace

// A family without a case gets 4, the kind that repeaters carry too, and with it the default
// pictures. Results must fit the five bits that Kind reads back.
unsigned BaseUnitPictureKind(std::uint32_t serial) {
    switch (FamilyOf(serial)) {
        case ModelFamily::KVX844DC:
        case ModelFamily::UnnamedCollector:
            return 5;
        case ModelFamily::KVX844NW:
            return 2;
        case ModelFamily::KVX844AW:
            return 3;
        case ModelFamily::UnnamedBaseUnitQ:
            return 6;
        default:
            return 4;
    }
}

unsigned RemoteUnitPictureKind(std::uint32_t serial) {
    // The one-channel 0x40 and '\\' share the picture of every unit of no other row.
    switch (FamilyOf(serial)) {
        case ModelFamily::KVX849B:
        case ModelFamily::KVX849:
            return 0x0B;
        case ModelFamily::KVX846B:
        case ModelFamily::KVX846:
            return 0x0C;
        case ModelFamily::KVX832:
            return 0x0D;
        case ModelFamily::KVX848:
        case ModelFamily::KVX848B:
            return 0x0E;
        case ModelFamily::KVX835:
            return 0x0F;
        case ModelFamily::KVX843:
        case ModelFamily::KVX843B:
            return 0x10;
        default:
            return 0x0A;
    }
}

RoutePictureGroup PictureGroupOfKind(unsigned kind) {
    switch (kind) {
        case 2:
        case 3:
        case 5:
        case 6:
            return kPicturesBaseUnit;
        case 0x0A:
        case 0x0B:
        case 0x0C:
        case 0x0E:
        case 0x10:
            return kPicturesRemoteUnit;
        case 0x0D:
            return kPicturesKVX832;
        case 0x0F:
            return kPicturesKVX835;
        default:
            return kPicturesDefault;
    }
}

// A repeater has kind 4, hence group 1 and first picture 6: level 0 gives 7, levels 1 and 2 give
// 9, level 3 gives 10 and higher levels 11. The base unit is tested first because its level bits
// are 0 and would otherwise select the no-signal picture.
int RouteImageOf(std::uint32_t data) {
    const int first = PictureGroupOfKind(rn::Kind(data)) * kPicturesPerGroup;
    if (data & rn::kBaseUnit) return first;
    const unsigned level = rn::Level(data);
    if (level == 0) return first + 1;
    if (level <= 2) return first + 3;
    if (level == 3) return first + 4;
    return first + 5;
}

// The size comes from the last repeater's number, so the range must be in ascending order of
// number for each index to fit: repeaters 1 and 3 give four slots, with slot 2 null. The
// repeaters' entries point into base.signalTables and hold only until that vector changes.
std::vector<SignalTable*> GroupSignalTables(PrmBase& base, const std::wstring& group) {
    const auto [b, e] = base.RepeatersOfGroup(group);
    std::vector<SignalTable*> tables(
        static_cast<std::size_t>(b == e ? 0 : std::prev(e)->number) + 1, nullptr);
    tables[0] = base.FindSignalTable(group);
    for (auto it = b; it != e; ++it) {
        auto t = std::find_if(base.signalTables.begin(), base.signalTables.end(),
                              [&](const SignalTable& s) { return s.nodeSerial == it->serial; });
        if (t != base.signalTables.end()) tables[it->number] = &*t;
    }
    return tables;
}

// A null base leaves an empty tree. The base, the group and a copy of its remote units are kept
// because Drop needs them for levels and sorting.
void TCRoute::Fill(const std::shared_ptr<PrmBase>& base, const std::wstring& group) {
    base_ = base;
    group_ = group;
    root_.reset();
    remoteUnits_.clear();
    modified = false;
    if (!base_) return;
    const auto [ub, ue] = base_->RemoteUnitsOfGroupConst(group);
    remoteUnits_.assign(ub, ue);
    const std::uint32_t collector = base_->GetSerial();
    root_ = std::make_unique<Node>();
    root_->text = LoadText(kTextBaseUnit);
    // The number bits stay 0, which serves as the base unit's index in the signal tables and as
    // the parent number stored for nodes directly under it.
    SetNodeData(*root_, rn::kBaseUnit | BaseUnitPictureKind(collector) << 24);
    std::vector<std::uint32_t> placed;
    AddChildren(*root_, collector, placed);
    SortRouteOrder(*root_);
}

// Works depth first, and takes each child's level from the table its parent recorded, not from the
// child's own. With no table for the parent every child gets level 0.
void TCRoute::AddChildren(Node& parent, std::uint32_t parentSerial,
                          std::vector<std::uint32_t>& placed) {
    const std::vector<SignalTable*> tables = GroupSignalTables(*base_, group_);
    const SignalTable* table = nullptr;
    if (parentSerial == base_->GetSerial()) {
        table = tables[0];
    } else {
        for (const SignalTable* t : tables)
            if (t && t->nodeSerial == parentSerial) table = t;
    }
    for (const PrmRepeater& r : base_->ChildRepeaters(group_, parentSerial)) {
        // Registration data can route a repeater through itself or through one below it; each
        // repeater is shown once, or the walk would never end.
        if (std::find(placed.begin(), placed.end(), r.serial) != placed.end()) continue;
        // Noted before the recursion below, so that a loop leading back to this repeater is cut
        // there.
        placed.push_back(r.serial);
        const unsigned level = table ? FirstLevel(table->byRepeater, r.number) : 0;
        auto node = std::make_unique<Node>();
        // A repeater warns only when it also has a signal level; a remote unit further down warns
        // whatever its level is.
        node->text = WithBatteryWarning(GetRepeaterLabel(r), level > 0 && LowBattery(r.battery));
        SetNodeData(*node, rn::Make(rn::kRepeater, kRepeaterKind, r.battery, level, r.number));
        node->parent = &parent;
        // The reference stays good while the children vector grows, since the vector holds
        // pointers and the nodes themselves do not move.
        Node& added = *parent.children.emplace_back(std::move(node));
        AddChildren(added, r.serial, placed);
    }
    for (const PrmRemote& u : base_->ChildRemoteUnits(group_, parentSerial)) {
        const unsigned number = static_cast<unsigned>(u.unitNumber) & 0xFF;
        const unsigned level = table ? FirstLevel(table->byRemoteUnit, number) : 0;
        auto node = std::make_unique<Node>();
        node->text = WithBatteryWarning(u.name, LowBattery(RemoteUnitBattery(u)));
        SetNodeData(*node, rn::Make(rn::kRemoteUnit, RemoteUnitPictureKind(u.serial),
                                    RemoteUnitBattery(u), level, number));
        node->parent = &parent;
        parent.children.push_back(std::move(node));
    }
}

// Negative puts a first: repeaters come before remote units, repeaters go by number and remote
// units by name. A result of 0 leaves the pair in its earlier order, as the sort is stable.
int TCRoute::CompareRouteOrder(const Node& a, const Node& b) const {
    if (a.data & rn::kBaseUnit) return -1;
    if (b.data & rn::kBaseUnit) return 1;
    const bool ra = a.data & rn::kRepeater, rb = b.data & rn::kRepeater;
    const bool ua = a.data & rn::kRemoteUnit, ub = b.data & rn::kRemoteUnit;
    if (ra && ub) return -1;
    if (ua && rb) return 1;
    if (ra && rb) {
        const unsigned na = rn::Number(a.data), nb = rn::Number(b.data);
        return na < nb ? -1 : na > nb ? 1 : 0;
    }
    if (ua && ub) {
        auto find = [&](unsigned number) {
            return std::find_if(remoteUnits_.begin(), remoteUnits_.end(), [&](const PrmRemote& u) {
                return (static_cast<unsigned>(u.unitNumber) & 0xFF) == number;
            });
        };
        const auto fa = find(rn::Number(a.data)), fb = find(rn::Number(b.data));
        // Names come from the copy made by Fill, found by unit number; if either unit is not in
        // it, the pair counts as equal.
        if (fa == remoteUnits_.end() || fb == remoteUnits_.end()) return 0;
        // UTF-16 code units, as the names are held on the device side.
        const std::u16string na(fa->name.begin(), fa->name.end());
        const std::u16string nb(fb->name.begin(), fb->name.end());
        return na < nb ? -1 : na > nb ? 1 : 0;
    }
    return 0;
}

void TCRoute::SortRouteOrder(Node& node) {
    for (auto& child : node.children) SortRouteOrder(*child);
    std::stable_sort(node.children.begin(), node.children.end(),
                     [&](const auto& a, const auto& b) { return CompareRouteOrder(*a, *b) < 0; });
}

bool TCRoute::DropAllowed(const Node* dragged, const Node* target) {
    if (!dragged || !target || target == dragged) return false;
    if (target->data & rn::kRemoteUnit) return false;
    // Climbs from the target to the root. Meeting the dragged node on the way means the target
    // lies below it, and the move would cut that branch off in a ring.
    for (const Node* p = target->parent; p; p = p->parent)
        if (p == dragged) return false;
    return true;
}

bool TCRoute::Drop(const Node* dragged, const Node* target) {
    if (!root_ || !DropAllowed(dragged, target) || !dragged->parent) return false;
    Node* from = dragged->parent;
    auto it = std::find_if(from->children.begin(), from->children.end(),
                           [&](const auto& c) { return c.get() == dragged; });
    if (it == from->children.end()) return false;
    // Ownership is taken out before the erase, which would otherwise destroy the node with its
    // whole subtree. The node keeps its address, so pointers to it and its children's parent
    // pointers stay valid.
    std::unique_ptr<Node> moved = std::move(*it);
    from->children.erase(it);
    Node& to = *const_cast<Node*>(target);
    // Inserted in alphabetical position, as the tree inserts a copy.
    auto at = std::upper_bound(to.children.begin(), to.children.end(), moved->text,
                               [](const std::wstring& t, const auto& c) { return t < c->text; });
    moved->parent = &to;
    Node& node = **to.children.insert(at, std::move(moved));

    // The moved node's level is the one the new parent recorded for it; the nodes below a moved
    // repeater keep theirs, which are relative to that repeater.
    unsigned level = 0;
    if (base_) {
        const std::vector<SignalTable*> tables = GroupSignalTables(*base_, group_);
        const unsigned t = route_node::Number(to.data);
        // Without a table for the new parent the level stays 0 and the node shows no signal.
        if (t < tables.size() && tables[t]) {
            const bool remote = node.data & rn::kRemoteUnit;
            level = FirstLevel(remote ? tables[t]->byRemoteUnit : tables[t]->byRepeater,
                               route_node::Number(node.data));
        }
    }
    // Replaces only bits 8 to 15: a repeater with data 0x44050203 and new level 4 becomes
    // 0x44050403, with kind, battery and number kept.
    SetNodeData(node, (node.data & ~0xFF00u) | level << 8);
    // The text order has to come first, so that nodes which the route order finds equal end up
    // alphabetical.
    SortByText(*root_);
    SortRouteOrder(*root_);
    modified = true;
    return true;
}

// Each parent comes before its descendants. The pointers are borrowed from the tree and end with
// the next Fill.
std::vector<const TCRoute::Node*> TCRoute::TreeOrder() const {
    std::vector<const Node*> out;
    auto walk = [&](auto& self, const Node& n) -> void {
        out.push_back(&n);
        for (const auto& c : n.children) self(self, *c);
    };
    if (root_) walk(walk, *root_);
    return out;
}

void TCRoute::StoreRoute(const std::wstring& group, PrmBase& base) const {
    const std::vector<const Node*> nodes = TreeOrder();
    // Starts at 1 to skip the root, which has no parent to read a number from.
    for (std::size_t i = 1; i < nodes.size(); ++i) {
        const Node& n = *nodes[i];
        // A node under repeater 3 stores 3, one directly under the base unit stores 0.
        const auto parent = static_cast<std::uint8_t>(rn::Number(n.parent->data));
        const unsigned number = rn::Number(n.data);
        if (n.data & rn::kRepeater) {
            const auto [b, e] = base.RepeatersOfGroup(group);
            auto r = std::find_if(b, e, [&](const PrmRepeater& x) { return x.number == number; });
            if (r != e) r->route = parent;
        } else {
            const auto [b, e] = base.RemoteUnitsOfGroup(group);
            auto u = std::find_if(b, e, [&](const PrmRemote& x) {
                return (static_cast<unsigned>(x.unitNumber) & 0xFF) == number;
            });
            if (u != e) u->repeaterNumber = parent;
        }
    }
}
