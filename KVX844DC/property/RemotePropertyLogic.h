#pragma once
// The data-set property dialog apart from its window: a copy of one data set's record, the
// state of its naming and output controls, and what OK makes of them. The window copies the
// state into its controls after every call and calls Commit on OK.
#include <optional>
#include <string>
#include <vector>

#include "helpers/HelpTopics.h"
#include "list/DataSetRow.h"
#include "property/PropertyItems.h"

class RemotePropertyLogic {
  public:
    // Help topic of the dialog in the program's help book (string 2303).
    static constexpr int kHelpContext = kHelpTopicProperty;
    static constexpr int kOrderCount = 6;

    // japanese: the system's default language is Japanese (the date part of default names).
    // regionText: string 2109, which picks the date format of a data set without text output.
    RemotePropertyLogic(DataSetRow row, bool japanese, std::wstring regionText);

    const DataSetRow& Row() const { return row_; }
    std::vector<PropertyItem> Items() const { return FillPropertyItems(row_); }

    // Naming: the free-name radio, or the default-format radio with the order combo (its
    // selected index, none when nothing is selected).
    bool FreeName() const { return freeName_; }
    std::optional<int> Order() const { return order_; }
    bool OrderEnabled() const { return !freeName_; }  // the combo and the folder button
    bool FileButtonEnabled() const { return freeName_; }

    // Text output: its check box, the delimiter radio (1 to 4, 0 none checked) and the date
    // radio (0 Japan, 1 month/day/year, 2 day/month/year; none checked).
    bool TextOutput() const { return textOutput_; }
    int Delimiter() const { return delimiter_; }
    std::optional<int> DateFormat() const { return dateFormat_; }
    bool OptionRadiosEnabled() const { return textOutput_; }
    bool Lkz() const { return lkz_; }

    const std::wstring& Folder() const { return folder_; }
    const std::wstring& FileName() const { return fileName_; }
    // What the save-path box shows and OK stores: folder, separator, file name.
    std::wstring ShownPath() const;

    void ClickDefaultFormat();
    void ClickFreeName();
    void SelectOrder(int index);
    // A folder the chooser returned. False (string 5005, nothing changed) for an empty path.
    bool ChooseFolder(const std::wstring& folder);
    // A path the save dialog returned; empty (cancelled) changes nothing. 0, or the id of the
    // message that refuses it (5035: a file name with a backslash, which the save path would
    // take for a folder separator); a refused path changes nothing.
    int ChooseFile(const std::wstring& path);
    void SetTextOutput(bool on) { textOutput_ = on; }
    void SetDelimiter(int delimiter) { delimiter_ = delimiter; }
    void SetDateFormat(int format) { dateFormat_ = format; }
    void SetLkz(bool on) { lkz_ = on; }

    // OK: the controls into the row copy. 0, or the id of the message that refuses it (5034:
    // a save path too long for the file-name history); a refused OK changes nothing.
    int Commit();
    // The text of a refusal's message id, filled where it names a limit.
    static std::wstring RefusalText(int id);

  private:
    void ApplyRuleToControls(int rule);
    void MakeDefaultFileName();

    DataSetRow row_;
    bool japanese_;
    bool freeName_ = false;
    std::optional<int> order_;
    bool textOutput_ = false;
    int delimiter_ = 0;
    std::optional<int> dateFormat_;
    bool lkz_ = false;
    std::wstring folder_;
    std::wstring fileName_;
};
