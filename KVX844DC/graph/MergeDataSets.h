#pragma once
// The graph command's merge: the downloaded files of several data sets of one graph type read
// back and written as one file of that kind (lkx, iur, xmx or thc), at most eight channels.
#include <string>
#include <vector>

#include "graph/GraphLaunch.h"

MergeOutcome MergeDataSetFiles(int graphType, const std::vector<std::wstring>& inputs,
                               const std::wstring& output);
