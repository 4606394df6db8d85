#pragma once

namespace corvane {

// The framework's wait cursor with its count: shown while the count is above 0.
class WaitCursor {
 public:
  virtual ~WaitCursor() = default;
  virtual void Begin() = 0;
  // Does nothing when the count is already 0.
  virtual void End() = 0;
  virtual int Count() const = 0;
};

class CountingWaitCursor final : public WaitCursor {
 public:
  void Begin() override {
    ++count_;
    ++begun;
  }
  void End() override {
    if (count_ > 0) --count_;
  }
  int Count() const override { return count_; }
  int begun = 0;

 private:
  int count_ = 0;
};

// Shows the wait cursor for the lifetime of the scope.
class WaitCursorScope {
 public:
  explicit WaitCursorScope(WaitCursor& cursor) : cursor_(cursor) { cursor_.Begin(); }
  ~WaitCursorScope() { cursor_.End(); }
  WaitCursorScope(const WaitCursorScope&) = delete;
  WaitCursorScope& operator=(const WaitCursorScope&) = delete;

 private:
  WaitCursor& cursor_;
};

}  // namespace corvane
