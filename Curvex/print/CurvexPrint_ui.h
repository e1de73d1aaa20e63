#pragma once
// Printing the view: one page with the graph, its channel table, a header and a footer, through
// wx's printing (print, print preview, page set-up).
#include <wx/print.h>

#include <ctime>

#include "print/PrintLayout.h"

namespace curvex {

// What draws the printed page: the view.
class PagePrinter {
  public:
    virtual ~PagePrinter() = default;
    // The page into a DC whose logical units are the page's pixels.
    virtual void PrintPage(wxDC& dc, const PaperMetrics& paper, int page,
                           std::time_t printTime) = 0;
};

}  // namespace curvex

class CCurvexPrintout : public wxPrintout {
  public:
    explicit CCurvexPrintout(curvex::PagePrinter& page);
    void OnBeginPrinting() override;
    bool OnPrintPage(int page) override;
    bool HasPage(int page) override { return page == 1; }
    void GetPageInfo(int* minPage, int* maxPage, int* selFrom, int* selTo) override;

  private:
    curvex::PagePrinter& page_;
    std::time_t printTime_ = 0;
};
