"""What bench/startup and bench/ipc share: the benchmark build, a virtual X
server, one timed run of a window program with its process tree watched from
outside, and medians."""

import ctypes
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.realpath(os.path.join(os.path.dirname(__file__), "..", ".."))
BUILD = os.path.join(ROOT, "build-bench")
PROGRAM = os.path.join(BUILD, "tavrune-manager")
REFERENCE = os.path.join(BUILD, "bare_webview")
PAGES = os.path.join(ROOT, "bench", "pages")
TICK = os.sysconf("SC_CLK_TCK")
PAGE = os.sysconf("SC_PAGE_SIZE")


def build():
    """Configures build-bench/ with the benchmark hooks and builds the
    program and the bare reference there (the normal build/ is untouched)."""
    subprocess.run(["cmake", "-S", ROOT, "-B", BUILD, "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DTAVRUNE_BENCH=ON"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", BUILD, "-j", str(os.cpu_count() or 2), "--target", "tavrune-manager",
                    "bare_webview"], check=True, stdout=subprocess.DEVNULL)


class Xvfb:
    """A virtual 1920 x 1080 screen on a free display number."""

    def __enter__(self):
        r, w = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1920x1080x24", "-nolisten",
                                      "tcp", "-noreset"], pass_fds=(w,), stderr=subprocess.DEVNULL)
        os.close(w)
        KEEP.add(self.proc.pid)
        with os.fdopen(r) as f:
            number = f.readline().strip()
        if not number:
            raise SystemExit("bench: Xvfb did not start")
        self.display = ":" + number
        return self

    def __exit__(self, *exc):
        self.proc.terminate()
        self.proc.wait()


def become_subreaper():
    """Orphans of the measured program (its web and network processes) come
    back to us, so none outlives a run and the next run starts clean."""
    libc = ctypes.CDLL(None, use_errno=True)
    PR_SET_CHILD_SUBREAPER = 36
    libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)


def _children(pid):
    out = []
    try:
        for tid in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{tid}/children") as f:
                out += [int(c) for c in f.read().split()]
    except OSError:
        pass
    return out


def tree(root):
    pids, todo = [], [root]
    while todo:
        pid = todo.pop()
        pids.append(pid)
        todo += _children(pid)
    return pids


def tree_cpu_ms(pids):
    """User + system time of the processes and of their reaped children."""
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += sum(int(x) for x in fields[11:15])
        except OSError:
            pass
    return total * 1000.0 / TICK


def tree_rss_bytes(pids):
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/statm") as f:
                total += int(f.read().split()[1]) * PAGE
        except OSError:
            pass
    return total


def tree_pss_bytes(pids):
    """The tree's proportional set size: each page shared between processes
    (the web engine's libraries, mapped by all three of them) counted once
    in all rather than once per process, as the resident sizes count it."""
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1]) * 1024
                        break
        except OSError:
            pass
    return total


def fresh_home():
    home = tempfile.mkdtemp(prefix="tavrune-bench-")
    for sub in (".local/share", ".config", ".cache"):
        os.makedirs(os.path.join(home, sub))
    return home


def run_env(display, home, script, extra=None):
    env = {k: v for k, v in os.environ.items() if k != "WAYLAND_DISPLAY"}
    env.update(HOME=home, XDG_DATA_HOME=os.path.join(home, ".local/share"),
               XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_CACHE_HOME=os.path.join(home, ".cache"),
               DISPLAY=display, NO_AT_BRIDGE="1", GTK_A11Y="none", TAVRUNE_BENCH_SCRIPT=script)
    env.update(extra or {})
    return env


def run_once(exe, env, until, timeout=120.0, marks=()):
    """Starts `exe`, watches its process tree (the peaks of the summed
    resident memory, sampled every 5 ms, and of the proportional one, every
    20 ms or so) and reads the "BENCH <µs> <text>"
    lines its page posts. At the first line starting with `until` it takes the
    wall time from exec, the CPU time of the whole tree and the peak so far;
    likewise, in result["marks"], at the first line starting with each of
    `marks` (later moments of the same start), then lets the program end by
    itself. Returns the figures and every message's text."""
    errors = tempfile.TemporaryFile(mode="w+")
    t0 = time.monotonic_ns() // 1000
    proc = subprocess.Popen([exe], env=env, stdout=subprocess.PIPE, stderr=errors, text=True)
    peak = [0]
    peak_pss = [0]
    done = threading.Event()

    def sample():
        n = 0
        while not done.is_set():
            pids = tree(proc.pid)
            peak[0] = max(peak[0], tree_rss_bytes(pids))
            # The proportional size walks every mapping: read it less often.
            if n % 4 == 0:
                peak_pss[0] = max(peak_pss[0], tree_pss_bytes(pids))
            n += 1
            time.sleep(0.005)

    sampler = threading.Thread(target=sample, daemon=True)
    sampler.start()
    killer = threading.Timer(timeout, lambda: proc.kill())
    killer.start()
    result = {"messages": [], "marks": {}}
    waiting = [until, *marks]

    def take():
        pids = tree(proc.pid)
        pss = tree_pss_bytes(pids)
        return {"wall_ms": (int(stamp) - t0) / 1000.0, "cpu_ms": tree_cpu_ms(pids),
                "peak_mib": max(peak[0], tree_rss_bytes(pids)) / (1024 * 1024),
                "peak_pss_mib": max(peak_pss[0], pss) / (1024 * 1024), "pss_mib": pss / (1024 * 1024)}

    for line in proc.stdout:
        if not line.startswith("BENCH "):
            continue
        _, stamp, text = line.rstrip("\n").split(" ", 2)
        result["messages"].append(text)
        for mark in [m for m in waiting if text.startswith(m)]:
            waiting.remove(mark)
            figures = take()
            if mark == until:
                result.update(figures)
            else:
                result["marks"][mark.strip()] = figures
        if not waiting:
            done.set()
    done.set()
    sampler.join()
    try:
        proc.wait(timeout=30)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
    killer.cancel()
    reap()
    if waiting:
        errors.seek(0)
        raise SystemExit(f"bench: {os.path.basename(exe)} ended without posting '{waiting[0]}' "
                         f"(exit {proc.returncode})\n" + errors.read()[-2000:])
    return result


def run_side_by_side(programs, until, timeout=300.0):
    """Starts every (exe, env) of `programs` at once and reads the
    "BENCH <µs> <text>" lines each page posts, until each has posted a line
    starting with `until` or "failed" and ended. Returns, per program, the
    texts of its messages, in the order of `programs`."""
    procs = []
    for exe, env in programs:
        errors = tempfile.TemporaryFile(mode="w+")
        proc = subprocess.Popen([exe], env=env, stdout=subprocess.PIPE, stderr=errors, text=True)
        procs.append((exe, proc, errors, []))

    def read(proc, messages):
        for line in proc.stdout:
            if line.startswith("BENCH "):
                messages.append(line.rstrip("\n").split(" ", 2)[2])

    readers = [threading.Thread(target=read, args=(proc, messages), daemon=True) for _, proc, _, messages in procs]
    for reader in readers:
        reader.start()
    deadline = time.monotonic() + timeout
    for exe, proc, errors, messages in procs:
        try:
            proc.wait(timeout=max(1.0, deadline - time.monotonic()))
        except subprocess.TimeoutExpired:
            for _, other, _, _ in procs:
                other.kill()
            proc.wait()
    for reader in readers:
        reader.join(timeout=10)
    reap()
    out = []
    for exe, proc, errors, messages in procs:
        if not any(m.startswith((until, "failed")) for m in messages):
            errors.seek(0)
            raise SystemExit(f"bench: {os.path.basename(exe)} ended without posting '{until}' (exit {proc.returncode})\n"
                             + errors.read()[-2000:])
        out.append(messages)
    return out


KEEP = set()  # our own children that outlive the runs (the X server)


def reap():
    """Waits for the orphans that came back to us; ends stragglers by pid."""
    deadline = time.monotonic() + 10
    while True:
        left = [c for c in _children(os.getpid()) if c not in KEEP]
        if not left:
            return
        for child in left:
            try:
                os.waitpid(child, os.WNOHANG)
            except ChildProcessError:
                pass
            if time.monotonic() > deadline:
                try:
                    os.kill(child, signal.SIGKILL)
                except ProcessLookupError:
                    pass
        time.sleep(0.02)


def median(values):
    return statistics.median(values)


def machine():
    model = "unknown CPU"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    with open("/proc/meminfo") as f:
        mem = int(f.readline().split()[1]) // (1024 * 1024)
    webkit = subprocess.run(["pkg-config", "--modversion", "webkit2gtk-4.1"], capture_output=True, text=True).stdout
    return f"{model}, {os.cpu_count()} threads, {mem} GiB, WebKitGTK {webkit.strip()}, Xvfb (software GL)"


def remove(path):
    shutil.rmtree(path, ignore_errors=True)


def check_built():
    for exe in (PROGRAM, REFERENCE):
        if not os.access(exe, os.X_OK):
            sys.exit(f"bench: {exe} is missing")
