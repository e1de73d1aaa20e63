#pragma once
// CGraph1Ctrl's state and rules without a window: the channel records as the dispatch interface
// writes them, the view, the layout and paint of the control, and its answers to the mouse and
// the arrow timer. The window replays paint() on its device context, forwards the mouse, and
// runs the timer the logic asks for.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "CGraph.h"
#include "nq/com.h"

namespace plotctl {

// What the logic asks of its window and its host.
class GraphEvents {
  public:
    virtual void invalidate() = 0;  // repaint (with erase)
    virtual void fire(nq::com::DispId id, std::span<const nq::com::Variant> args) = 0;
    virtual void capture(bool on) = 0;
    virtual void startTimer(int id, int milliseconds) = 0;
    virtual void killTimer(int id) = 0;
    // A key-down message with both parameters 0 posted to the control, so that the
    // pre-translation runs again once the current message is done.
    virtual void postKeyDown() = 0;
    virtual void message(const std::string& utf8Text) = 0;  // a modal message box, OK button

  protected:
    ~GraphEvents() = default;
};

struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

// Buttons and keys with a mouse message (the stock events' Button and Shift, and MK_ flags).
struct MouseKeys {
    bool left = false, right = false, middle = false, shift = false, ctrl = false, alt = false;
    std::int16_t button() const {
        return std::int16_t((left ? 1 : 0) | (right ? 2 : 0) | (middle ? 4 : 0));
    }
    std::int16_t shiftState() const {
        return std::int16_t((shift ? 1 : 0) | (ctrl ? 2 : 0) | (alt ? 4 : 0));
    }
    std::int32_t mkFlags() const {
        return (left ? 1 : 0) | (right ? 2 : 0) | (shift ? 4 : 0) | (ctrl ? 8 : 0) |
               (middle ? 16 : 0);
    }
};

enum class Message { LButtonDown, LButtonUp, MouseMove, KeyDown, Other };

inline constexpr int kArrowTimer = 1;
inline constexpr int kArrowMs = 50;
inline constexpr char kTimeZoomRefused[] =
    "データの時間が離れすぎているため、これ以上拡大することはできません。";

class Graph1Logic {
  public:
    explicit Graph1Logic(GraphEvents& ev);

    // ---- state (the dispatch table writes most fields directly) ----
    Channels chs{};
    CGraph eng;
    double hRange = 0, lRange = 0;
    int drawSwitch = 0;
    int zoomFlag = 0;
    SplitTime aInstant, bInstant;
    Rect markerA{0, 0, 10, 10}, markerB{0, 0, 10, 10}, copyA{0, 0, 10, 10}, copyB{0, 0, 10, 10};
    std::array<Rect, kChannels> buttons{};
    std::array<Rect, kChannels> upArrow{}, downArrow{};
    std::array<int, kChannels> order{};
    std::array<bool, kChannels> pressed{}, upHeld{}, downHeld{};
    bool lastTouchedB = false;
    bool justPressed = false;
    bool timerRunning = false;
    bool aDrag = false, bDrag = false, zoomDrag = false;
    Point anchor, lastPos;
    Rect rubber;  // the rubber band as drawn (empty: none)
    Rect bounds{0, 0, 1010, 673};
    bool modified = false;

    // The channel record, or null for a number outside 0 to 7.
    GraphChannel* channel(int c) { return CGraph::valid(c) ? &chs[c] : nullptr; }
    GraphChannel& refChannel() { return chs[CGraph::valid(eng.refCh) ? eng.refCh : 0]; }
    Rect topBand() const { return Rect{0, 0, eng.graph.right, 20}; }
    Rect bottomBand() const { return Rect{0, bounds.bottom - 12, bounds.right, bounds.bottom}; }
    void changed();  // invalidated and marked modified

    // ---- methods with more than a field to set ----
    void setDataCount(int c, std::int32_t n);
    void setHeapBlk(int c, std::int32_t n);
    void deleteHeapData(int c);
    void setClearChnum(int c);
    void setmsRect(int c, int x1, int y1, int x2, int y2);
    void setRecIntvl(int c, std::int32_t v);
    void setHlineDisplayFlag(int c, int flag);
    void setArrowdx(int direction);
    void setZoomDef();
    void setGraSaveStTime(int c, double t);
    void setGraSaveEndTime(int c, double t);
    void setGraSaveAllTime(double t);
    void setSaveAllTimebk(double st, double end, double all);
    void setGraSaveUnit(double st, double end, double all);
    void setXdot(double x);
    void setSwapdtset(int one, int two);
    void setDefGraRect(int top, int bottom, int left, int right);
    double getSBYScrl() const;
    std::int32_t getyRate() const;
    std::int32_t getxRate() const;
    bool anyExists() const;

    // ---- paint ----
    // The window's client area: the graph area follows it before the first paint too, so that
    // a host's scale set before the control is shown fits the control's real width.
    void resize(const Rect& r);
    Drawing paint(const Rect& r);

    // ---- mouse, timer ----
    void pretranslate(Message m, Point p);
    void leftDown(Point p, const MouseKeys& k);
    void mouseMove(Point p, const MouseKeys& k);
    void leftUp(Point p, const MouseKeys& k);
    void leftDoubleClick(Point p);
    void rightDown(Point p, const MouseKeys& k);
    void rightUp(Point p, const MouseKeys& k);
    void timerTick();

  private:
    bool leftInputBlocked() const;
    void placeInsideGraph(Rect& marker) const;
    void placeInsideGraphShifted(Rect& marker) const;
    void dragMarker(Rect& marker, Rect& copy, double& lineX, int x, double shift);
    void bringToFront(int c);
    void killArrowTimer();
    void drawButton(int c, Drawing& d) const;
    void applyZoom(Rect r, int result, const CGraph::TimeZoom& z);
    void recomputeInstants();
    void fireStock(nq::com::DispId id, Point p, const MouseKeys& k);

    GraphEvents& ev_;
};

}  // namespace plotctl
