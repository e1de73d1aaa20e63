// The base-unit page against a simulated collector: what the grid shows of the parameter set,
// the clock written and read back (the collector busy first), nothing sent without a change or
// after a cancelled wait, and the zone's DIFF text.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "NqKVX844Comm/NqKVX844Comm.h"
#include "SerialNumber/SerialNumber.h"
#include "app/AppStartup.h"
#include "app/SettingsBackup.h"
#include "app/SheetSettings.h"
#include "dialogs/WaitForDataCollector.h"
#include "dialogs/tests/e2e/WaitsE2e.h"
#include "grid/ChoiceItems.h"
#include "grid/ClockItems.h"
#include "grid/PUPGPNumber.h"
#include "grid/PUPGPString.h"
#include "nq/codepage.h"
#include "nqsim/BaseUnit.h"
#include "nqsim/ParamUnit.h"
#include "pages/PageBaseUnit844DC.h"
#include "params/PrmBase.h"
#include "params/PrmBaseRegInfo.h"

namespace {

using norvaq::serial::MakeSerial;

const std::uint32_t kCollector = MakeSerial(')', false, 0x1234);

// Builds the registration of an empty set with the program's own codec, so the simulated collector
// answers with data the program can load.
std::vector<std::uint8_t> EmptyRegistration() {
    std::vector<std::uint8_t> out;
    PrmBaseRegInfo codec;
    codec.Build(PrmBase(), &out);
    return out;
}

// Stands in for the dialog: it keeps the items the page creates and records the grid and timer
// states the page asks for, so the tests need no window.
class FakeGrid : public BaseUnitPageView {
  public:
    // The grid takes ownership. The page's own item pointers, such as clock and tempUnit, are
    // valid only as long as this grid lives.
    void AddItem(PUPGPBase* item) override { items.emplace_back(item); }
    void RedrawGrid() override { ++redraws; }
    void EnableGrid(bool e) override { enabled = e; }
    bool IsGridEnabled() const override { return enabled; }
    void StartClockTimer() override { timer = true; }
    void StopClockTimer() override { timer = false; }
    std::vector<std::unique_ptr<PUPGPBase>> items;
    bool enabled = true, timer = false;
    int redraws = 0;
};

class PageBaseUnitE2e : public WaitsE2e {
  protected:
    PageBaseUnitE2e()
        : unit_({.serial = kCollector, .productId = NQKVX844_PID_COLLECTOR}),
          params_(unit_,
                  {.groups = {{"UINF", Params({{"FWV", "2.01"}, {"RFV", "1.10"}, {"UNITS", "1"}})}},
                   .registration = EmptyRegistration(),
                   .battery = 4}) {
        ResetDataFolderCache();
        CreateFolderTree(nq::codepage::wideToUtf8(GetSettingsFolder()));
        // Reads the simulated collector's parameters into base_. It must come before the sheet and
        // the page use the set, or Reload would show empty values.
        EXPECT_EQ(WaitForDataCollector(nullptr, kCollector, base_.get()), kCollector);
        page_ = std::make_shared<PageBaseUnit844DC>();
        sheet_.AddPage(page_);
        sheet_.SetPrmBase(base_);
        norvaq::com::UsbConnection usb;
        usb.serial = static_cast<int>(kCollector);
        sheet_.connection = norvaq::com::ConnectionInfo(usb);
        // The items are created here and get their values in Reload, so this order is needed.
        EXPECT_TRUE(page_->OnInitDialog(&grid_));
        page_->Reload();
        // Forgets the traffic of the set-up, so a test sees only the commands it caused.
        unit_.clearRequests();
    }
    ~PageBaseUnitE2e() override {
        // grid_ is declared last and is destroyed first, so the page must let go of it while it
        // still exists. The folder cache is then dropped, since it may name the temporary
        // directory that is about to go.
        page_->SetView(nullptr);
        ResetDataFolderCache();
    }
    // Skips the RUINF requests that come before any other command, as a wait for the collector
    // sends them. Later ones are kept: RUINF, RUINF, WDTIM, RUINF gives WDTIM, RUINF. An empty
    // result therefore means that nothing but RUINF was sent.
    std::vector<std::string> Sent() const {
        std::vector<std::string> names;
        for (const auto& r : unit_.requests())
            if (r.name != "RUINF" || !names.empty()) names.push_back(r.name);
        return names;
    }

    // The directory and the variable come before the other members, so the settings folder already
    // resolves to the temporary place when the constructor body creates it.
    nq::testing::ScopedTempDir docs_{"baseunitpage"};
    nq::testing::ScopedEnv docsEnv_{"XDG_DOCUMENTS_DIR", docs_.path()};
    // Declared ahead of params_, which is constructed with a reference to it.
    nqsim::BaseUnit unit_;
    nqsim::ParamUnit params_;
    std::shared_ptr<PrmBase> base_ = std::make_shared<PrmBase>();
    SheetSettings sheet_;
    std::shared_ptr<PageBaseUnit844DC> page_;
    FakeGrid grid_;
};

TEST_F(PageBaseUnitE2e, TheGridShowsTheCollectorAndHidesUnitAndZoneWithTheBuiltInTexts) {
    ASSERT_EQ(grid_.items.size(), 5u);
    EXPECT_FALSE(page_->tempUnit->IsVisible());
    EXPECT_FALSE(page_->timeZone->IsVisible());
    EXPECT_TRUE(page_->timeZone->readOnly);
    EXPECT_TRUE(page_->clock->IsVisible());
    EXPECT_EQ(page_->tempUnit->GetValue().AsInt(), 1);
    EXPECT_EQ(page_->battery->GetValue().AsInt(), 4);
    EXPECT_TRUE(page_->battery->readOnly);
    EXPECT_FALSE(page_->version->Version()->IsVisible());
    EXPECT_EQ(page_->version->RfVersion()->GetValue().text, L"1.10");
    EXPECT_EQ(page_->clock->format.pattern, L"%Y-%m-%d %H:%M:%S");
    EXPECT_FALSE(page_->IsModified());
    // Only whole hours are offered.
    for (const std::wstring& option : page_->timeZone->GetOptions()) {
        // Turns the offered text back into its zone entry; the bias is in minutes. A zone of -330
        // would leave a remainder of -30 and fail the check.
        const TimeZoneEntry* zone = MatchTimeZone(option);
        ASSERT_NE(zone, nullptr);
        EXPECT_EQ(zone->tzi.bias % 60, 0) << nq::codepage::wideToUtf8(option);
    }

    // The clock runs while the page is active.
    page_->OnSetActive();
    EXPECT_TRUE(grid_.timer);
    page_->OnKillActive();
    EXPECT_FALSE(grid_.timer);

    // Nothing changed: nothing sent, nothing said. A hidden item's change is never written.
    page_->Apply();
    // The value differs from the 1 read from the collector, so only the item being hidden keeps it
    // from being sent.
    page_->tempUnit->SetValue(PropValue::Int(0));
    page_->Apply();
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(Shown().empty());
}

TEST_F(PageBaseUnitE2e, TheClockIsSetWhenTheCollectorIsNoLongerBusy) {
    // Any backup left from before is removed, so the file found at the end can only come from this
    // Apply.
    std::filesystem::remove(nq::codepage::wideToUtf8(SettingsBackupPath(kCollector)));
    params_.queueBusy(1);
    // The clock's value counts seconds, so this moves it by one hour.
    page_->clock->SetValue(PropValue::Int(page_->clock->GetValue().AsInt() + 3600));
    ASSERT_TRUE(page_->IsModified());
    page_->Apply();
    EXPECT_EQ(Shown().back().text, L"成功");
    EXPECT_EQ(Shown().back().caption, L"親機設定");
    const auto sent = Sent();
    // Changing the clock alone must not rewrite the other parameters.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "WUINF"), 0);
    // The first attempt is answered as busy and has to be repeated, hence at least two.
    EXPECT_GE(std::count(sent.begin(), sent.end(), "WDTIM"), 2);  // busy once
    EXPECT_EQ(sent.back(), "EBSTS");
    EXPECT_EQ(params_.writtenTime().size(), 14u);
    // The zone item is hidden with the built-in texts, so no zone difference goes out with the
    // time.
    EXPECT_TRUE(params_.writtenDiff().empty());
    EXPECT_FALSE(page_->IsModified());
    EXPECT_TRUE(grid_.enabled);
    EXPECT_TRUE(std::filesystem::exists(nq::codepage::wideToUtf8(SettingsBackupPath(kCollector))));
}

TEST_F(PageBaseUnitE2e, ACancelledWaitSendsNothingAndKeepsTheChange) {
    // The sheet now expects a serial the simulated unit does not have, so the wait cannot succeed
    // and only the cancel ends it.
    sheet_.GetPrmBase()->uinf->params["SER"] = nqsim::Text("00529999");  // another collector
    CancelAt(2);
    page_->clock->SetValue(PropValue::Int(60));
    page_->Apply();
    EXPECT_TRUE(page_->IsModified());
    // Looks at the raw requests because the wait itself may poll; what matters is that no clock
    // was written.
    for (const auto& r : unit_.requests()) EXPECT_NE(r.name, "WDTIM");
    EXPECT_TRUE(Shown().empty());
}

TEST(FormatDiff, HoursAndMinutesEastPositive) {
    // The sign turns round: a bias of -540 minutes is nine hours east and gives "+0900". Minutes
    // that make no whole hour stay visible, as -330 gives 5 hours and 30 minutes, "+0530". Zero
    // takes the plus sign.
    const struct {
        int bias;
        const wchar_t* text;
    } cases[] = {{-540, L"+0900"}, {300, L"-0500"}, {0, L"+0000"},
                 {-330, L"+0530"}, {720, L"-1200"}, {-780, L"+1300"}};
    for (const auto& c : cases) EXPECT_EQ(FormatDiff(c.bias), c.text) << c.bias;
}

}  // namespace
