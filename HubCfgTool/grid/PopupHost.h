#pragma once
// How the popup items open their popups: the item builds the popup's logic and asks the host
// to run it modally at an anchor; the host is the window layer's (DlgPopupMenu and its
// subclasses), or a test's stand-in. Without a host no popup opens.
#include "grid/PUPGPBase.h"

class DlgPopupKVX832DisplayLogic;
class DlgPopupKVX835AtmosphericLogic;
class DlgPopupScaleExprLogic;
class DlgPopupPCTimeLogic;

class PopupHost {
  public:
    virtual ~PopupHost() = default;
    // Each runs the popup until it closes; true when it closed with "OK".
    virtual bool RunKVX832Display(DlgPopupKVX832DisplayLogic& popup, const PopupAnchor& at) = 0;
    virtual bool RunKVX835Atmospheric(DlgPopupKVX835AtmosphericLogic& popup,
                                      const PopupAnchor& at) = 0;
    virtual bool RunScaleExpr(DlgPopupScaleExprLogic& popup, const PopupAnchor& at) = 0;
    virtual bool RunPCTime(DlgPopupPCTimeLogic& popup, const PopupAnchor& at) = 0;
};

// The process's host (UI thread only); null until the window layer installs one.
PopupHost* ThePopupHost();
void SetPopupHost(PopupHost* host);

// Where a popup of the given outer size lies for an anchor and an alignment 0 to 8 (column =
// alignment % 3, row = alignment / 3; divisions truncate).
struct PopupRect {
    int x = 0, y = 0, width = 0, height = 0;
};
PopupRect PlacePopup(const PopupAnchor& at, int clientWidth, int clientHeight, int shadowDepth);
