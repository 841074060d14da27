"""What the side-by-side measurements share: a virtual display, the host started through its
bench program, Debian's Chromium as an app window on the same built page served on loopback,
and readings of a process tree (PSS, CPU time) taken from /proc.

Needs: Xvfb, chromium, and ImageMagick's `import` for screenshots (apt-get install xvfb
chromium imagemagick). The build tree is build/ under the repository unless QUORVANT_BUILD_DIR
names another.
"""

import http.server
import json
import os
import queue
import shutil
import signal
import subprocess
import tempfile
import threading
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
WIDTH, HEIGHT = 380, 220


def build_dir():
    return Path(os.environ.get("QUORVANT_BUILD_DIR", REPO / "build"))


def bench_host_binary():
    binary = build_dir() / "bench" / "host" / "bench_hud_host"
    if not binary.exists():
        raise SystemExit(f"{binary} is missing: build the project first (scripts/test builds it)")
    return binary


def web_dist():
    dist = REPO / "web" / "dist"
    if not (dist / "index.html").exists():
        raise SystemExit(f"{dist} holds no built page: build the project first")
    return dist


def require(*programs):
    missing = [p for p in programs if shutil.which(p) is None]
    if missing:
        raise SystemExit("missing: " + ", ".join(missing) + " (apt-get install xvfb chromium imagemagick)")


class Display:
    """One Xvfb screen for every window of a measurement."""

    def __init__(self):
        require("Xvfb")
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
            pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as pipe:
            self.name = ":" + pipe.readline().strip()

    def env(self, **extra):
        env = dict(os.environ, DISPLAY=self.name, **extra)
        env.pop("WAYLAND_DISPLAY", None)
        return env

    def screenshot(self, path):
        require("import")
        subprocess.run(["import", "-display", self.name, "-window", "root", str(path)], check=True)

    def close(self):
        self.process.terminate()
        self.process.wait()


# Posts the page's own navigation times once its load event has finished: how Chromium tells the
# script that the page is there. The host's bench program asks its page the same question.
LOAD_PROBE = b"""<script>addEventListener('load', () => setTimeout(() => {
  const n = performance.getEntriesByType('navigation')[0], at = (t) => performance.timeOrigin + t;
  fetch('/__bench/loaded', {method: 'POST', body: JSON.stringify([at(n.startTime), at(n.responseStart), at(n.loadEventEnd)])});
}));</script>"""


class PageServer:
    """The built page on loopback, answering unknown paths with index.html as the host does."""

    def __init__(self):
        dist = web_dist()
        self.loads = queue.Queue()
        loads = self.loads

        class Handler(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=str(dist), **kwargs)

            def log_message(self, *args):
                pass

            def send_page(self):
                body = (dist / "index.html").read_bytes().replace(b"</body>", LOAD_PROBE + b"</body>")
                self.send_response(200)
                self.send_header("Content-Type", "text/html")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def do_GET(self):
                path = self.path.split("?")[0].split("#")[0]
                if path in ("/", "/index.html") or not (dist / path.lstrip("/")).is_file():
                    self.send_page()
                else:
                    super().do_GET()

            def do_POST(self):
                length = int(self.headers.get("Content-Length", 0))
                body = self.rfile.read(length)
                if self.path == "/__bench/loaded":
                    loads.put((time.time() * 1000, json.loads(body)))
                    self.send_response(204)
                    self.end_headers()
                else:
                    self.send_page()

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}/index.html"
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()


class Launched:
    """A started process tree and the page times it reported."""

    def __init__(self, name, process, started_ms):
        self.name = name
        self.process = process
        self.started_ms = started_ms
        self.times = None  # [navigation start, first byte, load event end], epoch ms
        self.lines = []    # (arrival epoch ms, line) of the host's standard output

    @property
    def pid(self):
        return self.process.pid

    def stop(self):
        for pid in reversed(tree(self.pid)):
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            for pid in tree(self.pid):
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            self.process.wait()


def start_host(display, show, timeout=60):
    """The host through its bench program; returns once its page reported the load event."""
    binary = bench_host_binary()
    started = time.time() * 1000
    process = subprocess.Popen([str(binary)] + (["--show"] if show else []),
                               env=display.env(SENTRY_DSN=""), stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, text=True, bufsize=1)
    launched = Launched("host", process, started)
    loaded = threading.Event()

    def read():
        for line in process.stdout:
            launched.lines.append((time.time() * 1000, line.rstrip("\n")))
            if line.startswith("bench: loaded"):
                fields = line.split()
                launched.times = [float(f) for f in fields[2:5]]
                launched.state = fields[5]
                loaded.set()

    threading.Thread(target=read, daemon=True).start()
    if not loaded.wait(timeout):
        launched.stop()
        raise SystemExit("the host's page did not load in time")
    if show and launched.state != "shown":
        launched.stop()
        raise SystemExit("the page could not show the window: " + launched.lines[-1][1])
    return launched


def start_chromium(display, server, x=WIDTH + 40, timeout=60):
    """Debian's Chromium as an app window with a fresh profile; returns once the page loaded."""
    require("chromium")
    profile = tempfile.mkdtemp(prefix="bench-chromium-")
    started = time.time() * 1000
    process = subprocess.Popen(
        ["chromium", "--app=" + server.url, f"--window-size={WIDTH},{HEIGHT}", f"--window-position={x},0",
         "--no-sandbox", "--disable-gpu", "--disable-background-networking", "--disable-component-update",
         "--disable-sync", "--no-first-run", "--no-default-browser-check", "--user-data-dir=" + profile],
        env=display.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    launched = Launched("chromium", process, started)
    launched.profile = profile
    try:
        _, launched.times = server.loads.get(timeout=timeout)
    except queue.Empty:
        launched.stop()
        raise SystemExit("Chromium's page did not load in time")
    original_stop = launched.stop

    def stop():
        original_stop()
        shutil.rmtree(profile, ignore_errors=True)

    launched.stop = stop
    return launched


def tree(pid):
    """`pid` and every process below it, parents first."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        ppid = int(stat[stat.rindex(")") + 2:].split()[1])
        children.setdefault(ppid, []).append(int(entry))
    order, todo = [], [pid]
    while todo:
        p = todo.pop(0)
        order.append(p)
        todo.extend(sorted(children.get(p, [])))
    return order


def memory_kib(pid):
    """(PSS, USS) of one process in KiB: USS, its private pages alone, does not move with what
    other programs on the machine share its libraries, PSS does."""
    pss = uss = 0
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                key, _, rest = line.partition(":")
                if key == "Pss":
                    pss = int(rest.split()[0])
                elif key in ("Private_Clean", "Private_Dirty"):
                    uss += int(rest.split()[0])
    except OSError:
        pass
    return pss, uss


def process_name(pid):
    try:
        with open(f"/proc/{pid}/comm") as f:
            return f.read().strip()
    except OSError:
        return "?"


def tree_memory(pid):
    """[(pid, name, PSS KiB, USS KiB)] of every live process in the tree under `pid`."""
    rows = [(p, process_name(p), *memory_kib(p)) for p in tree(pid)]
    return [r for r in rows if r[2] > 0]


def cpu_ticks(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            stat = f.read()
    except OSError:
        return 0
    fields = stat[stat.rindex(")") + 2:].split()
    return int(fields[11]) + int(fields[12])


def tree_cpu_ms(pid):
    """CPU time (user + system) of every live process under `pid`, by process id."""
    tick = os.sysconf("SC_CLK_TCK")
    return {p: cpu_ticks(p) * 1000 / tick for p in tree(pid)}


def median(values):
    values = sorted(values)
    mid = len(values) // 2
    return values[mid] if len(values) % 2 else (values[mid - 1] + values[mid]) / 2
