#pragma once
// Paths as the collector manager composes and splits them. Its texts write folders with "\"
// (string 2300 "\Norvaq Corp", 2302 "KVX-844DC for Windows\data"); a composed path uses "/",
// and splitting accepts both.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

// The text before the last separator; empty when there is none.
std::wstring FolderPart(const std::wstring& path);
// The text after the last separator; empty when there is none or the path ends in one.
std::wstring FileNamePart(const std::wstring& path);

// The documents folder (created when missing), string 2300, a separator and subPath. When the
// documents folder cannot be had, the program's folder, without subPath.
std::wstring DataFolderPath(const std::wstring& subPath);

// The folder a folder text names, when it exists; none for an empty text or any other folder.
std::optional<std::wstring> FolderItemIdList(const std::wstring& folder);

// Copies the text in the ANSI code page to the start of a fixed file field, without a
// terminator; the rest of the field keeps its bytes. A text that does not fit in all but the
// last byte is cut at a character boundary (false): the field then still ends in the zero
// byte the writers cleared it with, and no half character is left in it.
bool CopyToAnsiField(const std::wstring& text, std::span<std::uint8_t> field);

// "\" read as "/": a path the texts compose becomes one of this system.
std::wstring WithSlashes(std::wstring path);

// A text from a device (a remote-unit or group name) made fit to be one file name: separators
// and control characters become "_", and so does every dot of a "..", so that the name can
// neither leave its folder nor name a parent.
std::wstring SafeFileNamePart(std::wstring name);
