// Fuzz entry: the chooser's type scan over a file's bytes, and the viewer it chooses from them,
// which must agree with the codes the scan gave.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "LensChooser.h"
#include "nqfuzz/memfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    nqfuzz::MemFile file(data, size);
    if (!file.ok()) return 0;
    std::vector<int> codes;
    const bool read = CollectTypeCodes(file.path(), codes);
    const Viewer viewer = ChooseViewer(file.path());
    if (!read) {
        if (viewer != Viewer::None) abort();
        return 0;
    }
    bool drawn = true;
    for (int code : codes)
        drawn = drawn && (code == 13 || code == 208 || code == 209 || code == 65);
    if (viewer != (drawn ? Viewer::Curvex : Viewer::ChartKit)) abort();
    return 0;
}
