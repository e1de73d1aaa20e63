#pragma once
// CDataWin: the data-list window. A modeless dialog beside its parent that lists the samples of
// up to eight channels, a row per sample time and a column per channel, and writes the same
// list as delimited text.
//
// Use: create one with new and keep it for the parent's life; fill it (PrepareDataSet, then per
// channel SetDWExist, SetDecimalKeta, SetDWName, SetDWUnit, SetDWMode, SetDWTime, SetDWData;
// then SetDWFinish); Redraw; Show. EndDataList destroys the window and the object: the caller
// never deletes it. All calls on the window thread. Texts are ANSI-code-page bytes (CP932).
//
// While it is shown, the window tells its parent which sample times it shows: it queues a
// CDataWinMessageEvent of type NQ_EVT_DATAWIN_MESSAGE whose id is the message number given at
// construction, with the times (seconds since 1970) of the first and last row in view as
// WParam and LParam. It tells nothing once *exists (the caller's flag) is 0.
#include <wx/event.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

#include "nq/export.h"

class wxWindow;
class wxDialog;

class NQ_EXPORT CDataWinMessageEvent : public wxEvent {
  public:
    CDataWinMessageEvent(wxEventType type, int id, std::time_t wParam, std::time_t lParam);
    std::time_t WParam() const { return wParam_; }
    std::time_t LParam() const { return lParam_; }
    wxEvent* Clone() const override { return new CDataWinMessageEvent(*this); }

  private:
    std::time_t wParam_;
    std::time_t lParam_;
};
wxDECLARE_EXPORTED_EVENT(NQ_EXPORT, NQ_EVT_DATAWIN_MESSAGE, CDataWinMessageEvent);

class NQ_EXPORT CDataWin {
  public:
    // parent: the window told about the rows in view, and beside which the window opens.
    // name: the window's own name. message: the id of the events to the parent. exists: the
    // caller's flag, read before every event (may be null: no events). channels: 1 to 8.
    // showAtOnce: shown on creation, else hidden until Show(1). Without a running wx
    // application no window is made (GetSafeHwnd() is null); the list and the text still work.
    CDataWin(wxWindow* parent, const std::string& name, unsigned message, int* exists, int channels,
             bool showAtOnce);
    CDataWin(const CDataWin&) = delete;
    CDataWin& operator=(const CDataWin&) = delete;

    // The window's title: "<caller> - データ一覧".
    void SetCallerTitle(const std::string& caller);
    // Eight COLORREF values (0x00BBGGRR): the text colour of each channel's column.
    void SetChannelColor(const std::uint32_t* colours);
    // The window has no decimal-places menu; the call is kept for its callers.
    void DeleteKetaMenu(bool remove);
    // Nonzero: the window shows its Close button.
    void ShowButton(int show);

    void PrepareDataSet();
    void SetDWExist(int ch);
    void SetDecimalKeta(int decimals, int ch);
    void SetDWName(int ch, const std::string& name);
    void SetDWUnit(int ch, const std::string& unit);
    // Kept for its callers; every mode lists the values as given.
    void SetDWMode(int ch, int mode);
    // interval in seconds, start as seconds since 1970 (negative: the channel is not listed).
    void SetDWTime(int ch, unsigned short interval, std::time_t start, int zero);
    // Copies count values; a missing sample is -DBL_MAX. 0; -1 for a bad channel or array.
    int SetDWData(int ch, unsigned long count, const double* values);
    // Builds the list and lists the rows from start to end (both 0: all). 0; negative when the
    // list cannot be built (start after end, a channel of interval 0, too many rows).
    int SetDWFinish(std::time_t start, int zero1, std::time_t end, int zero2);

    // Shows the list as filled.
    void Redraw();
    // Places the window beside its parent, inside the screen.
    void MovePosition();
    // Nonzero shows the window, 0 hides it.
    void Show(int show);
    // The rows from start to end as text (see DataListText.h for the layout): separator 0
    // comma, 1 tab, 2 space, 3 semicolon; option1 nonzero numbers the rows; option2 nonzero
    // writes the header line and the column headings. Written atomically; false on failure.
    bool SaveListToText(const std::string& path, double start, double end, int separator,
                        int option1, int option2, int zero, const std::string& headerLine);
    // Destroys the window and this object.
    void EndDataList();

    // The window (null when there is none) and whether it is shown.
    wxDialog* GetSafeHwnd() const;
    bool IsWindowVisible() const;

  private:
    ~CDataWin();
    struct Impl;
    std::unique_ptr<Impl> d_;
};
