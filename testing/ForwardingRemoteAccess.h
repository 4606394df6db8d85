/*
 * Lets a test put itself between the code under test and a remote access service. A call made on
 * the wrapper runs the derived class's override if there is one and otherwise goes straight to the
 * target, with arguments, output parameters and result codes unchanged. Calls that the target
 * makes on itself do not come back through the wrapper, so an override does not see them.
 */
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/remote/RemoteAccessService.h"

namespace corvane::testing {

// Passes every call to `target`: a test derives from it and overrides only the
// calls it changes (a chosen failure, a count).
class ForwardingRemoteAccess : public RemoteAccessService {
 public:
  // The target is not owned and must outlive the wrapper.
  explicit ForwardingRemoteAccess(RemoteAccessService& target) : target_(target) {}

  // The notifier is handed on as it is, so an override that wants to see the call's events has to
  // pass a notifier of its own.
  std::uint32_t Dial(const RasDialParams& params, const RasNotifier& notifier, RasConnHandle& handle) override {
    return target_.Dial(params, notifier, handle);
  }
  std::uint32_t HangUpConnection(RasConnHandle handle) override { return target_.HangUpConnection(handle); }
  std::uint32_t SetDialParams(const RasDialParams& params, bool keepPassword) override {
    return target_.SetDialParams(params, keepPassword);
  }
  // The pointers are passed on unchecked, null included; what they mean is up to the target.
  std::uint32_t GetEntryProperties(std::string_view entryName, RasEntry* entry, std::uint32_t* entrySize,
                                   std::string* deviceInfo, std::uint32_t* deviceInfoSize) override {
    return target_.GetEntryProperties(entryName, entry, entrySize, deviceInfo, deviceInfoSize);
  }
  std::uint32_t SetEntryProperties(std::string_view entryName, const RasEntry& entry, std::uint32_t entrySize,
                                   std::string_view deviceInfo) override {
    return target_.SetEntryProperties(entryName, entry, entrySize, deviceInfo);
  }
  std::uint32_t DeleteEntry(std::string_view entryName) override { return target_.DeleteEntry(entryName); }
  std::uint32_t EnumConnections(std::span<RasConn> room, std::uint32_t& neededBytes, std::uint32_t& count) override {
    return target_.EnumConnections(room, neededBytes, count);
  }
  std::uint32_t GetConnectStatus(RasConnHandle handle, RasConnStatus& status) override {
    return target_.GetConnectStatus(handle, status);
  }
  std::string TakeCallTranscript(RasConnHandle handle) override { return target_.TakeCallTranscript(handle); }
  std::uint32_t GetConnectionStatistics(RasConnHandle handle, RasStatistics& stats) override {
    return target_.GetConnectionStatistics(handle, stats);
  }
  std::uint32_t GetMobileStatus(RasConnHandle handle, RasMobileStatus& status) override {
    return target_.GetMobileStatus(handle, status);
  }

  // Calls made through this reference skip the derived class's overrides.
  RemoteAccessService& Target() { return target_; }

 private:
  RemoteAccessService& target_;
};

}  // namespace corvane::testing
