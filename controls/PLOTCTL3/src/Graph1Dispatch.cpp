// The dispatch interface _DGraph1 as a table of DISPIDs over the control's logic, in the
// order of declaration. AboutBox, the one member that needs a window, is the control's own.
#include "Graph1Dispatch.h"

#include "norvaq/com/Graph1.h"

namespace plotctl {

using nq::com::Args;
using nq::com::Variant;
using nq::com::VarType;
namespace ids = norvaq::graph1;

namespace {

using C = Graph1Logic;
using Body = nq::com::DispatchTable<C>::Body;

// A member that changes one channel: nothing for a channel number outside 0 to 7.
template <class F>
Body onChannel(F f, bool repaint = false) {
    // The lambda holds f and repaint by copy, because the table keeps the body and runs it after
    // onChannel() has returned.
    return [f, repaint](C& c, const Args& a) {
        // Argument 0 is the zero-based channel number in each member built this way, so f sees a
        // valid channel and may use the same number to index eng.ch without a test of its own.
        if (GraphChannel* g = c.channel(a.i2(0))) {
            f(c, *g, a);
            // Runs after f, so the repaint request follows the new value. Without repaint the
            // helper leaves modified and the window alone, and the value shows at a later paint.
            if (repaint) c.changed();
        }
        return Variant();
    };
}

// A getter of one channel: 0 of its type for a channel number outside 0 to 7.
template <class T, class F>
Body readChannel(F f) {
    return [f](C& c, const Args& a) {
        int n = a.i2(0);
        GraphChannel* g = c.channel(n);
        // Both results are cast to T, so the host receives the same Variant type for a good and a
        // bad channel number.
        return g ? Variant(static_cast<T>(f(c, *g, n))) : Variant(static_cast<T>(0));
    };
}

// A getter of a control-wide value. It never looks at its arguments, so members declared with one
// I2, such as GetSBYScrl or GettimeSpan, return the same value for every number passed.
template <class T, class F>
Body read(F f) {
    return [f](C& c, const Args&) { return Variant(static_cast<T>(f(c))); };
}

// A member that does its own checking: f gets the raw arguments, and a channel number is tested in
// the logic method it calls, or stored as it comes.
template <class F>
Body act(F f, bool repaint = false) {
    return [f, repaint](C& c, const Args& a) {
        f(c, a);
        if (repaint) c.changed();
        return Variant();
    };
}

// An indexed sample: nothing for an index outside the arrays SetHeapBlk allocated.
template <class V>
bool inArray(const std::vector<V>& v, std::int32_t i) {
    // The sign is tested before the cast to unsigned. With 100 samples the indexes 0 to 99 pass,
    // while -1 and 100 fail; an empty array accepts no index.
    return i >= 0 && static_cast<std::size_t>(i) < v.size();
}

}  // namespace

// Builds the table on the first call and returns the same object afterwards. It is shared by all
// controls, so a body must take its control from the parameter c or l and never capture one.
const nq::com::DispatchTable<Graph1Logic>& graph1Table() {
    static const nq::com::DispatchTable<C> t = [] {
        nq::com::DispatchTable<C> d;
        const VarType I2 = VarType::I2, I4 = VarType::I4, R8 = VarType::R8;
        using L = Graph1Logic;
        using G = GraphChannel;
        d.property(
            ids::kHRange, "HRange", {}, R8, [](C& c, const Args&) { return Variant(c.hRange); },
            [](C& c, const Args& a) {
                c.hRange = a.r8(0);
                c.modified = true;  // not repainted
                return Variant();
            });
        // Besides this setter, SetGraRangeL writes lRange too, so the property may read back the
        // lower limit given last for a channel.
        d.property(
            ids::kLRange, "LRange", {}, R8, [](C& c, const Args&) { return Variant(c.lRange); },
            [](C& c, const Args& a) {
                c.lRange = a.r8(0);
                c.modified = true;
                return Variant();
            });
        // A count of 0 also clears the channel's exists flag. A later count above 0 does not set
        // it again; SetChexist does that.
        d.method(ids::kSetDataCount, "SetDataCount", {I2, I4},
                 act([](L& l, const Args& a) { l.setDataCount(a.i2(0), a.i4(1)); }));
        d.method(ids::kSetGraRangeAll, "SetGraRangeAll", {I2, R8},
                 onChannel([](L&, G& g, const Args& a) { g.span = a.r8(1); }));
        // One value goes to three places: the channel's lower limit, the control-wide LRange
        // property and the engine's labelBase for that channel. A change here has to keep the
        // three writes together.
        d.method(ids::kSetGraRangeL, "SetGraRangeL", {I2, R8},
                 onChannel([](L& l, G& g, const Args& a) {
                     g.lower = a.r8(1);
                     l.lRange = a.r8(1);
                     l.eng.ch[a.i2(0)].labelBase = a.r8(1);
                 }));
        d.method(ids::kSetGraRangeU, "SetGraRangeU", {I2, R8},
                 onChannel([](L&, G& g, const Args& a) { g.upper = a.r8(1); }));
        // Adds to the offset, whereas SetGradisy replaces it: two calls with 5 move the channel by
        // 10 in all.
        d.method(ids::kSetGraUscrl, "SetGraUscrl", {I2, R8},
                 onChannel([](L&, G& g, const Args& a) { g.offsetY += a.r8(1); }));
        // An index outside raw writes nothing, but changed() still runs, so each call for a valid
        // channel asks for a repaint.
        d.method(ids::kSetrawData, "SetrawData", {I2, I4, I2},
                 onChannel([](L& l, G& g, const Args& a) {
                     if (inArray(g.raw, a.i4(1))) g.raw[a.i4(1)] = a.i2(2);
                     l.changed();
                 }));
        d.method(ids::kSetHeapBlk, "SetHeapBlk", {I2, I4},
                 act([](L& l, const Args& a) { l.setHeapBlk(a.i2(0), a.i4(1)); }));
        d.method(ids::kSetGraRangeLbk, "SetGraRangeLbk", {I2, R8},
                 onChannel([](L&, G& g, const Args& a) { g.lowerBase = a.r8(1); }));
        // Repaints, while SetGraRangeLbk does not: a host that sets the lower base first and the
        // upper base second gets both with one repaint request.
        d.method(ids::kSetGraRangeUbk, "SetGraRangeUbk", {I2, R8},
                 onChannel([](L&, G& g, const Args& a) { g.upperBase = a.r8(1); }, true));
        d.method(ids::kSetBaseData, "SetBaseData", {I2, I4, R8},
                 onChannel([](L& l, G& g, const Args& a) {
                     if (inArray(g.values, a.i4(1))) g.values[a.i4(1)] = a.r8(2);
                     l.changed();
                 }));
        d.method(ids::kDeleteHeapData, "DeleteHeapData", {I2},
                 act([](L& l, const Args& a) { l.deleteHeapData(a.i2(0)); }));
        // An edge given as -1 keeps its present value, so a host can move one side alone.
        d.method(ids::kSetmsRect, "SetmsRect", {I2, I4, I4, I4, I4}, act([](L& l, const Args& a) {
                     l.setmsRect(a.i2(0), a.i4(1), a.i4(2), a.i4(3), a.i4(4));
                 }));
        d.method(ids::kSetGraRangeallbk, "SetGraRangeallbk", {I2, R8},
                 onChannel([](L&, G& g, const Args& a) { g.spanBase = a.r8(1); }, true));
        d.method(ids::kSetGraydist, "SetGraydist", {I2, R8},
                 onChannel([](L&, G& g, const Args& a) { g.ydist = a.r8(1); }));
        // The interval is converted with the mode in force at this moment, so SetRecIntvlMode has
        // to come first. Changing the mode later does not recompute intervalMs.
        d.method(ids::kSetRecIntvl, "SetRecIntvl", {I2, I4},
                 act([](L& l, const Args& a) { l.setRecIntvl(a.i2(0), a.i4(1)); }));
        d.method(ids::kSetRecStTime, "SetRecStTime", {I2, I4},
                 onChannel([](L&, G& g, const Args& a) { g.recStart = a.i4(1); }));
        // Writes the same field as SetRecStTimemsec, but from a 32-bit argument narrowed to 16
        // bits, and with a repaint.
        d.method(ids::kmscRecStTime, "mscRecStTime", {I2, I4},
                 onChannel([](L&, G& g,
                              const Args& a) { g.recStartMs = static_cast<std::int16_t>(a.i4(1)); },
                           true));
        d.method(ids::kSetaLinex, "SetaLinex", {I2, R8},
                 onChannel([](L&, G& g, const Args& a) { g.aLineX = a.r8(1); }));
        d.method(ids::kSetaLinedt, "SetaLinedt", {I2, I4},
                 onChannel([](L&, G& g, const Args& a) { g.aLineIndex = a.i4(1); }, true));
        d.method(ids::kSetGradisy, "SetGradisy", {I2, R8},
                 onChannel([](L&, G& g, const Args& a) { g.offsetY = a.r8(1); }, true));
        d.method(ids::kSetGradisx, "SetGradisx", {I2, R8},
                 onChannel([](L&, G& g, const Args& a) { g.offsetX = a.r8(1); }, true));
        // The mouse handlers skip channels whose flag is 0, and setSaveAllTimebk() and setXdot()
        // need at least one channel with the flag set before they change the time range or scale.
        d.method(ids::kSetChexist, "SetChexist", {I2, I2}, onChannel([](L&, G& g, const Args& a) {
                     g.exists = static_cast<std::uint8_t>(a.i2(1));
                 }));
        d.method(ids::kSetDisplayFlag, "SetDisplayFlag", {I2, I2},
                 onChannel([](L&, G& g, const Args& a) { g.displayFlag = a.i2(1); }));
        d.method(ids::kSetPenStyle, "SetPenStyle", {I2, I4},
                 onChannel([](L&, G& g, const Args& a) { g.penStyle = a.i4(1); }));
        // Only the low 24 bits are kept, so a colour value of 0x12345678 would be stored as
        // 0x345678. The other colour setters mask the same way.
        d.method(ids::kSetPenColor, "SetPenColor", {I2, I4},
                 onChannel([](L&, G& g, const Args& a) { g.penColor = a.color(1) & 0xFFFFFF; }));
        d.method(ids::kSetPenWidth, "SetPenWidth", {I2, I4},
                 onChannel([](L&, G& g, const Args& a) { g.penWidth = a.i4(1); }));
        // Despite the name the argument is a colour, and it lands in gridColor; no pen style
        // changes here.
        d.method(ids::kSetmPenStyle, "SetmPenStyle", {I2, I4},
                 onChannel([](L&, G& g, const Args& a) { g.gridColor = a.color(1) & 0xFFFFFF; }));
        // Only stored here. setRecIntvl() reads it: 0 means the interval is given in seconds, any
        // other value means milliseconds.
        d.method(ids::kSetRecIntvlMode, "SetRecIntvlMode", {I2, I2},
                 onChannel([](L&, G& g, const Args& a) {
                     g.intervalMode = static_cast<std::uint8_t>(a.i2(1));
                 }));
        d.method(ids::kSetbLinedt, "SetbLinedt", {I2, I4},
                 onChannel([](L&, G& g, const Args& a) { g.bLineIndex = a.i4(1); }, true));
        d.method(ids::kGetSBYScrl, "GetSBYScrl", {I2},
                 read<double>([](L& l) { return l.getSBYScrl(); }));
        d.method(ids::kGetyRate, "GetyRate", {I2},
                 read<std::int32_t>([](L& l) { return l.getyRate(); }));
        d.method(ids::kGetSBXScrl, "GetSBXScrl", {I2},
                 read<double>([](L& l) { return l.eng.hScroll; }));
        d.method(ids::kGetxRate, "GetxRate", {I2},
                 read<std::int32_t>([](L& l) { return l.getxRate(); }));
        d.method(ids::kGetaBtnFlag, "GetaBtnFlag", {},
                 read<std::int16_t>([](L& l) { return l.aDrag; }));
        d.method(ids::kGetGraDrgFlag, "GetGraDrgFlag", {},
                 read<std::int16_t>([](L& l) { return l.zoomDrag; }));
        d.method(ids::kGetaLinedt, "GetaLinedt", {I2},
                 readChannel<std::int32_t>([](L&, G& g, int) { return g.aLineIndex; }));
        d.method(ids::kGettimeSpan, "GettimeSpan", {I2},
                 read<double>([](L& l) { return l.eng.timeStep; }));
        d.method(ids::kGetSaveStTime, "GetSaveStTime", {I2},
                 readChannel<std::int32_t>([](L&, G& g, int) { return g.viewStartSec; }));
        d.method(ids::kGetSaveStDtCount, "GetSaveStDtCount", {I2},
                 readChannel<std::int32_t>([](L& l, G&, int n) { return l.eng.ch[n].firstIndex; }));
        d.method(ids::kGetSaveAllDtCount, "GetSaveAllDtCount", {I2},
                 readChannel<std::int32_t>([](L& l, G& g, int n) {
                     // Until the engine has marked the channel as painted, its visible count is
                     // not used and the getter gives the channel's whole data count.
                     return l.eng.ch[n].painted ? l.eng.ch[n].visibleCount : g.dataCount;
                 }));
        d.method(ids::kGetbLinedt, "GetbLinedt", {I2},
                 readChannel<std::int32_t>([](L&, G& g, int) { return g.bLineIndex; }));
        d.method(ids::kGetbBtnFlag, "GetbBtnFlag", {},
                 read<std::int16_t>([](L& l) { return l.bDrag; }));
        // The mode is written to every channel before the single repaint: paint() takes it from
        // the reference channel, while leftInputBlocked() looks at each existing one. A value
        // other than 0 stops left-button handling.
        d.method(ids::kSetOpenMthd, "SetOpenMthd", {I2},
                 act(
                     [](L& l, const Args& a) {
                         for (auto& g : l.chs) g.openMethod = a.i2(0);
                     },
                     true));
        d.method(ids::kGetGraRangeU, "GetGraRangeU", {I2},
                 readChannel<double>([](L&, G& g, int) { return g.upper; }));
        d.method(ids::kGetGraRangeL, "GetGraRangeL", {I2},
                 readChannel<double>([](L&, G& g, int) { return g.lower; }));
        d.method(ids::kGetGraRangeAll, "GetGraRangeAll", {I2},
                 readChannel<double>([](L&, G& g, int) { return g.span; }));
        d.method(ids::kGetChFlag, "GetChFlag", {I2},
                 readChannel<std::int16_t>([](L& l, G&, int n) { return l.pressed[n]; }));
        d.method(ids::kSetHsDisplayFlag, "SetHsDisplayFlag", {I2, I2},
                 onChannel([](L&, G& g, const Args& a) { g.labelFlag = a.i2(1); }));
        d.method(ids::kSetHlineDisplayFlag, "SetHlineDisplayFlag", {I2, I2},
                 act([](L& l, const Args& a) { l.setHlineDisplayFlag(a.i2(0), a.i2(1)); }));
        // Stored without a range check. The marker code in the logic tests it with CGraph::valid()
        // and falls back to channel 0.
        d.method(ids::kSetGraBaseChNum, "SetGraBaseChNum", {I2},
                 act([](L& l, const Args& a) { l.eng.baseCh = a.i2(0); }));
        d.method(ids::kSetArrowdx, "SetArrowdx", {I2},
                 act([](L& l, const Args& a) { l.setArrowdx(a.i2(0)); }));
        d.method(ids::kSetcrntDataCount, "SetcrntDataCount", {I2},
                 act([](L& l, const Args& a) { l.eng.stripCount = a.i2(0); }));
        d.method(ids::kSetZoomDef, "SetZoomDef", {},
                 act([](L& l, const Args&) { l.setZoomDef(); }));
        d.method(ids::kSetGraStartChnum, "SetGraStartChnum", {I2},
                 act([](L& l, const Args& a) { l.eng.startCh = a.i2(0); }));
        d.method(ids::kSetGraMaxSpanChnum, "SetGraMaxSpanChnum", {I2},
                 act([](L& l, const Args& a) { l.eng.maxSpanCh = a.i2(0); }));
        d.method(ids::kSetRecStTimemsec, "SetRecStTimemsec", {I2, I2},
                 onChannel([](L&, G& g, const Args& a) { g.recStartMs = a.i2(1); }));
        // The number lands in refCh: setGraSaveStTime() moves the shared view and the cursor lines
        // only when it is called for this channel.
        d.method(ids::kSetGraMinSpanChnum, "SetGraMinSpanChnum", {I2},
                 act([](L& l, const Args& a) { l.eng.refCh = a.i2(0); }));
        d.method(ids::kGetDateAInfo, "GetDateAInfo", {},
                 read<std::int32_t>([](L& l) { return l.aInstant.sec; }));
        d.method(ids::kGetDateBInfo, "GetDateBInfo", {},
                 read<std::int32_t>([](L& l) { return l.bInstant.sec; }));
        d.method(ids::kGetDateAmscInfo, "GetDateAmscInfo", {},
                 read<std::int32_t>([](L& l) { return l.aInstant.ms; }));
        // Only the value 1 makes paint() draw the plot; with others it gives plain white
        // rectangles. The change shows at the next paint, since none is requested here.
        d.method(ids::kSetOpenFlag, "SetOpenFlag", {I2},
                 act([](L& l, const Args& a) { l.drawSwitch = a.i2(0); }));
        d.method(ids::kGetDateBmscInfo, "GetDateBmscInfo", {},
                 read<std::int32_t>([](L& l) { return l.bInstant.ms; }));
        // Only the horizontal edges are set, because paint() puts the marker's top and bottom into
        // the strip at the lower edge. The copy is not updated, so paint() sees the difference and
        // keeps the marker inside the graph.
        d.method(ids::kSetAbtnPos, "SetAbtnPos", {I2, I2}, act([](L& l, const Args& a) {
                     l.markerA.left = a.i2(0);
                     l.markerA.right = a.i2(1);
                 }));
        d.method(ids::kSetBbtnPos, "SetBbtnPos", {I2, I2}, act([](L& l, const Args& a) {
                     l.markerB.left = a.i2(0);
                     l.markerB.right = a.i2(1);
                 }));
        d.method(ids::kGetStlinepos, "GetStlinepos", {I2},
                 readChannel<double>([](L&, G& g, int) { return g.firstGridX; }));
        // Resets the record to a new GraphChannel, so colours, ranges and flags go as well as the
        // samples.
        d.method(ids::kSetClearChnum, "SetClearChnum", {I2},
                 act([](L& l, const Args& a) { l.setClearChnum(a.i2(0)); }));
        d.method(ids::kGetWriteStTime, "GetWriteStTime", {I2},
                 readChannel<double>([](L&, G& g, int) { return g.firstGridTime; }));
        d.method(ids::kGetWriteStTimemsc, "GetWriteStTimemsc", {I2},
                 readChannel<double>([](L&, G& g, int) { return g.firstGridTimeMs; }));
        // Returns zoomFlag: 1 after a zoom drag starts or SetZoomDef runs, 0 once ZoomCheck() has
        // answered 2 or 3 for the rectangle.
        d.method(ids::kGetErrorFlag, "GetErrorFlag", {},
                 read<std::int16_t>([](L& l) { return l.zoomFlag; }));
        d.method(ids::kSetabPenColor, "SetabPenColor", {I4}, act([](L& l, const Args& a) {
                     for (auto& g : l.chs) g.cursorColor = a.color(0) & 0xFFFFFF;
                 }));
        // Written to every channel, existing or not, so the background is the same whichever
        // channel is the reference, whose colour paint() uses for the fill.
        d.method(ids::kSetBkColor, "SetBkColor", {I4}, act([](L& l, const Args& a) {
                     for (auto& g : l.chs) g.backColor = a.color(0) & 0xFFFFFF;
                 }));
        d.method(ids::kSetNumericColor, "SetNumericColor", {I2, I4},
                 onChannel([](L&, G& g, const Args& a) { g.labelColor = a.color(1) & 0xFFFFFF; }));
        d.method(ids::kGetSaveAllTime, "GetSaveAllTime", {I2},
                 read<double>([](L& l) { return l.eng.viewLen; }));
        d.method(ids::kSetGraSaveStTime, "SetGraSaveStTime", {I2, R8},
                 act([](L& l, const Args& a) { l.setGraSaveStTime(a.i2(0), a.r8(1)); }));
        d.method(ids::kSetGraSaveEndTime, "SetGraSaveEndTime", {I2, R8},
                 act([](L& l, const Args& a) { l.setGraSaveEndTime(a.i2(0), a.r8(1)); }));
        d.method(ids::kGetGraHSpan, "GetGraHSpan", {I2},
                 readChannel<std::int32_t>([](L&, G& g, int) { return g.gridStepPx; }));
        d.method(ids::kSetGraSaveAllTime, "SetGraSaveAllTime", {I2, R8},
                 act([](L& l, const Args& a) { l.setGraSaveAllTime(a.r8(1)); }));
        d.method(ids::kGetSaveStTimeAll, "GetSaveStTimeAll", {I2},
                 read<double>([](L& l) { return l.eng.viewStart; }));
        d.method(ids::kGetSaveEndTimeAll, "GetSaveEndTimeAll", {I2},
                 read<double>([](L& l) { return l.eng.viewEnd; }));
        d.method(ids::kSetSaveAllTimebk, "SetSaveAllTimebk", {R8, R8, R8},
                 act([](L& l, const Args& a) { l.setSaveAllTimebk(a.r8(0), a.r8(1), a.r8(2)); }));
        d.method(ids::kSetGraSaveUnit, "SetGraSaveUnit", {R8, R8, R8},
                 act([](L& l, const Args& a) { l.setGraSaveUnit(a.r8(0), a.r8(1), a.r8(2)); }));
        // The value comes before the index here, the reverse of SetBaseData. Nothing is repainted,
        // so filling a long time array costs no repaint requests.
        d.method(ids::kSetDataTimeAll, "SetDataTimeAll", {I2, R8, I4},
                 onChannel([](L&, G& g, const Args& a) {
                     if (inArray(g.times, a.i4(2))) g.times[a.i4(2)] = a.r8(1);
                 }));
        d.method(ids::kSetXdot, "SetXdot", {R8},
                 act([](L& l, const Args& a) { l.setXdot(a.r8(0)); }));
        // Takes channel numbers from 1 to 8, unlike the members that count from 0.
        d.method(ids::kSetSwapdtset, "SetSwapdtset", {I2, I2},
                 act([](L& l, const Args& a) { l.setSwapdtset(a.i2(0), a.i2(1)); }));
        // Only the first two arguments, top and bottom, have an effect. For 0 and 333 the basis
        // becomes 300.
        d.method(
            ids::kSetDefGraRect, "SetDefGraRect", {I4, I4, I4, I4},
            act([](L& l, const Args& a) { l.setDefGraRect(a.i4(0), a.i4(1), a.i4(2), a.i4(3)); }));
        d.method(ids::kSetVsOfs, "SetVsOfs", {I2, R8},
                 onChannel([](L& l, G&, const Args& a) { l.eng.ch[a.i2(0)].vOffset = a.r8(1); }));
        d.method(ids::kGetSaveStUnit, "GetSaveStUnit", {},
                 read<double>([](L& l) { return l.eng.stUnit; }));
        d.method(ids::kGetSaveAllUnit, "GetSaveAllUnit", {},
                 read<double>([](L& l) { return l.eng.allUnit; }));
        d.method(ids::kSetbLinex, "SetbLinex", {I2, R8},
                 onChannel([](L&, G& g, const Args& a) { g.bLineX = a.r8(1); }));
        d.method(ids::kSetNumericSize, "SetNumericSize", {I2, I4},
                 onChannel([](L&, G& g, const Args& a) { g.labelHeight = a.i4(1); }));
        return d;
    }();
    return t;
}

}  // namespace plotctl
