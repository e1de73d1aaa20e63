#pragma once
// Buffers whose addresses fit the 32-bit address fields of NqRecvAllData. Callers follow those
// fields from their own copy of the record, as on the 32-bit system the record comes from, so
// the buffers live in the low 2 GiB (mmap with MAP_32BIT) and the fields hold real addresses.
//
// The arena keeps every buffer until releaseAll(): a caller may still read a buffer through an
// older copy of the record after the library has allocated a newer one.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kvx {

class LowMemoryArena {
  public:
    LowMemoryArena() = default;
    ~LowMemoryArena() { releaseAll(); }
    LowMemoryArena(const LowMemoryArena&) = delete;
    LowMemoryArena& operator=(const LowMemoryArena&) = delete;

    // A zero-filled buffer of `size` bytes (size > 0). Throws CollectorError(KVX_ERR_NO_MEMORY)
    // when none can be had below 2 GiB.
    std::uint8_t* allocate(std::size_t size);
    void releaseAll();
    std::size_t count() const { return blocks_.size(); }

  private:
    struct Block {
        void* address;
        std::size_t size;
    };
    std::vector<Block> blocks_;
};

// The 32-bit address of a low buffer (0 for null).
std::uint32_t AddressOf(const void* p);

}  // namespace kvx
