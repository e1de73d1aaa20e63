// Unit information, parameter-group reads, the base-unit status and the program's settings.
#include <gtest/gtest.h>

#include "CmdUnitInfo.h"
#include "ParamCmdRig.h"

namespace {

using paramtest::Answer;
using paramtest::Params;
using paramtest::Value;

// Checks what the unit commands send, what their getters return after an answer, and what their
// copies keep. Commands that talk to a unit run through a rig whose link hands out queued receipts
// and records the frames sent. Clone results and the default settings are checked on the objects
// alone, with no link.
constexpr int kSerial = 0x520012AB;

TEST(CmdUnitInfoTest, UnitInformationAfterARead) {
    paramtest::Rig rig;
    // The explicit length 8 keeps the four NULs in NAME, which a plain literal would lose at the
    // first one. GetUnitName has to drop this padding. DESC is left out, so its getter must give
    // an empty text.
    rig.link.QueueReceipts({Answer(
        "RUINF",
        Params({{"SER", "520012AB"}, {"NAME", std::string("BASE\0\0\0\0", 8)}, {"FWV", "1.02"}}))});
    auto cmd = std::make_shared<CmdRUINF>(kSerial, 0);
    EXPECT_EQ(cmd->GetUnitName(), L"");
    rig.Run(cmd);
    EXPECT_EQ(cmd->GetUnitName(), L"BASE");
    EXPECT_EQ(cmd->GetFWV(), L"1.02");
    EXPECT_EQ(cmd->GetDesc(), L"");
    unsigned serial = 0;
    EXPECT_EQ(GetParamSerial(*cmd, serial), 0);
    EXPECT_EQ(serial, 0x520012ABu);
}

TEST(CmdUnitInfoTest, RequestsCarryWhatEachCommandSends) {
    struct Case {
        const char* what;
        std::shared_ptr<CmdBase> cmd;
        TFrameParams want;
    };
    auto ebstsRead = std::make_shared<CmdEBSTS>(kSerial, 0);
    // BATT stands for a value left from an earlier answer: it must not go out, either in the plain
    // read or beside SWOUT in the switch.
    ebstsRead->params = Params({{"BATT", "5"}});
    auto ebstsSwitch = std::make_shared<CmdEBSTS>(kSerial, 0);
    ebstsSwitch->swout = 1;
    ebstsSwitch->params = Params({{"BATT", "5"}});
    auto write = std::make_shared<CmdWUINF>(kSerial);
    write->params = Params({{"NAME", "N"}, {"DESC", "D"}});
    auto groupRead = std::make_shared<CmdRWLAN>(kSerial, 0);
    groupRead->params = Params({{"SSID", "x"}});
    Case cases[] = {
        {"EBSTS read", ebstsRead, {}},
        {"EBSTS switch", ebstsSwitch, Params({{"SWOUT", "1"}})},
        {"WUINF", write, Params({{"NAME", "N"}, {"DESC", "D"}})},
        {"RWLAN", groupRead, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new rig for each case keeps sent() down to that command's single frame.
        paramtest::Rig rig;
        rig.Run(c.cmd);
        ASSERT_EQ(rig.link.sent().size(), 1u);
        EXPECT_EQ(paramtest::SentParams(rig.link)[0], c.want);
    }
}

TEST(CmdUnitInfoTest, GroupReadsCloneIntoTheirSlotClasses) {
    CmdRENCD encd;
    encd.params = Params({{"K", "v"}});
    auto e = encd.Clone();
    // The copy keeps the parameters but is a CmdENCD and no longer a CmdRENCD, while CmdRNETP
    // below stays its own class when cloned.
    EXPECT_NE(dynamic_cast<CmdENCD*>(e.get()), nullptr);
    EXPECT_EQ(dynamic_cast<CmdRENCD*>(e.get()), nullptr);
    EXPECT_EQ(e->params, encd.params);
    EXPECT_EQ(dynamic_cast<CmdRPRXY*>(CmdRPRXY().Clone().get()), nullptr);
    EXPECT_NE(dynamic_cast<CmdRNETP*>(CmdRNETP().Clone().get()), nullptr);
    EXPECT_EQ(CmdRSUCP().name, "RSUCP");
    CmdEBSTS status(kSerial, 1);
    status.swout = 0;
    auto s = status.Clone();
    ASSERT_NE(dynamic_cast<CmdEBSTS*>(s.get()), nullptr);
    EXPECT_EQ(dynamic_cast<CmdEBSTS*>(s.get())->swout, 0);
}

TEST(CmdUnitInfoTest, ProgramSettingsStartWithTheirDefaults) {
    CmdKVX844Prm prm;
    EXPECT_EQ(prm.name, "KVX844Prm");
    // The checks below cover the whole set: one interval, seven keys at "0" and four empty texts
    // make 12.
    EXPECT_EQ(prm.params.size(), 12u);
    EXPECT_EQ(Value(prm.params, "MonitorInterval"), "600");
    for (const char* key :
         {"SendMonitoringFile", "SaveMonitoringFile", "SendDownloadFile", "SaveDownloadFile",
          "SaveDownloadText", "DownloadFormat", "DownloadDelimiter"})
        EXPECT_EQ(Value(prm.params, key), "0") << key;
    for (const char* key :
         {"DateTimeFormat", "MonitoringSaveDir", "DownloadSaveDir", "DownloadSaveTextDir"})
        EXPECT_EQ(Value(prm.params, key), "") << key;
    // A path outside ASCII shows that the setter and GetParamCString agree on the stored encoding.
    EXPECT_EQ(prm.SetDownloadSaveDir(L"/home/u/データ"), 0);
    std::wstring dir;
    GetParamCString(prm, "DownloadSaveDir", dir);
    EXPECT_EQ(dir, L"/home/u/データ");
}

}  // namespace
