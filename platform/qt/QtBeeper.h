/*
 * Declares the Beeper that sounds through Qt.
 */
#pragma once

#include "platform/window/Beeper.h"

namespace corvane {

class QtBeeper final : public Beeper {
 public:
  void Exclamation() override;
};

}  // namespace corvane
