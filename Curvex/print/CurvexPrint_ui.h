#pragma once
// Printing the view: one page with the graph, its channel table, a header and a footer, through
// wx's printing (print, print preview, page set-up).
#include <wx/print.h>

#include <ctime>

class CCurvexView;

class CCurvexPrintout : public wxPrintout {
  public:
    explicit CCurvexPrintout(CCurvexView& view);
    void OnBeginPrinting() override;
    bool OnPrintPage(int page) override;
    bool HasPage(int page) override { return page == 1; }
    void GetPageInfo(int* minPage, int* maxPage, int* selFrom, int* selTo) override;

  private:
    CCurvexView& view_;
    std::time_t printTime_ = 0;
};
