/*
 * Runs a T-frame unit on a pseudo-terminal: bytes and idle calls from the device go into the
 * unit's reader, and what the unit writes, pauses or asks goes back through PtyLine to the same
 * device.
 */
#include "nqsim/BaseUnit.h"

#include <algorithm>

namespace nqsim {

std::uint16_t defaultVendorId() {
    return 0x3A1C;
}

BaseUnit::BaseUnit(const BaseUnitOptions& options)
    : TFrameUnit(options.serial, options.unitInfo), options_(options) {
    PortOptions port;
    port.vendorId = options_.vendorId;
    port.productId = options_.productId;
    port.instance = "NQSIM" + serialText();
    port.comNumber = options_.comNumber;
    port.latch = options_.latch;
    device_ = std::make_unique<PtyDevice>(port);
    device_->start(
        [this](std::span<const std::uint8_t> b) {
            // The shared line sees bytes only while no partial frame is pending, so it cannot take
            // the rest of one; min keeps its count within the chunk.
            if (options_.sharedLine && reader_.pending.empty())
                b = b.subspan(std::min(b.size(), options_.sharedLine(b, *device_)));
            if (!b.empty()) onBytes(reader_, line_, b);
        },
        [this] { onIdle(reader_, line_); });
}

BaseUnit::~BaseUnit() {
    // The callbacks use this object, so they are stopped before its members go.
    device_->stop();
}

bool BaseUnit::PtyLine::write(std::span<const std::uint8_t> bytes) {
    return unit_.device_->write(bytes);
}

bool BaseUnit::PtyLine::pause(std::chrono::milliseconds duration) {
    return unit_.device_->pause(duration);
}

bool BaseUnit::PtyLine::stopping() const {
    return unit_.device_->stopping();
}

std::string BaseUnit::PtyLine::label() const {
    return "COM" + std::to_string(unit_.device_->comNumber());
}

}  // namespace nqsim
