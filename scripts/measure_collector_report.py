#!/usr/bin/env python3
"""Figures of the collector's record stores and report (docs/PERFORMANCE.md).

    scripts/measure_collector_report.py [--build DIR] [--records N] [--runs K]
                                        [--postgres] [--keep DIR]

Fills a SQLite store (and with --postgres a store on a throw-away PostgreSQL
server, collector/testing/postgres_cluster.py) with N made-up records
(record_store_bench seed; the server syncs its commits to disk), then times `flowmark-collector report` K times in
each form (figures only, --json, --records, --records --json) and reports the
best and the median wall time and the largest resident memory of a run; then
the single-record upload rates (record_store_bench adds). --keep DIR keeps the
SQLite file there and reuses it on the next run.
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FORMS = [[], ["--json"], ["--records"], ["--records", "--json"]]


def timed(args):
    """Wall seconds and peak resident KiB of one run, its output discarded."""
    start = time.monotonic()
    with open(os.devnull, "wb") as null:
        p = subprocess.Popen(args, stdout=null)
        _, status, usage = os.wait4(p.pid, 0)
    if status != 0:
        sys.exit("measure: %s failed" % " ".join(args))
    return time.monotonic() - start, usage.ru_maxrss


def measure(bindir, database, runs, label):
    report = os.path.join(bindir, "flowmark-collector")
    figures = subprocess.run([report, "report", "--json", "--db", database], capture_output=True, check=True)
    count = json.loads(figures.stdout)["count"]
    print("\n%s, %d records:" % (label, count))
    print("  %-22s %8s %8s %12s" % ("report", "best s", "median s", "max RSS MiB"))
    for form in FORMS:
        results = [timed([report, "report", "--db", database] + form) for _ in range(runs)]
        seconds = [r[0] for r in results]
        print("  %-22s %8.2f %8.2f %12.1f" % (" ".join(["report"] + form), min(seconds), statistics.median(seconds),
                                              max(r[1] for r in results) / 1024))


def seed(bindir, database, records):
    subprocess.run([os.path.join(bindir, "record_store_bench"), "seed", database, str(records)], check=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--records", type=int, default=1000000)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--postgres", action="store_true")
    parser.add_argument("--keep")
    args = parser.parse_args()
    bindir = os.path.join(args.build, "bin")
    work = tempfile.mkdtemp(prefix="collector-figures-")
    try:
        print("machine: %d cores, load average %.1f %.1f %.1f" % ((os.cpu_count(),) + os.getloadavg()))
        db = os.path.join(args.keep or work, "records.db")
        if not os.path.exists(db):
            seed(bindir, db, args.records)
        measure(bindir, db, args.runs, "SQLite")
        print("\nSQLite single-record uploads (a fresh file):")
        subprocess.run([os.path.join(bindir, "record_store_bench"), "adds", os.path.join(work, "adds.db")], check=True)
        if args.postgres:
            script = os.path.join(ROOT, "collector", "testing", "postgres_cluster.py")
            state = os.path.join(work, "cluster")
            uri = subprocess.run([sys.executable, script, "start", state, "--fsync"], capture_output=True, text=True,
                                 check=True).stdout.strip()
            try:
                seed(bindir, uri, args.records)
                measure(bindir, uri, args.runs, "PostgreSQL")
                print("\nPostgreSQL single-record uploads (%d records held):" % args.records)
                subprocess.run([os.path.join(bindir, "record_store_bench"), "adds", uri], check=True)
            finally:
                subprocess.run([sys.executable, script, "stop", state])
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
