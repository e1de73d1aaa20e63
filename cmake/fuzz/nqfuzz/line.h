#pragma once
// A device line whose bytes come from the fuzz input. Reads take from a queue that the input
// refills one control byte at a time: 0 gives a read that finds nothing, 0xFF a failed read
// (-1), 0xFE as many input bytes as the read asks for, 0xFD a frame that the entry's builder
// makes from the input that follows and the size the read asks for (lengths and checksums
// right, which random bytes would rarely be), any other value that many input bytes. Once the input
// is used up, reads find nothing.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "nqfuzz/input.h"

namespace nqfuzz {

class Line {
  public:
    using Builder = std::function<std::vector<std::uint8_t>(Input&, std::size_t wanted)>;

    explicit Line(Input& in, Builder build = {}) : in_(in), build_(std::move(build)) {}

    std::ptrdiff_t read(std::uint8_t* into, std::size_t max) {
        if (queue_.empty() && in_.left() > 0) {
            const std::uint8_t control = in_.take<std::uint8_t>();
            if (control == 0xFF) return -1;
            std::vector<std::uint8_t> bytes;
            if (control == 0xFD && build_) {
                bytes = build_(in_, max);
            } else if (control != 0xFD) {
                bytes = in_.bytes(control == 0xFE ? max : control);
            }
            queue_.insert(queue_.end(), bytes.begin(), bytes.end());
        }
        const std::size_t n = std::min(max, queue_.size());
        std::copy_n(queue_.begin(), n, into);
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
        return static_cast<std::ptrdiff_t>(n);
    }
    // What a purge of the receive side drops.
    void purge() { queue_.clear(); }

  private:
    Input& in_;
    Builder build_;
    std::deque<std::uint8_t> queue_;
};

}  // namespace nqfuzz
