// Fuzz entry: the viewer's own readers around the format libraries. The first byte picks one,
// the rest is the file: kv3 from memory and from a file, lkx (with its buffer sizing), lk3 and
// lk8 (told apart by the name), and lkz with its encoding sniff first, as the viewer opens it.
#include <cstdint>
#include <span>

#include "CXmlLogFile/CXmlLogFile.h"
#include "doc/DataFiles.h"
#include "doc/Kv3Reader.h"
#include "nqfuzz/memfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t pick = data[0] % 6;
    const std::uint8_t* bytes = data + 1;
    const std::size_t length = size - 1;
    curvex::FileData out;
    switch (pick) {
        case 0: {
            curvex::Kv3File kv3;
            curvex::ParseKv3(std::span<const std::uint8_t>(bytes, length), kv3);
            break;
        }
        case 1: {
            nqfuzz::MemFile file(bytes, length, ".kv3");
            if (file.ok()) curvex::LoadKv3Data(file.path(), out);
            break;
        }
        case 2: {
            nqfuzz::MemFile file(bytes, length, ".lkx");
            if (file.ok()) curvex::LoadLkxData(file.path(), out);
            break;
        }
        case 3:
        case 4: {
            nqfuzz::MemFile file(bytes, length, pick == 3 ? ".lk3" : ".lk8");
            if (file.ok()) curvex::LoadLk3Data(file.path(), out);
            break;
        }
        default: {
            nqfuzz::MemFile file(bytes, length, ".lkz");
            if (!file.ok()) break;
            curvex::IsShiftJisXml(file.path());
            CXmlLogFile xml;
            curvex::LoadLkzData(file.path(), xml, out);
            break;
        }
    }
    return 0;
}
