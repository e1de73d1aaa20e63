#pragma once
// The default-format file names of downloaded data sets: model name, remote-unit name and
// collection date in one of six orders, and the suffix that tells the files of a data set kept
// in two parts apart.
#include <string>

#include "list/DataSetRow.h"

// Naming rules 1 to 6: the orders of the three parts. Rule 20 is a free name.
inline constexpr int kFirstNamingOrder = 1;
inline constexpr int kLastNamingOrder = 6;
inline constexpr int kFreeNaming = 20;

// "part_part_part.ext" by the rule (1 to 6): the model name with its variant, the remote-unit
// name in its safe form, the collection date (japanese: year first) and the model's data-file
// extension; an empty model name or date reads "unknown", an empty extension "unk". Empty for
// any other rule.
std::wstring DefaultFormatFileName(int rule, const DataSetRow& row, bool japanese);

// The suffix of a data set kept in two parts: "_IU.iur" or "_TH.iur" for the KVX-832's
// two-channel halves, "_CO2.thc" or "_TH.thc" for the KVX-835; null for every other data set.
const wchar_t* SplitSuffix(const DataSetRow& row);
// The name without its last four characters (the extension and its dot), then the suffix; a
// name shorter than that gives the suffix alone.
std::wstring WithSplitSuffix(const std::wstring& name, const wchar_t* suffix);
