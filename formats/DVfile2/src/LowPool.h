#pragma once
// Blocks whose addresses fit the 32-bit list fields of the records: callers follow those fields
// from their own structures, as on the 32-bit system the records come from, so the blocks live
// in the low 2 GiB (mmap with MAP_32BIT). A list of thousands of 6-byte nodes must not cost a
// page each, so blocks of one size are carved from shared chunks and reused through a free list.
// Chunks stay mapped for the life of the process.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace dvfile2 {

class LowPool {
  public:
    explicit LowPool(std::size_t blockSize);
    LowPool(const LowPool&) = delete;
    LowPool& operator=(const LowPool&) = delete;

    // A zero-filled block, or nullptr when no memory below 2 GiB can be had.
    void* allocate() noexcept;
    // Returns a block of this pool; false (and nothing done) for any other address.
    bool release(void* p) noexcept;

  private:
    struct Chunk {
        std::uintptr_t begin;
        std::uintptr_t end;
        std::vector<bool> used;  // per block: a release of a free block is refused
    };
    // The chunk holding block p, or nullptr.
    Chunk* chunkOf(std::uintptr_t p);
    bool grow() noexcept;

    std::size_t blockSize_;
    std::mutex mutex_;
    std::vector<Chunk> chunks_;  // sorted by address
    std::vector<void*> free_;
};

// The 32-bit address of a low block (0 for null).
std::uint32_t AddressOf(const void* p);

}  // namespace dvfile2
