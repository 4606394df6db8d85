#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// The states a call reaches from pppd's output, and its error once pppd
// has ended (docs/LINUX-DIALING.md, "A call" and "pppd's exit statuses").
//
// "Connect: ..." gives Authenticate (5), a tunnel's DeviceConnected (3) and
// AllDevicesConnected (4) before it; "... authentication succeeded"
// Authenticated (14); "local IP address ..." Connected (8192), with 5 and
// 14 first when the provider asked for no authentication. Nothing after
// Connected changes the state.
class PppdCallProgress {
 public:
  // `state` is the call's state when pppd starts.
  PppdCallProgress(bool tunnel, std::uint32_t state) : tunnel_(tunnel), state_(state) {}

  // Takes pppd's output as it comes, in pieces of any size; the states
  // its complete lines reached, in order.
  std::vector<std::uint32_t> Feed(std::string_view output);
  // The output has ended: a last line without its line end counts too.
  std::vector<std::uint32_t> EndOfOutput();

  std::uint32_t State() const { return state_; }
  bool Connected() const { return connected_; }
  // The link's network interface ("ppp0") once pppd has named it, else empty.
  const std::string& Interface() const { return interface_; }

  // The call's RAS error once pppd has ended with wait status `waitStatus`:
  // its exit status mapped, 631 for a pppd ended by a signal. `lineLost`
  // when the line hung up first, `endedItself` whether pppd then ended on
  // its own in time: when it did not (or was ended by a signal) the error
  // is 629. Before the link was up, an "authentication failed" line makes
  // it 691 whatever the status (a provider hangs up right after refusing
  // the login, and pppd then often ends with the hang-up's status).
  std::uint32_t Error(int waitStatus, bool lineLost, bool endedItself) const;

 private:
  void Line(std::string_view line, std::vector<std::uint32_t>& reached);
  void Step(std::uint32_t state, std::vector<std::uint32_t>& reached);

  bool tunnel_;
  std::uint32_t state_;
  bool authenticated_ = false;
  bool authFailed_ = false;
  bool connected_ = false;
  std::string pending_;
  std::string interface_;
};

}  // namespace corvane
