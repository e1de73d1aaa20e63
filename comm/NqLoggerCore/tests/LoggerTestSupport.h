#pragma once
// What the end-to-end tests of the USB logger library's builds share: the settings store and
// environment a test runs in, the check that a call left the logger's port free, and recordings
// whose values reach the edges of an i16.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "nq/serial.h"
#include "nq/testing.h"
#include "nqsim/LoggerDevice.h"

namespace nq::logger::testing {

// Each test in a store of its own, the simulators' vendor id, the test CP210x runtimes off and
// CP932 names.
struct LoggerHostEnvironment {
    nq::testing::ScopedStore store;
    nq::testing::ScopedEnv vendor{"NQ_USB_VENDOR_ID", std::nullopt};
    nq::testing::ScopedEnv runtime{"NQ_TEST_CP210X_DIR", std::nullopt};
    nq::testing::ScopedEnv codepage{"NQ_ANSI_CODEPAGE", "932"};
};

// No port stays open between calls.
inline void ExpectPortFree(const nqsim::LoggerDevice& logger) {
    nq::serial::Port port;
    EXPECT_EQ(nq::serial::open(logger.comNumber(), 19200, port).status, nq::serial::OpenStatus::Ok);
}

// `count` records of `channels` values that differ by record and channel and take in the
// extremes of an i16 now and then, so that a value put in the wrong array or record, or read
// with the wrong sign or byte order, shows.
inline std::vector<std::vector<std::int16_t>> SampleRecords(std::size_t count,
                                                            std::size_t channels) {
    std::vector<std::vector<std::int16_t>> records(count, std::vector<std::int16_t>(channels));
    for (std::size_t k = 0; k < count; ++k) {
        for (std::size_t c = 0; c < channels; ++c) {
            std::int16_t v = static_cast<std::int16_t>(k * 13 + c * 4099 - 20000);
            if (k % 997 == c) v = INT16_MIN;
            if (k % 991 == c) v = INT16_MAX;
            records[k][c] = v;
        }
    }
    return records;
}

}  // namespace nq::logger::testing
