#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/RegistryHive.h"

namespace corvane {

// One step of a .reg file, in file order.
struct RegFileOperation {
  enum class Kind { CreateKey, DeleteKey, SetValue, DeleteValue };
  Kind kind = Kind::CreateKey;
  std::string key;   // relative to HKEY_CURRENT_USER; "" is the root
  std::string name;  // the value's name ("" for "@"); SetValue and DeleteValue
  RegValue value;    // SetValue
  int line = 0;      // where the step's text begins, from 1

  bool operator==(const RegFileOperation&) const = default;
};

struct RegFileError {
  int line = 0;
  std::string message;
};

// The registry editor's text files: "REGEDIT4" and "Windows Registry Editor
// Version 5.00", as UTF-8 (byte-order mark optional) or UTF-16LE with its
// byte-order mark. Only HKEY_CURRENT_USER keys are accepted.
//
// In a version 4 file the bytes of hex(1), hex(2) and hex(7) data are 8-bit
// text (taken as UTF-8 here); they are stored as UTF-16LE like every string.
class RegFile {
 public:
  // The file's operations, or nullopt with the first malformed line in `error`.
  static std::optional<RegFile> Parse(std::string_view bytes, RegFileError& error);

  const std::vector<RegFileOperation>& Operations() const { return operations_; }

  // Carries out every operation inside one transaction: all or nothing.
  // Deleting a key or value that is not there is no error.
  bool ApplyTo(RegistryHive& hive) const;

  // Version 5 text (UTF-8, "\n" line ends) of `key` and everything below it,
  // keys in creation order; nullopt when the key does not exist. Importing
  // the text into an empty hive gives the same keys and values, byte for byte.
  static std::optional<std::string> Export(RegistryHive& hive, std::string_view key);

 private:
  std::vector<RegFileOperation> operations_;
};

}  // namespace corvane
