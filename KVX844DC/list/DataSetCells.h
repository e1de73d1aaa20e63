#pragma once
// What a row of the data-set list shows of a data set's record, column by column: each cell
// by the caption string id of its column. A model the program does not handle shows only its
// number and "未対応機種".
#include <span>
#include <string>
#include <vector>

#include "DataSetRow.h"
#include "GraphPrograms.h"

std::wstring DataSetCellText(int captionId, const DataSetRow& row, const GraphPrograms& graphs);

// The texts of a row for columns with these caption ids, in their order.
std::vector<std::wstring> DataSetRowCells(std::span<const int> captionIds, const DataSetRow& row,
                                          const GraphPrograms& graphs);

// The text of the download-status column ("吸い上げ").
std::wstring DownloadStatusText(int status);
