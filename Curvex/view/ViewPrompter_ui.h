#pragma once
// The view's questions to the user and its messages, and the real dialogs that answer them.
#include <wx/window.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/ViewDialogs.h"
#include "doc/CurvexDoc.h"
#include "graph/ChannelSlot.h"
#include "settings/ViewSettings.h"

// The questions and messages of the view and its document. The view asks through this, so that
// a test can answer in place of the user.
class ViewPrompter {
  public:
    virtual ~ViewPrompter() = default;
    virtual curvex::LoadMode AskLoadMode(wxWindow* parent, const std::string& path) = 0;
    virtual void ShowMessage(wxWindow* parent, const std::string& cp932, bool information) = 0;
    virtual std::optional<std::string> AskSavePath(wxWindow* parent,
                                                   const curvex::CurvexDocUi::SaveDialog& d) = 0;
    virtual bool AskTextFormat(wxWindow* parent, int& separator, int& range) = 0;
    // The close-time question of a modified document: wxYES, wxNO or wxCANCEL.
    virtual int AskToSave(wxWindow* parent, const std::string& title) = 0;

    // The option and editing dialogs: true after OK, with the values changed in place. Unless
    // answered otherwise, every one is cancelled.
    virtual bool EditColours(wxWindow*, curvex::ViewColours&, curvex::PenWidths&) { return false; }
    virtual bool EditFullScale(wxWindow*, curvex::FullScaleGroup&, curvex::FullScaleGroup&) {
        return false;
    }
    virtual bool EditOversea(wxWindow*, bool&) { return false; }
    virtual bool ChooseChannelsToDelete(wxWindow*, const curvex::ChannelSlots&,
                                        std::array<bool, 8>&) {
        return false;
    }
    // The sort dialog rearranges the slots itself on OK.
    virtual bool SortChannels(wxWindow*, curvex::ChannelSlots&, bool& /*changed*/) { return false; }
    virtual bool EditRecordConditions(wxWindow*, curvex::RecordConditions&) { return false; }
    virtual bool EditCalcRange(wxWindow*, curvex::CalcRangeLogic&) { return false; }
    // The open dialog's chosen paths (UTF-8), none when cancelled.
    virtual std::vector<std::string> AskOpenPaths(wxWindow*) { return {}; }
    // The message that a file (UTF-8 path) cannot be opened.
    virtual void ShowCannotOpen(wxWindow* parent, const std::string& path);
};
// The real dialogs.
std::unique_ptr<ViewPrompter> MakeDialogPrompter();
