#pragma once
// A simulated base unit on a pseudo-terminal: registered as a COM port under its USB ids, it
// answers the link library's serial-number scan (RUINF) and replies to every T-frame request
// as TFrameUnit describes, faults included.
//
//     nqsim::BaseUnit unit({.serial = 0x2A0012AB});
//     unit.setReply("RDTIM", {.params = {{"STATUS", nqsim::Text("0002/0000")}, ...}});
//     unit.queueFault({.silent = true});          // the next reply is never sent
//     ... host opens COM unit.comNumber() ...
//     unit.waitForRequests(2, 5s);
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "nqsim/PtyDevice.h"
#include "nqsim/TFrameUnit.h"

namespace nqsim {

// Product ids of the base units: the collector and base units (no latch check on the host)...
inline constexpr std::uint16_t kCollectorProductId = 0xDC01;
// ... the base units whose bridge latch the host checks (bit 3 set: usable) ...
inline constexpr std::uint16_t kLatchedBaseUnitProductId = 0x0500;
// ... and the model '+' base units.
inline constexpr std::uint16_t kPlusBaseUnitProductId = 0x0801;

// The vendor id the simulator registers under unless told otherwise.
std::uint16_t defaultVendorId();

struct BaseUnitOptions {
    std::uint32_t serial = 0x2A0012AB;
    std::uint16_t vendorId = defaultVendorId();
    std::uint16_t productId = kCollectorProductId;
    // Bit 3 set: the host's latch check passes.
    std::optional<std::uint8_t> latch = std::uint8_t{0x08};
    int comNumber = 0;  // 0: the lowest free number
    // Further parameters of the unit-information answer (RUINF), such as NAME, FWV or RFV.
    TFrameParams unitInfo{};
    // Another protocol on the same line (the collector's logger frames). It is offered the
    // host's bytes whenever no T-frame is under way, answers on the device, and returns how many
    // bytes from the front it took; the rest go to the T-frame side. Responder thread only.
    std::function<std::size_t(std::span<const std::uint8_t>, PtyDevice&)> sharedLine{};
};

class BaseUnit : public TFrameUnit {
  public:
    explicit BaseUnit(const BaseUnitOptions& options = {});
    ~BaseUnit() override;

    int comNumber() const { return device_->comNumber(); }
    const std::string& devicePath() const { return device_->devicePath(); }

  private:
    class PtyLine : public Line {
      public:
        explicit PtyLine(BaseUnit& unit) : unit_(unit) {}
        bool write(std::span<const std::uint8_t> bytes) override;
        bool pause(std::chrono::milliseconds duration) override;
        bool stopping() const override;
        void cut() override {}  // a pseudo-terminal cannot be cut; the host sees a short reply
        std::string label() const override;

      private:
        BaseUnit& unit_;
    };

    BaseUnitOptions options_;
    // Responder thread only.
    PtyLine line_{*this};
    Reader reader_;

    // Last member: destroyed first, so its thread is gone before the state above.
    std::unique_ptr<PtyDevice> device_;
};

}  // namespace nqsim
