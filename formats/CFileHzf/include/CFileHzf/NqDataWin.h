#pragma once
// What CFileHzf asks of the maker's data-list window library NqDataWin, which is not part of
// this suite. CFileHzf loads it when an interval export runs, as "libNqDataWin.so" from the
// program's folder, then from CFileHzf's own folder, then through the loader's search path
// (NQ_TEST_NQDATAWIN_DIR, when set, names the only folder tried), and creates its list object
// through the exported factory below. Without the library the interval export fails; nothing
// else depends on it.
//
// The object lists up to `channels` channels of samples and writes them as text. CFileHzf
// calls, in this order: PrepareDataSet; per channel SetDWExist, SetDWName, SetDWUnit,
// SetDWMode, SetDWTime, SetDWData, SetDecimalKeta; SetDWFinish; SaveListToText; EndDataList.
// EndDataList ends the object: CFileHzf neither touches nor deletes it afterwards. The sample
// arrays passed stay the caller's and are freed after the call. Texts are ANSI-code-page bytes.
class HzfDataList {
  public:
    virtual void PrepareDataSet() = 0;
    virtual void SetDWExist(int channel) = 0;
    virtual void SetDWName(int channel, const char* name) = 0;
    virtual void SetDWUnit(int channel, const char* unit) = 0;
    virtual void SetDWMode(int channel, int mode) = 0;
    // interval in seconds, start as seconds since 1970.
    virtual void SetDWTime(int channel, unsigned short interval, long start, int zero) = 0;
    virtual int SetDWData(int channel, unsigned long count, double* values) = 0;
    virtual void SetDecimalKeta(int decimals, int channel) = 0;
    // Nonzero: the list cannot be built for that range.
    virtual int SetDWFinish(long start, int zero1, long end, int zero2) = 0;
    virtual bool SaveListToText(const char* path, double start, double end, int separatorKind,
                                int option1, int option2, int zero, const char* headerLine) = 0;
    virtual void EndDataList() = 0;

  protected:
    ~HzfDataList() = default;  // ended by EndDataList, never deleted by the caller
};

// The factory the library exports: parent window (none here), the list's name, the message
// number it reports with, a flag that stays 1 while the caller's module lives, the number of
// channels and the library's own last argument. Null when the object cannot be made.
using NqDataWin_CreateDataListFn = HzfDataList* (*)(void* parent, const char* name,
                                                    unsigned message, int* exists, int channels,
                                                    bool flag);
inline constexpr const char* kNqDataWinLibrary = "libNqDataWin.so";
inline constexpr const char* kNqDataWinFactory = "NqDataWin_CreateDataList";
