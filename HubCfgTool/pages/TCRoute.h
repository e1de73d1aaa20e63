#pragma once
// The route tree of the wireless route page: one group of the collector's registration with the
// base unit at the root, every repeater under the node it relays through and every remote unit
// under the node it talks to, each with a picture of its kind and of the signal level towards
// its parent. The user drags a repeater (with everything under it) or a remote unit onto
// another node; StoreRoute writes the route shown back into a parameter set.
//
// This is the tree's logic; its window (TCRouteWnd) shows the nodes and hands its drags here.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/DlgSignalTest.h"
#include "params/PrmBase.h"

// The 32 bits of data of every node.
namespace route_node {
inline constexpr std::uint32_t kRemoteUnit = 1u << 29;
inline constexpr std::uint32_t kRepeater = 1u << 30;
inline constexpr std::uint32_t kBaseUnit = 1u << 31;  // the root; it has no level
constexpr unsigned Number(std::uint32_t d) {
    return d & 0xFF;
}
constexpr unsigned Level(std::uint32_t d) {
    return (d >> 8) & 0xFF;
}
constexpr unsigned Battery(std::uint32_t d) {
    return (d >> 16) & 0xFF;
}
constexpr unsigned Kind(std::uint32_t d) {
    return (d >> 24) & 0x1F;
}
constexpr std::uint32_t Make(std::uint32_t flag, unsigned kind, int battery, unsigned level,
                             unsigned number) {
    return flag | (kind & 0x1F) << 24 | (static_cast<unsigned>(battery) & 0xFF) << 16 |
           (level & 0xFF) << 8 | (number & 0xFF);
}
}  // namespace route_node

// The picture groups of the image list, in their order, six pictures each: + 0 the kind alone
// (the base unit), + 1 no signal, + 2 to + 5 the kind beside the four pieces of the signal strip.
enum RoutePictureGroup : int {
    kPicturesBaseUnit = 0,
    kPicturesDefault = 1,
    kPicturesRemoteUnit = 2,
    kPicturesKVX832 = 3,
    kPicturesKVX835 = 4,
    kPictureGroups = 5,
    kPicturesPerGroup = 6,
};

// The picture kind of the collector and of a remote unit, by the serial's model letter.
unsigned BaseUnitPictureKind(std::uint32_t serial);
unsigned RemoteUnitPictureKind(std::uint32_t serial);
RoutePictureGroup PictureGroupOfKind(unsigned kind);
// The image index of a node's data.
int RouteImageOf(std::uint32_t data);

// The signal tables of a group's nodes by node number (0 the base unit, n repeater n): the
// collector's table of the group and each repeater's own; null where the set holds none.
std::vector<SignalTable*> GroupSignalTables(PrmBase& base, const std::wstring& group);

class TCRoute {
  public:
    struct Node {
        std::wstring text;
        std::uint32_t data = 0;
        int image = 0;
        Node* parent = nullptr;
        std::vector<std::unique_ptr<Node>> children;
    };

    // Rebuilds the whole tree from the set's group; the tree is no longer modified.
    void Fill(const std::shared_ptr<PrmBase>& base, const std::wstring& group);
    // Null before the first Fill.
    const Node* Root() const { return root_.get(); }

    // Whether the dragged node may be dropped onto the target: not onto nothing, itself, a
    // remote unit or one of its own descendants (so the root is never dropped anywhere).
    static bool DropAllowed(const Node* dragged, const Node* target);
    // Moves the dragged node with its subtree under the target, takes its new level from the
    // target's signal table, sorts and marks the tree modified. False (nothing changes) for a
    // drop that is not allowed.
    bool Drop(const Node* dragged, const Node* target);

    // Writes the route shown into the set: each repeater's route and each remote unit's
    // repeater number become its parent's node number. Nodes without a record change nothing.
    void StoreRoute(const std::wstring& group, PrmBase& base) const;

    // Every node in tree order (the root first); each node's children are in display order.
    std::vector<const Node*> TreeOrder() const;

    bool modified = false;

  private:
    void AddChildren(Node& parent, std::uint32_t parentSerial, std::vector<std::uint32_t>& placed);
    void SortRouteOrder(Node& node);
    int CompareRouteOrder(const Node& a, const Node& b) const;

    std::shared_ptr<PrmBase> base_;
    std::wstring group_;
    std::vector<PrmRemote> remoteUnits_;  // the group's, for the order by name
    std::unique_ptr<Node> root_;
};
