// The toolkit's own texts in the collector manager as GTK draws them: a question's buttons, the
// save dialog's buttons and name label, and the question the save dialog asks before it
// replaces a file, Japanese in a program started as it starts (its own start sets the language).
// Stock buttons report "gtk-save" as their label, so the texts are read from the labels drawn
// inside the buttons.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "helpers/Helpers_ui.h"
#include "helpers/MessageBox_ui.h"
#include "nq/codepage.h"
#include "nq/testing.h"
#include "tests/gui/CollectorProgram.h"

namespace {

const auto* const start = ::testing::AddGlobalTestEnvironment(new CollectorProgram("kvxstock"));

struct DrawnTexts {
    std::vector<std::string> buttons;  // the text inside each button
    std::vector<std::string> labels;   // every label
};

void CollectLabels(GtkWidget* w, std::vector<std::string>& out) {
    if (!gtk_widget_get_visible(w)) return;
    if (GTK_IS_LABEL(w)) out.push_back(gtk_label_get_text(GTK_LABEL(w)));
    if (GTK_IS_CONTAINER(w))
        gtk_container_forall(
            GTK_CONTAINER(w),
            [](GtkWidget* c, gpointer p) {
                CollectLabels(c, *static_cast<std::vector<std::string>*>(p));
            },
            &out);
}

void Collect(GtkWidget* w, DrawnTexts& out) {
    if (!gtk_widget_get_visible(w)) return;
    if (GTK_IS_BUTTON(w)) {
        std::vector<std::string> inside;
        CollectLabels(w, inside);
        std::string text;
        for (const std::string& s : inside) text += s;
        out.buttons.push_back(text);
    }
    if (GTK_IS_LABEL(w)) out.labels.push_back(gtk_label_get_text(GTK_LABEL(w)));
    if (GTK_IS_CONTAINER(w))
        gtk_container_forall(
            GTK_CONTAINER(w),
            [](GtkWidget* c, gpointer p) { Collect(c, *static_cast<DrawnTexts*>(p)); }, &out);
}

// The shown GTK dialog of that kind, or null (GTK's windows are reachable in the program's own
// process).
GtkWidget* ShownDialog(GType type) {
    GtkWidget* found = nullptr;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l; l = l->next) {
        GtkWidget* w = GTK_WIDGET(l->data);
        if (G_TYPE_CHECK_INSTANCE_TYPE(w, type) && gtk_widget_get_mapped(w)) found = w;
    }
    g_list_free(all);
    return found;
}

// The entry that has the focus in a dialog: the save dialog's name.
GtkWidget* FocusedEntry(GtkWidget* dialog) {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(dialog));
    return focus && GTK_IS_ENTRY(focus) ? focus : nullptr;
}

bool Has(const std::vector<std::string>& texts, const char* want) {
    return std::find(texts.begin(), texts.end(), want) != texts.end();
}

std::string Joined(const std::vector<std::string>& texts) {
    std::string s;
    for (const std::string& t : texts) s += "[" + t + "]";
    return s;
}

void SaveScreen(const std::string& name) {
    wxScreenDC screen;
    const wxSize size = screen.GetSize();
    wxBitmap shot(size.x, size.y);
    {
        wxMemoryDC memory(shot);
        memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
    }
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    shot.SaveFile(name, wxBITMAP_TYPE_PNG);
}

TEST(KVX844DCStockTexts, QuestionSaveDialogAndReplaceQuestionInJapanese) {
    CMainFrame* frame = wxGetApp().Frame();
    ASSERT_TRUE(frame);

    // A yes/no question, answered No.
    DrawnTexts question;
    wxTimer watch;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        GtkWidget* d = ShownDialog(GTK_TYPE_MESSAGE_DIALOG);
        if (!d || !question.buttons.empty()) return;
        Collect(d, question);
        gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_NO);
    });
    watch.Start(50);
    const int answer = DoMessageBox(L"データを削除しますか？", wxYES_NO, frame);
    watch.Stop();
    EXPECT_EQ(answer, wxID_NO);
    EXPECT_TRUE(Has(question.buttons, "はい(Y)")) << Joined(question.buttons);
    EXPECT_TRUE(Has(question.buttons, "いいえ(N)")) << Joined(question.buttons);

    // The merged file's save dialog given the name of a file that is there, as a user types it
    // and presses Enter; then the question before it replaces the file, answered Replace.
    nq::testing::ScopedTempDir folder("kvxstockfolder");
    const std::string existing = folder.file("merged.lkx");
    std::ofstream(existing) << "there before";
    DrawnTexts save, replace;
    wxTimer watchSave;
    watchSave.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (save.buttons.empty()) {
            GtkWidget* d = ShownDialog(GTK_TYPE_FILE_CHOOSER_DIALOG);
            if (!d) return;
            Collect(d, save);
            gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(d), "merged.lkx");
            if (GtkWidget* entry = FocusedEntry(d)) gtk_widget_activate(entry);
            return;
        }
        GtkWidget* q = ShownDialog(GTK_TYPE_MESSAGE_DIALOG);
        if (!q || !replace.buttons.empty()) return;
        Collect(q, replace);
        SaveScreen("KVX844DCStockReplaceQuestion.png");
        gtk_dialog_response(GTK_DIALOG(q), GTK_RESPONSE_ACCEPT);
    });
    watchSave.Start(50);
    const std::wstring chosen = ChooseSaveFileForKind(0, nq::codepage::utf8ToWide(folder.path()));
    watchSave.Stop();
    EXPECT_TRUE(Has(save.buttons, "保存(S)")) << Joined(save.buttons);
    EXPECT_TRUE(Has(save.buttons, "キャンセル(C)")) << Joined(save.buttons);
    EXPECT_TRUE(Has(save.labels, "名前(N):")) << Joined(save.labels);
    EXPECT_TRUE(Has(replace.buttons, "置き換える(R)")) << Joined(replace.buttons);
    EXPECT_TRUE(Has(replace.buttons, "キャンセル(C)")) << Joined(replace.buttons);
    EXPECT_EQ(nq::codepage::wideToUtf8(chosen), existing);
}

}  // namespace
