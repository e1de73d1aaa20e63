#pragma once
// CNQListView: the view's channel list, the NQLISTVIEW list control created by its class id and
// called through its dispatch interface. Texts are the viewer's CP932 strings and become the
// control's wide strings here. The control's Swap event reaches OnSwap.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class wxDC;
class wxFont;
class wxWindow;
namespace nq::ui {
class ControlHost;
}

class CNQListView {
  public:
    // Null when the control cannot be created (not registered, its library missing); *why says
    // what failed.
    static std::unique_ptr<CNQListView> Create(wxWindow* parent, int id, std::string* why);
    ~CNQListView();

    wxWindow* Window() const;
    // The control's stock Font: its header and rows are drawn in it.
    void SetFont(const wxFont& font);
    // The control's height that shows its header and every row in its font.
    int FullHeight() const;
    // The control as it draws itself, into any DC.
    void DrawTo(wxDC& dc);

    void InsertColumnInit(short column, long width, const std::string& text);
    void InsertItemInit(short row);
    void SetSortFlag(short flag);
    void SetItemRectColor(std::uint32_t colour);
    void SetItemText(short column, short row, const std::string& text);
    std::string GetItemText(short column, short row) const;
    void SetItemBackColor(short column, short row, std::uint32_t colour);
    void SetItemForeColor(short column, short row, std::uint32_t colour);

    // The Swap event: the two rows the user dropped onto each other.
    std::function<void(int, int)> OnSwap;

  private:
    explicit CNQListView(std::unique_ptr<nq::ui::ControlHost> host);

    std::unique_ptr<nq::ui::ControlHost> host_;
};
