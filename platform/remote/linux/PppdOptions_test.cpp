/*
 * Checks the argument list that BuildPppdArguments makes from an entry, a user name, a password
 * descriptor and a link, and the server name check for tunnels. Most tests look for a word
 * anywhere in the list, since pppd options are mostly independent; position is checked for the
 * leading "call" and the serial line, and for values, which must directly follow their option.
 */
#include "platform/remote/linux/PppdOptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "platform/remote/linux/PppdResolver.h"

namespace corvane {
namespace {

// Compares whole arguments, so "refuse-chap" is not found in "refuse-mschap".
bool Has(const std::vector<std::string>& args, const std::string& w) {
  return std::find(args.begin(), args.end(), w) != args.end();
}

// Each case sets one bit or none, so words that appear when a bit is clear, such as "novj", are
// checked in both directions.
TEST(PppdOptions, EachOptionBitGivesItsWords) {
  struct Case {
    std::uint32_t options;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  } cases[] = {
      {0, {"nobsdcomp", "nodeflate", "novj", "noipdefault", "usepeerdns"},
       {"defaultroute", "refuse-pap", "require-mppe", "refuse-mschap"}},
      {kRaseoSwCompression, {"novj"}, {"nobsdcomp", "nodeflate"}},
      {kRaseoIpHeaderCompression, {"nobsdcomp"}, {"novj"}},
      {kRaseoRemoteDefaultGateway, {"defaultroute"}, {}},
      {kRaseoRequireEncryptedPw, {"refuse-pap"}, {"refuse-chap"}},
      // MS-CHAP v2 is the only way left to authenticate to the provider.
      {kRaseoRequireMsEncryptedPw, {"refuse-pap", "refuse-chap", "refuse-mschap", "refuse-eap"},
       {"require-mschap-v2"}},
      {kRaseoRequireDataEncryption, {"require-mppe"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    RasEntry e;
    e.options = c.options;
    // The flow control is left at its default, Hardware.
    auto args = BuildPppdArguments(e, "user", 3, PppdLink{"/dev/ttyUSB0", 57600});
    for (const auto& w : c.present) EXPECT_TRUE(Has(args, w)) << w;
    for (const auto& w : c.absent) EXPECT_FALSE(Has(args, w)) << w;
  }
}

TEST(PppdOptions, LinkUserAndAddresses) {
  RasEntry e;
  e.options = kRaseoSpecificIpAddr | kRaseoSpecificNameServers;
  e.ipAddr.bytes = {10, 1, 2, 3};
  e.dnsAddr.bytes = {10, 0, 0, 53};
  PppdLink link{"/dev/ttyACM0", 230400, SerialLineSettings::Flow::Software};
  auto args = BuildPppdArguments(e, "alice@isp", 3, link);
  // Guards the fixed indexes below: "call" and the peer take 0 and 1, the device 2 and the speed
  // 3.
  ASSERT_GE(args.size(), 4u);
  EXPECT_EQ(args[2], "/dev/ttyACM0");
  EXPECT_EQ(args[3], "230400");
  EXPECT_TRUE(Has(args, "xonxoff"));
  EXPECT_TRUE(Has(args, "nodetach"));
  // The colon ends the local address; nothing after it leaves the remote address to the
  // negotiation.
  EXPECT_TRUE(Has(args, "10.1.2.3:"));
  EXPECT_FALSE(Has(args, "noipdefault"));
  EXPECT_FALSE(Has(args, "usepeerdns"));
  auto param = std::find(args.begin(), args.end(), "ipparam");
  ASSERT_NE(param, args.end());
  EXPECT_EQ(*(param + 1), "corvane-dns:10.0.0.53") << "the fixed server for the resolver's scripts";
  e.dnsAltAddr.bytes = {10, 0, 0, 54};
  EXPECT_EQ(NameServersIpParam(e), "corvane-dns:10.0.0.53,10.0.0.54");
  // Without kRaseoSpecificNameServers the addresses still stored in the entry are ignored, and the
  // parameter says "peer".
  e.options = 0;
  EXPECT_EQ(NameServersIpParam(e), "corvane-dns:peer");
  auto user = std::find(args.begin(), args.end(), "user");
  ASSERT_NE(user, args.end());
  EXPECT_EQ(*(user + 1), "alice@isp");
  auto fd = std::find(args.begin(), args.end(), "passwordfd");
  ASSERT_NE(fd, args.end());
  EXPECT_EQ(*(fd + 1), "3");
  EXPECT_FALSE(Has(args, "connect")) << "the modem is already connected";
}

TEST(PppdOptions, PeersFileFirstAndTheLcpEchoOfTheLink) {
  RasEntry e;
  PppdLink serial{"/dev/ttyUSB0", 57600};
  serial.lcpEcho = {2, 3};
  // An empty device makes the link a tunnel, which selects the other peers file; its echo values
  // stay at the defaults, 30 and 4.
  PppdLink tunnel{""};
  for (const auto& [link, peer, interval, failure] :
       {std::tuple{serial, "corvane", "2", "3"}, std::tuple{tunnel, "corvane-tunnel", "30", "4"}}) {
    auto args = BuildPppdArguments(e, "u", 3, link);
    ASSERT_GE(args.size(), 2u);
    EXPECT_EQ(args[0], "call");
    EXPECT_EQ(args[1], peer);
    auto at = std::find(args.begin(), args.end(), "lcp-echo-interval");
    ASSERT_NE(at, args.end());
    EXPECT_EQ(*(at + 1), interval);
    at = std::find(args.begin(), args.end(), "lcp-echo-failure");
    ASSERT_NE(at, args.end());
    EXPECT_EQ(*(at + 1), failure);
    // These belong in the peers file or to the dialer, so they must not appear among the
    // arguments.
    for (const char* root : {"noauth", "plugin", "pty", "lock"}) EXPECT_FALSE(Has(args, root)) << root;
  }
}

// The default of 0 leaves the option out altogether; 120 is passed on unchanged, in seconds.
TEST(PppdOptions, IdleOnlyWhenTheDialAsksForIt) {
  RasEntry e;
  PppdLink link{"/dev/ttyUSB0", 57600};
  EXPECT_FALSE(Has(BuildPppdArguments(e, "u", 3, link), "idle"));
  link.idleSeconds = 120;
  auto args = BuildPppdArguments(e, "u", 3, link);
  auto at = std::find(args.begin(), args.end(), "idle");
  ASSERT_NE(at, args.end());
  EXPECT_EQ(*(at + 1), "120");
}

// The name ends up in a command that a shell runs, so separators, substitutions, blanks and
// newlines are refused; a leading dash is refused because the client could read it as an option.
// Colons pass for IPv6 literals.
TEST(PppdOptions, TunnelServerMustBeAHostName) {
  EXPECT_TRUE(IsSafeTunnelServer("vpn.example.net"));
  EXPECT_TRUE(IsSafeTunnelServer("192.0.2.7"));
  EXPECT_TRUE(IsSafeTunnelServer("2001:db8::1"));
  for (const char* bad : {"", "host;reboot", "$(id)", "a b", "-opt", "host`x`", "h\nx"}) EXPECT_FALSE(IsSafeTunnelServer(bad)) << bad;
}

}  // namespace
}  // namespace corvane
