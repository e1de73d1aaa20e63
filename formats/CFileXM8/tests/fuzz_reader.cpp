// Fuzz entry: any bytes read as a PQW89 file, every getter called on every channel.
#include <cstdint>
#include <ctime>
#include <vector>

#include "CFileXM8/CFileXM8.h"
#include "nqfuzz/memfile.h"

// Input that cannot be opened ends the run early; a header that is refused skips the channels but
// still reaches Close.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    nqfuzz::MemFile mem(data, size);
    if (!mem.ok()) return 0;
    CFileXM8 x;
    if (!x.ReadOpen(mem.path())) return 0;
    if (x.LoadHeader()) {
        x.GetChannelNum();
        std::vector<short> samples;
        char name[33], shortName[9], unitText[9];
        unsigned short ch, u1, u2, u3, ms;
        unsigned long l1;
        unsigned char b1, b2, b3, b4, b5;
        long offset;
        short s1, s2;
        int i1;
        double d1, d2;
        std::tm tm;
        int round = 0;
        // Each successful LoadChannel makes the next record the one the getters read, and 0 ends
        // the loop.
        while (x.LoadChannel() != 0) {
            x.GetChannelName(ch, name);
            x.GetChannelNameW(ch, name);
            x.GetVersion(u1, u2, u3, l1);
            x.GetHeadPart36(b1, b2, b3, b4, b5);
            x.GetStatusVal(b1, b2, b3, b4);
            x.GetRecordInterval(l1, b1, b2);
            x.GetTimeOffset(offset, s1);
            x.GetVScrollOffset(i1);
            x.GetVScrollOffsetData(d1);
            x.GetRecSTime(&tm, ms);
            x.GetUnitInfo(unitText, s1, b1, s2, b2);
            x.GetGroupName(ch, shortName);
            x.GetMachineName(ch, shortName);
            x.GetPulseState();
            x.GetFreqChannel();
            x.GetLimitData(u1, u2);
            x.GetVScaleState();
            x.GetChAttr88();
            x.GetGraphlimit(d1, d2);
            x.GetLastDataNumber(u1);
            // Both forms: a buffer sized from the count, and a small one never overrun.
            if (++round % 2) {
                // Odd rounds trust the count the object reports, so a count smaller than what
                // GetRawData writes shows up as a heap overrun. For a count of 0 data() may be
                // null.
                samples.resize(x.GetDataNumber());
                x.GetRawData(samples.data());
            } else {
                // Even rounds pass the room of five samples along, whatever the count says, so a
                // copy that ignores the limit overruns the stack buffer.
                short few[5];
                x.GetRawData(few, 5);
            }
        }
    }
    x.Close();
    return 0;
}
