#pragma once
// The view's download and delete commands apart from its window: the checks the download makes
// before its dialog opens, and the whole delete, which removes the chosen data sets from the
// collector after the memo check and reads the list again.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "collector/StComm.h"
#include "helpers/AppFlags.h"
#include "list/DataInfo.h"
#include "list/DataSetRow.h"

// Questions and messages of the commands.
class CommandPrompts {
  public:
    virtual ~CommandPrompts() = default;
    virtual void ShowMessage(const std::wstring& text, bool information) = 0;
    virtual bool AskYesNo(const std::wstring& text, bool information) = 0;
};

// One entry per possible data-set number (item count + 1), 1 for a marked data set: the
// selected rows' numbers that lie within the list.
std::vector<std::uint8_t> MarksOf(std::span<const int> selectedNumbers, int itemCount);
std::vector<int> MarkedNumbers(const std::vector<std::uint8_t>& marks);

struct DownloadChoice {
    std::vector<std::uint8_t> marks;  // after the models the download does not handle were unmarked
    std::vector<int> numbers;         // the marked numbers, ascending
};

// The download's checks in order: something selected (5008), the models the download handles
// (the others unmarked without a word), save paths used twice (5017), files that would be
// overwritten (5021, when alreadyExist), save folders that do not exist (5023). None when the
// command stops.
std::optional<DownloadChoice> CheckDownload(std::span<const int> selectedNumbers,
                                            const std::vector<DataSetRow>& records, int itemCount,
                                            bool alreadyExist, CommandPrompts& prompts);

// What the delete shows in the view, besides the data-information read.
class DeleteView : public DataInfoView, public CommandPrompts {
  public:
    using CommandPrompts::ShowMessage;
    void ShowMessage(const std::wstring& text, bool information) override = 0;
    virtual void DeleteAllRows() = 0;
    virtual void SetRowDownloadStatus(int number, int status) = 0;
};

// The delete command. busy is the view's flag (1 while a read or a delete runs).
void DeleteDataSets(StComm& comm, CollectorDataInfo& info, AppFlags& flags, int& busy,
                    std::span<const int> selectedNumbers, int itemCount, DeleteView& view);
