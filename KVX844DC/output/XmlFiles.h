#pragma once
// The ".lkz" files of the models whose XML file comes from the older XML class CXmlLogFile
// (1060, 1061, 1077 and 1111): one record per channel, file format version "1.10". Both return
// 1 when the class saved the file and 0 otherwise.
#include <cstdint>
#include <span>
#include <string>

#include "output/LkxFiles.h"

int WriteXmlTemperatureHumidity(const std::wstring& path, std::uint16_t model, std::uint32_t start,
                                std::uint32_t serial, int offset, std::uint16_t interval,
                                int shiftJis, const LkxChannelRecord& record);
// name: ANSI; block: the 196-byte block of model 1111; samples: records of four values.
int WriteXmlLightQuad(const std::wstring& path, const std::string& name, std::uint32_t start,
                      std::uint32_t serial, int offset, std::uint16_t interval, int shiftJis,
                      std::span<const std::uint8_t> block, std::span<const std::uint8_t> samples);
