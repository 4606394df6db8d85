#pragma once

#include "platform/window/WaitCursor.h"

namespace corvane {

// The wait cursor as Qt's override cursor, one override per count.
class QtWaitCursor final : public WaitCursor {
 public:
  ~QtWaitCursor() override;
  void Begin() override;
  void End() override;
  int Count() const override { return count_; }

 private:
  int count_ = 0;
};

}  // namespace corvane
