#pragma once
// The simulated collector with every family the download writes, read once through the real
// device libraries: the records, the memo stamp and the collector's serial number as the view
// holds them after its data-information read.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "collector/Kvx83cCollector.h"
#include "list/DataInfo.h"
#include "nq/testing.h"
#include "nqsim/CollectorDevice.h"
#include "tests/InfoRecorder.h"

class CollectorFixture : public ::testing::Test {
  protected:
    explicit CollectorFixture(std::vector<nqsim::CollectorDataSet> sets,
                              nqsim::CollectorOptions options = {})
        : collector_(std::make_unique<nqsim::CollectorDevice>(options)) {
        collector_->update([&](nqsim::CollectorState& s) { s.dataSets = std::move(sets); });
    }
    void SetUp() override {
        tzset();
        collector_->baseUnit().setReply("RDTIM",
                                        {.params = {{"STATUS", nqsim::Text("0002-0000")},
                                                    {"DTIME", nqsim::Text("20240601120000")},
                                                    {"DIFF", nqsim::Text("+0900")}}});
        info_.GetDataInfo(infoView_);
    }
    void TearDown() override {
        comm_->St_DllEndFunc();
        comm_.reset();
        tzset();
    }
    // Every record's save path in the test's folder, with the save options given.
    void SaveInto(const std::string& folder, std::uint8_t delimiter, std::uint8_t lkz) {
        for (DataSetRow& r : info_.Records()) {
            const std::wstring name = r.savePath.substr(r.savePath.find_last_of(L'/') + 1);
            r.savePath = std::wstring(folder.begin(), folder.end()) + L"/" +
                         std::to_wstring(r.number) + L"_" + name;
            r.textDelimiter = delimiter;
            r.lkzOutput = lkz;
        }
    }

    nq::testing::ScopedStore store_;
    nq::testing::ScopedEnv tz_{"TZ", "Asia/Tokyo"};
    nq::testing::ScopedTempDir dir_;
    std::unique_ptr<nqsim::CollectorDevice> collector_;
    Kvx83cCollector library_;
    NqKVX844Link link_;
    CommLog log_;
    // Called at every round of a collector command's wait, as the window's events would be.
    std::function<void()> onPause_;
    std::unique_ptr<StComm> comm_ = std::make_unique<StComm>(
        library_, link_, log_,
        StComm::Options{{}, [this] {
                            if (onPause_) onPause_();
                            std::this_thread::sleep_for(std::chrono::milliseconds(5));
                        }});
    AppFlags flags_;
    nq::Profile profile_{L"NORVAQ CORPORATION", L"KVX-844DC Manager"};
    FileNameHistory history_;
    CollectorDataInfo info_{
        *comm_,
        flags_,
        profile_,
        history_,
        {[] { return std::int64_t{1717210800}; }, [] { return GraphPrograms{}; }, true, L"/data"}};
    kvxtest::InfoRecorder infoView_;
};
