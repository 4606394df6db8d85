#include "platform/remote/TelephonyHandles.h"

namespace corvane {

TapiAppHandle TelephonyHandles::AddApp() {
  const TapiAppHandle app = ++lastHandle_;
  apps_.insert(app);
  return app;
}

TapiLineHandle TelephonyHandles::AddLine(TapiAppHandle app) {
  const TapiLineHandle line = ++lastHandle_;
  lines_[line] = app;
  return line;
}

std::int32_t TelephonyHandles::CloseLine(TapiLineHandle line) {
  return lines_.erase(line) ? 0 : kLineErrInvalLineHandle;
}

std::int32_t TelephonyHandles::Shutdown(TapiAppHandle app) {
  if (!apps_.erase(app)) return kLineErrInvalAppHandle;
  std::erase_if(lines_, [app](const auto& l) { return l.second == app; });
  return 0;
}

}  // namespace corvane
