/*
 * Connects wx's printing to a PagePrinter: the time is taken once as the job begins, then the DC
 * is scaled to page pixels and handed over with the paper's measures.
 */
#include "print/CurvexPrint_ui.h"

#include "text/CurvexText.h"

CCurvexPrintout::CCurvexPrintout(curvex::PagePrinter& page)
    : wxPrintout(wxString::FromUTF8(curvex::kAppTitleUtf8)), page_(page) {}

void CCurvexPrintout::OnBeginPrinting() {
    wxPrintout::OnBeginPrinting();
    printTime_ = std::time(nullptr);
}

void CCurvexPrintout::GetPageInfo(int* minPage, int* maxPage, int* selFrom, int* selTo) {
    *minPage = *maxPage = *selFrom = *selTo = 1;
}

bool CCurvexPrintout::OnPrintPage(int page) {
    wxDC* dc = GetDC();
    if (!dc) return false;
    int pw = 0, ph = 0, mw = 0, mh = 0;
    GetPageSizePixels(&pw, &ph);
    GetPageSizeMM(&mw, &mh);
    // One logical unit is one pixel of the page, whether on paper or in the preview.
    const wxSize device = dc->GetSize();
    // A preview 620 pixels wide of a page of 4960 gets a scale of 0.125. An empty page size leaves
    // the scale alone.
    if (pw > 0 && ph > 0) dc->SetUserScale(double(device.x) / pw, double(device.y) / ph);
    dc->SetDeviceOrigin(0, 0);
    page_.PrintPage(*dc, {pw, ph, mw, mh, pw > ph}, page, printTime_);
    return true;
}
