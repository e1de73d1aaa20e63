#pragma once
// A fresh user with one simulated collector, and the program started in the test's process:
// no poll and no clock check, so that each test starts its reads itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "nq/profile.h"
#include "nqsim/CollectorDevice.h"
#include "tests/gui/ProgramInTest.h"

class CollectorProgram : public ::testing::Environment {
  public:
    // profile: more of the user's settings, written before the program starts.
    explicit CollectorProgram(std::string prefix,
                              std::function<void(nq::Profile&)> profile = nullptr)
        : prefix_(std::move(prefix)), profile_(std::move(profile)) {}
    void SetUp() override {
        user_ = std::make_unique<guitest::TestUser>(prefix_);
        user_->Set("TZ", "Asia/Tokyo");
        collector = std::make_unique<nqsim::CollectorDevice>();
        nq::Profile profile(L"NORVAQ CORPORATION", L"KVX-844DC Manager");
        profile.writeInt(L"Settings", L"AutoGetInfo", 0);
        profile.writeInt(L"Settings", L"TimeCheck", 0);
        if (profile_) profile_(profile);
        std::filesystem::create_directories(OwnFiles() + "/data");
        guitest::StartProgram(user_->ProgramDir());
    }
    void TearDown() override {
        guitest::EndProgram();
        collector.reset();
        user_.reset();
    }
    static std::string OwnFiles() { return user_->Docs() + "/Norvaq Corp/KVX-844DC for Windows"; }
    static inline std::unique_ptr<nqsim::CollectorDevice> collector;

  private:
    std::string prefix_;
    std::function<void(nq::Profile&)> profile_;
    static inline std::unique_ptr<guitest::TestUser> user_;
};
