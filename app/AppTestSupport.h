#pragma once

// A device and its services for the application tests.

#include <memory>
#include <optional>
#include <string>

#include <QWidget>

#include "app/CCorvaneApp.h"
#include "platform/registry/RegistryHive.h"
#include "platform/remote/FakeTelephony.h"
#include "platform/system/FakeProtectedData.h"
#include "platform/window/CommandTarget.h"
#include "platform/window/MessageBoxService.h"
#include "platform/window/RecordingMessageBox.h"
#include "platform/window/WaitCursor.h"
#include "testing/TempDir.h"

namespace corvane::testing {

// The form view of the application tests: empty, and it takes no command.
class BlankView : public QWidget, public CommandTarget {
 public:
  using QWidget::QWidget;
  bool OnCommand(int commandId) override { return false; }
};
inline QWidget* MakeBlankView(CCorvaneDoc&, QWidget* parent) { return new BlankView(parent); }

// The location files and phonebook of a small device.
inline void WritePhonebookFiles(const TempDir& dir, bool pops = true, bool countries = true) {
  dir.Write("Program Files/Nomra/ceregion.txt", "US,MA,Massachusetts,MA\n");
  if (pops)
    dir.Write("Program Files/Nomra/cepbook.txt", "#VER\nUS,MA,Boston,617,5550100,P1,,,,,,,,,,,,,,,,,,,,,,\n");
  if (countries) dir.Write("Program Files/Nomra/cecountry.txt", "US,1,United States,1\n");
  // The main form composes the first row's dial string at start.
  dir.Write("Program Files/Nomra/cedr_country.txt", "United States,1,1,FG,1FG,011EFG,1FG\n");
}

// A device root in a temporary folder with the services of a test run.
struct TestDevice {
  TempDir dir;
  std::unique_ptr<RegistryHive> hive = MakeMemoryRegistryHive();
  FakeProtectedData protector;
  FakeTelephony telephony;
  RecordingMessageBox messages;
  CountingWaitCursor waitCursor;
  std::vector<int> endedWith;

  TestDevice() { messages.caption = "corvane"; }

  AppServices Services() {
    AppServices s;
    s.root = DeviceRoot(dir.path());
    s.hive = hive.get();
    s.protector = &protector;
    s.telephony = &telephony;
    s.messages = &messages;
    s.waitCursor = &waitCursor;
    s.endProcess = [this](int status) { endedWith.push_back(status); };
    return s;
  }
};

}  // namespace corvane::testing
