#pragma once
// A program's profile in the settings store, as a Windows program keeps it once it has set its
// registry key: values live under HKCU\Software\<company>\<application>\<section>. Reads fall back
// to the caller's default when the section, the entry or the store is missing or of another type;
// writes report whether they took effect.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nq {

class Profile {
  public:
    // company: e.g. L"NORVAQ CORPORATION"; application: the program's title (string 57344 of
    // its own table for the collector manager).
    Profile(std::wstring company, std::wstring application);

    // "Software\<company>\<application>" under HKCU.
    std::string keyPath() const;

    int getInt(const std::wstring& section, const std::wstring& entry, int def) const;
    std::wstring getString(const std::wstring& section, const std::wstring& entry,
                           const std::wstring& def = {}) const;
    std::optional<std::vector<std::uint8_t>> getBinary(const std::wstring& section,
                                                       const std::wstring& entry) const;

    bool writeInt(const std::wstring& section, const std::wstring& entry, int value);
    bool writeString(const std::wstring& section, const std::wstring& entry,
                     const std::wstring& value);
    bool writeBinary(const std::wstring& section, const std::wstring& entry,
                     const std::vector<std::uint8_t>& bytes);

  private:
    std::wstring company_, application_;
};

}  // namespace nq
