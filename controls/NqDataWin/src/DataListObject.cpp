// The window-free list object that the HZF format library creates by name: the same table and
// text export as the window, for a caller that only wants the text.
#include <new>

#include "CFileHzf/NqDataWin.h"
#include "DataListTable.h"
#include "DataListText.h"
#include "nq/export.h"

namespace {

// Forwards each call to its own table. There is no list to refresh, so the order is simply
// PrepareDataSet, the channel setters, SetDWFinish, then SaveListToText.
class DataListObject final : public HzfDataList {
  public:
    explicit DataListObject(int channels) : table_(channels) {}

    void PrepareDataSet() override { table_.prepare(); }
    void SetDWExist(int ch) override { table_.setExist(ch); }
    void SetDWName(int ch, const char* name) override { table_.setName(ch, name); }
    void SetDWUnit(int ch, const char* unit) override { table_.setUnit(ch, unit); }
    void SetDWMode(int ch, int mode) override { table_.setMode(ch, mode); }
    void SetDWTime(int ch, unsigned short interval, long start, int) override {
        table_.setTime(ch, interval, start);
    }
    // Exceptions stop at this interface: a failed copy returns -1, the same as a bad channel or
    // array.
    int SetDWData(int ch, unsigned long count, double* values) override {
        try {
            return table_.setData(ch, count, values);
        } catch (...) {
            return -1;
        }
    }
    void SetDecimalKeta(int decimals, int ch) override { table_.setDecimals(ch, decimals); }
    // Keeps the range and builds the rows at once, so a range or channel that cannot be listed is
    // known here and not first when saving.
    int SetDWFinish(long start, int, long end, int) override {
        try {
            return table_.finish(start, end);
        } catch (...) {
            return -1;
        }
    }
    bool SaveListToText(const char* path, double start, double end, int separatorKind, int option1,
                        int option2, int, const char* headerLine) override {
        try {
            return nqdatawin::saveListText(
                table_, path, start, end,
                nqdatawin::textOptions(separatorKind, option1, option2, headerLine));
        } catch (...) {
            return false;
        }
    }
    // The object frees itself, so the caller must neither delete it nor use it afterwards.
    void EndDataList() override { delete this; }

  private:
    nqdatawin::DataListTable table_;
};

}  // namespace

// The unnamed arguments are ignored, as there is no window to place, name or report from. The
// result is null when memory for the object runs out, and is otherwise released with EndDataList.
NQ_EXTERN_C NQ_EXPORT HzfDataList* NqDataWin_CreateDataList(void*, const char*, unsigned, int*,
                                                            int channels, bool) {
    return new (std::nothrow) DataListObject(channels);
}
