#pragma once
// What every wait test against the simulated devices shares: its own settings store (the
// simulators register their ports there), the program's code page, the wait window stand-in and
// a recorder of the messages shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "dialogs/tests/WaitUnitTestHost.h"
#include "nq/bytes.h"
#include "nq/testing.h"
#include "nqsim/TFrameUnit.h"

class WaitsE2e : public ::testing::Test {
  protected:
    // Ends the wait with Cancel at that tick of the window.
    void CancelAt(int tick) {
        host_->onTick = [tick](WaitUnit_Dlg& dlg, int now) {
            if (now == tick) dlg.OnCancel();
        };
    }
    std::vector<RecordingPresenter::Shown> Shown() const { return messages_->shown(); }

    nq::testing::ScopedStore store_;  // first: the simulators register their ports in it
    nq::testing::ScopedEnv codepage_{"NQ_ANSI_CODEPAGE", "932"};
    nq::testing::ScopedEnv vendor_{"NQ_USB_VENDOR_ID", std::nullopt};
    nq::testing::ScopedEnv runtime_{"NQ_TEST_CP210X_DIR", std::nullopt};
    std::shared_ptr<TestWaitHost> host_ = std::make_shared<TestWaitHost>();
    WaitUnitHostScope hostScope_{host_};
    std::shared_ptr<RecordingPresenter> messages_ = std::make_shared<RecordingPresenter>();
    MessagePresenterScope messageScope_{messages_};
};

inline TFrameParams Params(std::initializer_list<std::pair<const std::string, std::string>> kv) {
    TFrameParams p;
    for (const auto& [k, v] : kv) p[k] = nqsim::Text(v);
    return p;
}

// A placed unit's answer to the firmware query: 01 72 06, length 2, version 0x0123, sum.
inline const std::vector<std::uint8_t> kPlacedFirmware = {0x01, 0x72, 0x06, 0x02, 0x00,
                                                          0x23, 0x01, 0x9F, 0x00};

// A unit's own block: 600 s, serial, name, unit number, channel 12 and input type.
inline std::vector<std::uint8_t> PlacedUnitBlock(std::uint32_t serial, const char* name, int number,
                                                 int inputType = 0) {
    std::vector<std::uint8_t> b(64, 0);
    nq::le::put16(b, 0, 600);
    nq::le::put32(b, 36, serial);
    std::memcpy(&b[52], name, std::min<std::size_t>(std::strlen(name), 8));
    b[60] = static_cast<std::uint8_t>(number);
    b[61] = 12;
    b[62] = static_cast<std::uint8_t>(inputType);
    return b;
}
