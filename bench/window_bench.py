#!/usr/bin/env python3
"""Whole-process benchmark of the windowed program on a private X server (Xvfb).

Against an empty framework application with one document window (korvela_empty_window_app),
started the same way under the same server, it measures:
  * the time from starting the process to the window diagnostic line (window shown),
  * the peak resident memory (VmHWM) once the window has been up for a few seconds,
and, for the program alone with all 31 products installed at scale 1, its idle processor load
over a quiet minute, from /proc/PID/stat.

With --held, it measures instead the processor time of a window that its manager holds at a size
of its own, for each of openbox and metacity (maximised) and i3 (tiled): one product installed,
the window held, a second product installed (a new row), 85 % picked from the view menu, then
the program's processor seconds over the next 8 s. --program runs another build the same way.

Usage: bench/window_bench.py [--build BUILD_DIR] [--runs N] [--idle-seconds S]
       bench/window_bench.py --held [--program PATH] [--runs N]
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


def x_tool(display, *args, timeout=30):
    return subprocess.run(list(args), env=dict(os.environ, DISPLAY=display), capture_output=True, text=True,
                          timeout=timeout)


def wait_for(condition, seconds, what):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            sys.exit(f"gave up waiting for {what}")
        time.sleep(0.1)


def start_manager(name, display, home):
    os.makedirs(home, exist_ok=True)
    env = dict(os.environ, DISPLAY=display, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_CACHE_HOME=os.path.join(home, "cache"), XDG_RUNTIME_DIR=home)
    if name == "openbox":
        command = ["openbox", "--sm-disable"]
    elif name == "metacity":
        command = ["metacity"]
        env.update(GSETTINGS_BACKEND="memory", DBUS_SESSION_BUS_ADDRESS="disabled:")
    else:
        config = os.path.join(home, "i3.config")
        with open(config, "w") as f:
            f.write("# i3 config file (v4)\nfont pango:monospace 8\nfocus_follows_mouse no\n")
        command = ["i3", "-c", config]
    manager = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_for(lambda: x_tool(display, "wmctrl", "-m").returncode == 0, 20, name)
    if name != "i3":
        wait_for(lambda: "= " in x_tool(display, "xprop", "-root", "_NET_WORKAREA").stdout, 20, "the work area")
    return manager


def geometry(display, window):
    info = x_tool(display, "xwininfo", "-id", window).stdout
    value = lambda label: int(info.split(label, 1)[1].split()[0])
    return value("Absolute upper-left X:"), value("Absolute upper-left Y:"), value("Width:"), value("Height:")


def held_run(program, names, manager_name):
    """Processor seconds over 8 s after a new row and a menu size, the window held by the manager."""
    server, display = start_xvfb(1366, 768)
    with tempfile.TemporaryDirectory() as root:
        manager = start_manager(manager_name, display, os.path.join(root, "wm"))
        process = None
        try:
            process, _ = start_until_shown(program, isolated_env(root, display, names[:1]))
            window = x_tool(display, "xdotool", "search", "--sync", "--onlyvisible", "--name", "^QIRO KORVELA$").stdout.split()[0]
            if manager_name != "i3":
                wait_for(lambda: geometry(display, window)[2] == 920, 20, "the window's first size")
                x_tool(display, "wmctrl", "-i", "-r", window, "-b", "add,maximized_vert,maximized_horz")
            wait_for(lambda: geometry(display, window)[2] > 1300, 20, "the held window")
            os.makedirs(os.path.join(root, "cf", "VST3", names[1] + ".vst3"))
            time.sleep(3)   # the probe runs every 2 s
            x, y, w, h = geometry(display, window)
            design = 402
            s = min(w / 920, h / design)
            bx, by = x + (w - 920 * s) / 2 + 883 * s, y + (h - design * s) / 2 + 29 * s
            x_tool(display, "xdotool", "mousemove", str(round(bx)), str(round(by)), "click", "1")
            time.sleep(1)
            x_tool(display, "xdotool", "key", "--delay", "20", *(["Down"] * 6), "Return")
            time.sleep(0.5)
            ticks = cpu_ticks(process.pid)
            time.sleep(8)
            return (cpu_ticks(process.pid) - ticks) / os.sysconf("SC_CLK_TCK")
        finally:
            if process is not None:
                stop(process)
            manager.terminate()
            manager.wait()
            server.terminate()
            server.wait()


def held_main(args):
    program = args.program or os.path.join(args.build, "korvela_artefacts", "Release", "korvela")
    if not os.access(program, os.X_OK):
        sys.exit(f"missing {program}")
    names = catalogue_names(program)
    print(f"program {program}, {args.runs} runs each, 1366 x 768 Xvfb")
    for manager_name, how in (("openbox", "maximised"), ("metacity", "maximised"), ("i3", "tiled")):
        seconds = [held_run(program, names, manager_name) for _ in range(args.runs)]
        print(f"{manager_name:9s} {how:9s}  processor seconds over 8 s: median {statistics.median(seconds):5.2f}"
              f"  (runs: {' '.join(f'{v:.2f}' for v in seconds)})")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build")
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--held", action="store_true", help="processor time of a maximised or tiled window")
    parser.add_argument("--program", help="with --held: the program to run (default: the build's)")
    parser.add_argument("--idle-seconds", type=float, default=60.0)
    parser.add_argument("--settle-seconds", type=float, default=3.0,
                        help="time the window stays up before its peak memory is read (covers the first probe pass)")
    args = parser.parse_args()

    if args.held:
        held_main(args)
        return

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
