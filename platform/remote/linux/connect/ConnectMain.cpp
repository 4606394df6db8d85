// corvane-connect: pppd's connect program for the dialer's calls (the peers
// file "corvane" names it). It hands pppd's line, its standard input, to the
// dialer waiting for that line, which runs the modem phase on it, and exits
// with the dialer's word. It takes no arguments.
#include "platform/remote/linux/ConnectHandoff.h"

int main() {
  // Longer than any modem phase (three init timeouts, the guard times, the
  // dial timeout and a login script); the dialer's going away ends it sooner.
  constexpr unsigned kWaitMs = 10 * 60 * 1000;
  return corvane::RunConnectProgram(0, kWaitMs);
}
