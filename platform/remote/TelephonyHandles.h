#pragma once

#include <cstdint>
#include <map>
#include <set>

#include "platform/remote/TelephonyService.h"

namespace corvane {

// The handles a telephony service gives out: applications that have
// initialised and the lines each has open. Application and line handles
// come from one counter, so that no handle of either kind is ever 0 or
// given twice while the service lives.
class TelephonyHandles {
 public:
  TapiAppHandle AddApp();
  bool HasApp(TapiAppHandle app) const { return apps_.count(app) != 0; }
  // A new line handle owned by `app`, which the caller has checked.
  TapiLineHandle AddLine(TapiAppHandle app);
  // 0, or kLineErrInvalLineHandle for a handle that is not open.
  std::int32_t CloseLine(TapiLineHandle line);
  // Ends the application and closes its lines; 0, or kLineErrInvalAppHandle.
  std::int32_t Shutdown(TapiAppHandle app);

 private:
  std::uint32_t lastHandle_ = 0;
  std::set<TapiAppHandle> apps_;
  std::map<TapiLineHandle, TapiAppHandle> lines_;
};

}  // namespace corvane
