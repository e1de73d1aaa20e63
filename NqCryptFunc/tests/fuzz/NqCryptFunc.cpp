// Fuzz entry: any bytes restored as a scrambled settings file, with the key pairs of the tests'
// fixtures (the first byte picks one), into a target in a folder of the run's own.
#include "NqCryptFunc/NqCryptFunc.h"

#include <unistd.h>

#include <cstdint>
#include <string>

#include "nqfuzz/folder.h"
#include "nqfuzz/memfile.h"

namespace {

struct KeyPair {
    const char* first;
    const char* second;
};
constexpr KeyPair kKeys[] = {{"", ""}, {"AB", ""}, {"Norvaq-HubCfg15", "Key-Ten-10"}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const KeyPair& keys = kKeys[data[0] % 3];
    nqfuzz::MemFile source(data + 1, size - 1);
    if (!source.ok()) return 0;
    const std::string target = nqfuzz::Folder() + "/restored.xml";
    NqCryptFunc_DeCode(source.path(), target.c_str(), keys.first, keys.second);
    ::unlink(target.c_str());
    return 0;
}
