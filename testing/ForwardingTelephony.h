/*
 * Stands in front of a telephony service so that a test can change single calls and leave the rest
 * to the real target or a fake. The wrapper keeps no handles or counts: the application and line
 * handles a caller gets are the target's own and go back to it unchanged. A derived class that
 * counts has to keep that state itself.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/remote/TelephonyService.h"

namespace corvane::testing {

// Passes every call to `target`: a test derives from it and overrides only the
// calls it changes (a chosen failure, a count of open lines).
class ForwardingTelephony : public TelephonyService {
 public:
  // Only a reference is kept, so the target has to live longer than this object.
  explicit ForwardingTelephony(TelephonyService& target) : target_(target) {}

  std::int32_t Initialize(std::uintptr_t moduleInstance, TapiAppHandle& app, std::uint32_t& deviceCount) override {
    return target_.Initialize(moduleInstance, app, deviceCount);
  }
  std::int32_t NegotiateVersion(TapiAppHandle app, std::uint32_t device, std::uint32_t low, std::uint32_t high,
                                std::uint32_t& agreed) override {
    return target_.NegotiateVersion(app, device, low, high, agreed);
  }
  std::int32_t GetDeviceCaps(TapiAppHandle app, std::uint32_t device, std::uint32_t version, std::uint32_t extVersion,
                             std::string& caps) override {
    return target_.GetDeviceCaps(app, device, version, extVersion, caps);
  }
  // An override that counts open lines should look at the result before counting, and must
  // override CloseLine as well.
  std::int32_t OpenLine(TapiAppHandle app, std::uint32_t device, std::uint32_t version, std::uint32_t extVersion,
                        std::uintptr_t callbackData, std::uint32_t privileges, std::uint32_t mediaModes,
                        TapiLineHandle& line) override {
    return target_.OpenLine(app, device, version, extVersion, callbackData, privileges, mediaModes, line);
  }
  std::int32_t GetDeviceConfig(std::uint32_t device, std::string& config, std::string_view deviceClass) override {
    return target_.GetDeviceConfig(device, config, deviceClass);
  }
  std::int32_t EditDeviceConfig(std::uint32_t device, std::string_view deviceClass, std::string_view current,
                                std::string& config) override {
    return target_.EditDeviceConfig(device, deviceClass, current, config);
  }
  std::int32_t CloseLine(TapiLineHandle line) override { return target_.CloseLine(line); }
  // Forwards the shutdown alone; no CloseLine is issued for lines still open.
  std::int32_t Shutdown(TapiAppHandle app) override { return target_.Shutdown(app); }
  std::string LineKind(std::uint32_t device) override { return target_.LineKind(device); }

  // Gives direct access to the target, past what a derived class overrides.
  TelephonyService& Target() { return target_; }

 private:
  TelephonyService& target_;
};

}  // namespace corvane::testing
