#!/usr/bin/env python3
"""A throw-away PostgreSQL server for the record store tests.

    postgres_cluster.py start STATE [--fsync]
                                      creates and starts a cluster in a new
                                      temporary folder, listening only on a
                                      socket in that folder; STATE receives
                                      the folder and a connection URI. The
                                      tests need no sync to disk; figures of
                                      a durable server take --fsync
    postgres_cluster.py stop STATE    stops the cluster and removes its folder

The server programs refuse to run as root, so as root they run as the
unprivileged user "postgres", who then owns the folder.
"""
import glob
import os
import pwd
import shutil
import subprocess
import sys
import tempfile
import urllib.parse


def server_bin():
    found = sorted(glob.glob("/usr/lib/postgresql/*/bin/initdb"),
                   key=lambda p: [int(x) for x in p.split("/")[4].split(".") if x.isdigit()])
    if not found:
        sys.exit("postgres_cluster: no /usr/lib/postgresql/<version>/bin/initdb (package postgresql)")
    return os.path.dirname(found[-1])


def as_server_user(args):
    if os.geteuid() == 0:
        args = ["runuser", "-u", "postgres", "--"] + args
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)


def start(state, fsync=False):
    stop(state)  # one left behind by a run that was killed
    bindir = server_bin()
    # As root, in /tmp: the server's user must be able to reach the folder,
    # which a private TMPDIR may not let it.
    folder = tempfile.mkdtemp(prefix="flowmark-pg-", dir="/tmp" if os.geteuid() == 0 else None)
    if os.geteuid() == 0:
        user = pwd.getpwnam("postgres")
        os.chown(folder, user.pw_uid, user.pw_gid)
    data = os.path.join(folder, "data")
    steps = [
        [os.path.join(bindir, "initdb"), "-D", data, "-U", "flowmark", "-A", "trust", "-E", "UTF8",
         "--locale=C", "--no-sync"],
        # No TCP at all: the socket sits in the folder only its owner (and
        # root) may enter. Room for every test process's connection pool.
        [os.path.join(bindir, "pg_ctl"), "-D", data, "-l", os.path.join(folder, "server.log"), "-w", "-t", "60",
         "-o", "-c listen_addresses= -k %s -c max_connections=400 -c fsync=%s -c shared_buffers=32MB"
         % (folder, "on" if fsync else "off"),
         "start"],
    ]
    for args in steps:
        r = as_server_user(args)
        if r.returncode != 0:
            log = os.path.join(folder, "server.log")
            extra = open(log).read() if os.path.exists(log) else ""
            shutil.rmtree(folder, ignore_errors=True)
            sys.exit("postgres_cluster: %s failed:\n%s%s" % (os.path.basename(args[0]), r.stdout, extra))
    uri = "postgresql:///postgres?host=%s&user=flowmark&gssencmode=disable" % urllib.parse.quote(folder, safe="")
    with open(state + ".tmp", "w") as f:
        f.write(folder + "\n" + uri + "\n")
    os.replace(state + ".tmp", state)
    print(uri)


def stop(state):
    try:
        folder = open(state).read().split("\n")[0]
    except OSError:
        return
    data = os.path.join(folder, "data")
    if os.path.isdir(data):
        as_server_user([os.path.join(server_bin(), "pg_ctl"), "-D", data, "-m", "immediate", "-w", "stop"])
    shutil.rmtree(folder, ignore_errors=True)
    os.remove(state)


if __name__ == "__main__":
    args = sys.argv[1:]
    if args[:1] == ["start"] and args[2:] in ([], ["--fsync"]) and len(args) >= 2:
        start(args[1], fsync=args[2:] == ["--fsync"])
    elif args[:1] == ["stop"] and len(args) == 2:
        stop(args[1])
    else:
        sys.exit("usage: postgres_cluster.py start STATE [--fsync] | stop STATE")
