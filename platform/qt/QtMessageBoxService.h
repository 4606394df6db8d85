#pragma once

#include <QString>

#include "platform/window/MessageBoxService.h"

namespace corvane {

// Modal Qt message boxes captioned with the program's display name at the
// moment each box is shown. Before SetDisplayName the caption is the
// program's default name (the executable's name unless one is given).
class QtMessageBoxService final : public MessageBoxService {
 public:
  QtMessageBoxService();
  explicit QtMessageBoxService(std::string_view defaultName);
  MessageAnswer Show(std::string_view text, MessageButtons buttons = MessageButtons::Ok) override;
  // The explanation is the box's informative text, below its text.
  void ShowExplained(std::string_view text, std::string_view explanation) override;
  void SetDisplayName(std::string_view name) override;
  const QString& DisplayName() const { return name_; }

 private:
  MessageAnswer Run(std::string_view text, std::string_view explanation, MessageButtons buttons);

  QString name_;
};

}  // namespace corvane
