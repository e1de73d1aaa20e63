// Fuzz entry: any bytes loaded as an lkz document, with and without the code-page converter,
// and every getter called on every record with exactly sized and too small buffers.
#include <cstdint>
#include <vector>

#include "CXmlLogFile/CXmlLogFile.h"
#include "nqfuzz/memfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    nqfuzz::MemFile mem(data, size);
    if (!mem.ok()) return 0;
    CXmlLogFile xml;
    for (int legacy = 0; legacy <= 1; ++legacy) {
        if (!xml.Load(mem.path(), legacy)) continue;
        char text[512];
        xml.GetFileAttribute(text, sizeof text, text, sizeof text);
        xml.GetBaseInfo(text, sizeof text, text, sizeof text);
        for (unsigned i = 0; i <= xml.GetRecordCount(); ++i) {
            auto r = static_cast<unsigned char>(i);
            long a, b, c;
            short type;
            unsigned short up, low;
            xml.IsDataExist(r);
            xml.GetChNumber(r);
            xml.GetWhichChOfDevice(r);
            xml.GetSerial(r, text, sizeof text);
            xml.GetName(r, text, 4);
            xml.GetTimezoneInfo(r, a, b, c, text, sizeof text);
            xml.GetRecStartTime(r);
            xml.GetInterval(r);
            xml.GetLimit(r, up, low);
            if (xml.GetDataCount(r, a, type) && a > 0) {
                // Sized from the count, as callers do, and far too small: neither may be overrun.
                std::vector<unsigned char> samples(2 * static_cast<std::size_t>(a));
                xml.GetRawData(r, samples.data(), samples.size(), b);
                xml.GetRawData(r, samples.data(), 1, b);
            }
        }
    }
    return 0;
}
