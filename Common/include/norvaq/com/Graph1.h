#pragma once
// The graph control PLOTCTL3 as its hosts see it: its class, the dispatch ids of _DGraph1 and the
// events of _DGraph1Events. Create it with nq::ui::ControlHost::create(parent, kProgId, ...) and
// call the ids below; every getter answers a VARIANT of the type its comment names. Channel
// numbers are 0 to 7 (SetSwapdtset counts from 1); a number outside changes nothing and reads 0.
//
// A test or an installer registers the control first: nqregsvr <path>/libPLOTCTL3.so.
#include "nq/com.h"

namespace norvaq::graph1 {

inline constexpr const char* kClsid = "{138273D6-C7EB-11D3-9684-00104B115950}";
inline constexpr const char* kProgId = "GRAPH1.Graph1Ctrl.1";
inline constexpr const char* kPageClsid = "{138273D7-C7EB-11D3-9684-00104B115950}";
inline constexpr const char* kLibId = "{138273D3-C7EB-11D3-9684-00104B115950}";

enum Dispid : nq::com::DispId {
    kHRange = 1,
    kLRange = 2,
    kSetDataCount = 3,
    kSetGraRangeAll,
    kSetGraRangeL,
    kSetGraRangeU,
    kSetGraUscrl,
    kSetrawData,
    kSetHeapBlk,
    kSetGraRangeLbk,
    kSetGraRangeUbk,
    kSetBaseData,
    kDeleteHeapData,
    kSetmsRect,
    kSetGraRangeallbk,
    kSetGraydist,
    kSetRecIntvl,
    kSetRecStTime,
    kmscRecStTime,
    kSetaLinex,
    kSetaLinedt,
    kSetGradisy,
    kSetGradisx,
    kSetChexist,
    kSetDisplayFlag,
    kSetPenStyle,
    kSetPenColor,
    kSetPenWidth,
    kSetmPenStyle,
    kSetRecIntvlMode,
    kSetbLinedt,
    kGetSBYScrl,         // R8
    kGetyRate,           // I4
    kGetSBXScrl,         // R8
    kGetxRate,           // I4
    kGetaBtnFlag,        // I2
    kGetGraDrgFlag,      // I2
    kGetaLinedt,         // I4
    kGettimeSpan,        // R8
    kGetSaveStTime,      // I4
    kGetSaveStDtCount,   // I4
    kGetSaveAllDtCount,  // I4
    kGetbLinedt,         // I4
    kGetbBtnFlag,        // I2
    kSetOpenMthd,
    kGetGraRangeU,    // R8
    kGetGraRangeL,    // R8
    kGetGraRangeAll,  // R8
    kGetChFlag,       // I2
    kSetHsDisplayFlag,
    kSetHlineDisplayFlag,
    kSetGraBaseChNum,
    kSetArrowdx,
    kSetcrntDataCount,
    kSetZoomDef,
    kSetGraStartChnum,
    kSetGraMaxSpanChnum,
    kSetRecStTimemsec,
    kSetGraMinSpanChnum,
    kGetDateAInfo,     // I4
    kGetDateBInfo,     // I4
    kGetDateAmscInfo,  // I4
    kSetOpenFlag,
    kGetDateBmscInfo,  // I4
    kSetAbtnPos,
    kSetBbtnPos,
    kGetStlinepos,  // R8
    kSetClearChnum,
    kGetWriteStTime,     // R8
    kGetWriteStTimemsc,  // R8
    kGetErrorFlag,       // I2
    kSetabPenColor,
    kSetBkColor,
    kSetNumericColor,
    kGetSaveAllTime,  // R8
    kSetGraSaveStTime,
    kSetGraSaveEndTime,
    kGetGraHSpan,  // I4
    kSetGraSaveAllTime,
    kGetSaveStTimeAll,   // R8
    kGetSaveEndTimeAll,  // R8
    kSetSaveAllTimebk,
    kSetGraSaveUnit,
    kSetDataTimeAll,
    kSetXdot,
    kSetSwapdtset,
    kSetDefGraRect,
    kSetVsOfs,
    kGetSaveStUnit,   // R8
    kGetSaveAllUnit,  // R8
    kSetbLinex,
    kSetNumericSize = 92,
};
static_assert(kSetNumericSize - 1 == kSetbLinex && kGetSBYScrl == 32 && kSetOpenMthd == 45 &&
              kSetGraSaveStTime == 76 && kSetSwapdtset == 86);

// Events of _DGraph1Events (besides the stock MouseDown, MouseMove and MouseUp: I2 Button,
// I2 Shift, I4 x, I4 y).
inline constexpr nq::com::DispId kEventDblClK = 1;    // I2 chnum
inline constexpr nq::com::DispId kEventVscroll = 2;   // I2 chnum, I2 nFlag (0 up, 1 down)
inline constexpr nq::com::DispId kEventReDraw = 3;    // declared, never fired
inline constexpr nq::com::DispId kEventRbtnUp = 4;    // none
inline constexpr nq::com::DispId kEventRbtnDown = 5;  // I4 nFlag, I4 xpos, I4 ypos

}  // namespace norvaq::graph1
