/*
 * Splits, composes and cleans path texts, and checks folders on disk. LastSeparator accepts both
 * slashes for the splitting functions, and WithSlashes gives composed or tested paths forward
 * slashes. DataFolderPath goes through DocumentsFolder, so merely asking for the path can create
 * the documents folder; the folders below it are not created here.
 */
#include "helpers/PathHelpers.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <system_error>

#include "nq/codepage.h"
#include "nq/paths.h"
#include "text/LoadText.h"

namespace {

std::wstring::size_type LastSeparator(const std::wstring& path) {
    return path.find_last_of(L"/\\");
}

std::optional<std::string> DocumentsFolder() {
    std::string dir;
    try {
        dir = nq::paths::documentsDir();
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (dir.empty()) return std::nullopt;
    std::error_code ec;
    // The creation error is ignored because the check below decides: only a path that is a
    // directory afterwards counts.
    std::filesystem::create_directories(dir, ec);
    if (!std::filesystem::is_directory(dir, ec)) return std::nullopt;
    return dir;
}

}  // namespace

std::wstring FolderPart(const std::wstring& path) {
    const auto at = LastSeparator(path);
    return at == std::wstring::npos ? std::wstring() : path.substr(0, at);
}

std::wstring FileNamePart(const std::wstring& path) {
    const auto at = LastSeparator(path);
    return at == std::wstring::npos ? std::wstring() : path.substr(at + 1);
}

std::wstring WithSlashes(std::wstring path) {
    for (wchar_t& c : path)
        if (c == L'\\') c = L'/';
    return path;
}

std::wstring DataFolderPath(const std::wstring& subPath) {
    if (auto docs = DocumentsFolder())
        return WithSlashes(nq::codepage::utf8ToWide(*docs) + kvx844dc::LoadText(2300) + L"\\" +
                           subPath);
    return nq::codepage::utf8ToWide(nq::paths::programDir());
}

std::optional<std::wstring> FolderItemIdList(const std::wstring& folder) {
    if (folder.empty()) return std::nullopt;
    const std::wstring path = WithSlashes(folder);
    struct stat st {};
    if (::stat(nq::codepage::wideToUtf8(path).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return path;
}

bool CopyToAnsiField(const std::wstring& text, std::span<std::uint8_t> field) {
    if (field.empty()) return text.empty();
    std::wstring fitting = text;
    std::string ansi = nq::codepage::wideToAnsi(fitting);
    const bool whole = ansi.size() < field.size();
    // Whole characters are dropped and the text converted again, since one may take several bytes.
    // With a 4-byte field "abcd" is stored as "abc" and gives false.
    while (ansi.size() >= field.size()) {
        fitting.pop_back();
        ansi = nq::codepage::wideToAnsi(fitting);
    }
    std::memcpy(field.data(), ansi.data(), ansi.size());
    return whole;
}

std::wstring SafeFileNamePart(std::wstring name) {
    for (wchar_t& c : name)
        if (c == L'/' || c == L'\\' || c < 0x20 || c == 0x7F) c = L'_';
    for (std::size_t i = 0; i + 1 < name.size(); ++i) {
        if (name[i] == L'.' && name[i + 1] == L'.') {
            // A run of dots is replaced whole: "a..b" becomes "a__b" and "..." becomes "___",
            // while the single dot in "v1.2" stays.
            std::size_t end = i;
            while (end < name.size() && name[end] == L'.') name[end++] = L'_';
            i = end;
        }
    }
    if (name == L".") name = L"_";
    return name;
}
