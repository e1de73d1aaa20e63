#pragma once
// The settings store: our stand-in for the Windows registry, one SQLite database per user
// ($XDG_CONFIG_HOME/norvaq/registry.db, or the file named by the setting NQ_REGISTRY).
// Key paths use "\" between levels. Key and value names match without regard to ASCII case and
// are kept as first written. The empty value name is the key's default (unnamed) value.
// Several processes may use the store at once; every call is one transaction.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace nq::reg {

enum class Hive { CurrentUser, LocalMachine, ClassesRoot };

// Numbers as the Windows value types, so tools can show them under their usual names.
enum class ValueType : std::uint32_t { String = 1, Binary = 3, Dword = 4 };

struct Value {
    std::string name;  // as written; "" is the default value
    ValueType type = ValueType::String;
    std::vector<std::uint8_t> data;  // String: UTF-8 bytes without terminator; Dword: 4 bytes LE
};

class Error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Parses "HKCU\...", "HKEY_CURRENT_USER\...", "HKLM", "HKCR" (any case). nullopt when the hive
// is not one of these; the rest (without leading "\") goes to *path.
std::optional<Hive> parseHive(std::string_view full, std::string* path);

// The database file in use (NQ_REGISTRY if set).
std::string storePath();

// Closes this process's connection to the store; the next call opens it again. The store also
// re-opens by itself when NQ_REGISTRY names another file or the file was replaced.
void closeStore();

// Groups several calls of this thread into one write transaction, so that a read followed by a
// write (a free COM number, then its entry) cannot interleave with another process. Calls of
// other threads wait until it ends. Rolls back unless commit() was called. Nests: only the
// outermost one commits. Throws Error when the store is not writable.
class Transaction {
  public:
    Transaction();
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

  private:
    bool outer_ = false;
    bool done_ = false;
};

class Key {
  public:
    // nullopt when the key does not exist.
    static std::optional<Key> open(Hive hive, std::string_view path);
    // Creates the key and every missing parent. Throws Error when the store is not writable.
    static Key create(Hive hive, std::string_view path);
    // Deletes the key with all its subkeys and values; false when it did not exist.
    static bool removeTree(Hive hive, std::string_view path);
    static bool exists(Hive hive, std::string_view path) { return open(hive, path).has_value(); }

    Hive hive() const { return hive_; }
    const std::string& path() const { return path_; }  // as stored (original case)

    std::optional<Value> get(std::string_view name) const;
    std::optional<std::string> getString(std::string_view name) const;   // String values only
    std::optional<std::uint32_t> getDword(std::string_view name) const;  // Dword values only
    std::optional<std::vector<std::uint8_t>> getBinary(std::string_view name) const;

    void set(const Value& v);  // throws Error
    void setString(std::string_view name, std::string_view text);
    void setDword(std::string_view name, std::uint32_t v);
    void setBinary(std::string_view name, const std::vector<std::uint8_t>& bytes);
    bool removeValue(std::string_view name);  // false when absent

    std::vector<std::string> subkeys() const;  // direct children's names, as written, sorted
    std::vector<Value> values() const;         // sorted by name without regard to case

    std::optional<Key> openSubkey(std::string_view rel) const;
    Key createSubkey(std::string_view rel) const;

  private:
    Key(Hive h, std::string p, std::int64_t id) : hive_(h), path_(std::move(p)), id_(id) {}
    Hive hive_;
    std::string path_;
    std::int64_t id_;
};

}  // namespace nq::reg
