#!/usr/bin/env python3
"""Fills bench/performance.md.in with the figures of one measuring run.

  render.py HOST_JSON DOS_JSON TEMPLATE > docs/performance.md

HOST_JSON is Google Benchmark's JSON output of pick_bench; DOS_JSON is what
bench/dos_figures.py wrote (it may be missing: the DOS figures are then
marked as not measured). Every @NAME@ of the template is replaced.
"""
import json
import os
import re
import sys


def load(path):
    if not path or not os.path.exists(path):
        return None
    with open(path) as f:
        return json.load(f)


def si_time(seconds):
    """A duration with a unit a reader takes in at a glance."""
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("µs", 1e-6), ("ns", 1e-9)):
        if seconds >= scale:
            return "%.3g %s" % (seconds / scale, unit)
    return "%.3g ns" % (seconds / 1e-9)


def by_name(host):
    """One row per benchmark: the median of the repetitions when there are
    several, else the one run."""
    rows, medians = {}, {}
    for b in host["benchmarks"]:
        if b.get("error_occurred"):
            continue
        name = b.get("run_name", b["name"]).replace("/manual_time", "")
        if b.get("run_type") == "aggregate":
            if b.get("aggregate_name") == "median":
                medians[name] = b
        else:
            rows.setdefault(name, b)
    rows.update(medians)
    return rows


def seconds(b):
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b.get("time_unit", "ns")]
    return b["real_time"] * scale


def series(rows, stem):
    out = []
    for name, b in rows.items():
        m = re.fullmatch(re.escape(stem) + r"/(\d+)", name)
        if m:
            out.append((int(m.group(1)), b))
    return sorted(out, key=lambda x: x[0])


def scan_table(rows, stem):
    lines = ["| Lines | Bytes | Entries | Pages | Host reads | Time | Per line |",
             "|---:|---:|---:|---:|---:|---:|---:|"]
    points = series(rows, stem)
    for n, b in points:
        lines.append("| %d | %d | %d | %d | %d | %s | %s |" % (
            n, b.get("bytes", 0), b["entries"], b["pages"], b["host_reads"], si_time(seconds(b)),
            si_time(b["per_line"])))
    ratio = "n/a"
    if len(points) >= 2:
        ratio = "%.2f" % (points[-1][1]["per_line"] / points[0][1]["per_line"])
    return "\n".join(lines), ratio


def simple_table(rows, stem, header, counter):
    lines = ["| %s | Time | %s |" % (header[0], header[1]), "|---:|---:|---:|"]
    for n, b in series(rows, stem):
        lines.append("| %d | %s | %s |" % (n, si_time(seconds(b)), si_time(b[counter])))
    return "\n".join(lines)


def growth(rows, stem, counter):
    points = series(rows, stem)
    if len(points) < 2:
        return "n/a"
    return "%.1f" % (points[-1][1][counter] / points[0][1][counter])


def fill_host(values, host):
    rows = by_name(host)
    ctx = host.get("context", {})
    values["HOST_MACHINE"] = "%s CPUs at %.0f MHz (the benchmark library reports a %s build " \
        "of itself, which touches only its own bookkeeping)" % (
            ctx.get("num_cpus", "?"), ctx.get("mhz_per_cpu", 0),
            ctx.get("library_build_type", "?"))
    values["HOST_DATE"] = ctx.get("date", "?")
    values["SCAN_TABLE"], values["SCAN_RATIO"] = scan_table(rows, "BM_Scan")
    values["LAYOUT_TABLE"], values["LAYOUT_RATIO"] = scan_table(rows, "BM_ScanAndLayout")
    values["PAGE_TABLE"] = simple_table(rows, "BM_FullPage", ("Entries on the page", "Per entry"),
                                        "per_entry")
    values["PAGE_GROWTH"] = growth(rows, "BM_FullPage", "per_entry")
    values["COLLECT_TABLE"] = simple_table(rows, "BM_CollectNames", ("Names", "Per name"),
                                           "per_name")
    values["COLLECT_GROWTH"] = growth(rows, "BM_CollectNames", "per_name")
    sel = series(rows, "BM_SelectByName")
    if sel:
        n, b = sel[0]
        values["SELECT_N"] = str(n)
        values["SELECT_TIME"] = si_time(seconds(b))
        values["SELECT_PER"] = si_time(b["per_comparison"])
    whole = series(rows, "BM_WholeRunByName")
    if whole:
        values["WHOLE_TIME"] = si_time(seconds(whole[0][1]))
    for stem, key in (("BM_KeyCursorMove", "MOVE"), ("BM_KeyPageChange", "PAGE")):
        s = series(rows, stem)
        if s:
            n, b = s[0]
            values[key + "_KEYS"] = str(n)
            values[key + "_PER_KEY"] = si_time(b["per_key"])
            values[key + "_BYTES"] = "%d" % b["key_bytes"]
            values["FIRST_FRAME_BYTES"] = "%d" % b["first_frame_bytes"]


def fill_dos(values, dos):
    if dos is None:
        values["DOS_STATUS"] = "Not measured in this run: the DOS build or DOSBox was missing."
        return
    values["DOS_STATUS"] = dos.get("status", "")
    for key, value in dos.items():
        if key != "status":
            values["DOS_" + key.upper()] = str(value)


def main():
    host = load(sys.argv[1])
    dos = load(sys.argv[2])
    with open(sys.argv[3]) as f:
        template = f.read()
    values = {}
    if host:
        fill_host(values, host)
    fill_dos(values, dos)
    text = re.sub(r"@([A-Z0-9_]+)@", lambda m: values.get(m.group(1), "n/a"), template)
    sys.stdout.write(text)


if __name__ == "__main__":
    main()
