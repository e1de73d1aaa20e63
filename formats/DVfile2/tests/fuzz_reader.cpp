// Fuzz entry: any bytes read as a group file and as a data file; what was read is saved again
// (the data file also as text) and every list released.
#include <cstdint>
#include <cstring>

#include "DVfile2/DVfile2.h"
#include "nqfmt/testing.h"
#include "nqfuzz/memfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static nqfmt::testing::TempDir dir;
    nqfuzz::MemFile in(data, size);
    if (!in.ok()) return 0;
    DVGroupData group;
    DVInitGroupDataStructure(&group);
    if (DVReadGroupFile(in.path(), &group) == DV_OK)
        DVSaveGroupFile(dir.file("out.grp").c_str(), &group);
    DVReleaseChildMemory(&group);
    DVDataFile df;
    std::uint32_t zero = 0;
    DVInitDataFileStructure(&df, &zero);
    if (DVReadDataFile(in.path(), &df) == DV_OK) {
        DVSaveDataFile(dir.file("out.kv3").c_str(), &df);
        DVSaveTextForm(0, dir.file("out.txt").c_str(), &df);
    }
    DVReleaseChannelDataMemory(DVPtr<DVChannelData>(df.list[0]));
    DVReleaseChannelDataMemory(DVPtr<DVChannelData>(df.list[1]));
    return 0;
}
