/*
 * Adapts a CDataWin to the DataListTarget interface, so code that fills a data list through that
 * interface writes straight into the window. The overrides hand their arguments on in the same
 * order, and the two that return int pass back the window's own result.
 */
#pragma once
// The data-list library's window as the target of the view's fill.
#include "NqDataWin/CDataWin.h"
#include "graph/ChannelInfo.h"

namespace curvex {

class DataWinTarget : public DataListTarget {
  public:
    explicit DataWinTarget(CDataWin& win) : win_(win) {}
    void PrepareDataSet() override { win_.PrepareDataSet(); }
    void SetDWExist(int ch) override { win_.SetDWExist(ch); }
    void SetDecimalKeta(int decimals, int ch) override { win_.SetDecimalKeta(decimals, ch); }
    void SetDWName(int ch, const std::string& name) override { win_.SetDWName(ch, name); }
    void SetDWUnit(int ch, const std::string& unit) override { win_.SetDWUnit(ch, unit); }
    void SetDWMode(int ch, int mode) override { win_.SetDWMode(ch, mode); }
    void SetDWTime(int ch, unsigned short interval, std::time_t start, int zero) override {
        win_.SetDWTime(ch, interval, start, zero);
    }
    int SetDWData(int ch, unsigned long count, const double* values) override {
        return win_.SetDWData(ch, count, values);
    }
    int SetDWFinish(std::time_t start, int zero1, std::time_t end, int zero2) override {
        return win_.SetDWFinish(start, zero1, end, zero2);
    }

  private:
    // A reference, not an owner: the window must outlive this adapter, which cannot be pointed at
    // another window later.
    CDataWin& win_;
};

}  // namespace curvex
