#pragma once
// What a row of the data-set list shows of a data set's record, column by column: each cell
// by the caption string id of its column. A model the program does not handle shows only its
// number and "未対応機種".
#include <span>
#include <string>
#include <vector>

#include "list/DataSetRow.h"
#include "list/GraphPrograms.h"

std::wstring DataSetCellText(int captionId, const DataSetRow& row, const GraphPrograms& graphs);

// The texts of a row for columns with these caption ids, in their order.
std::vector<std::wstring> DataSetRowCells(std::span<const int> captionIds, const DataSetRow& row,
                                          const GraphPrograms& graphs);

// The texts a column shows that come from the program, not from the user or a logger's
// settings: every model name, sample count, time and status in its widest form. The widest of
// them sizes the column by default. Empty for the columns of names, paths and intervals.
std::vector<std::wstring> FixedFormCellTexts(int captionId, bool japanese);

// The text of the download-status column ("吸い上げ").
std::wstring DownloadStatusText(int status);
