// Fuzz entry: any bytes as the launcher's "Version.txt", read into the window title.
#include <cstdint>
#include <string>

#include "Startup.h"
#include "nqfuzz/folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    nqfuzz::PutFile("Version.txt", data, size);
    ReadVersionTitle(nqfuzz::Folder(), L"NqLauncher");
    return 0;
}
