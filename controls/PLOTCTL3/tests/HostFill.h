#pragma once
// How an outside host fills the graph control, for the tests that drive it by DISPID: `call`
// is any callable (DispId, std::vector<Variant>) that invokes a method of the control.
#include <functional>
#include <vector>

#include "norvaq/com/Graph1.h"
#include "nq/com.h"

namespace plotctl::testing {

using nq::com::DispId;
using nq::com::Variant;
using Call = std::function<Variant(DispId, std::vector<Variant>)>;

inline constexpr double kT0 = 1273360020;  // 2010/05/09 23:07:00 UTC
inline Variant s(int v) {
    return Variant(static_cast<std::int16_t>(v));
}
inline Variant i(int v) {
    return Variant(static_cast<std::int32_t>(v));
}
inline Variant d(double v) {
    return Variant(v);
}

// Channel c: 61 samples a second apart from kT0, value(n) each, range 0 to 100, labelled, on a
// 600 × 413 plot.
inline void fillChannel(const Call& call, int c, const std::function<double(int)>& value) {
    namespace g1 = norvaq::graph1;
    call(g1::kSetHeapBlk, {s(c), i(61)});
    for (int n = 0; n < 61; ++n) {
        call(g1::kSetBaseData, {s(c), i(n), d(value(n))});
        call(g1::kSetDataTimeAll, {s(c), d(kT0 + n), i(n)});
    }
    call(g1::kSetDataCount, {s(c), i(61)});
    call(g1::kSetChexist, {s(c), s(1)});
    call(g1::kSetRecIntvlMode, {s(c), s(0)});
    call(g1::kSetRecIntvl, {s(c), i(1)});
    call(g1::kSetRecStTime, {s(c), i(static_cast<int>(kT0))});
    for (DispId id : {g1::kSetGraRangeU, g1::kSetGraRangeUbk}) call(id, {s(c), d(100)});
    for (DispId id : {g1::kSetGraRangeL, g1::kSetGraRangeLbk}) call(id, {s(c), d(0)});
    for (DispId id : {g1::kSetGraRangeAll, g1::kSetGraRangeallbk}) call(id, {s(c), d(100)});
    call(g1::kSetDisplayFlag, {s(c), s(1)});
    call(g1::kSetHsDisplayFlag, {s(c), s(1)});
    call(g1::kSetNumericSize, {s(c), i(12)});
    call(g1::kSetmsRect, {s(c), i(0), i(0), i(600), i(413)});
}

// The view over the whole recording, channel 0 the reference, drawing switched on.
inline void fillView(const Call& call) {
    namespace g1 = norvaq::graph1;
    call(g1::kSetSaveAllTimebk, {d(kT0), d(kT0 + 60), d(60)});
    call(g1::kSetGraSaveAllTime, {s(0), d(60)});
    call(g1::kSetDefGraRect, {i(0), i(413), i(0), i(600)});
    call(g1::kSetZoomDef, {});
    call(g1::kSetGraMinSpanChnum, {s(0)});
    call(g1::kSetGraMaxSpanChnum, {s(0)});
    call(g1::kSetOpenFlag, {s(1)});
}

}  // namespace plotctl::testing
