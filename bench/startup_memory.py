#!/usr/bin/env python3
"""Start-up time and memory of the app against a bare WebKitGTK window.

Measures, over several runs, the time from process start to the front end's
"ready" mark and the peak resident memory of the whole process tree (the
program and its WebKit helper processes), for the test build of the app
(build-test/zumi-switchyard, whose ready probe is switched on by
ZSW_BENCH_READY) and for bench/bare_window.cpp, which loads the same web/dist
from a custom scheme of the same kind. Prints medians and the ratios.

A benchmark, not a test: run it by hand on a quiet machine.

    python3 bench/startup_memory.py [--runs N] [--settle SECONDS]

Needs a display; without DISPLAY it starts Xvfb on :121 for the run.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
APP = os.path.join(ROOT, "build-test", "zumi-switchyard")
DIST = os.path.join(ROOT, "web", "dist")
BARE_SRC = os.path.join(ROOT, "bench", "bare_window.cpp")
BARE = os.path.join(ROOT, "build-test", "bench-bare-window")
TARGET_START, TARGET_MEMORY = 1.25, 1.3


def build_bare():
    if os.path.exists(BARE) and os.path.getmtime(BARE) >= os.path.getmtime(BARE_SRC):
        return
    flags = subprocess.check_output(["pkg-config", "--cflags", "--libs", "gtk+-3.0", "webkit2gtk-4.1"], text=True)
    subprocess.check_call(["c++", "-std=c++20", "-O2", "-o", BARE, BARE_SRC, *flags.split()])


def children_map():
    kids = {}
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open(f"/proc/{pid}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        ppid = int(stat[stat.rfind(")") + 2 :].split()[1])
        kids.setdefault(ppid, []).append(int(pid))
    return kids


def tree_rss_kib(root):
    kids, total, todo = children_map(), 0, [root]
    while todo:
        pid = todo.pop()
        todo.extend(kids.get(pid, []))
        try:
            with open(f"/proc/{pid}/status") as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def kill_tree(root):
    kids, order, todo = children_map(), [], [root]
    while todo:
        pid = todo.pop()
        order.append(pid)
        todo.extend(kids.get(pid, []))
    for pid in order:
        try:
            os.kill(pid, 15)
        except OSError:
            pass


def one_run(argv, settle):
    home = tempfile.mkdtemp(prefix="zsw-bench-")
    env = dict(os.environ, ZSW_BENCH_READY="1", XDG_DATA_HOME=f"{home}/data", XDG_CACHE_HOME=f"{home}/cache",
               XDG_CONFIG_HOME=f"{home}/config")
    start = time.monotonic()
    proc = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
    ready = threading.Event()
    ready_at = [None]

    def read():
        for line in proc.stdout:
            if line.startswith("zsw-bench: ready") and not ready.is_set():
                ready_at[0] = time.monotonic()
                ready.set()

    threading.Thread(target=read, daemon=True).start()
    peak = 0
    deadline = None
    while proc.poll() is None:
        peak = max(peak, tree_rss_kib(proc.pid))
        if ready.is_set() and deadline is None:
            deadline = time.monotonic() + settle
        if deadline is not None and time.monotonic() >= deadline:
            break
        if time.monotonic() - start > 120:
            break
        time.sleep(0.02)
    kill_tree(proc.pid)
    proc.wait()
    shutil.rmtree(home, ignore_errors=True)
    if ready_at[0] is None:
        raise RuntimeError(f"{argv[0]} never reported ready")
    return ready_at[0] - start, peak


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--settle", type=float, default=2.0, help="seconds of sampling after ready")
    args = ap.parse_args()
    for path in (APP, os.path.join(DIST, "index.html")):
        if not os.path.exists(path):
            sys.exit(f"{path} is missing: run make build-test first")
    build_bare()

    xvfb = None
    if not os.environ.get("DISPLAY"):
        xvfb = subprocess.Popen(["Xvfb", ":121", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
                                stderr=subprocess.DEVNULL)
        os.environ["DISPLAY"] = ":121"
        time.sleep(1)
    try:
        results = {"app": [], "bare": []}
        commands = {"app": [APP], "bare": [BARE, DIST]}
        one_run(commands["bare"], 0.2)  # warm the file cache for both
        one_run(commands["app"], 0.2)
        for i in range(args.runs):
            for name in ("bare", "app"):  # interleaved, so drift hits both alike
                results[name].append(one_run(commands[name], args.settle))
        med = {n: (statistics.median(t for t, _ in r), statistics.median(m for _, m in r)) for n, r in results.items()}
        for n in ("bare", "app"):
            times = ", ".join(f"{t * 1000:.0f}" for t, _ in results[n])
            print(f"{n:5} start-up median {med[n][0] * 1000:7.0f} ms  (runs: {times})  "
                  f"peak tree RSS median {med[n][1] / 1024:7.1f} MiB")
        rs, rm = med["app"][0] / med["bare"][0], med["app"][1] / med["bare"][1]
        print(f"ratio start-up {rs:.2f}x (target <= {TARGET_START}x): {'ok' if rs <= TARGET_START else 'MISSED'}")
        print(f"ratio memory   {rm:.2f}x (target <= {TARGET_MEMORY}x): {'ok' if rm <= TARGET_MEMORY else 'MISSED'}")
    finally:
        if xvfb:
            xvfb.terminate()


if __name__ == "__main__":
    main()
