/*
 * Hands out zeroed blocks of one size whose addresses fit 32 bits. allocate takes the last entry
 * of the free list, and calls grow to map another chunk when the list is empty. release puts a
 * block back once chunkOf has found its chunk and the used bit shows it is handed out. Both take
 * the mutex before touching the shared vectors; chunkOf and grow take no lock and rely on their
 * caller's.
 */
#include "LowPool.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>

#include "nq/log.h"

namespace dvfile2 {
namespace {

constexpr const char* kModule = "DVfile2";
constexpr std::uintptr_t kLowLimit = std::uintptr_t{1} << 31;
constexpr std::size_t kChunkBytes = 256 * 1024;

}  // namespace

// Rounds up to a multiple of 8: 6 becomes 13 / 8 * 8 = 8, which keeps blocks 8-byte aligned.
LowPool::LowPool(std::size_t blockSize) : blockSize_((blockSize + 7) / 8 * 8) {}

LowPool::Chunk* LowPool::chunkOf(std::uintptr_t p) {
    auto it = std::upper_bound(chunks_.begin(), chunks_.end(), p,
                               [](std::uintptr_t v, const Chunk& c) { return v < c.begin; });
    if (it == chunks_.begin()) return nullptr;
    --it;
    // The remainder test turns down addresses inside a block.
    return p < it->end && (p - it->begin) % blockSize_ == 0 ? &*it : nullptr;
}

bool LowPool::grow() noexcept {
    try {
        std::size_t blocks = kChunkBytes / blockSize_;
        // Both vectors get their room before mmap, so running out of heap here leaves nothing
        // mapped.
        chunks_.reserve(chunks_.size() + 1);
        free_.reserve(free_.size() + blocks);
        std::vector<bool> used(blocks, false);
        void* p = ::mmap(nullptr, kChunkBytes, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
        if (p == MAP_FAILED) {
            nq::log::write(nq::log::Level::Error, kModule, "no memory below 2 GiB");
            return false;
        }
        auto begin = reinterpret_cast<std::uintptr_t>(p);
        if (begin + kChunkBytes > kLowLimit) {
            // MAP_32BIT is a request the kernel honours on x86-64; elsewhere it may be ignored.
            ::munmap(p, kChunkBytes);
            nq::log::write(nq::log::Level::Error, kModule, "memory mapped above 2 GiB");
            return false;
        }
        Chunk c{begin, begin + blocks * blockSize_, std::move(used)};
        chunks_.insert(
            std::upper_bound(chunks_.begin(), chunks_.end(), c,
                             [](const Chunk& a, const Chunk& b) { return a.begin < b.begin; }),
            std::move(c));
        // Pushed from the top down, so the lowest address is handed out first.
        for (std::size_t i = blocks; i-- > 0;)
            free_.push_back(reinterpret_cast<void*>(begin + i * blockSize_));
        return true;
    } catch (...) {
        return false;
    }
}

void* LowPool::allocate() noexcept {
    std::lock_guard<std::mutex> lock(mutex_);
    if (free_.empty() && !grow()) return nullptr;
    void* p = free_.back();
    free_.pop_back();
    auto a = reinterpret_cast<std::uintptr_t>(p);
    Chunk* c = chunkOf(a);
    c->used[(a - c->begin) / blockSize_] = true;
    // A reused block still holds its old contents.
    std::memset(p, 0, blockSize_);
    return p;
}

bool LowPool::release(void* p) noexcept {
    if (p == nullptr) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    auto a = reinterpret_cast<std::uintptr_t>(p);
    Chunk* c = chunkOf(a);
    if (c == nullptr) return false;
    // auto is a proxy for the bit here; a plain bool would leave the chunk unchanged.
    auto used = c->used[(a - c->begin) / blockSize_];
    if (!used) return false;
    used = false;
    // Room for every block of every chunk was reserved when the chunk was made.
    free_.push_back(p);
    return true;
}

std::uint32_t AddressOf(const void* p) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
}

}  // namespace dvfile2
