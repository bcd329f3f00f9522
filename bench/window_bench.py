#!/usr/bin/env python3
"""Whole-process benchmark of the windowed program on a private X server (Xvfb).

Against an empty framework application with one document window (korvela_empty_window_app),
started the same way under the same server, it measures:
  * the time from starting the process to the window diagnostic line (window shown),
  * the peak resident memory (VmHWM) once the window has been up for a few seconds,
and, for the program alone with all 31 products installed at scale 1, its idle processor load
over a quiet minute, from /proc/PID/stat.

Usage: bench/window_bench.py [--build BUILD_DIR] [--runs N] [--idle-seconds S]
"""

import argparse
import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time


def start_xvfb(width, height):
    server = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", f"{width}x{height}x24",
                               "-nolisten", "tcp", "-noreset"],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    ready, _, _ = select.select([server.stdout], [], [], 20)
    if not ready:
        server.kill()
        sys.exit("Xvfb did not start")
    return server, ":" + server.stdout.readline().decode().strip()


def isolated_env(root, display, products=(), size=None):
    """A home, settings and probe folders of the run's own; products installed as VST3 folders."""
    for sub in ("home", "config", "runtime", "pf", "cf/VST3"):
        os.makedirs(os.path.join(root, sub), exist_ok=True)
    os.chmod(os.path.join(root, "runtime"), 0o700)
    for name in products:
        os.makedirs(os.path.join(root, "cf", "VST3", name + ".vst3"), exist_ok=True)
    if size is not None:
        folder = os.path.join(root, "config", "QUENDAL")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "QIRO KORVELA.settings"), "w") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n\n<PROPERTIES>\n'
                    f'  <VALUE name="size" val="{size}"/>\n</PROPERTIES>\n')
    env = dict(os.environ)
    env.update({
        "DISPLAY": display,
        "HOME": os.path.join(root, "home"),
        "XDG_CONFIG_HOME": os.path.join(root, "config"),
        "XDG_RUNTIME_DIR": os.path.join(root, "runtime"),
        "ProgramW6432": os.path.join(root, "pf"),
        "CommonProgramW6432": os.path.join(root, "cf"),
        "QIRO_WINDOW_CHECK": "1",
    })
    return env


def start_until_shown(program, env):
    """Starts the program; returns the process and the seconds until its window line."""
    started = time.monotonic()
    process = subprocess.Popen([program], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    ready, _, _ = select.select([process.stdout], [], [], 60)
    line = process.stdout.readline().decode() if ready else ""
    elapsed = time.monotonic() - started
    if "WINDOW" not in line:
        stop(process)
        sys.exit(f"{program} printed no window line")
    return process, elapsed


def peak_memory_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])     # utime + stime (fields 14 and 15)


def stop(process):
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def catalogue_names(program):
    out = subprocess.run([program, "--status"], capture_output=True, text=True, check=True,
                         env=dict(os.environ, ProgramW6432="/nonexistent", CommonProgramW6432="/nonexistent")).stdout
    return [line.rstrip()[:-1].rstrip() for line in out.splitlines() if line.strip()]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build")
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--idle-seconds", type=float, default=60.0)
    parser.add_argument("--settle-seconds", type=float, default=3.0,
                        help="time the window stays up before its peak memory is read (covers the first probe pass)")
    args = parser.parse_args()

    program = os.path.join(args.build, "korvela_artefacts", "Release", "korvela")
    baseline = os.path.join(args.build, "bench", "korvela_empty_window_app_artefacts", "Release", "KORVELA EMPTY WINDOW")
    for path in (program, baseline):
        if not os.access(path, os.X_OK):
            sys.exit(f"missing {path}: build the korvela and korvela_empty_window_app targets first")
    if shutil.which("Xvfb") is None:
        sys.exit("Xvfb is not installed")

    names = catalogue_names(program)
    # Tall enough that all 31 rows fit at scale 1 (1388 units plus the margins).
    server, display = start_xvfb(1920, 1500)
    try:
        results = {"program": ([], []), "baseline": ([], [])}
        for run in range(args.runs):
            # Alternate, so that any drift of the machine hits both alike.
            for label, path in (("program", program), ("baseline", baseline)):
                with tempfile.TemporaryDirectory() as root:
                    process, seconds = start_until_shown(path, isolated_env(root, display, names[:3]))
                    time.sleep(args.settle_seconds)
                    results[label][0].append(seconds)
                    results[label][1].append(peak_memory_kib(process.pid))
                    stop(process)

        start_p, start_b = (statistics.median(results[k][0]) for k in ("program", "baseline"))
        mem_p, mem_b = (statistics.median(results[k][1]) for k in ("program", "baseline"))
        print(f"runs: {args.runs} each, three products installed, 1920 x 1500 Xvfb")
        print(f"start to window line  program {start_p * 1000:8.1f} ms   empty window app {start_b * 1000:8.1f} ms"
              f"   ratio {start_p / start_b:.2f}")
        print(f"peak memory (VmHWM)   program {mem_p / 1024:8.1f} MiB  empty window app {mem_b / 1024:8.1f} MiB"
              f"  ratio {mem_p / mem_b:.2f}  (goal <= 1.3)")

        # Idle load: both at once, after the start has settled, over the same quiet stretch.
        with tempfile.TemporaryDirectory() as root_p, tempfile.TemporaryDirectory() as root_b:
            p, _ = start_until_shown(program, isolated_env(root_p, display, names, size="1.0"))
            b, _ = start_until_shown(baseline, isolated_env(root_b, display))
            time.sleep(5)
            t0, ticks_p0, ticks_b0 = time.monotonic(), cpu_ticks(p.pid), cpu_ticks(b.pid)
            time.sleep(args.idle_seconds)
            elapsed = time.monotonic() - t0
            hz = os.sysconf("SC_CLK_TCK")
            load_p = (cpu_ticks(p.pid) - ticks_p0) / hz / elapsed * 100
            load_b = (cpu_ticks(b.pid) - ticks_b0) / hz / elapsed * 100
            stop(p)
            stop(b)
        print(f"idle load over {elapsed:.0f} s, 31 products at scale 1: program {load_p:.2f} % of one core"
              f" (goal <= 0.5 %), empty window app {load_b:.2f} %")
    finally:
        server.terminate()
        server.wait()


if __name__ == "__main__":
    main()
