#pragma once
// The block a file drag offers: a DROPFILES block as Windows programs exchange dragged files
// (CF_HDROP), built from the fixed path slots the list hands over.
//
//   offset  size  content
//   0       4     offset of the file list: 20
//   4       8     drop point x, y: 0, 0
//   12      4     non-client flag: 0
//   16      4     wide flag: 1 (UTF-16LE paths)
//   20            each path in UTF-16LE with its terminating 0, then one more 0
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

inline constexpr std::size_t kPathSlotChars = 261;
// One null-terminated path; a slot without a terminator holds exactly its 261 characters.
using PathSlot = std::array<wchar_t, kPathSlotChars>;

inline constexpr std::size_t kDropFilesHeaderSize = 20;

std::vector<std::uint8_t> BuildDropFilesBlock(std::span<const PathSlot> slots);
// The paths of a block; empty for a block that is not one (too short, wrong offset).
std::vector<std::wstring> DropFilesPaths(std::span<const std::uint8_t> block);

// A path as a slot; none for a path the slot cannot hold (a cut path would name another file).
std::optional<PathSlot> ToPathSlot(const std::wstring& path);
