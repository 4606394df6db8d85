#pragma once

#include <filesystem>
#include <string>

#include "platform/remote/RasRecords.h"

namespace corvane {

// A call's name servers for the system's resolver, and their removal at
// hang-up: the root-owned scripts pppd runs at link up and down
// (/etc/ppp/ip-up.d, /etc/ppp/ip-down.d), written by "linux install".
//
// The dialer names its calls to them in pppd's ipparam ($6 of the scripts):
// "corvane-dns:A,B" for the entry's fixed servers (dotted IPv4 addresses),
// "corvane-dns:peer" for the provider's (usepeerdns: pppd hands them over in
// DNS1 and DNS2). The scripts leave every other call alone. They apply the
// servers through what the machine has, in this order:
//  - resolvconf: "resolvconf -a IFACE.corvane" with the servers as
//    "nameserver" lines on its input, "resolvconf -d IFACE.corvane" at
//    down; the provider's are resolvconf's own ppp hook's to apply;
//  - systemd-resolved (running): "resolvectl dns IFACE SERVERS" and
//    "resolvectl domain IFACE ~." (the link answers every name), for the
//    provider's too, which the ppp package's own script leaves to it;
//    "resolvectl revert IFACE" at down;
//  - else the ppp package's plain files: the servers in /etc/ppp/resolv.conf,
//    merged in front of /etc/resolv.conf's other lines (its own "nameserver"
//    lines set aside), the old file kept as resolv.conf.corvane-backup.IFACE
//    and put back at down; the provider's are the package's own
//    0000usepeerdns script's to apply.
// A server or interface name that is not plainly one makes the script fail
// without changing anything.
struct ResolverPaths {
  std::filesystem::path resolvConf = "/etc/resolv.conf";
  std::filesystem::path pppResolvConf = "/etc/ppp/resolv.conf";
  std::filesystem::path resolvconf = "/sbin/resolvconf";
  std::filesystem::path systemdRunning = "/run/systemd/system";  // exists when systemd is the init
  std::string systemctl = "systemctl";
  std::string resolvectl = "resolvectl";
};

// The scripts' file name in ip-up.d and ip-down.d (run-parts runs it after
// the package's 0000usepeerdns).
inline constexpr const char* kResolverScript = "corvane-dns";

std::string ResolverUpScript(const ResolverPaths& paths = {});
std::string ResolverDownScript(const ResolverPaths& paths = {});

// pppd's ipparam for the entry's call: its fixed name servers, or the
// provider's when it has none (the same choice as usepeerdns).
std::string NameServersIpParam(const RasEntry& entry);

}  // namespace corvane
