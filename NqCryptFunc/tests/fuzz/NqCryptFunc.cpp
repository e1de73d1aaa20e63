// Fuzz entry: any bytes restored as a scrambled settings file, with the key pairs of the tests'
// fixtures (the first byte picks one), into a target in a folder of the run's own.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "NqCryptFunc/NqCryptFunc.h"
#include "nqfuzz/memfile.h"

namespace {

struct KeyPair {
    const char* first;
    const char* second;
};
constexpr KeyPair kKeys[] = {{"", ""}, {"AB", ""}, {"Norvaq-HubCfg15", "Key-Ten-10"}};

const std::string& targetPath() {
    static const std::string path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "nqfuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) abort();
        return pattern + "/restored.xml";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const KeyPair& keys = kKeys[data[0] % 3];
    nqfuzz::MemFile source(data + 1, size - 1);
    if (!source.ok()) return 0;
    NqCryptFunc_DeCode(source.path(), targetPath().c_str(), keys.first, keys.second);
    ::unlink(targetPath().c_str());
    return 0;
}
