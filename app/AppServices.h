#pragma once

#include <functional>

#include "platform/registry/RegistryHive.h"
#include "platform/remote/TelephonyService.h"
#include "platform/system/DeviceRoot.h"
#include "platform/system/ProtectedData.h"
#include "platform/window/MessageBoxService.h"
#include "platform/window/WaitCursor.h"

namespace corvane {

// The services the application object works with; they outlive its run.
struct AppServices {
  DeviceRoot root{""};
  RegistryHive* hive = nullptr;
  ProtectedData* protector = nullptr;
  TelephonyService* telephony = nullptr;
  MessageBoxService* messages = nullptr;
  WaitCursor* waitCursor = nullptr;
  // The device dials through the emulated handheld (the About box says so).
  bool emulated = false;
  // Ends the process through the runtime library's exit with the status, so
  // that static destructors (the application object's among them) run.
  std::function<void(int status)> endProcess;
  // Called with the name of each start-up step as it ends ("settings",
  // "phonebook", "frame", "shown"), when the start-up is being measured.
  std::function<void(const char* step)> startupStep;
};

}  // namespace corvane
