#include "LowMemory.h"

#include <sys/mman.h>

#include <cerrno>
#include <cstring>

#include "CollectorError.h"
#include "nq/log.h"

namespace kvx {
namespace {

constexpr std::uintptr_t kLowLimit = std::uintptr_t{1} << 31;

}  // namespace

std::uint8_t* LowMemoryArena::allocate(std::size_t size) {
    if (size == 0) Fail(KVX_ERR_NO_MEMORY);
    blocks_.reserve(blocks_.size() + 1);  // no throw after the mapping exists
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT,
                     -1, 0);
    if (p == MAP_FAILED) {
        nq::log::write(nq::log::Level::Error, kModule, "no %zu-byte buffer below 2 GiB: %s", size,
                       std::strerror(errno));
        Fail(KVX_ERR_NO_MEMORY);
    }
    if (reinterpret_cast<std::uintptr_t>(p) + size > kLowLimit) {
        // MAP_32BIT is a request the kernel honours on x86-64; elsewhere it may be ignored.
        ::munmap(p, size);
        nq::log::write(nq::log::Level::Error, kModule, "buffer mapped above 2 GiB");
        Fail(KVX_ERR_NO_MEMORY);
    }
    blocks_.push_back({p, size});
    return static_cast<std::uint8_t*>(p);  // anonymous mappings start zero-filled
}

void LowMemoryArena::releaseAll() {
    for (const Block& b : blocks_) ::munmap(b.address, b.size);
    blocks_.clear();
}

std::uint32_t AddressOf(const void* p) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
}

}  // namespace kvx
