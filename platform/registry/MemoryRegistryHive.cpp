// The in-memory hive for tests: the same semantics as the SQLite hive.
#include <algorithm>

#include "platform/registry/KeyPath.h"
#include "platform/registry/RegistryHive.h"
#include "platform/system/TextFormat.h"

namespace corvane {
namespace {

// One key of the tree, owning its subkeys and values. Both lists keep the order of creation.
// Lookups ignore case, while the stored name keeps the spelling it was created with.
struct Node {
  std::string name;
  std::vector<std::unique_ptr<Node>> subkeys;
  std::vector<std::pair<std::string, RegValue>> values;

  // Copies the whole subtree, so that later changes to the live tree leave the copy untouched.
  std::unique_ptr<Node> Clone() const {
    auto copy = std::make_unique<Node>();
    copy->name = name;
    copy->values = values;
    for (const auto& sub : subkeys) copy->subkeys.push_back(sub->Clone());
    return copy;
  }

  Node* FindSubkey(std::string_view n) {
    for (auto& sub : subkeys)
      if (EqualsNoCase(sub->name, n)) return sub.get();
    return nullptr;
  }

  auto FindValue(std::string_view n) {
    return std::find_if(values.begin(), values.end(),
                        [&](const auto& v) { return EqualsNoCase(v.first, n); });
  }
};

// Each operation walks from the root again and keeps no Node pointer afterwards, which is what
// lets a rollback replace the entire tree. Transactions nest by a counter: the outermost one takes
// a copy of the tree, and its end either drops that copy or puts it back.
class MemoryRegistryHive final : public RegistryHive {
 public:
  MemoryRegistryHive() : root_(std::make_unique<Node>()) {}

  bool OpenKey(std::string_view key, bool create) override { return Find(key, create) != nullptr; }

  std::optional<RegValue> QueryValue(std::string_view key, std::string_view name) override {
    Node* node = Find(key, false);
    if (node == nullptr) return std::nullopt;
    auto it = node->FindValue(name);
    if (it == node->values.end()) return std::nullopt;
    return it->second;
  }

  bool SetValue(std::string_view key, std::string_view name, const RegValue& value) override {
    // With create set, Find adds the missing keys and does not return null. An existing value
    // keeps its place and the spelling of its name; its type and data are replaced.
    Node* node = Find(key, true);
    auto it = node->FindValue(name);
    if (it == node->values.end())
      node->values.emplace_back(std::string(name), value);
    else
      it->second = value;
    return true;
  }

  bool DeleteValue(std::string_view key, std::string_view name) override {
    Node* node = Find(key, false);
    if (node == nullptr) return false;
    auto it = node->FindValue(name);
    if (it == node->values.end()) return false;
    node->values.erase(it);
    return true;
  }

  bool DeleteKey(std::string_view key) override {
    auto names = SplitKeyPath(key);
    if (names.empty()) return false;  // the root stays
    // For "a\b\c" the parent is looked up as "a\b" and "c" is searched among its subkeys. Erasing
    // the node takes its whole subtree along.
    std::string_view last = names.back();
    names.pop_back();
    Node* parent = Find(JoinKeyPath(names), false);
    if (parent == nullptr) return false;
    auto it = std::find_if(parent->subkeys.begin(), parent->subkeys.end(),
                           [&](const auto& sub) { return EqualsNoCase(sub->name, last); });
    if (it == parent->subkeys.end()) return false;
    parent->subkeys.erase(it);
    return true;
  }

  std::vector<std::string> EnumSubkeys(std::string_view key) override {
    std::vector<std::string> names;
    if (Node* node = Find(key, false))
      for (const auto& sub : node->subkeys) names.push_back(sub->name);
    return names;
  }

  std::vector<std::pair<std::string, RegValue>> EnumValues(std::string_view key) override {
    // The caller gets a copy, so it may change the key while going through the list.
    if (Node* node = Find(key, false)) return node->values;
    return {};
  }

  void BeginTransaction() override {
    if (depth_++ == 0) {
      saved_ = root_->Clone();
      doomed_ = false;
    }
  }

  bool CommitTransaction() override {
    if (depth_ == 0) return false;
    // An inner commit makes nothing final; it just reports whether the transaction can still
    // succeed. After Begin, Begin, Rollback, Commit the depth goes 1, 2, 1, 0, and the last call
    // restores the tree and returns false.
    if (--depth_ > 0) return !doomed_;
    if (doomed_) {
      Restore();
      return false;
    }
    saved_.reset();
    return true;
  }

  void RollbackTransaction() override {
    if (depth_ == 0) return;
    // An inner rollback dooms the whole transaction: its writes cannot be
    // kept apart from the outer ones.
    doomed_ = true;
    if (--depth_ == 0) Restore();
  }

 private:
  void Restore() {
    root_ = std::move(saved_);
    doomed_ = false;
  }

  // Walks down one name at a time; an empty path gives the root. Without create, a missing name
  // ends the walk with null and leaves the tree unchanged.
  Node* Find(std::string_view key, bool create) {
    Node* node = root_.get();
    for (std::string_view name : SplitKeyPath(key)) {
      Node* sub = node->FindSubkey(name);
      if (sub == nullptr) {
        if (!create) return nullptr;
        node->subkeys.push_back(std::make_unique<Node>());
        sub = node->subkeys.back().get();
        sub->name = name;
      }
      node = sub;
    }
    return node;
  }

  std::unique_ptr<Node> root_;
  // The tree as it was at the outermost BeginTransaction; null while no transaction is open.
  std::unique_ptr<Node> saved_;
  int depth_ = 0;
  bool doomed_ = false;
};

}  // namespace

std::unique_ptr<RegistryHive> MakeMemoryRegistryHive() { return std::make_unique<MemoryRegistryHive>(); }

}  // namespace corvane
