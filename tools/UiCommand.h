#pragma once

#include <string>
#include <vector>

#include "platform/system/Clock.h"

namespace corvane::ctl {

// corvane-ctl ui with the words after "ui". A wait also waits, within its
// timeout, for a program that serves automation to appear (one still
// starting has no socket yet), pausing on `clock` between looks.
int RunUiCommand(const std::vector<std::string>& args, Clock& clock);

}  // namespace corvane::ctl
