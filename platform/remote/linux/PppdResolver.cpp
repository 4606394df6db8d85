/*
 * Builds the two shell scripts pppd runs at link up and down, and the ipparam string that tells
 * them which name servers a call uses. Both scripts open with the same preamble, which picks
 * resolvconf, systemd-resolved or plain files, so the down script finds its way by the same tests
 * as the up script. The "corvane-dns:" prefix and the word "peer" are shared between
 * NameServersIpParam and the scripts and must change together.
 */
#include "platform/remote/linux/PppdResolver.h"

namespace corvane {
namespace {

// Single quotes around a path for the scripts (the paths are ours, but a
// quote in one must not end the word).
std::string Quoted(const std::string& s) {
  std::string out = "'";
  // The quote is closed, an escaped one added and the quoting reopened: a'b becomes 'a'\''b'.
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// What both scripts begin with: the call's servers in $servers (nothing for
// another program's call), the tools found, the interface checked.
std::string Preamble(const ResolverPaths& p, const char* what) {
  // The ipparam is tested first, so another program's call exits with 0 before any tool is asked.
  // The interface name is checked because it becomes part of file names and tool arguments. real
  // is resv.conf's target when that is a link, so a later mv replaces the file and leaves the link
  // in place.
  return std::string(
             "#!/bin/sh\n"
             "# Written by \"corvane-ctl linux install\": ") +
         what +
         "\n"
         "# pppd runs it as root; $6 is the call's ipparam.\n"
         "RESOLV=" +
         Quoted(p.resolvConf.string()) +
         "\n"
         "PPP_RESOLV=" +
         Quoted(p.pppResolvConf.string()) +
         "\n"
         "RESOLVCONF=" +
         Quoted(p.resolvconf.string()) +
         "\n"
         "SYSTEMD=" +
         Quoted(p.systemdRunning.string()) +
         "\n"
         "SYSTEMCTL=" +
         Quoted(p.systemctl) +
         "\n"
         "RESOLVECTL=" +
         Quoted(p.resolvectl) +
         "\n"
         "case \"$6\" in\n"
         "  corvane-dns:*) list=${6#corvane-dns:} ;;\n"
         "  *) exit 0 ;;\n"
         "esac\n"
         "iface=$PPP_IFACE\n"
         "case \"$iface\" in\n"
         "  '' | *[!A-Za-z0-9_.-]*) echo \"corvane-dns: bad interface name\" >&2; exit 1 ;;\n"
         "esac\n"
         "resolved() { [ -e \"$SYSTEMD\" ] && \"$SYSTEMCTL\" is-active --quiet systemd-resolved.service; }\n"
         "if [ -x \"$RESOLVCONF\" ]; then way=resolvconf\n"
         "elif resolved; then way=resolved\n"
         "else way=files\n"
         "fi\n"
         "real=$RESOLV\n"
         "[ -e \"$RESOLV\" ] && real=$(readlink --canonicalize \"$RESOLV\")\n";
}

}  // namespace

std::string ResolverUpScript(const ResolverPaths& p) {
  // All servers are checked before the first change, so one bad address stops the script with
  // nothing applied, and an empty list exits with 0. For plain files the merged text goes to
  // real.tmp first; the backup is copied next, and mv then swaps the new file in. grep fails when
  // it has no lines to print, hence the "|| true".
  return Preamble(p, "a call's name servers for the system's resolver.") +
         "if [ \"$list\" = peer ]; then\n"
         "  # resolvconf and the plain files: the ppp package's own hooks apply them.\n"
         "  [ \"$way\" = resolved ] && [ \"$USEPEERDNS\" ] || exit 0\n"
         "  servers=\"$DNS1 $DNS2\"\n"
         "else\n"
         "  servers=$(printf '%s' \"$list\" | tr ',' ' ')\n"
         "fi\n"
         "n=0\n"
         "for s in $servers; do\n"
         "  case \"$s\" in\n"
         "    *[!0-9.]* | .* | *. | *..*) echo \"corvane-dns: bad name server $s\" >&2; exit 1 ;;\n"
         "  esac\n"
         "  n=$((n + 1))\n"
         "done\n"
         "[ $n -gt 0 ] || exit 0\n"
         "lines() { for s in $servers; do echo \"nameserver $s\"; done; }\n"
         "case $way in\n"
         "  resolvconf) lines | \"$RESOLVCONF\" -a \"$iface.corvane\" ;;\n"
         "  resolved) \"$RESOLVECTL\" dns \"$iface\" $servers && \"$RESOLVECTL\" domain \"$iface\" '~.' ;;\n"
         "  files)\n"
         "    lines > \"$PPP_RESOLV\" || exit 1\n"
         "    [ -e \"$real\" ] || : > \"$real\"\n"
         "    { cat \"$PPP_RESOLV\"; grep -v '^nameserver[[:space:]]' \"$real\" || true; } > \"$real.tmp\" &&\n"
         "      cp -a \"$real\" \"$real.corvane-backup.$iface\" && mv -f \"$real.tmp\" \"$real\" ;;\n"
         "esac\n";
}

std::string ResolverDownScript(const ResolverPaths& p) {
  // Plain files are put back only when a backup for this interface exists, so a peer call, which
  // made none, changes nothing.
  return Preamble(p, "a call's name servers undone at hang-up.") +
         "case $way in\n"
         "  resolvconf) [ \"$list\" = peer ] || \"$RESOLVCONF\" -d \"$iface.corvane\" ;;\n"
         "  # The link may be gone already, and resolved with it.\n"
         "  resolved) \"$RESOLVECTL\" revert \"$iface\" 2> /dev/null || true ;;\n"
         "  files)\n"
         "    if [ -e \"$real.corvane-backup.$iface\" ]; then\n"
         "      mv -f \"$real.corvane-backup.$iface\" \"$real\"\n"
         "    fi ;;\n"
         "esac\n"
         "exit 0\n";
}

std::string NameServersIpParam(const RasEntry& e) {
  if ((e.options & kRaseoSpecificNameServers) == 0 || e.dnsAddr.IsZero()) return "corvane-dns:peer";
  std::string list = e.dnsAddr.ToString();
  if (!e.dnsAltAddr.IsZero()) list += "," + e.dnsAltAddr.ToString();
  return "corvane-dns:" + list;
}

}  // namespace corvane
