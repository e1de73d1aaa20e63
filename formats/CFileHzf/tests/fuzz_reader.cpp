// Fuzz entry: any bytes read as an HZF-BINDATA file, every getter called on every set, the sets
// expanded, copied and released, the event text built, and what was read saved and read back.
#include <cstdint>
#include <vector>

#include "CFileHzf/CFileHzf.h"
#include "nqfuzz/memfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    nqfuzz::MemFile mem(data, size);
    if (!mem.ok()) return 0;
    CFileHzf h;
    if (!h.ReadOpen(mem.path())) return 0;
    int count = 0;
    h.Load(count);
    h.Close();
    char text[17], n1[37], n2[37], unit[25], t1[17], t2[17], t3[17];
    unsigned char count8, kind, status, width, tk, y, mo, d, hh, mi, s, gb, sd, od;
    unsigned long n, interval, r1, r2, memo;
    long t, gv, a, b, c;
    short sm, om;
    double slope, offset;
    h.GetHeader(text, count8);
    for (int i = 0; i < count; ++i) {
        h.GetChanNo(i);
        h.GetRecStatus(i, kind, status, width, n, interval);
        h.GetDateTime(i, tk, y, mo, d, hh, mi, s, t);
        h.GetName(i, n1, n2, unit);
        h.GetScaleValue(i, r1, r2, t1, t2);
        h.GetValidRange(i, r1, r2);
        h.GetGraphParam(i, gv, t1, gb, t2, t3);
        h.GetMemo(i, memo, nullptr);
        std::vector<char> memoBytes(memo + 1);
        h.GetMemo(i, memo, memoBytes.data());
        std::vector<unsigned char> raw(static_cast<std::size_t>(width) * n + 1);
        h.GetRawData(i, raw.data());
        h.GetSlopeOffset(i, sm, sd, om, od, slope, offset);
        unsigned long expanded = 0;
        // Gaps multiply a file's size by up to 4,079; the fuzzer keeps to modest expansions.
        if (h.GetExpandData(i, 0, expanded, nullptr) && expanded < (1u << 22)) {
            std::vector<double> values(expanded + 1);
            h.GetExpandData(i, 0, expanded, values.data());
            h.GetExpandData(i, 1, expanded, values.data());
        }
        h.GetRecStartTime(i);
        HZF_FL_Set clip{};
        HZF_FL_Data clipData{};
        if (h.CopyRecord(h.GetChanNo(i), &clip, &clipData)) h.ReleaseClip(&clip, &clipData);
    }
    h.GetMaxDataNum();
    h.GetAllTimeRange(a, b, c);
    // The target cannot be replaced, so no file is written; the records are built all the same.
    h.SaveTextEvent("/proc/self/fd/nq-fuzz-none/e.txt", 1, 1, 0, "a", "b", "c", "d", "e", 0);
    nqfuzz::MemFile out(nullptr, 0);
    if (out.ok() && h.WriteOpen(out.path())) {
        h.Save();
        h.Close();
        CFileHzf back;
        if (back.ReadOpen(out.path())) back.Load(count);
    }
    return 0;
}
