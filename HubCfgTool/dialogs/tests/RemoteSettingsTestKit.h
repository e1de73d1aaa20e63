#pragma once
// What the settings-dialog tests share: the dialog's window as the logic sees it, a strategy
// that records what the dialog hands it, a parameter set with one group, and a fixture that
// opens the factory's dialog for a record in a mode.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SerialNumber/SerialNumber.h"
#include "dialogs/CreateRemoteUnitDialog.h"
#include "dialogs/tests/WaitUnitTestHost.h"
#include "grid/ChValueItems.h"
#include "grid/PUPGPBase.h"
#include "nq/testing.h"
#include "params/ScaleExpr.h"

// The dialog's window as the logic sees it: the grid's items in order, the controls' states.
class FakeView : public RemoteSettingsView {
  public:
    void SetCaptionText(const std::wstring& text) override { title = text; }
    std::wstring CaptionText() const override { return title; }
    void AddItem(PUPGPBase* item) override { items.emplace_back(item); }
    std::vector<PUPGPBase*> TopLevelItems() const override {
        std::vector<PUPGPBase*> out;
        for (const auto& i : items) out.push_back(i.get());
        return out;
    }
    PUPGPBase* SelectedItem() const override { return selected; }
    void RedrawGrid() override { ++redraws; }
    void SetControlText(int id, const std::wstring& text) override { texts[id] = text; }
    void ShowControl(int id, bool show) override { shown[id] = show; }
    void EnableControl(int id, bool enable) override { enabled[id] = enable; }
    bool IsControlEnabled(int id) const override {
        auto it = enabled.find(id);
        return it == enabled.end() || it->second;
    }
    void PostEnd(int r) override { result = r; }

    PUPGPBase* Find(std::uintptr_t data) const {
        for (const auto& i : items)
            if (i->GetData() == data) return i.get();
        return nullptr;
    }
    PGPChValue* Limit(const std::wstring& name) const {
        for (const auto& i : items)
            if (i->GetName() == name) return dynamic_cast<PGPChValue*>(i.get());
        return nullptr;
    }
    std::wstring title;
    std::vector<std::unique_ptr<PUPGPBase>> items;
    PUPGPBase* selected = nullptr;
    int redraws = 0;
    std::map<int, std::wstring> texts;
    std::map<int, bool> shown, enabled;
    std::optional<int> result;
};

// A strategy that records what the dialog hands it and answers as told.
class RecordingStrategy : public ComRemote844DC {
  public:
    int RegisterPhaze(const norvaq::com::ConnectionInfo&, PrmBase& base,
                      const PrmRemote& remote) const override {
        registered = remote;
        if (ok) base.AddRemoteUnit(remote);
        return ok ? 1 : 0;
    }
    bool ChangePhaze(const norvaq::com::ConnectionInfo&, PrmBase& base, const PrmRemote& n,
                     const PrmRemote*) const override {
        changed = n;
        if (ok)
            for (auto& u : base.remoteUnits)
                if (u.serial == n.serial) u = n;
        return ok;
    }
    bool ok = true;
    mutable std::optional<PrmRemote> registered, changed;
};

enum : std::uintptr_t {
    kGroup = 2312,
    kName = 2314,
    kUnitNumber = 2320,
    kFreq = 2310,
    kBand = 2870,
    kRecMode = 2318,
    kInterval = 2316,
    kAlarm = 2290,
    kCondition = 2306,
    kDownload = 2308,
    kBluetooth = 2935,
    kPasscode = 2937,
};

inline std::shared_ptr<PrmBase> BaseWithGroup(
    std::uint32_t baseSerial = norvaq::serial::MakeSerial(')', false, 1)) {
    auto base = std::make_shared<PrmBase>();
    base->uinf->params["SER"] = TFrameBytes{'0', '0'};
    char ser[16];
    std::snprintf(ser, sizeof ser, "%08X", baseSerial);
    base->uinf->params["SER"] = TFrameBytes(ser, ser + 8);
    base->AddGroup({{0x11, 0x22}, L"1F", 3, 0});
    return base;
}

// A registered unit of the model in group "1F" ("ROOM", number 1, every 10 minutes), and the
// factory's dialog for it in a mode with the strategy and parameter set given; empty for a model
// without a dialog.
inline PrmRemote UnitRecord(std::uint32_t serial, int inputType = 0) {
    PrmRemote record;
    record.serial = serial;
    record.inputType = inputType;
    record.groupId = {0x11, 0x22};
    record.groupName = L"1F";
    record.unitNumber = 1;
    record.name = L"ROOM";
    record.recordingInterval = 600;
    return record;
}

inline std::shared_ptr<DlgRemoteSettings> UnitDialogFor(const PrmRemote& record,
                                                        std::shared_ptr<ComRemote> strategy,
                                                        std::shared_ptr<PrmBase> base, int mode) {
    auto dialog = CreateRemoteUnitDialog(record);
    if (!dialog) return nullptr;
    dialog->SetComRemote(std::move(strategy));
    dialog->SetPrmBase(std::move(base));
    dialog->SetPrmRemote(std::make_shared<PrmRemote>(record));
    dialog->mode = mode;
    return dialog;
}

class RemoteSettingsTest : public ::testing::Test {
  protected:
    // Opens the factory's dialog for the unit in the mode; false when it refused to open.
    bool Open(std::uint32_t serial, int mode, std::shared_ptr<PrmBase> base,
              PrmRemote record = {}) {
        record.serial = serial;
        dialog_ = CreateRemoteUnitDialog(record);
        if (!dialog_) return false;
        dialog_->SetComRemote(strategy_);
        dialog_->SetPrmBase(std::move(base));
        dialog_->SetPrmRemote(std::make_shared<PrmRemote>(record));
        dialog_->mode = mode;
        return dialog_->OnInitDialog(view_);
    }
    PUPGPBase* Item(std::uintptr_t data) const { return view_.Find(data); }
    std::vector<std::wstring> Texts() const {
        std::vector<std::wstring> t;
        for (const auto& m : messages_->shown()) t.push_back(m.text);
        return t;
    }

    nq::testing::ScopedStore store_;
    nq::testing::ScopedEnv codepage_{"NQ_ANSI_CODEPAGE", "932"};
    std::shared_ptr<RecordingPresenter> messages_ = std::make_shared<RecordingPresenter>();
    MessagePresenterScope messageScope_{messages_};
    std::shared_ptr<RecordingStrategy> strategy_ = std::make_shared<RecordingStrategy>();
    std::shared_ptr<DlgRemoteSettings> dialog_;
    FakeView view_;
};

// A scale expression in use: y = 2x + 1 in kPa.
inline ScaleExpr KpaExpression() {
    ScaleExpr expr;
    expr.set = 1;
    expr.unit = L"kPa";
    expr.aText = L"2";
    expr.bText = L"1";
    if (expr.Calculate() != 0) expr.set = 0;
    return expr;
}
