// Fuzz entry: the two controls driven by DISPID as a host drives them, with member, kind of call,
// argument count, argument kinds and values all from the input, then painted and pressed with
// the state those calls left. The list control's object answers without its window (it makes
// one only when a host asks); the graph control's table is over its logic. AboutBox is left
// out: it opens a modal dialog, nothing a host's arguments reach.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Graph1Dispatch.h"
#include "Graph1Logic.h"
#include "NQListViewCtrl.h"
#include "norvaq/com/Graph1.h"
#include "nq/com.h"
#include "nq/comdispatch.h"
#include "nqfuzz/input.h"

namespace {

using nq::com::DispId;
using nq::com::Invoke;
using nq::com::Variant;
using nq::com::VarType;

constexpr VarType kTypes[] = {VarType::Empty, VarType::Null, VarType::I2,       VarType::I4,
                              VarType::R8,    VarType::Bstr, VarType::Dispatch, VarType::Bool};

// A variant of a kind from the input; `declared` is the member's own type for that argument,
// picked often so that calls get past the coercion.
Variant TakeVariant(nqfuzz::Input& in, VarType declared) {
    const std::size_t pick = in.below(10);
    const VarType type = pick >= 8 ? declared : kTypes[pick];
    switch (type) {
        case VarType::Null:
            return Variant::null();
        case VarType::I2:
            return Variant(in.take<std::int16_t>());
        case VarType::I4:
            return Variant(in.take<std::int32_t>());
        case VarType::R8:
            return Variant(in.take<double>());
        case VarType::Bool:
            return Variant(in.flag());
        case VarType::Bstr: {
            std::wstring s;
            for (std::size_t n = in.below(300); n > 0 && in.left() > 0; --n)
                s.push_back(static_cast<wchar_t>(in.take<std::uint16_t>()));
            return Variant(std::move(s));
        }
        case VarType::Dispatch: {
            if (in.flag()) return Variant::noObject();
            auto font = std::make_shared<nq::com::FontDesc>();
            font->name = L"f";
            font->points = in.take<double>();
            font->weight = in.take<std::int32_t>();
            font->charset = in.take<std::int32_t>();
            return Variant(nq::com::FontRef(std::move(font)));
        }
        default:
            return Variant();
    }
}

// One call: a member of the table (or, now and then, any DISPID), a kind of call, the member's
// argument count (or any count up to 7).
template <class T>
void Call(nqfuzz::Input& in, const nq::com::DispatchTable<T>& table, T& obj,
          bool (*allowed)(DispId, std::span<const Variant>)) {
    const auto& members = table.members();
    DispId id = in.take<std::int32_t>();
    const bool anyId = in.below(16) == 0;
    if (!anyId && !members.empty()) id = members[in.below(members.size())].id;
    const Invoke kind = static_cast<Invoke>(1u << in.below(4));
    std::vector<VarType> types;
    if (const auto* m = table.find(id)) {
        types = m->params;
        if (kind == Invoke::PropertyPut || kind == Invoke::PropertyPutRef)
            types.push_back(m->valueType);
    }
    if (in.below(8) == 0) types.resize(in.below(8), VarType::Empty);
    std::vector<Variant> args;
    for (VarType t : types) args.push_back(TakeVariant(in, t));
    if (id == nq::com::DISPID_ABOUTBOX || !allowed(id, args)) return;
    Variant result;
    table.invoke(obj, id, kind, args, &result);
}

struct GraphHost final : plotctl::GraphEvents {
    void invalidate() override {}
    void fire(DispId, std::span<const Variant>) override {}
    void capture(bool) override {}
    void startTimer(int, int) override {}
    void killTimer(int) override {}
    void postKeyDown() override {}
    void message(const std::string&) override {}
};

bool AnyCall(DispId, std::span<const Variant>) {
    return true;
}

// A buffer of the size the host asks for is the host's to ask: sizes beyond what any recording
// holds would only measure the allocator.
bool BoundedHeap(DispId id, std::span<const Variant> args) {
    if (id != norvaq::graph1::kSetHeapBlk || args.size() != 2) return true;
    Variant n;
    if (nq::com::failed(args[1].changeType(VarType::I4, &n))) return true;
    return n.i4() <= (1 << 16);
}

plotctl::Rect TakeRect(nqfuzz::Input& in) {
    plotctl::Rect r;
    r.left = in.take<std::int16_t>();
    r.top = in.take<std::int16_t>();
    r.right = in.take<std::int16_t>();
    r.bottom = in.take<std::int16_t>();
    return r;
}

void DriveList(nqfuzz::Input& in) {
    nqlistview::CNQListViewCtrl list;
    for (std::size_t n = in.below(64); n > 0 && in.left() > 0; --n)
        Call(in, nqlistview::CNQListViewCtrl::table(), list, AnyCall);
    auto& state = list.state();
    const auto b = TakeRect(in);
    state.beginPaint(nqlistview::Rect{b.left, b.top, b.right, b.bottom});
    for (int row = 0; row < nqlistview::kRows; ++row) {
        const auto r = TakeRect(in);
        state.layoutRow(row, nqlistview::Rect{r.left, r.top, r.right, r.bottom});
    }
    for (std::size_t n = in.below(8); n > 0 && in.left() > 0; --n) {
        const int x = in.take<std::int16_t>(), y = in.take<std::int16_t>();
        switch (in.below(3)) {
            case 0:
                state.press(x, y);
                break;
            case 1:
                state.move(x, y);
                break;
            default:
                state.release(x, y);
                break;
        }
    }
}

void DriveGraph(nqfuzz::Input& in) {
    GraphHost host;
    plotctl::Graph1Logic graph(host);
    graph.resize(TakeRect(in));
    for (std::size_t n = in.below(64); n > 0 && in.left() > 0; --n)
        Call(in, plotctl::graph1Table(), graph, BoundedHeap);
    graph.paint(TakeRect(in));
    for (std::size_t n = in.below(8); n > 0 && in.left() > 0; --n) {
        const plotctl::Point p{in.take<std::int16_t>(), in.take<std::int16_t>()};
        const auto keys = in.take<std::uint8_t>();
        const plotctl::MouseKeys k{bool(keys & 1), bool(keys & 2),  bool(keys & 4),
                                   bool(keys & 8), bool(keys & 16), bool(keys & 32)};
        switch (in.below(8)) {
            case 0:
                graph.leftDown(p, k);
                break;
            case 1:
                graph.mouseMove(p, k);
                break;
            case 2:
                graph.leftUp(p, k);
                break;
            case 3:
                graph.leftDoubleClick(p);
                break;
            case 4:
                graph.rightDown(p, k);
                break;
            case 5:
                graph.rightUp(p, k);
                break;
            case 6:
                graph.timerTick();
                break;
            default:
                graph.pretranslate(static_cast<plotctl::Message>(in.below(5)), p);
                break;
        }
    }
    graph.paint(TakeRect(in));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    nqfuzz::Input in(data + 1, size - 1);
    if (data[0] % 2 == 0)
        DriveList(in);
    else
        DriveGraph(in);
    return 0;
}
