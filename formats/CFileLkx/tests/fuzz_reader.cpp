// Fuzz entry: any bytes read as an lkx file, every getter called on every channel.
#include <cstdint>
#include <vector>

#include "CFileLkx/CFileLkx.h"
#include "nqfuzz/memfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    nqfuzz::MemFile mem(data, size);
    if (!mem.ok()) return 0;
    CFileLkx lkx;
    if (lkx.GetChannelNum(mem.path()) < 0) return 0;
    if (!lkx.ReadOpen(mem.path())) return 0;
    if (lkx.LoadHeader()) {
        std::vector<unsigned short> samples(CFileLkx::kMaxSamples + 8);
        char name[32], date[23];
        long t;
        unsigned char b1, b2, b3, b4;
        short s1, s2, s3, points[4];
        unsigned short u;
        long value;
        unsigned char serial[8];
        int round = 0;
        while (lkx.LoadChannel() != 0) {
            lkx.GetChannel(name);
            lkx.GetDate(date);
            lkx.GetDate(&t);
            lkx.GetRecordInterval();
            lkx.GetUnit();
            lkx.GetUnitSub();
            lkx.GetMachineCode();
            lkx.GetStatusVal(&b1, &b2, &b3, &b4);
            lkx.GetCalibrateInfo(b1, value, points);
            lkx.GetUniqueSerial(b1, serial);
            lkx.GetLimit(s1, s2, b1);
            lkx.GetTimeZoneInfo(s1, s2, s3, b1);
            lkx.GetLastDataNumber(u);
            lkx.GetIntegVal(u);
            // Both forms: the padded buffer, and a small one that must never be overrun.
            if (++round % 2) {
                lkx.GetRawData(samples.data());
            } else {
                lkx.GetRawData(samples.data(), 5);
            }
        }
    }
    lkx.Close();
    return 0;
}
