#pragma once
// The files of one downloaded data set, chosen by its model code: always its data file (lkx,
// iur, xmx or thc) at the row's save path, then, as its save options ask, a text export and an
// lkz file beside it. Called once per data set while the collector library still holds the
// samples (before DllEndFunc).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "list/DataSetRow.h"

enum class FileStep { NotAttempted, Failed, Written };

struct DataSetOutcome {
    enum Kind { UnknownModel, DataFileFailed, Written } kind = UnknownModel;
    FileStep text = FileStep::NotAttempted;
    FileStep lkz = FileStep::NotAttempted;
};

// What the writers take from outside the data set: the dialog's rows (each step finds its row
// by number) and the connected collector's serial number and offset from UTC in minutes.
struct OutputContext {
    const std::vector<DataSetRow>& rows;
    std::uint32_t collectorSerial = 0;
    int timeZoneMinutes = 0;
};

// record: the receive record copied after the download (645,004 bytes); samples: the bytes that
// arrived (the record's sample buffer, as many as the download counted).
DataSetOutcome WriteDownloadedDataSet(int number, std::uint16_t model,
                                      std::span<const std::uint8_t> record,
                                      std::span<const std::uint8_t> samples,
                                      const OutputContext& context);

// The count of channel-type bytes that are not 0 of the first row with that number; 0 when
// there is none.
int ChannelCountOf(const std::vector<DataSetRow>& rows, int number);
