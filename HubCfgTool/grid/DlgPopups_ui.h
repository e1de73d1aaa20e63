#pragma once
// The windows of the grid items' popups. Each shows its logic class (DisplayAtmosItems.h,
// ScaleExprItems.h, ClockItems.h), hands it every change and copies its state back.
#include <wx/timer.h>

#include "grid/DlgPopupMenu_ui.h"

class DlgPopupKVX832DisplayLogic;
class DlgPopupKVX835AtmosphericLogic;
class DlgPopupPCTimeLogic;
class DlgPopupScaleExprLogic;
class wxCheckBox;
class wxDatePickerCtrl;
class wxRadioButton;
class wxSpinButton;
class wxStaticText;
class wxTextCtrl;
class wxTimePickerCtrl;

class DlgPopupKVX832Display : public DlgPopupMenu {
  public:
    DlgPopupKVX832Display(wxWindow* parent, DlgPopupKVX832DisplayLogic& logic);

  protected:
    bool OnOK() override;

  private:
    DlgPopupKVX832DisplayLogic& logic_;
    wxCheckBox* boxes_[6];
};

class DlgPopupKVX835Atmospheric : public DlgPopupMenu {
  public:
    DlgPopupKVX835Atmospheric(wxWindow* parent, DlgPopupKVX835AtmosphericLogic& logic);

  protected:
    bool OnOK() override;

  private:
    void Sync();
    DlgPopupKVX835AtmosphericLogic& logic_;
    wxTextCtrl* pressure_;
    wxTextCtrl* altitude_;
    bool syncing_ = false;
};

class DlgPopupScaleExpr : public DlgPopupMenu {
  public:
    DlgPopupScaleExpr(wxWindow* parent, DlgPopupScaleExprLogic& logic);

  protected:
    bool OnOK() override;

  private:
    void Sync();
    DlgPopupScaleExprLogic& logic_;
    wxRadioButton* radios_[3];
    wxTextCtrl* edits_[6];
    wxTextCtrl* digits_;
    wxTextCtrl* unit_;
    wxStaticText* statics_[8];  // 553 to 560
    bool syncing_ = false;
};

class DlgPopupPCTime : public DlgPopupMenu {
  public:
    DlgPopupPCTime(wxWindow* parent, DlgPopupPCTimeLogic& logic);
    ~DlgPopupPCTime() override;
    wxDatePickerCtrl* DatePicker() const { return date_; }

  protected:
    bool OnOK() override;

  private:
    void Sync();
    DlgPopupPCTimeLogic& logic_;
    wxRadioButton* pcTime_;
    wxRadioButton* chosen_;
    wxDatePickerCtrl* date_;
    wxTimePickerCtrl* time_;
    wxStaticText* now_;
    wxTimer timer_;
};

// Installs the window layer's popup host (once; the grid does it when it is created).
void InstallGridPopups();
// The window the next popup opens over.
void SetPopupParent(wxWindow* parent);
