#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane {

// Registry value types, with the handheld's numbers.
enum class RegType : std::uint32_t {
  String = 1,       // UTF-16LE text with its terminator
  ExpandString = 2, // as String; kept only for .reg round trips
  Binary = 3,
  Dword = 4,        // 32-bit little-endian number
  MultiString = 7,  // UTF-16LE strings, each terminated, then one more terminator
};

// A value exactly as the handheld holds it: its type and its bytes.
struct RegValue {
  RegType type = RegType::String;
  std::string data;

  bool operator==(const RegValue&) const = default;

  static RegValue String(std::string_view utf8);
  static RegValue Dword(std::uint32_t n);
  static RegValue Binary(std::string_view bytes);
  static RegValue MultiString(const std::vector<std::string>& utf8Strings);

  // The text of a String or ExpandString value, up to its first terminator,
  // as UTF-8; nullopt for other types.
  std::optional<std::string> AsString() const;
  std::optional<std::uint32_t> AsDword() const;
  // The strings of a MultiString value, up to the empty string that ends it.
  std::optional<std::vector<std::string>> AsMultiString() const;
};

// The current user's registry (HKEY_CURRENT_USER and below).
//
// A key is a path of names separated by "\" relative to HKEY_CURRENT_USER
// ("software\Nomra\NomraDialer\config.ini\Profile"); the empty path is the
// root. Key and value names compare without regard to ASCII case and keep
// the case they were created with. The empty value name is the key's default
// value ("@" in .reg files).
//
// Several processes of one device may use the hive at once. Each operation
// is atomic on its own; a Transaction groups writes into one all-or-nothing
// step.
class RegistryHive {
 public:
  virtual ~RegistryHive() = default;

  // Opens `key`; with `create`, every missing level is created first.
  // False when the key does not exist (and was not created) or on error.
  virtual bool OpenKey(std::string_view key, bool create) = 0;
  virtual std::optional<RegValue> QueryValue(std::string_view key, std::string_view name) = 0;
  // Stores the value, creating the key's missing levels. False on error.
  virtual bool SetValue(std::string_view key, std::string_view name, const RegValue& value) = 0;
  // False when there was no such value.
  virtual bool DeleteValue(std::string_view key, std::string_view name) = 0;
  // Deletes the key with all its subkeys and values. False when there was none.
  virtual bool DeleteKey(std::string_view key) = 0;
  // Names as created, in creation order.
  virtual std::vector<std::string> EnumSubkeys(std::string_view key) = 0;
  virtual std::vector<std::pair<std::string, RegValue>> EnumValues(std::string_view key) = 0;

  // Transactions nest; only the outermost one commits or rolls back.
  virtual void BeginTransaction() = 0;
  virtual bool CommitTransaction() = 0;
  virtual void RollbackTransaction() = 0;

  // Rolls back unless Commit() was called.
  class Transaction {
   public:
    explicit Transaction(RegistryHive& hive) : hive_(hive) { hive_.BeginTransaction(); }
    ~Transaction() {
      if (!done_) hive_.RollbackTransaction();
    }
    bool Commit() {
      done_ = true;
      return hive_.CommitTransaction();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

   private:
    RegistryHive& hive_;
    bool done_ = false;
  };
};

// The hive of a device root in SQLite (see SqliteRegistryHive.h), or in memory for tests.
std::unique_ptr<RegistryHive> MakeMemoryRegistryHive();

}  // namespace corvane
