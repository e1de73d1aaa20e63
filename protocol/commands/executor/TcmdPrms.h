#pragma once
// The named parameters of a T-frame command of the newer layer: key (ASCII, ordered byte by
// byte, which is the order a request lists them in) to value (0 to 65,535 bytes).
//
// The readers give an empty pointer when the key is absent or its value lacks the form they
// need; they never throw. getStatusValues is the exception: a STATUS that cannot be read is a
// fault of the answer and is thrown through the caller's error function.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "ComLibException.h"
#include "Icmd.h"
#include "TFrame.h"

namespace norvaq::com {

// Given a detail code, the exception the caller wants thrown.
using ErrorFunction = std::function<ComLibException(int detail)>;

class TcmdPrms {
  public:
    using Map = TFrameParams;

    std::shared_ptr<ByteVector> getBytes(const std::string& key) const;
    // Up to its first NUL byte.
    std::shared_ptr<std::string> getString(const std::string& key) const;
    // The text up to its first NUL: an optional "+" or "-", then one or more ASCII digits and
    // nothing else. A value beyond int saturates, so a range check still refuses it.
    std::shared_ptr<int> getInt(const std::string& key) const;
    // The first 4 bytes, little-endian; at least 4 bytes needed.
    std::shared_ptr<std::uint32_t> getUInt32(const std::string& key) const;
    // STATUS (up to its first NUL) as (major, minor): it must exist (else detail 1), be exactly
    // nine characters (2), with ASCII digits as characters 1-4 (3) and 6-9 (4); character 5 is
    // not examined.
    std::pair<std::uint16_t, std::uint16_t> getStatusValues(const ErrorFunction& error) const;

    void set(const std::string& key, ByteVector value) { values_[key] = std::move(value); }
    void erase(const std::string& key) { values_.erase(key); }
    void clear() { values_.clear(); }
    bool has(const std::string& key) const { return values_.count(key) != 0; }
    bool empty() const { return values_.empty(); }
    std::size_t size() const { return values_.size(); }

    const Map& values() const { return values_; }
    Map& values() { return values_; }

    bool operator==(const TcmdPrms&) const = default;

  private:
    Map values_;
};

}  // namespace norvaq::com
