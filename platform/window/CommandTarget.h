#pragma once

#include <optional>

namespace corvane {

// A receiver of menu commands in the framework's routing order (the view,
// then the frame, then the application): each target either handles a
// command or lets it pass on to the next.
class CommandTarget {
 public:
  virtual ~CommandTarget() = default;
  // True when this target handled the command.
  virtual bool OnCommand(int commandId) = 0;
  // Whether the command is available now, or nullopt when this target does
  // not decide it (the next target, else available).
  virtual std::optional<bool> CommandEnabled(int commandId) { return std::nullopt; }
};

}  // namespace corvane
