/*
 * Keeps the state of a graph control of eight channels and turns host calls and mouse input into a
 * list of drawing steps. The host's setters and the mouse handlers write the channel records, the
 * two cursor markers and the zoom state, and many of them ask for a repaint through ev_. paint()
 * later reads that state, lets eng prepare the channels and returns the steps. It also places the
 * button and arrow rectangles that the mouse code tests, so a hit test relies on the paint before
 * it.
 */
#include "Graph1Logic.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "norvaq/com/Graph1.h"

namespace plotctl {

using nq::com::Variant;
namespace ids = norvaq::graph1;

namespace {

// A marker's centre from a line the host may have put anywhere, or left not a number: held far
// outside the control, as the engine holds its pixels.
int markerCentre(double x) {
    // Written as a negated test so that not-a-number, which fails every such comparison, is caught
    // here too; converting it to int would be undefined. The limit leaves room for callers to add
    // or subtract 5 without overflow.
    if (!(x > -1e9)) return -1000000000;
    if (x > 1e9) return 1000000000;
    return static_cast<int>(x);
}

Step rectStep(Step::Kind kind, const Rect& r, std::uint32_t brush, bool hollow = false,
              std::uint32_t pen = 0, int penWidth = 1) {
    Step s;
    s.kind = kind;
    s.rect = r;
    s.brush = brush;
    s.hollowBrush = hollow;
    s.pen = pen;
    s.penWidth = penWidth;
    return s;
}

Step bitmapStep(int id, int x, int y) {
    Step s;
    s.kind = Step::Kind::Bitmap;
    s.bitmap = id;
    s.x1 = x;
    s.y1 = y;
    return s;
}

// The width is read before left changes, so the rectangle slides instead of stretching: 10 to 22
// moved to 50 becomes 50 to 62. moveEnd() does the same from the right edge.
void moveTo(Rect& r, int left) {
    const int w = r.width();
    r.left = left;
    r.right = left + w;
}

void moveEnd(Rect& r, int right) {
    const int w = r.width();
    r.right = right;
    r.left = right - w;
}

}  // namespace

// Buttons start 60 pixels apart and 30 wide, at 15 to 45, 75 to 105 and so on, which leaves room
// for the arrows beside each. order is a permutation in which 0 marks the front channel.
Graph1Logic::Graph1Logic(GraphEvents& ev) : ev_(ev) {
    for (int n = 0; n < kChannels; ++n) {
        buttons[n] = Rect{15 + 60 * n, 0, 45 + 60 * n, 20};
        order[n] = n;
    }
}

void Graph1Logic::changed() {
    modified = true;
    ev_.invalidate();
}

bool Graph1Logic::anyExists() const {
    for (const auto& g : chs)
        if (g.exists) return true;
    return false;
}

// ---- methods ----

void Graph1Logic::setDataCount(int c, std::int32_t n) {
    if (auto* g = channel(c)) {
        g->dataCount = n;
        if (n == 0) g->exists = 0;
    }
}

void Graph1Logic::setHeapBlk(int c, std::int32_t n) {
    auto* g = channel(c);
    if (!g || n < 0) return;
    // All three arrays are allocated before the first is replaced, so a failed allocation throws
    // while the channel still has its old samples. New samples start at 0, and n of 0 gives empty
    // arrays.
    std::vector<std::int16_t> raw(static_cast<std::size_t>(n));
    std::vector<double> values(static_cast<std::size_t>(n)), times(static_cast<std::size_t>(n));
    g->raw = std::move(raw);
    g->values = std::move(values);
    g->times = std::move(times);
}

void Graph1Logic::deleteHeapData(int c) {
    if (auto* g = channel(c)) {
        std::vector<std::int16_t>().swap(g->raw);
        std::vector<double>().swap(g->values);
    }
}

void Graph1Logic::setClearChnum(int c) {
    if (auto* g = channel(c)) *g = GraphChannel{};
}

void Graph1Logic::setmsRect(int c, int x1, int y1, int x2, int y2) {
    auto* g = channel(c);
    if (!g) return;
    // The plot lies inside the given rectangle by 20 at the top and 13 at the bottom, the same
    // insets as in resize(): y1 = 0 and y2 = 233 give 20 to 220.
    if (x1 != -1) g->xpos1 = x1, g->plotRect.left = x1;
    if (y1 != -1) g->ypos1 = y1, g->plotRect.top = y1 + 20;
    if (x2 != -1) g->xpos2 = x2, g->plotRect.right = x2;
    if (y2 != -1) g->ypos2 = y2, g->plotRect.bottom = y2 - 13;
    changed();
}

void Graph1Logic::setRecIntvl(int c, std::int32_t v) {
    if (auto* g = channel(c)) {
        g->recIntvl = v;
        // In mode 0 v is in seconds, so 2 becomes 2000 ms; in other modes v is already in
        // milliseconds. Multiplying in double avoids int overflow.
        g->intervalMs = g->intervalMode == 0 ? v * 1000.0 : double(v);
    }
}

void Graph1Logic::setHlineDisplayFlag(int c, int flag) {
    // Clearing all flags first leaves at most one channel with gridFlag set. A number out of range
    // or a channel that does not exist leaves none.
    for (auto& g : chs) g.gridFlag = 0;
    if (auto* g = channel(c); g && g->exists) g->gridFlag = static_cast<std::int16_t>(flag);
}

void Graph1Logic::setArrowdx(int direction) {
    const int dx = direction == 0 ? -5 : 5;
    for (Rect* m : {&markerA, &markerB}) {
        m->left += dx;
        m->right += dx;
    }
    GraphChannel& r = refChannel();
    r.aLineX += dx;
    r.bLineX += dx;
    placeInsideGraph(markerA);
    placeInsideGraph(markerB);
    // The copies are set after the clamping, so paint() finds each marker equal to its copy and
    // does not place it again.
    copyA = markerA;
    copyB = markerB;
    changed();
}

void Graph1Logic::setZoomDef() {
    zoomFlag = 1;
    const double h = eng.graph.height();
    eng.stUnit = 0;
    eng.endUnit = eng.allUnit = eng.basis = h;
    changed();
}

// Turns the reference channel's two line positions into times, then hands each time to the engine
// in seconds, 12 s and 500 ms as 12.5. The last argument tells cursor A from cursor B.
void Graph1Logic::recomputeInstants() {
    const GraphChannel& r = refChannel();
    aInstant = eng.CursorInstant(r.aLineX);
    bInstant = eng.CursorInstant(r.bLineX);
    eng.ClearIndexesOutside(chs, aInstant.sec + aInstant.ms / 1000.0, true);
    eng.ClearIndexesOutside(chs, bInstant.sec + bInstant.ms / 1000.0, false);
}

void Graph1Logic::setGraSaveStTime(int c, double t) {
    auto* g = channel(c);
    if (!g) return;
    // Only a call for the reference channel moves the shared view; for others just the two start
    // fields are stored.
    if (c == eng.refCh) {
        const double start = std::max(t, eng.fullStart);
        if (eng.timeScale > 0) {
            const double dx = (start - eng.viewStart) * 1000 / eng.timeScale;
            g->aLineX -= dx;
            g->bLineX -= dx;
        }
        eng.viewStart = start;
        recomputeInstants();
        const int a = markerCentre(g->aLineX), b = markerCentre(g->bLineX);
        markerA = Rect{a - 5, markerA.top, a + 5, markerA.bottom};
        markerB = Rect{b - 5, markerB.top, b + 5, markerB.bottom};
        copyA = markerA;
        copyB = markerB;
    }
    SplitTime s = Split(t);
    g->viewStartSec = s.sec;
    g->viewStartMs = static_cast<std::int16_t>(s.ms);
}

void Graph1Logic::setGraSaveEndTime(int c, double t) {
    auto* g = channel(c);
    if (!g) return;
    eng.viewEnd = std::min(t, eng.fullEnd);
    SplitTime s = Split(t);
    g->viewEndSec = s.sec;
    g->viewEndMs = static_cast<std::int16_t>(s.ms);
}

void Graph1Logic::setGraSaveAllTime(double t) {
    eng.viewLen = t;
    const double w = eng.graph.width();
    // timeScale is in milliseconds per pixel: 60 s across 600 pixels give 100. With no width yet
    // the old scale stays.
    if (w > 0) eng.timeScale = t * 1000 / w;
}

void Graph1Logic::setSaveAllTimebk(double st, double end, double all) {
    if (anyExists()) {
        eng.viewStart = eng.fullStart = st;
        eng.viewEnd = eng.fullEnd = end;
        eng.viewLen = eng.fullLen = all;
    }
    eng.stUnit = 0;
    eng.endUnit = eng.graph.height();
}

void Graph1Logic::setGraSaveUnit(double st, double end, double all) {
    eng.stUnit = st;
    eng.endUnit = end;
    eng.allUnit = all;
    eng.ApplyUnits(chs);
}

void Graph1Logic::setXdot(double x) {
    if (anyExists()) eng.timeScale = x;
}

void Graph1Logic::setSwapdtset(int one, int two) {
    if (one < 1 || one > kChannels || two < 1 || two > kChannels) return;
    std::swap(chs[one - 1], chs[two - 1]);
}

// In double: a host's edges may lie further apart than an int spans.
void Graph1Logic::setDefGraRect(int top, int bottom, int, int) {
    // 33 is the 20 pixels above and the 13 below that resize() takes off for the graph, so the
    // basis is the graph height for these edges.
    eng.basis = static_cast<double>(bottom) - top - 33;
}

double Graph1Logic::getSBYScrl() const {
    // While the vertical zoom starts at 0 no position is computed.
    if (eng.stUnit == 0 || eng.basis == 0) return 0;
    return eng.graph.height() * eng.vScroll / eng.basis;
}

std::int32_t Graph1Logic::getyRate() const {
    if (eng.basis == 0) return 1;
    double r = std::trunc(eng.graph.height() * eng.allUnit / eng.basis);
    // The range is tested before the cast, since a double that does not fit would make it
    // undefined; not-a-number fails the tests and gives 1. For a height of 300, allUnit 150 and
    // basis 300 the result is 150.
    return r >= 1 && r < 2147483647.0 ? static_cast<std::int32_t>(r) : 1;
}

std::int32_t Graph1Logic::getxRate() const {
    if (!(eng.fullLen > 0)) return 1;
    double r = std::trunc(eng.graph.width() * eng.viewLen / eng.fullLen);
    return r >= 1 && r < 2147483647.0 ? static_cast<std::int32_t>(r) : 1;
}

// ---- paint ----

void Graph1Logic::placeInsideGraph(Rect& m) const {
    const Rect& g = eng.graph;
    if (m.left <= g.left)
        moveTo(m, g.left);
    else if (m.right >= g.right)
        moveEnd(m, g.right);
}

void Graph1Logic::placeInsideGraphShifted(Rect& m) const {
    const Rect& g = eng.graph;
    // The test adds the base channel's offset because mouseMove() has dragMarker() store marker B
    // less that shift. An unusable base number falls back to channel 0.
    const int s = static_cast<int>(chs[CGraph::valid(eng.baseCh) ? eng.baseCh : 0].offsetX);
    if (m.left + s <= g.left)
        moveTo(m, g.left);
    else if (m.right + s >= g.right)
        moveEnd(m, g.right);
}

void Graph1Logic::drawButton(int c, Drawing& d) const {
    const Rect& b = buttons[c];
    const GraphChannel& g = chs[c];
    d.push_back(rectStep(Step::Kind::Rectangle, Rect{b.left + 1, b.top, b.right + 1, b.bottom}, 0,
                         true, g.penColor, 2));
    d.push_back(bitmapStep(g.gridFlag == 1 ? bitmaps::kButtonPressed[c] : bitmaps::kButton[c],
                           b.left + 2, b.top + 1));
    d.push_back(bitmapStep(bitmaps::kUp, b.right + 1, b.top));
    d.push_back(bitmapStep(bitmaps::kDown, b.right + 1, b.top + 9));
}

void Graph1Logic::resize(const Rect& r) {
    bounds = r;
    eng.graph = Rect{r.left, r.top + 20, r.right, r.bottom - 13};
}

// Builds the steps from back to front, since a later step covers an earlier one. It also renews
// state that other methods read: bounds, marker heights, eng.graph, and button and arrow
// positions.
Drawing Graph1Logic::paint(const Rect& R) {
    Drawing d;
    bounds = R;
    for (Rect* m : {&markerA, &markerB, &copyA, &copyB}) {
        m->top = R.bottom - 12;
        m->bottom = R.bottom;
    }
    // The indexes come from the engine's earlier pass and must be copied first, because
    // recomputeInstants() lets ClearIndexesOutside() work on chs afterwards.
    for (int c = 0; c < kChannels; ++c) {
        if (!chs[c].exists || !eng.ch[c].painted) continue;
        chs[c].aLineIndex = eng.ch[c].aIndex;
        chs[c].bLineIndex = eng.ch[c].bIndex;
    }
    recomputeInstants();
    if (drawSwitch == 1) {
        if (!(markerA == copyA)) placeInsideGraph(markerA);
        if (!(markerB == copyB)) placeInsideGraph(markerB);
    }
    eng.graph = Rect{R.left, R.top + 20, R.right, R.bottom - 13};
    const Rect top{R.left, R.top, R.right, R.top + 20};
    const Rect bottom{R.left, R.bottom - 12, R.right, R.bottom};
    const GraphChannel& ref = refChannel();

    if (drawSwitch != 1) {
        d.push_back(rectStep(Step::Kind::Rectangle, R, 0xFFFFFF));
        d.push_back(rectStep(Step::Kind::Rectangle, top, 0xFFFFFF));
        d.push_back(rectStep(Step::Kind::Rectangle, bottom, 0xFFFFFF));
        return d;
    }
    if (ref.openMethod == 2) {
        d.push_back(rectStep(Step::Kind::Rectangle, R, 0xFFFFFF));
        // This mode shows just channels 0 and 1, whether they exist or not, and returns without
        // buttons, markers or cursor lines.
        for (int c = 0; c < 2; ++c) {
            eng.PrepareChannel(chs, c, d);
            eng.DrawValueLabels(chs, c, buttons[c], d);
        }
        return d;
    }
    d.push_back(rectStep(Step::Kind::Fill, R, ref.backColor));
    const int w0 = buttons[0].width();
    for (int c = 0; c < kChannels; ++c) {
        if (!chs[c].exists) continue;
        Rect& b = buttons[c];
        b.top = R.top;
        b.bottom = R.top + 20;
        if (b.left <= R.left + 12) {
            b.left = R.left + 12;
            b.right = b.left + w0;
        } else if (b.right >= R.right - 12) {
            b.right = R.right - 12;
            b.left = b.right - w0;
        }
        upArrow[c] = Rect{b.right, b.top, b.right + 12, b.top + 10};
        downArrow[c] = Rect{b.right, b.top + 10, b.right + 12, b.bottom + 1};
        eng.PrepareChannel(chs, c, d);
        if (chs[c].labelFlag == 1 && !pressed[c]) eng.DrawValueLabels(chs, c, b, d);
    }
    // Painted after the channels so that the bands cover whatever reaches into them, and before
    // the buttons and markers that lie on them.
    if (ref.openMethod == 0 || ref.openMethod == 1) {
        d.push_back(rectStep(Step::Kind::Rectangle, top, ref.backColor));
        d.push_back(rectStep(Step::Kind::Rectangle, bottom, ref.backColor));
    }
    for (int c = 0; c < kChannels; ++c)
        if (chs[c].exists && chs[c].openMethod == 0 && chs[c].labelFlag == 1) drawButton(c, d);
    // The front channel's button is drawn a second time, so it covers neighbours it overlaps.
    if (chs[0].labelFlag == 1)
        for (int c = 0; c < kChannels; ++c)
            if (order[c] == 0 && chs[c].labelFlag == 1) drawButton(c, d);
    const Rect area{R.left, R.top + 20, R.right, R.bottom - 12};
    const Rect* last = lastTouchedB ? &markerB : &markerA;
    const Rect* first = lastTouchedB ? &markerA : &markerB;
    auto markerBitmap = [&](const Rect* m) {
        return m == &markerA ? bitmaps::kMarkerA : bitmaps::kMarkerB;
    };
    d.push_back(bitmapStep(markerBitmap(first), first->left, first->top));
    d.push_back(bitmapStep(markerBitmap(last), last->left, last->top));
    eng.CursorLine(chs, ref.aLineX, area, d);
    if (markerB.left != markerA.left) eng.CursorLine(chs, ref.bLineX, area, d);
    if (zoomDrag && rubber.width() != 0 && rubber.height() != 0) {
        // The rubber band as a white XOR pen shows over the plot.
        Step s =
            rectStep(Step::Kind::Rectangle, rubber, 0, true, (ref.backColor ^ 0xFFFFFF) & 0xFFFFFF);
        d.push_back(s);
    }
    return d;
}

// ---- mouse and timer ----

bool Graph1Logic::leftInputBlocked() const {
    for (const auto& g : chs)
        if (g.exists && g.openMethod != 0) return true;
    return false;
}

void Graph1Logic::fireStock(nq::com::DispId id, Point p, const MouseKeys& k) {
    Variant args[] = {Variant(k.button()), Variant(k.shiftState()), Variant(std::int32_t(p.x)),
                      Variant(std::int32_t(p.y))};
    ev_.fire(id, args);
}

void Graph1Logic::bringToFront(int c) {
    // Channels that were in front of c move back by one and c takes 0, so order stays a
    // permutation: 0, 1, 2 with c = 2 becomes 1, 2, 0.
    const int old = order[c];
    for (auto& o : order)
        if (o < old) ++o;
    order[c] = 0;
}

void Graph1Logic::killArrowTimer() {
    ev_.killTimer(kArrowTimer);
    timerRunning = false;
}

void Graph1Logic::leftDown(Point p, const MouseKeys& k) {
    if (leftInputBlocked()) return;
    const Rect top = topBand();
    // The marker and plot tests do not depend on c and repeat for each existing channel with the
    // same result. Without an existing channel no drag starts, though the stock MouseDown still
    // fires.
    for (int c = 0; c < kChannels; ++c) {
        if (!chs[c].exists) continue;
        if (markerA.contains(p.x, p.y)) {
            aDrag = true;
            lastTouchedB = false;
        } else if (markerB.contains(p.x, p.y)) {
            bDrag = true;
            lastTouchedB = true;
        } else if (!top.contains(p.x, p.y) && eng.graph.contains(p.x, p.y)) {
            // Capture is taken once, on the first pass, and lets the release reach the control
            // even outside its window.
            if (!zoomDrag) ev_.capture(true);
            anchor = p;
            rubber = Rect{p.x, p.y, p.x, p.y};
            zoomFlag = 1;
            zoomDrag = true;
        } else if (top.contains(p.x, p.y) && chs[c].labelFlag == 1) {
            if (buttons[c].contains(p.x, p.y)) {
                for (int n = 0; n < kChannels; ++n)
                    if (chs[n].exists) chs[n].gridFlag = n == c ? 1 : 0;
                bringToFront(c);
                pressed.fill(false);
                pressed[c] = true;
                justPressed = true;
                ev_.invalidate();
            } else if (upArrow[c].contains(p.x, p.y)) {
                // Arrow rectangles of neighbouring channels may overlap, since buttons can be
                // dragged; the lower channel then takes the press and the next one does not.
                if (c == 0 || !upHeld[c - 1]) upHeld[c] = true;
            } else if (downArrow[c].contains(p.x, p.y)) {
                if (c == 0 || !downHeld[c - 1]) downHeld[c] = true;
            }
        }
    }
    fireStock(nq::com::DISPID_MOUSEDOWN, p, k);
}

void Graph1Logic::dragMarker(Rect& m, Rect& copy, double& lineX, int x, double shift) {
    const Rect band = bottomBand();
    const int w = m.width(), half = w / 2;
    m.left = x - half;
    m.right = x + half;
    // Near an end the marker stops at the band. With a marker 10 wide, a band of 0 to 600 and x =
    // 620, it lies at 590 to 600 before the shift, and the line at 600.
    if (x > band.right - half)
        moveEnd(m, band.right);
    else if (x < band.left + half)
        moveTo(m, band.left);
    const int s = static_cast<int>(shift);
    m.left -= s;
    m.right -= s;
    copy = m;
    lineX = std::clamp(x, band.left, band.right);
    ev_.invalidate();
}

void Graph1Logic::mouseMove(Point p, const MouseKeys& k) {
    if (leftInputBlocked()) return;
    GraphChannel& ref = refChannel();
    if (anyExists()) {
        if (aDrag) dragMarker(markerA, copyA, ref.aLineX, p.x, 0);
        if (bDrag)
            dragMarker(markerB, copyB, ref.bLineX, p.x,
                       chs[CGraph::valid(eng.baseCh) ? eng.baseCh : 0].offsetX);
        const Rect top = topBand();
        for (int c = 0; c < kChannels; ++c) {
            if (!chs[c].exists || !pressed[c]) continue;
            Rect& b = buttons[c];
            const int w = b.width();
            b.left = p.x - w / 2;
            b.right = b.left + w;
            if (b.left < top.left) moveTo(b, top.left);
            if (b.right > top.right - 12) moveEnd(b, top.right - 12);
            ev_.invalidate();
        }
    }
    // Both coordinates have to differ from the anchor, so the band gets an area; min and max let
    // the drag run in any direction.
    if (zoomDrag && p.x != anchor.x && p.y != anchor.y && eng.graph.contains(p.x, p.y)) {
        rubber = Rect{std::min(anchor.x, p.x), std::min(anchor.y, p.y), std::max(anchor.x, p.x),
                      std::max(anchor.y, p.y)};
        ev_.invalidate();
    }
    fireStock(nq::com::DISPID_MOUSEMOVE, p, k);
}

void Graph1Logic::leftUp(Point p, const MouseKeys& k) {
    if (leftInputBlocked()) return;
    if (aDrag || bDrag) {
        if (aDrag) placeInsideGraphShifted(markerA);
        if (bDrag) placeInsideGraphShifted(markerB);
        aDrag = bDrag = false;
        changed();
    } else {
        for (int c = 0; c < kChannels; ++c) {
            if (!chs[c].exists) continue;
            if (pressed[c]) {
                pressed[c] = false;
                justPressed = false;
                killArrowTimer();
            } else if (upHeld[c] || downHeld[c]) {
                upHeld[c] = downHeld[c] = false;
                killArrowTimer();
            }
        }
    }
    if (zoomDrag) {
        // The drag is closed before the checks, so message() and applyZoom() run with no band or
        // capture left. The rectangle is rebuilt from the anchor and the release point, not taken
        // from rubber.
        zoomDrag = false;
        rubber = Rect{};
        ev_.capture(false);
        const Rect r{std::min(anchor.x, p.x), std::min(anchor.y, p.y), std::max(anchor.x, p.x),
                     std::max(anchor.y, p.y)};
        const int result = eng.ZoomCheck(chs, r);
        if (result == 2 || result == 3) zoomFlag = 0;
        // Results 0 and 1 go on to the time check, 1 with the full graph height in applyZoom(); 2
        // and 3 end here without a zoom.
        if (result == 0 || result == 1) {
            CGraph::TimeZoom z = eng.TimeZoomCheck(chs, r);
            if (z.spanTooLong) ev_.message(kTimeZoomRefused);
            if (z.accepted) applyZoom(r, result, z);
        }
        ev_.invalidate();
    }
    fireStock(nq::com::DISPID_MOUSEUP, p, k);
}

void Graph1Logic::applyZoom(Rect r, int result, const CGraph::TimeZoom& z) {
    if (result == 1) {
        r.top = eng.graph.top;
        r.bottom = eng.graph.bottom;
    }
    const double W = eng.graph.width(), H = eng.graph.height();
    eng.viewStart = z.start;
    eng.viewEnd = z.end;
    eng.viewLen = z.end - z.start;
    if (W > 0) eng.timeScale = eng.viewLen * 1000 / W;
    eng.hScroll = z.hScroll;
    if (eng.basis != 0 && H != 0) {
        // Uses the old allUnit, so it comes before the next line; 20 is the height of the top
        // band. With height, basis and allUnit all 300 and stUnit 0, a rectangle from 95 to 245
        // gives stUnit 75, allUnit 150, endUnit 225 and vScroll 75.
        eng.stUnit = std::trunc(eng.stUnit) + (r.top - 20) * eng.allUnit / eng.basis;
        eng.allUnit = std::trunc(r.height() * eng.allUnit / H);
        eng.endUnit = eng.stUnit + eng.allUnit;
        eng.vScroll = H * eng.stUnit / eng.basis;
        if (r.height() > 10) {
            // The copy is needed because ApplyUnits() gets all channels: those that do not exist
            // get their limits back, and the others lose their vertical offset.
            Channels before = chs;
            eng.ApplyUnits(chs);
            for (int c = 0; c < kChannels; ++c) {
                if (!before[c].exists) {
                    chs[c].upper = before[c].upper;
                    chs[c].lower = before[c].lower;
                    chs[c].span = before[c].span;
                } else {
                    chs[c].offsetY = 0;
                }
            }
        }
    }
    changed();
}

void Graph1Logic::leftDoubleClick(Point p) {
    if (!topBand().contains(p.x, p.y)) return;
    for (int c = 0; c < kChannels; ++c)
        if (chs[c].exists && buttons[c].contains(p.x, p.y)) {
            Variant args[] = {Variant(static_cast<std::int16_t>(c))};
            ev_.fire(ids::kEventDblClK, args);
        }
}

void Graph1Logic::rightDown(Point p, const MouseKeys& k) {
    Variant args[] = {Variant(k.mkFlags()), Variant(std::int32_t(p.x)), Variant(std::int32_t(p.y))};
    ev_.fire(ids::kEventRbtnDown, args);
}

void Graph1Logic::rightUp(Point p, const MouseKeys& k) {
    ev_.fire(ids::kEventRbtnUp, {});
    fireStock(nq::com::DISPID_MOUSEUP, p, k);
}

void Graph1Logic::pretranslate(Message m, Point p) {
    // Saved before any return, because timerTick() has no position of its own and tests this one.
    lastPos = p;
    if (drawSwitch != 1 || refChannel().openMethod == 2 || !topBand().contains(p.x, p.y)) return;
    for (int c = 0; c < kChannels; ++c) {
        if (!chs[c].exists) continue;
        if (!upHeld[c] && !downHeld[c]) {
            if (m == Message::LButtonDown && !timerRunning) {
                ev_.startTimer(kArrowTimer, kArrowMs);
                timerRunning = true;
            }
        } else if (upHeld[c] || downHeld[c]) {
            // justPressed is set while a channel button is held, and the arrows then send nothing.
            if (justPressed) continue;
            const bool up = upHeld[c];
            const Rect& arrow = up ? upArrow[c] : downArrow[c];
            if (arrow.contains(p.x, p.y)) {
                Variant args[] = {Variant(static_cast<std::int16_t>(c)),
                                  Variant(static_cast<std::int16_t>(up ? 0 : 1))};
                ev_.fire(ids::kEventVscroll, args);
            } else {
                (up ? upHeld[c] : downHeld[c]) = false;
                killArrowTimer();
            }
        }
    }
    if (m == Message::LButtonUp) {
        for (int c = 0; c < kChannels; ++c) {
            if (!chs[c].exists) continue;
            pressed[c] = upHeld[c] = downHeld[c] = false;
        }
        justPressed = false;
        killArrowTimer();
    }
}

void Graph1Logic::timerTick() {
    for (int c = 0; c < kChannels; ++c) {
        bool hit = false;
        // Sets the held flag again if the pointer rests on an arrow; the scroll event itself is
        // fired in pretranslate(), not here.
        if (upArrow[c].contains(lastPos.x, lastPos.y))
            hit = upHeld[c] = true;
        else if (downArrow[c].contains(lastPos.x, lastPos.y))
            hit = downHeld[c] = true;
        if (hit && !justPressed) ev_.invalidate();
    }
    ev_.postKeyDown();
}

}  // namespace plotctl
